// Processes on POSIX: the teacher's tool's scratch folders, and the programs it
// starts, feeds and waits for.
#include <lab48/process.hpp>
#include <lab48/retry_on_eintr.hpp>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace lab::os {

// Builds a template such as "/tmp/os_test.XXXXXX" from the parent "/tmp" and the prefix "os_test",
// which mkdtemp then fills in place with a unique ending. Returns 0 or an errno. `path` is written
// only on success, so a caller keeps its old value after a failure.
int MakeScratchFolder(const std::string& parent, std::string_view prefix, std::string& path) {
  std::string pattern = parent;
  // An empty parent gets no slash, which keeps the folder relative to the working folder instead
  // of putting it under the root.
  if (!pattern.empty() && pattern.back() != '/') pattern += '/';
  pattern.append(prefix).append(".XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) return errno;
  path = std::move(pattern);
  return 0;
}

// Returns 0 or an errno value. The second pass is needed because removing an entry takes write
// permission on the folder that holds it.
int RemoveTree(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::remove_all(path, error);
  if (error) {
    // A folder made unwritable keeps its entries: open them all up and try again.
    for (auto it = fs::recursive_directory_iterator(path, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
      // is_directory follows links, so the is_symlink test keeps the permissions of a link's
      // target, perhaps outside the tree, from being changed.
      if (it->is_directory(error) && !it->is_symlink(error)) {
        // The iterator enters a folder only on the next increment, so the folder has been opened
        // up by the time its entries are listed.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
      }
    }
    error.clear();
    fs::remove_all(path, error);
  }
  return error ? (error.value() != 0 ? error.value() : EIO) : 0;
}

namespace {

std::string_view KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "no regular file";
}

}  // namespace

// Opens `name` only if it is a regular file itself, not a link to one. Any other kind gives
// EACCES, with its description in `kind` if the caller passed one; a failing lstat or open gives
// its own errno and leaves `kind` alone.
OpenResult OpenRegularFile(const char* name, std::string_view* kind) {
  struct stat before {};
  if (::lstat(name, &before) != 0) return {-1, errno};
  if (!S_ISREG(before.st_mode)) {
    if (kind != nullptr) *kind = KindOf(before.st_mode);
    return {-1, EACCES};
  }
  // The name may change after lstat: O_NOFOLLOW makes the open fail on a link put there since, and
  // O_NONBLOCK keeps a FIFO from waiting for a writer.
  const int fd = RetryOnEintr([&] { return ::open(name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) return {-1, errno};
  // Swapped since lstat: refused as what it is now.
  struct stat status {};
  // The inode number is compared together with the device, because two file systems can use the
  // same number for different files.
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_ino != before.st_ino ||
      status.st_dev != before.st_dev) {
    if (kind != nullptr) *kind = KindOf(status.st_mode);
    Close(fd);
    return {-1, EACCES};
  }
  return {fd, 0};
}

std::string ErrorText(int error) { return std::strerror(error); }

// Undoes what a process inherits across exec: ignored signals and a blocked mask. With SIGCHLD
// back at its default, waitpid can again report how a child ended.
void ResetSignals() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (int s = 1; s < NSIG; ++s) {
    if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &standard, nullptr);  // fails harmlessly for the reserved ones
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// access judges by the real user id, whereas RunsAsRoot looks at the effective one.
int CheckRunnable(const char* program) { return ::access(program, X_OK) == 0 ? 0 : errno; }

bool RunsAsRoot() { return ::geteuid() == 0; }

// Both ends are close-on-exec, so a program started later does not hold one open by accident and
// delay the reader's end of file.
PipeEnds MakePipe() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return {-1, -1, errno};
  return {ends[0], ends[1], 0};
}

void SetNonBlocking(int fd) { ::fcntl(fd, F_SETFL, O_NONBLOCK); }

// Unlike OpenRegularFile this follows links. The kind is checked on the opened descriptor, so the
// file that was judged is the file that is returned, and O_NONBLOCK lets a FIFO be opened and
// refused without a writer.
OpenResult OpenProgramToCopy(const char* name) {
  const int fd = RetryOnEintr([&] { return ::open(name, O_RDONLY | O_CLOEXEC | O_NONBLOCK); });
  if (fd < 0) return {-1, errno};
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    Close(fd);
    return {-1, EACCES};
  }
  return {fd, 0};
}

OpenResult OpenOwnProgram() {
  // The kernel resolves this entry to the running executable itself, so neither argv nor a search
  // path is needed.
  const int fd = RetryOnEintr([] { return ::open("/proc/self/exe", O_RDONLY | O_CLOEXEC); });
  if (fd < 0) return {-1, errno};
  return {fd, 0};
}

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
    // Only signals that were free before are unblocked. With `previous` at 2, bit 1 is set:
    // SIGTERM stays blocked, while SIGINT, SIGHUP and SIGCHLD are released.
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
  // A negative `output` means the text is thrown away. The descriptor opened here closes at exec,
  // while its copies on 1 and 2 stay open.
  const int null = output < 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
  if (output < 0 && null < 0) return false;
  const int screen = output < 0 ? null : output;
  return ::dup2(screen, STDOUT_FILENO) >= 0 && ::dup2(screen, STDERR_FILENO) >= 0 && ::chdir(folder) == 0;
}

// Seconds on the monotonic clock, so setting the system time neither shortens nor stretches a
// deadline.
double Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// Blocks the held signals so that they stay pending until a wait function collects them, and notes
// in `previous_` which were blocked already: bit i stands for kHeldSignals[i].
SignalsHeld::SignalsHeld() {
  const sigset_t set = HeldSet();
  sigset_t old;
  ::sigprocmask(SIG_BLOCK, &set, &old);
  for (std::size_t i = 0; i < kHeldSignals.size(); ++i) {
    if (sigismember(&old, kHeldSignals[i]) == 1) previous_ |= 1u << i;
  }
}

SignalsHeld::~SignalsHeld() {
  // The mask comes first, so that the signal raised next takes effect at once unless it was
  // blocked before the hold. The wait consumed the original signal, hence the need to raise it
  // again.
  RestoreMask(previous_);
  if (taken_ != 0) ::raise(taken_);
}

// Starts `program` with a pipe as its standard input. Failures of the pipe or the fork are
// returned as an error; later ones happen in the child and show only as its exit status, 126 for
// the set-up and 127 for the exec.
StartResult StartProgram(const char* program, const char* folder, int output, const SignalsHeld& held) {
  int input[2];
  if (::pipe2(input, O_CLOEXEC) != 0) return {-1, -1, errno};
  // Puts out text still buffered here before the child can write to the same place.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Descriptor 0 survives the exec, but both original pipe ends close there. If the program kept
    // the write end, it would never see the end of its own input.
    if (::dup2(input[0], STDIN_FILENO) < 0 || !SetUpChild(folder, output, held.previous_)) std::_Exit(126);
    char* const argv[] = {const_cast<char*>(program), nullptr};
    ::execv(program, argv);
    // SetUpChild has already pointed standard error at `output`, so the reason lands among the
    // program's captured text.
    const char* const why = std::strerror(errno);
    [[maybe_unused]] const ssize_t shown = ::write(STDERR_FILENO, why, std::strlen(why));
    std::_Exit(127);
  }
  // errno is saved before Close, which may overwrite it.
  const int error = pid < 0 ? errno : 0;
  Close(input[0]);
  if (pid < 0) {
    Close(input[1]);
    return {-1, -1, error};
  }
  // Set here too, so that the group exists before it is stopped, whichever runs first.
  ::setpgid(pid, pid);
  // The caller now owns the write end and must close it for the program to see end of input.
  return {pid, input[1], 0};
}

// Runs `routine` in a forked copy, so its changes to memory are lost when it ends. There is no
// input pipe: standard input is inherited and the returned input is -1.
StartResult StartRoutine(void (*routine)(void*), void* context, const char* folder, int output,
                         const SignalsHeld& held) {
  // Without this the copy would inherit unwritten text and put it out a second time at its own
  // flush below.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!SetUpChild(folder, output, held.previous_)) std::_Exit(126);
    routine(context);
    std::fflush(nullptr);
    // _Exit skips the exit handlers and static destructors inherited from the parent, which is why
    // the flush above is done by hand.
    std::_Exit(0);
  }
  if (pid < 0) return {-1, -1, errno};
  ::setpgid(pid, pid);
  return {pid, -1, 0};
}

// With SIGPIPE ignored, writing to a program that has closed its input fails with EPIPE instead of
// killing this process. The earlier disposition is put back afterwards.
IoResult WriteInput(int input, const void* data, std::size_t size) {
  struct sigaction quiet {};
  struct sigaction old_pipe {};
  quiet.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &quiet, &old_pipe);
  const IoResult result = WriteAll(input, data, size);
  ::sigaction(SIGPIPE, &old_pipe, nullptr);
  return result;
}

// Waits up to `seconds`, and on a timeout or a held signal kills the whole group and reaps the
// process. `taken_` is not cleared here, so a later wait with the same hold stops its program too,
// unless that one has already ended.
WaitResult WaitProcess(int process, double seconds, SignalsHeld& held) {
  const sigset_t signals = HeldSet();
  const double deadline = Now() + seconds;
  int wait_status = 0;
  for (;;) {
    const pid_t done = ::waitpid(process, &wait_status, WNOHANG);
    if (done == process) break;
    if (done < 0 && errno != EINTR) {
      // Its end is unknown (SIGCHLD ignored reaps children unseen): never an exit status.
      const int error = errno;
      StopProcessGroup(process);
      return {WaitResult::End::kNotWaited, error};
    }
    // A 20 ms limit on each sleep bounds how late the deadline is noticed. SIGCHLD usually ends
    // the sleep sooner, and being blocked it stays pending if it comes between waitpid and this
    // call.
    const timespec slice{0, 20'000'000};
    const int got = ::sigtimedwait(&signals, nullptr, &slice);
    if (got > 0 && got != SIGCHLD) held.taken_ = got;
    if (held.taken_ != 0 || Now() > deadline) {
      StopProcessGroup(process);
      // A blocking wait is fine here because SIGKILL cannot be caught, and without it the child
      // would remain a zombie.
      RetryOnEintr([&] { return ::waitpid(process, &wait_status, 0); });
      // Tested before the timeout, so a signal that arrives as time runs out is reported as the
      // interruption.
      if (held.taken_ != 0) return {WaitResult::End::kInterrupted, held.taken_};
      return {WaitResult::End::kTimedOut, 0};
    }
  }
  if (WIFSIGNALED(wait_status)) return {WaitResult::End::kSignalled, WTERMSIG(wait_status)};
  return {WaitResult::End::kExited, WEXITSTATUS(wait_status)};
}

void StopProcessGroup(int process) {
  // A negative pid addresses the group. The guard matters: 0 would hit the caller's own group, and
  // -1 would turn into process 1.
  if (process > 0) ::kill(-process, SIGKILL);
}

// Marks the descriptors instead of closing them, so Spawn's child can still report an error
// through its pipe until the exec succeeds.
void CloseOnExecFrom(int first) {
  if (::close_range(static_cast<unsigned>(first), ~0u, CLOSE_RANGE_CLOEXEC) == 0) return;
  // A kernel before 5.11: each descriptor up to the limit in turn.
  rlimit limit{};
  // A limit of 1024 makes 1023 the last descriptor tried; an unlimited, larger or unreadable limit
  // falls back to 65536.
  const rlim_t last = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? limit.rlim_cur : 65536;
  for (int fd = first; static_cast<rlim_t>(fd) < last; ++fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Returns only once the program has been executed or has failed to start, and in the latter case
// gives the child's errno. The hold is not read, but asking for it makes the caller have one; the
// child clears the whole mask rather than restoring the earlier one.
StartResult Spawn::Start(const SignalsHeld&) const {
  if (pass.size() > kMaxPassed) return {-1, -1, EMFILE};
  std::fflush(nullptr);
  // Built before the fork: the child only calls what is safe there.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null < 0) return {-1, -1, errno};
  // Close-on-exec makes this pipe the signal of success: a working execve closes it and the parent
  // reads nothing, while a failure sends one int.
  int error_pipe[2];
  if (::pipe2(error_pipe, O_CLOEXEC) != 0) {
    const int error = errno;
    Close(null);
    return {-1, -1, error};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The way back for a failure, and then the passed descriptors, first
    // moved above every target, then put in place.
    constexpr int kHigh = 100;
    const int told_to = ::fcntl(error_pipe[1], F_DUPFD_CLOEXEC, kHigh);
    int failure = 0;
    auto fail = [&](int error) {
      failure = error;
      [[maybe_unused]] const ssize_t told = ::write(told_to, &failure, sizeof failure);
      std::_Exit(126);
    };
    // With no descriptor to report through, this failure can show only as exit status 126.
    if (told_to < 0) std::_Exit(126);
    ::setpgid(0, 0);
    const int in = input < 0 ? null : input;
    const int out = output < 0 ? null : output;
    int moved[3 + kMaxPassed];
    // With no input, output 4 and pass {7}, the sources are null, 4, 4 and 7, which end up on 0,
    // 1, 2 and 3. Copying straight to the targets could overwrite a source still needed, such as
    // an output that is itself descriptor 0.
    const int sources[3] = {in, out, out};
    const std::size_t count = 3 + pass.size();
    for (std::size_t i = 0; i < count; ++i) {
      const int source = i < 3 ? sources[i] : pass[i - 3];
      moved[i] = ::fcntl(source, F_DUPFD_CLOEXEC, kHigh);
      if (moved[i] < 0) fail(errno);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (::dup2(moved[i], static_cast<int>(i)) < 0) fail(errno);  // dup2 clears close-on-exec
    }
    // Everything past the last target is closed by the exec, including the high copies and
    // `told_to`.
    CloseOnExecFrom(static_cast<int>(count));
    // Defaults are set before the mask is cleared, so a signal pending in the child does not run a
    // handler inherited from the parent.
    for (int s = 1; s < NSIG; ++s) {
      if (s != SIGKILL && s != SIGSTOP) ::signal(s, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    if (as_nobody) {
      constexpr uid_t kNobody = 65534;
      // The order is fixed: once setuid has given up root, the groups can no longer be changed. A
      // caller that is not root gets an error here.
      if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) fail(errno);
      if (::setuid(0) == 0) fail(EPERM);  // the drop must be for good
    }
    // Entered after the drop, so the folder must be open to the user the program runs as.
    if (folder != nullptr && ::chdir(folder) != 0) fail(errno);
    ::execve(program, const_cast<char* const*>(argv.data()), const_cast<char* const*>(env.data()));
    fail(errno);
  }
  const int fork_error = pid < 0 ? errno : 0;
  // The parent's copy of the write end must go before the read below, or that read would not see
  // the end of the pipe after a successful exec.
  Close(error_pipe[1]);
  Close(null);
  if (pid < 0) {
    Close(error_pipe[0]);
    return {-1, -1, fork_error};
  }
  ::setpgid(pid, pid);
  int failure = 0;
  const IoResult told = ReadSome(error_pipe[0], &failure, sizeof failure);
  Close(error_pipe[0]);
  if (told.error == 0 && told.bytes == sizeof failure && failure != 0) {
    int ignored = 0;
    // The child has exited after reporting, so it is reaped here and the caller gets no process to
    // wait for.
    RetryOnEintr([&] { return ::waitpid(pid, &ignored, 0); });
    return {-1, -1, failure};
  }
  return {pid, -1, 0};
}

namespace {

// Reads what `drain` has now; false at its end or on an error.
bool DrainSome(Drain& drain) {
  char buffer[16384];
  // At most 64 reads of 16384 bytes, 1 MiB in all, so a fast writer cannot keep the caller from
  // checking its deadline.
  for (int round = 0; round < 64; ++round) {
    const ssize_t got = ::read(drain.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // An empty pipe whose writer is still there counts as open; other errors end the drain.
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
    if (got == 0) return false;
    const auto size = static_cast<std::size_t>(got);
    // Counts every byte read, also those that `cap` keeps out of `kept`.
    drain.seen += size;
    std::string& kept = *drain.kept;
    if (!drain.keep_last) {
      // Keeps the beginning: with a cap of 64 and 60 bytes kept, a read of 10 adds only 4.
      if (kept.size() < drain.cap) kept.append(buffer, std::min(size, drain.cap - kept.size()));
    } else {
      kept.append(buffer, size);
      // Keeps the end: with a cap of 64, 60 bytes plus 10 make 70, so the oldest 6 are dropped.
      if (kept.size() > drain.cap) kept.erase(0, kept.size() - drain.cap);
    }
  }
  return true;
}

}  // namespace

// Like WaitProcess, but empties the drains while it waits, so a program that writes more than a
// pipe holds does not block forever. The descriptors are switched to non-blocking, which DrainSome
// relies on to stop when a pipe is empty, and are left open for the caller.
WaitResult WaitDraining(int process, double seconds, SignalsHeld& held, std::span<Drain> drains) {
  const sigset_t signals = HeldSet();
  const double deadline = Now() + seconds;
  std::vector<pollfd> ready;
  std::vector<Drain*> open;
  for (Drain& d : drains) {
    ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) | O_NONBLOCK);
    open.push_back(&d);
  }
  auto drain_ready = [&](int milliseconds) {
    ready.clear();
    // ready[i] belongs to open[i]; the loop below pairs them by index.
    for (const Drain* d : open) ready.push_back({d->fd, POLLIN, 0});
    // With no drain left the pause takes the place of poll, so the caller's loop does not spin.
    if (ready.empty()) {
      if (milliseconds > 0) {
        const timespec pause{0, static_cast<long>(milliseconds) * 1'000'000};
        ::nanosleep(&pause, nullptr);
      }
      return;
    }
    if (::poll(ready.data(), ready.size(), milliseconds) <= 0) return;
    std::vector<Drain*> still;
    for (std::size_t i = 0; i < ready.size(); ++i) {
      // Any event leads to a read, also a hang-up without data, which is how the end of a pipe is
      // found and its drain dropped.
      if (ready[i].revents == 0 || DrainSome(*open[i])) still.push_back(open[i]);
    }
    open.swap(still);
  };
  WaitResult result{WaitResult::End::kExited, 0};
  int wait_status = 0;
  for (;;) {
    const pid_t done = ::waitpid(process, &wait_status, WNOHANG);
    if (done == process) {
      result = WIFSIGNALED(wait_status) ? WaitResult{WaitResult::End::kSignalled, WTERMSIG(wait_status)}
                                        : WaitResult{WaitResult::End::kExited, WEXITSTATUS(wait_status)};
      break;
    }
    if (done < 0 && errno != EINTR) {
      // errno is read before StopProcessGroup, whose kill may change it.
      result = {WaitResult::End::kNotWaited, errno};
      StopProcessGroup(process);
      break;
    }
    drain_ready(20);
    // A zero timeout only collects a pending signal; the 20 ms in drain_ready already pace the
    // loop.
    const timespec now{0, 0};
    const int got = ::sigtimedwait(&signals, nullptr, &now);
    if (got > 0 && got != SIGCHLD) held.taken_ = got;
    if (held.taken_ != 0 || Now() > deadline) {
      StopProcessGroup(process);
      RetryOnEintr([&] { return ::waitpid(process, &wait_status, 0); });
      result = held.taken_ != 0 ? WaitResult{WaitResult::End::kInterrupted, held.taken_}
                                : WaitResult{WaitResult::End::kTimedOut, 0};
      break;
    }
  }
  // What is left, but no longer than a second: a writer that outlived the
  // process may hold its end open.
  const double stop = Now() + 1;
  while (!open.empty() && Now() < stop) drain_ready(20);
  return result;
}

// A process that is not dumpable leaves no core file, and unprivileged processes of the same user
// cannot attach to it with ptrace.
void ForbidTracing() { ::prctl(PR_SET_DUMPABLE, 0); }

// F_GETFD changes nothing and fails on a descriptor that is not open.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) >= 0; }

namespace {

// In RunBounded's copy: each limit in turn, until one fails.
bool SetLimits(const RunLimits& limits) {
  auto bound = [](int resource, rlim_t value) {
    // Soft and hard limit are set alike, so an unprivileged program cannot raise its own limit
    // again.
    const rlimit limit{value, value};
    return ::setrlimit(resource, &limit) == 0;
  };
  // The chain stops at the first failure, which leaves that call's errno for RunBounded to send
  // back. A memory limit of zero or less means none is set.
  return bound(RLIMIT_CPU, static_cast<rlim_t>(limits.cpu_seconds)) &&
         bound(RLIMIT_NPROC, static_cast<rlim_t>(limits.processes)) &&
         bound(RLIMIT_FSIZE, static_cast<rlim_t>(limits.file_bytes)) && bound(RLIMIT_CORE, 0) &&
         (limits.memory_bytes <= 0 || bound(RLIMIT_AS, static_cast<rlim_t>(limits.memory_bytes)));
}

}  // namespace

// Runs `program` to its end, with no deadline of its own. A caller should look at `failed` first:
// status 127 also comes from a copy that never ran the program.
BoundedEnd RunBounded(const char* program, const RunLimits& limits) {
  // The copy's failure before the program runs, a step and its error, comes
  // back on a pipe that the program's start closes.
  const PipeEnds told = MakePipe();
  if (told.error != 0) return {BoundedEnd::Failed::kStart, told.error};
  const pid_t child = ::fork();
  if (child == 0) {
    // The pair starts as a failure of the limits and becomes kRun only if execv returns, so it
    // names the step that went wrong.
    int failure[2] = {static_cast<int>(BoundedEnd::Failed::kLimits), 0};
    if (SetLimits(limits)) {
      char* const args[] = {const_cast<char*>(program), nullptr};
      ::execv(program, args);
      failure[0] = static_cast<int>(BoundedEnd::Failed::kRun);
    }
    failure[1] = errno;
    [[maybe_unused]] const ssize_t shown = ::write(told.write, failure, sizeof failure);
    std::_Exit(127);
  }
  const int fork_error = errno;
  Close(told.write);
  if (child < 0) {
    Close(told.read);
    return {BoundedEnd::Failed::kStart, fork_error};
  }
  BoundedEnd end;
  int failure[2] = {0, 0};
  const IoResult got = ReadSome(told.read, failure, sizeof failure);
  Close(told.read);
  // A successful exec closes the pipe with nothing written, and `end` keeps the defaults it was
  // made with.
  if (got.error == 0 && got.bytes == sizeof failure) {
    end.failed = static_cast<BoundedEnd::Failed>(failure[0]);
    end.error = failure[1];
  }
  int status = 0;
  if (RetryOnEintr([&] { return ::waitpid(child, &status, 0); }) != child) {
    return {BoundedEnd::Failed::kWait, errno};
  }
  end.signalled = WIFSIGNALED(status);
  end.status = end.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
  return end;
}

// Reaches whatever the caller may signal within its pid namespace; on Linux the caller itself is
// spared.
void EndEveryOtherProcess() { ::kill(-1, SIGKILL); }

}  // namespace lab::os
