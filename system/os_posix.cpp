// The operating system on POSIX.
#include <lab48/os.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <string_view>
#include <utility>

// Where the program's image begins (GNU ld, gold and lld define it): offsets
// from it are what addr2line takes for a position-independent executable.
extern "C" const char __executable_start;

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
  // An existing file that is not a regular one is refused before any read:
  // opened without waiting (a FIFO's open waits for a writer, a terminal's
  // may wait for its line, and neither becomes the controlling terminal).
  const int refusable = mode == OpenMode::kReadWrite ? O_NONBLOCK | O_NOCTTY : 0;
  const int fd = RetryOnEintr([&] { return ::open(name, OpenFlags(mode) | refusable | O_CLOEXEC, 0666); });
  // A socket cannot be opened at all (ENXIO, as for a device without its driver).
  if (fd < 0) return {-1, refusable != 0 && errno == ENXIO ? EACCES : errno};
  struct stat status {};
  if (refusable != 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
    Close(fd);
    return {-1, EACCES};
  }
  return {fd, 0};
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

int WaitForInput(int fd, int error) {
  if (error == EINTR) return 0;
  return NotReady(error) ? WaitUntilReady(fd, POLLIN) : error;
}

int Close(int fd) {
  // On Linux the descriptor is gone even when close is interrupted: never retry.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return errno;
}

namespace {

// The files being written under a temporary name. A signal handler reads the
// table, so it must be a global: `live` is set once the names are whole and
// the file exists, and cleared before the slot is used again.
struct Replacement {
  volatile std::sig_atomic_t live;
  int fd;
  std::array<char, PATH_MAX> name;
  std::array<char, PATH_MAX> temporary;
};
std::array<Replacement, kMaxReplacements> replacements{};  // mutable global, read by signal handlers

// The signals whose default ends the program, while it may be writing a file.
constexpr std::array kEndingSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

void OnEndingSignal(int signal) {
  const int saved = errno;
  DiscardReplacements();
  errno = saved;
  // The handler was reset: raised again, the signal ends the program as it would have.
  ::raise(signal);
}

// Once, before the first temporary file: a handler for each ending signal the
// process does not ignore or handle itself.
int CatchEndingSignals() {
  static bool caught = false;  // set once, before any temporary file exists
  if (caught) return 0;
  for (const int signal : kEndingSignals) {
    struct sigaction was {};
    if (::sigaction(signal, nullptr, &was) != 0) return errno;
    if (was.sa_handler != SIG_DFL || (was.sa_flags & SA_SIGINFO) != 0) continue;
    struct sigaction ending {};
    ending.sa_handler = OnEndingSignal;
    ending.sa_flags = static_cast<int>(SA_RESETHAND);
    sigfillset(&ending.sa_mask);
    if (::sigaction(signal, &ending, nullptr) != 0) return errno;
  }
  caught = true;
  return 0;
}

// The ending signals held back while a temporary file is created and entered
// in the table, so that none is left behind unknown to the handler.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (const int signal : kEndingSignals) sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &previous_);
  }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;
  ~EndingSignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

 private:
  sigset_t previous_;
};

// Twelve letters and digits: from the kernel's random source, or where it
// fails, from the process, the clock and a counter, mixed.
void RandomSuffix(std::span<char, 12> suffix) {
  static std::uint64_t counter = 0;  // only what makes each fallback differ
  std::array<std::uint8_t, 12> bytes{};
  if (::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK) != static_cast<ssize_t>(bytes.size())) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mixed = static_cast<std::uint64_t>(::getpid()) ^ static_cast<std::uint64_t>(now.tv_nsec) << 20 ^
                          static_cast<std::uint64_t>(now.tv_sec) << 40 ^ ++counter * 0x9E3779B97F4A7C15u;
    for (std::uint8_t& b : bytes) {
      mixed = (mixed ^ mixed >> 31) * 0xBF58476D1CE4E5B9u;
      b = static_cast<std::uint8_t>(mixed >> 56);
    }
  }
  constexpr std::string_view kDigits = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  for (std::size_t i = 0; i < suffix.size(); ++i) suffix[i] = kDigits[bytes[i] % kDigits.size()];
}

// In a folder with the sticky bit, only a file's owner, the folder's owner
// or root may rename over it: anyone else is refused now, not at the end.
int CheckStickyFolder(std::string_view folder, const struct stat& file) {
  const uid_t user = ::geteuid();
  if (file.st_uid == user || user == 0) return 0;
  std::array<char, PATH_MAX> path{'.'};
  if (!folder.empty()) std::copy(folder.begin(), folder.end(), path.begin());
  struct stat status {};
  if (::stat(path.data(), &status) != 0) return errno;
  return (status.st_mode & S_ISVTX) != 0 && status.st_uid != user ? EACCES : 0;
}

// What the file at `name`, in `folder` (its leading part, up to the last
// '/'), allows: 0 and its permission bits in `bits` (or -1 where there is
// none, or a link), or the error of an open for writing.
int CheckReplaceable(const char* name, std::string_view folder, int& bits) {
  bits = -1;
  struct stat status {};
  if (::fstatat(AT_FDCWD, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
  if (const int error = CheckStickyFolder(folder, status); error != 0) return error;
  if (S_ISLNK(status.st_mode)) return 0;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EACCES;
  // Opened as the file would be written, yet neither emptied nor followed,
  // and never waited for should it have become a FIFO meanwhile.
  const int fd = RetryOnEintr(
      [&] { return ::open(name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return errno == ELOOP || errno == ENOENT ? 0 : errno;  // now a link, or gone
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  Close(fd);
  if (!regular) return EACCES;
  bits = static_cast<int>(status.st_mode & 0777);
  return 0;
}

Replacement* SlotOf(int fd) {
  for (Replacement& r : replacements) {
    if (r.live != 0 && r.fd == fd) return &r;
  }
  return nullptr;
}

// Frees the slot, removing the temporary file unless it was put in place;
// the descriptor is closed already.
void Release(Replacement& r, bool in_place) {
  if (!in_place) ::unlink(r.temporary.data());
  r.live = 0;
  r.fd = -1;
}

}  // namespace

OpenResult CreateReplacement(const char* name) {
  if (const int error = CatchEndingSignals(); error != 0) return {-1, error};
  Replacement* slot = nullptr;
  for (Replacement& r : replacements) {
    if (r.live == 0) slot = &r;
  }
  if (slot == nullptr) return {-1, EMFILE};
  // The temporary file lies in the folder of the final name, so that the
  // rename moves no data: ".lab48-" and 12 letters and digits, ".tmp".
  const std::string_view final_name(name);
  const std::size_t folder = final_name.find_last_of('/') + 1;  // 0 when there is none
  constexpr std::string_view kPrefix = ".lab48-", kSuffix = ".tmp";
  const std::size_t temporary_size = folder + kPrefix.size() + 12 + kSuffix.size();
  if (final_name.size() >= slot->name.size() || temporary_size >= slot->temporary.size()) return {-1, ENAMETOOLONG};
  int bits = -1;
  if (const int error = CheckReplaceable(name, final_name.substr(0, folder), bits); error != 0) return {-1, error};
  std::copy(final_name.begin(), final_name.end(), slot->name.begin());
  slot->name[final_name.size()] = '\0';
  char* const temporary = slot->temporary.data();
  std::copy_n(name, folder, temporary);
  std::copy(kPrefix.begin(), kPrefix.end(), temporary + folder);
  char* const random = temporary + folder + kPrefix.size();
  std::copy(kSuffix.begin(), kSuffix.end(), random + 12);
  random[12 + kSuffix.size()] = '\0';

  const EndingSignalsHeld held;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    RandomSuffix(std::span<char, 12>(random, 12));
    fd = RetryOnEintr([&] {
      return ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    });
    if (fd < 0 && errno != EEXIST) return {-1, errno};
  }
  if (fd < 0) return {-1, EEXIST};
  if (bits >= 0 && RetryOnEintr([&] { return ::fchmod(fd, static_cast<mode_t>(bits)); }) != 0) {
    const int error = errno;
    Close(fd);
    ::unlink(temporary);
    return {-1, error};
  }
  slot->fd = fd;
  slot->live = 1;
  return {fd, 0};
}

int CommitReplacement(int fd) {
  Replacement* const slot = SlotOf(fd);
  if (slot == nullptr) return EBADF;
  // A file system that cannot sync a file (EINVAL) has nothing more to write out.
  int error = RetryOnEintr([&] { return ::fsync(fd); }) == 0 || errno == EINVAL ? 0 : errno;
  if (const int closed = Close(fd); error == 0) error = closed;
  if (error == 0 && ::rename(slot->temporary.data(), slot->name.data()) != 0) error = errno;
  Release(*slot, error == 0);
  return error;
}

void DiscardReplacement(int fd) {
  Replacement* const slot = SlotOf(fd);
  if (slot == nullptr) return;
  Close(fd);
  Release(*slot, false);
}

void DiscardReplacements() {
  for (Replacement& r : replacements) {
    if (r.live != 0) ::unlink(r.temporary.data());
  }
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

bool NamesAreUtf8() { return LocaleIsUtf8(); }

Arguments::Arguments(int argc, char** argv) : count_(argc), values_(argv) {}

Arguments::~Arguments() = default;

int MakeScratchFolder(const std::string& parent, std::string_view prefix, std::string& path) {
  std::string pattern = parent;
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern.append(prefix).append(".XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) return errno;
  path = std::move(pattern);
  return 0;
}

int RemoveTree(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(path, error);
  if (error) {
    // A folder made unwritable keeps its entries: open them all up and try again.
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      if (it->is_directory(error) && !it->is_symlink(error)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
      }
    }
    error.clear();
    fs::remove_all(path, error);
  }
  return error ? (error.value() != 0 ? error.value() : EIO) : 0;
}

OpenResult OpenRegularFile(const char* name) {
  const int fd = RetryOnEintr([&] { return ::open(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) return {-1, errno};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close(fd);
    return {-1, EACCES};
  }
  return {fd, 0};
}

int CheckRunnable(const char* program) { return ::access(program, X_OK) == 0 ? 0 : errno; }

namespace {

// The signals SignalsHeld holds; a child's end (SIGCHLD) only wakes WaitProcess.
constexpr std::array kHeldSignals = {SIGINT, SIGTERM, SIGHUP, SIGCHLD};

sigset_t HeldSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kHeldSignals) sigaddset(&set, s);
  return set;
}

// The mask as it was before `previous` (a bit for each of kHeldSignals held then).
void RestoreMask(unsigned previous) {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    if ((previous >> i & 1u) == 0) sigaddset(&set, kHeldSignals[i]);
  }
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// In a started child: its own group, the signals as they were, `output` as
// its standard output and error, and `folder` as its working folder.
bool SetUpChild(const char* folder, int output, unsigned previous) {
  ::setpgid(0, 0);
  ::signal(SIGPIPE, SIG_DFL);
  RestoreMask(previous);
  const int null = output < 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  if (output < 0 && null < 0) return false;
  const int screen = output < 0 ? null : output;
  return ::dup2(screen, STDOUT_FILENO) >= 0 && ::dup2(screen, STDERR_FILENO) >= 0 && ::chdir(folder) == 0;
}

double Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

SignalsHeld::SignalsHeld() {
  const sigset_t set = HeldSet();
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &set, &old);
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    if (sigismember(&old, kHeldSignals[i]) == 1) previous_ |= 1u << i;
  }
}

SignalsHeld::~SignalsHeld() {
  RestoreMask(previous_);
  if (taken_ != 0) ::raise(taken_);
}

StartResult StartProgram(const char* program, const char* folder, int output, const SignalsHeld& held) {
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return {-1, -1, errno};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::dup2(input[0], STDIN_FILENO) < 0 || !SetUpChild(folder, output, held.previous_)) std::_Exit(126);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    ::execv(program, argv);
    const char* const why = std::strerror(errno);
    [[maybe_unused]] const ssize_t shown = ::write(STDERR_FILENO, why, std::strlen(why));
    std::_Exit(127);
  }
  const int error = pid < 0 ? errno : 0;
  Close(input[0]);
  if (pid < 0) {
    Close(input[1]);
    return {-1, -1, error};
  }
  // Set here too, so that the group exists before it is stopped, whichever runs first.
  ::setpgid(pid, pid);
  return {pid, input[1], 0};
}

StartResult StartRoutine(void (*routine)(void*), void* context, const char* folder, int output,
                         const SignalsHeld& held) {
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!SetUpChild(folder, output, held.previous_)) std::_Exit(126);
    routine(context);
    std::fflush(nullptr);
    std::_Exit(0);
  }
  if (pid < 0) return {-1, -1, errno};
  ::setpgid(pid, pid);
  return {pid, -1, 0};
}

IoResult WriteInput(int input, const void* data, std::size_t size) {
  struct sigaction quiet {};
  struct sigaction old_pipe {};
  quiet.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &quiet, &old_pipe);
  const IoResult result = WriteAll(input, data, size);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  return result;
}

WaitResult WaitProcess(int process, double seconds, SignalsHeld& held) {
  const sigset_t signals = HeldSet();
  const double deadline = Now() + seconds;
  int wait_status = 0;
  for (;;) {
    const pid_t done = ::waitpid(process, &wait_status, WNOHANG);
    if (done == process) break;
    if (done < 0 && errno != EINTR) break;  // cannot happen for our own child: taken as gone
    const timespec slice{0, 20'000'000};
    const int got = ::sigtimedwait(&signals, nullptr, &slice);
    if (got > 0 && got != SIGCHLD) held.taken_ = got;
    if (held.taken_ != 0 || Now() > deadline) {
      StopProcessGroup(process);
      RetryOnEintr([&] { return ::waitpid(process, &wait_status, 0); });
      if (held.taken_ != 0) return {WaitResult::End::kInterrupted, held.taken_};
      return {WaitResult::End::kTimedOut, 0};
    }
  }
  if (WIFSIGNALED(wait_status)) return {WaitResult::End::kSignalled, WTERMSIG(wait_status)};
  return {WaitResult::End::kExited, WEXITSTATUS(wait_status)};
}

void StopProcessGroup(int process) {
  if (process > 0) ::kill(-process, SIGKILL);
}

}  // namespace lab::os
