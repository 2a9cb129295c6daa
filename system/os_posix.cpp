// The operating system on POSIX.
#include <lab48/os.hpp>
#include <lab48/retry_on_eintr.hpp>

#include <fcntl.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/xattr.h>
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
#include <string>
#include <string_view>
#include <utility>

// Where the program's image begins (GNU ld, gold and lld define it): offsets
// from it are what addr2line takes for a position-independent executable.
extern "C" const char __executable_start;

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
    if (RetryOnEintr([&] { return ::poll(&watched, 1, -1); }) >= 0) return 0;
    if (errno != EAGAIN) return errno;
  }
}

bool NotReady(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

}  // namespace

namespace {

int Stat(int fd, struct stat& status) { return RetryOnEintr([&] { return ::fstat(fd, &status); }); }

// An existing file, found through a descriptor that opens nothing (O_PATH: no
// device's driver, no FIFO, no lease is touched), and opened only once it is
// known to be a regular file: through that descriptor, so that it is the
// very file that was looked at. Without /proc, the name is opened as it
// is, never waiting, and what it turned out to be is looked at then.
OpenResult OpenRegularOnly(const char* name, int flags) {
  const int path = RetryOnEintr([&] { return ::open(name, O_PATH | O_CLOEXEC); });
  if (path < 0) return {-1, errno};
  struct stat status {};
  if (Stat(path, status) != 0 || !S_ISREG(status.st_mode)) {
    const int error = status.st_mode == 0 ? errno : EACCES;
    Close(path);
    return {-1, error};
  }
  // Never waited for: a file another program holds a lease on is refused
  // at once (EAGAIN), as a mandatory lock is.
  std::array<char, 32> self{};
  std::snprintf(self.data(), self.size(), "/proc/self/fd/%d", path);
  int fd = RetryOnEintr([&] { return ::open(self.data(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  bool by_name = false;
  if (fd < 0 && errno == ENOENT) {
    fd = RetryOnEintr([&] { return ::open(name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
    by_name = true;
    // A socket cannot be opened at all (ENXIO, as for a device without its driver).
    if (fd < 0 && errno == ENXIO) errno = EACCES;
  }
  const int error = errno;
  Close(path);
  if (fd < 0) return {-1, error};
  // Through /proc/self/fd the open is of the very file checked, whatever its
  // name has become since; by its name (no /proc) it may be another one now.
  struct stat opened {};
  if (by_name && (Stat(fd, opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != status.st_ino ||
                  opened.st_dev != status.st_dev)) {
    Close(fd);
    return {-1, EACCES};
  }
  return {fd, 0};
}

}  // namespace

OpenResult Open(const char* name, OpenMode mode) {
  // An existing file that is not a regular one is refused before any read,
  // and never opened (a FIFO's open waits for a writer, a terminal's may wait
  // for its line, a device's driver may act on the open itself).
  if (mode == OpenMode::kReadWrite) return OpenRegularOnly(name, OpenFlags(mode));
  const int fd = RetryOnEintr([&] { return ::open(name, OpenFlags(mode) | O_CLOEXEC, 0666); });
  if (fd < 0) return {-1, errno};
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

// Whether the default action of `signal` ends the process: all but these,
// and SIGKILL and SIGSTOP, which no handler can take.
bool EndsByDefault(int signal) {
  switch (signal) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCHLD:
    case SIGCONT:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
    case SIGURG:
    case SIGWINCH:
      return false;
    default:
      return true;
  }
}

// The signals a fault of the program's own raises (the processor, abort, a
// system call filter). Such a fault leaves the process in a state where
// nothing more is run: the signal keeps its default action as it is.
bool IsFaultSignal(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGTRAP || signal == SIGABRT ||
         signal == SIGSYS || signal == SIGFPE;
}

// Sent by another process (kill, sigqueue, tgkill), not raised by this one.
bool SentFromOutside(const siginfo_t& info) { return info.si_code <= 0 && info.si_pid != ::getpid(); }

void OnEndingSignal(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  if (!IsFaultSignal(signal) || SentFromOutside(*info)) DiscardReplacements();
  errno = saved;
  // The handler was reset: raised again, the signal ends the program as it
  // would have, once the handler returns.
  ::raise(signal);
}

// Once, before the first temporary file: a handler for each signal whose
// default ends the process and that the process does not ignore or handle
// itself (a signal the C library keeps for itself is refused, EINVAL). Each
// is set and its earlier action read in one call, and put back where it was
// not the default, with every signal held meanwhile: one held while the
// handler stood is then taken as the earlier action takes it (an ignored one
// is discarded when SIG_IGN is put back), as if nothing had been set.
int CatchEndingSignals() {
  static bool caught = false;  // set once, before any temporary file exists
  if (caught) return 0;
  sigset_t all, previous;
  sigfillset(&all);
  if (::sigprocmask(SIG_BLOCK, &all, &previous) != 0) return errno;
  struct sigaction ending {};
  ending.sa_sigaction = OnEndingSignal;
  ending.sa_flags = static_cast<int>(SA_SIGINFO | SA_RESETHAND);
  sigfillset(&ending.sa_mask);
  int error = 0;
  for (int signal = 1; signal < NSIG && error == 0; ++signal) {
    if (!EndsByDefault(signal)) continue;
    struct sigaction was {};
    if (::sigaction(signal, &ending, &was) != 0) {
      if (errno != EINVAL) error = errno;
      continue;
    }
    if ((was.sa_handler != SIG_DFL || (was.sa_flags & SA_SIGINFO) != 0) && ::sigaction(signal, &was, nullptr) != 0) {
      error = errno;
    }
  }
  ::sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (error == 0) caught = true;
  return error;
}

// Every signal held back while a temporary file is created and entered in
// the table, so that none is left behind unknown to the handler.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigfillset(&held);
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
  if (RetryOnEintr([&] { return ::getrandom(bytes.data(), bytes.size(), GRND_NONBLOCK); }) !=
      static_cast<ssize_t>(bytes.size())) {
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

// The folder part of `name` (up to its last '/'), or "." for none, as a name.
using FolderName = std::array<char, PATH_MAX>;
FolderName FolderOf(std::string_view name) {
  FolderName path{'.'};
  const std::size_t end = name.find_last_of('/') + 1;  // 0 when there is none
  if (end > 0 && end < path.size()) std::copy_n(name.begin(), end, path.begin());
  return path;
}

// What an earlier file lends the one that replaces it: only a regular file
// of the user's own lends anything, so that another user who planted a file
// there gives the new one no access it would not have had.
struct Earlier {
  bool own = false;
  mode_t bits = 0;
  gid_t group = 0;
  dev_t device = 0;
  ino_t inode = 0;
};

// Whether `name` may be replaced, as an open for writing and the rename
// would find, without creating or opening anything: the folder must be
// written and searched; in a folder with the sticky bit, only a file's owner,
// the folder's owner or root may rename over it; an existing folder is
// refused (EISDIR), as is a FIFO, a device or a socket (EACCES) and a file
// the user may not write (the error of its access check). A symbolic link is
// a file to be replaced, and what it points to is never looked at.
int CheckReplaceable(const char* name, Earlier& earlier) {
  earlier = {};
  const FolderName folder = FolderOf(name);
  if (RetryOnEintr([&] { return ::faccessat(AT_FDCWD, folder.data(), W_OK | X_OK, AT_EACCESS); }) != 0) return errno;
  struct stat status {};
  if (RetryOnEintr([&] { return ::fstatat(AT_FDCWD, name, &status, AT_SYMLINK_NOFOLLOW); }) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  const uid_t user = ::geteuid();
  if (status.st_uid != user && user != 0) {
    struct stat parent {};
    if (RetryOnEintr([&] { return ::fstatat(AT_FDCWD, folder.data(), &parent, 0); }) != 0) return errno;
    if ((parent.st_mode & S_ISVTX) != 0 && parent.st_uid != user) return EACCES;
  }
  if (S_ISLNK(status.st_mode)) return 0;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EACCES;
  if (RetryOnEintr([&] { return ::faccessat(AT_FDCWD, name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW); }) != 0) {
    return errno == ENOENT ? 0 : errno;  // gone meanwhile
  }
  earlier = {status.st_uid == user, static_cast<mode_t>(status.st_mode & 0777), status.st_gid, status.st_dev,
             status.st_ino};
  return 0;
}

// The POSIX access ACL of the earlier file, where it has one: its size in
// `acl` (0 for none). Read from the name without opening it, and kept only
// when the name still leads to the same file afterwards.
constexpr const char* kAccessAcl = "system.posix_acl_access";
using AclBytes = std::array<char, 4096>;  // 4 bytes, and 8 for each of up to 511 entries
std::size_t EarlierAcl(const char* name, const Earlier& earlier, AclBytes& acl) {
  if (!earlier.own) return 0;
  const ssize_t size = RetryOnEintr([&] { return ::lgetxattr(name, kAccessAcl, acl.data(), acl.size()); });
  if (size <= 0) return 0;
  struct stat again {};
  if (RetryOnEintr([&] { return ::fstatat(AT_FDCWD, name, &again, AT_SYMLINK_NOFOLLOW); }) != 0 ||
      again.st_dev != earlier.device || again.st_ino != earlier.inode) {
    return 0;
  }
  return static_cast<std::size_t>(size);
}

// The new file takes what the earlier one lends: its group where the user
// may give it that group, its bits (whatever the umask), its ACL. The group
// bits were left out at creation, until the group is the final one; where
// the group cannot be given, they and the ACL stay out: they were meant for
// that group, not for the one the file was given.
int TakeEarlier(int fd, const Earlier& earlier, std::span<const char> acl) {
  if (!earlier.own) return 0;
  struct stat status {};
  if (Stat(fd, status) != 0) return errno;
  bool same_group = status.st_gid == earlier.group;
  if (!same_group) {
    // Not a member of that group (EPERM): the file keeps the one it was given.
    if (RetryOnEintr([&] { return ::fchown(fd, static_cast<uid_t>(-1), earlier.group); }) == 0) {
      same_group = true;
    } else if (errno != EPERM) {
      return errno;
    }
  }
  const mode_t bits = same_group ? earlier.bits : earlier.bits & 0707;
  if (RetryOnEintr([&] { return ::fchmod(fd, bits); }) != 0) return errno;
  // A file system without ACLs has none to keep; one that refuses this ACL
  // leaves the file with its bits alone, narrower than the ACL was.
  if (same_group && !acl.empty()) {
    RetryOnEintr([&] { return ::fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0); });
  }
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
  if (!in_place) RetryOnEintr([&] { return ::unlink(r.temporary.data()); });
  r.live = 0;
  r.fd = -1;
}

}  // namespace

int CheckReplacement(const char* name) {
  // Too long where the name or its temporary one would be, as CreateReplacement finds it.
  const std::string_view final_name(name);
  const std::size_t folder = final_name.find_last_of('/') + 1;
  if (final_name.size() >= PATH_MAX || folder + std::string_view(".lab48-.tmp").size() + 12 >= PATH_MAX) {
    return ENAMETOOLONG;
  }
  Earlier earlier;
  return CheckReplaceable(name, earlier);
}

OpenResult CreateReplacement(const char* name) {
  if (const int error = CatchEndingSignals(); error != 0) return {-1, error};
  // The first free slot: a run that writes one file touches the pages of one
  // slot only (each is two path buffers, 8 KiB).
  Replacement* slot = nullptr;
  for (Replacement& r : replacements) {
    if (r.live == 0) {
      slot = &r;
      break;
    }
  }
  if (slot == nullptr) return {-1, EMFILE};
  // The temporary file lies in the folder of the final name, so that the
  // rename moves no data: ".lab48-" and 12 letters and digits, ".tmp".
  const std::string_view final_name(name);
  const std::size_t folder = final_name.find_last_of('/') + 1;  // 0 when there is none
  constexpr std::string_view kPrefix = ".lab48-", kSuffix = ".tmp";
  const std::size_t temporary_size = folder + kPrefix.size() + 12 + kSuffix.size();
  if (final_name.size() >= slot->name.size() || temporary_size >= slot->temporary.size()) return {-1, ENAMETOOLONG};
  Earlier earlier;
  if (const int error = CheckReplaceable(name, earlier); error != 0) return {-1, error};
  AclBytes acl;
  const std::size_t acl_size = EarlierAcl(name, earlier, acl);
  std::copy(final_name.begin(), final_name.end(), slot->name.begin());
  slot->name[final_name.size()] = '\0';
  char* const temporary = slot->temporary.data();
  std::copy_n(name, folder, temporary);
  std::copy(kPrefix.begin(), kPrefix.end(), temporary + folder);
  char* const random = temporary + folder + kPrefix.size();
  std::copy(kSuffix.begin(), kSuffix.end(), random + 12);
  random[12 + kSuffix.size()] = '\0';

  // Created with no more than its final bits, which the umask can only
  // narrow: nobody else can open it on its way who could not open the
  // file it becomes.
  const mode_t created = earlier.own ? earlier.bits & 0707 : 0666;
  const EndingSignalsHeld held;
  int fd = -1;
  for (int tries = 0; fd < 0 && tries < 100; ++tries) {
    RandomSuffix(std::span<char, 12>(random, 12));
    fd = RetryOnEintr(
        [&] { return ::open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, created); });
    if (fd < 0 && errno != EEXIST) return {-1, errno};
  }
  if (fd < 0) return {-1, EEXIST};
  if (const int error = TakeEarlier(fd, earlier, std::span(acl.data(), acl_size)); error != 0) {
    Close(fd);
    RetryOnEintr([&] { return ::unlink(temporary); });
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
  // The name is looked at again, as it may have changed since it was created.
  Earlier earlier;
  if (error == 0) error = CheckReplaceable(slot->name.data(), earlier);
  if (error == 0 && RetryOnEintr([&] { return ::rename(slot->temporary.data(), slot->name.data()); }) != 0) {
    error = errno;
  }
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
    if (r.live != 0) RetryOnEintr([&] { return ::unlink(r.temporary.data()); });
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
  // signal does what it always did, once the files being written are
  // removed; a trap of any other kind does so at once.
  if (info->si_code == FPE_INTDIV || info->si_code == FPE_INTOVF) {
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const auto start = reinterpret_cast<std::uintptr_t>(&__executable_start);
    IntegerDivisionByZero(address >= start ? address - start : 0);
  }
  if (SentFromOutside(*info)) DiscardReplacements();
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

}  // namespace lab::os
