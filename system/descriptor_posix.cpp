#include <lab48/descriptor.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <climits>

namespace lab::os {

OpenResult Open(const char* name, int flags) {
  for (;;) {
    const int fd = ::open(name, flags | O_CLOEXEC, 0666);
    if (fd >= 0) return {fd, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

IoResult WriteAll(int fd, std::span<IoPart> parts) {
  IoResult result;
  while (!parts.empty()) {
    if (parts.front().iov_len == 0) {
      parts = parts.subspan(1);
      continue;
    }
    const int count = parts.size() > IOV_MAX ? IOV_MAX : static_cast<int>(parts.size());
    const ssize_t written = ::writev(fd, parts.data(), count);
    if (written < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      return result;
    }
    if (written == 0) {
      result.error = ENOSPC;
      return result;
    }
    auto left = static_cast<std::size_t>(written);
    result.bytes += left;
    while (!parts.empty() && left >= parts.front().iov_len) {
      left -= parts.front().iov_len;
      parts = parts.subspan(1);
    }
    if (!parts.empty()) {
      parts.front().iov_base = static_cast<char*>(parts.front().iov_base) + left;
      parts.front().iov_len -= left;
    }
  }
  return result;
}

IoResult WriteAll(int fd, const void* data, std::size_t size) {
  IoPart part{const_cast<void*>(data), size};
  return WriteAll(fd, std::span(&part, 1));
}

IoResult ReadSome(int fd, void* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, data, size);
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    if (errno != EINTR) return {0, errno};
  }
}

int Truncate(int fd, std::uint64_t size) {
  for (;;) {
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int Close(int fd) {
  // On Linux the descriptor is gone even when close is interrupted: never retry.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself, the ones below being open.
    const OpenResult null = Open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    if (null.error != 0) return null.error;
    // A descriptor that took another place reserves nothing: it is let go.
    if (null.fd != fd) {
      Close(null.fd);
      return EBADF;
    }
    // Standard descriptors stay open across exec.
    if (::fcntl(null.fd, F_SETFD, 0) != 0) return errno;
  }
  return 0;
}

int PrepareProcess() {
  if (const int error = ReserveStandardDescriptors(); error != 0) return error;
  std::signal(SIGXFSZ, SIG_IGN);
  return 0;
}

bool IsNameCharacter(char c) { return c != '/' && c != '\0'; }

}  // namespace lab::os
