// Processes on POSIX: the teacher's tool's scratch folders, and the programs it
// starts, feeds and waits for.
#include <lab48/process.hpp>

#include <fcntl.h>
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

namespace lab::os {

namespace {

// A call that a signal interrupted (EINTR) made again, as the layer beneath
// makes its own. `call` gives a negative value for a failure, with errno set.
template <typename Call>
auto RetryOnEintr(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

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
