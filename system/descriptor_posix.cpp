#include <lab48/descriptor.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <climits>

namespace lab::os {

namespace {

int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::kRead:
      return O_RDONLY;
    case OpenMode::kReadWrite:
      return O_RDWR;
    case OpenMode::kWrite:
      return O_WRONLY | O_CREAT;
    case OpenMode::kReplace:
      break;
  }
  return O_WRONLY | O_CREAT | O_TRUNC;
}

// A descriptor in non-blocking mode that is not ready (EAGAIN) is waited for,
// as if it blocked. Gives 0 when it may be ready now.
int WaitUntilReady(int fd, short events) {
  pollfd watched{fd, events, 0};
  for (;;) {
    // Readiness, a hang-up or an error all mean: try again, and let the read
    // or write tell what it is.
    if (::poll(&watched, 1, -1) >= 0) return 0;
    if (errno != EINTR && errno != EAGAIN) return errno;
  }
}

bool NotReady(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

OpenResult Open(const char* name, OpenMode mode) {
  for (;;) {
    const int fd = ::open(name, OpenFlags(mode) | O_CLOEXEC, 0666);
    if (fd >= 0) return {fd, 0};
    if (errno != EINTR) return {-1, errno};
  }
}

IoResult WriteAll(int fd, std::span<IoPart> parts) {
  // The pieces are handed to writev in batches of the size it takes.
  constexpr std::size_t kBatch = IOV_MAX < 64 ? IOV_MAX : 64;
  std::array<iovec, kBatch> batch;
  IoResult result;
  while (!parts.empty()) {
    if (parts.front().iov_len == 0) {
      parts = parts.subspan(1);
      continue;
    }
    std::size_t count = 0;
    for (; count < batch.size() && count < parts.size(); ++count) {
      batch[count] = {parts[count].iov_base, parts[count].iov_len};
    }
    const ssize_t written = ::writev(fd, batch.data(), static_cast<int>(count));
    if (written < 0) {
      const int error = errno == EINTR ? 0 : NotReady(errno) ? WaitUntilReady(fd, POLLOUT) : errno;
      if (error == 0) continue;
      result.error = error;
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
    const int error = errno == EINTR ? 0 : NotReady(errno) ? WaitUntilReady(fd, POLLIN) : errno;
    if (error != 0) return {0, error};
  }
}

int Truncate(int fd, std::uint64_t size) {
  for (;;) {
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

namespace {

// flock rather than an fcntl lock: it belongs to the open file, not to the
// process, so no other descriptor of the same file can drop it by closing.
int ChangeLock(int fd, int operation) {
  for (;;) {
    if (::flock(fd, operation) == 0) return 0;
    if (errno == EINTR) continue;
    // A file system without locks: the file is written unlocked.
    if (errno == ENOLCK || errno == EOPNOTSUPP) return 0;
    return errno;
  }
}

}  // namespace

int Lock(int fd) { return ChangeLock(fd, LOCK_EX); }

int Unlock(int fd) { return ChangeLock(fd, LOCK_UN); }

int Close(int fd) {
  // On Linux the descriptor is gone even when close is interrupted: never retry.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

int ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself, the ones below being open.
    // Opened as it is, never created: where there is no /dev/null, that is the error.
    int null = -1;
    do {
      null = ::open("/dev/null", (fd == kStandardInput ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
    } while (null < 0 && errno == EINTR);
    if (null < 0) return errno;
    // A descriptor that took another place reserves nothing: it is let go.
    if (null != fd) {
      Close(null);
      return EBADF;
    }
    // Standard descriptors stay open across exec.
    if (::fcntl(null, F_SETFD, 0) != 0) return errno;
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
