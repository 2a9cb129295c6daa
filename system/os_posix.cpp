// The operating system on POSIX.
#include <lab48/os.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdlib>
#include <string_view>

// Where the program's image begins (GNU ld, gold and lld define it): offsets
// from it are what addr2line takes for a position-independent executable.
extern "C" const char __executable_start;  // NOLINT(bugprone-reserved-identifier)

namespace lab::os {

namespace {

// The one place where a call that a signal interrupted (EINTR) is made again.
// `call` gives a negative value for a failure, with errno set.
template <typename Call>
auto RetryOnEintr(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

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
    if (RetryOnEintr([&] { return ::poll(&watched, 1, -1); }) >= 0) return 0;
    if (errno != EAGAIN) return errno;
  }
}

bool NotReady(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

OpenResult Open(const char* name, OpenMode mode) {
  const int fd = RetryOnEintr([&] { return ::open(name, OpenFlags(mode) | O_CLOEXEC, 0666); });
  if (fd >= 0) return {fd, 0};
  return {-1, errno};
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
    const ssize_t written = RetryOnEintr([&] { return ::writev(fd, batch.data(), static_cast<int>(count)); });
    if (written < 0) {
      const int error = NotReady(errno) ? WaitUntilReady(fd, POLLOUT) : errno;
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
    const ssize_t got = RetryOnEintr([&] { return ::read(fd, data, size); });
    if (got >= 0) return {static_cast<std::size_t>(got), 0};
    const int error = NotReady(errno) ? WaitUntilReady(fd, POLLIN) : errno;
    if (error != 0) return {0, error};
  }
}

int Truncate(int fd, std::uint64_t size) {
  if (RetryOnEintr([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) == 0) return 0;
  const int error = errno;
  // A device or a pipe (EINVAL): nothing to cut.
  struct stat status {};
  if (error == EINVAL && ::fstat(fd, &status) == 0 && !S_ISREG(status.st_mode)) return 0;
  return error;
}

namespace {

// flock rather than an fcntl lock: it belongs to the open file, not to the
// process, so no other descriptor of the same file can drop it by closing.
int ChangeLock(int fd, int operation) {
  if (RetryOnEintr([&] { return ::flock(fd, operation); }) == 0) return 0;
  // A file system without locks: the file is written unlocked.
  if (errno == ENOLCK || errno == EOPNOTSUPP) return 0;
  return errno;
}

}  // namespace

int Lock(int fd) { return ChangeLock(fd, LOCK_EX); }

int Unlock(int fd) { return ChangeLock(fd, LOCK_UN); }

int Close(int fd) {
  // On Linux the descriptor is gone even when close is interrupted: never retry.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

namespace {

// The character set of the locale, as setlocale(LC_CTYPE, "") finds its name:
// LC_ALL, else LC_CTYPE, else LANG. The programs are linked statically, and a
// static C library cannot load a locale's data, so the character set is taken
// from the name, language[_territory][.codeset][@modifier], as the C library
// normalises it ("UTF-8", "utf8"). A name without one ("C", "ru_RU") is not UTF-8.
bool LocaleIsUtf8() {
  const char* name = nullptr;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(variable);
    if (name != nullptr && *name != '\0') break;
  }
  if (name == nullptr) return false;
  std::string_view codeset(name);
  const std::size_t dot = codeset.find('.');
  if (dot == std::string_view::npos) return false;
  codeset = codeset.substr(dot + 1, codeset.find('@', dot) - dot - 1);
  std::array<char, 8> normal{};
  std::size_t n = 0;
  for (const char c : codeset) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) continue;
    if (n == normal.size()) return false;
    normal[n++] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return std::string_view(normal.data(), n) == "utf8";
}

}  // namespace

bool IsConsole(int) { return false; }

bool IsUtf8Terminal(int fd) { return ::isatty(fd) == 1 && LocaleIsUtf8(); }

int WriteConsole(int, std::span<const char16_t>) { return ENOTTY; }

IoResult ReadConsole(int, std::span<char16_t>) { return {0, ENOTTY}; }

int ReserveStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free descriptor is fd itself, the ones below being open.
    // Opened as it is, never created: where there is no /dev/null, that is the error.
    const int null =
        RetryOnEintr([&] { return ::open("/dev/null", (fd == kStandardInput ? O_WRONLY : O_RDONLY) | O_CLOEXEC); });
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

namespace {

void OnArithmeticTrap(int signal, siginfo_t* info, void*) {
  // Raised by the division itself, the trap is synchronous: the program was
  // at its own statement, not inside a library call, so the report may do
  // what a run-time error does. Sent by someone else (si_code <= 0), the
  // signal does what it always did; so does a trap of any other kind.
  if (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const auto start = reinterpret_cast<std::uintptr_t>(&__executable_start);
    IntegerDivisionByZero(address >= start ? address - start : 0);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

int PrepareProcess() {
  if (const int error = ReserveStandardDescriptors(); error != 0) return error;
  std::signal(SIGXFSZ, SIG_IGN);
  struct sigaction trap {};
  trap.sa_sigaction = OnArithmeticTrap;
  // Reset first, so that a trap within the report ends the program at once.
  trap.sa_flags = static_cast<int>(SA_SIGINFO | SA_RESETHAND);
  sigemptyset(&trap.sa_mask);
  if (::sigaction(SIGFPE, &trap, nullptr) != 0) return errno;
  return 0;
}

void ClearStreamError() { errno = 0; }

int StreamError() { return errno != 0 ? errno : EIO; }

bool IsNameCharacter(char c) { return c != '/' && c != '\0'; }

}  // namespace lab::os
