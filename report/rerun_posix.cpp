#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <lab48/data_file.hpp>
#include <lab48/data_table.hpp>
#include <lab48/record_file.hpp>

#include "rerun.hpp"

namespace lab::report_tool {
namespace {

namespace fs = std::filesystem;

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// A fresh folder of its own under the temporary folder, removed with all in it
// at the end, whatever the program left there and however it set its modes.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    const fs::path temp = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : temp) / "lab48-report.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      failure_ = SystemError("cannot make a temporary folder in " + pattern.substr(0, pattern.rfind('/')));
      return;
    }
    path_ = pattern;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() { Remove(); }

  const fs::path& Path() const { return path_; }
  const std::string& Failure() const { return failure_; }

  // True when the folder is gone.
  bool Remove() {
    if (path_.empty()) return true;
    std::error_code error;
    fs::remove_all(path_, error);
    if (error) {
      // A folder the program made unwritable keeps its entries: open them all up and try again.
      for (auto it = fs::recursive_directory_iterator(path_, error); !error && it != fs::recursive_directory_iterator();
           it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
          fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
      }
      error.clear();
      fs::remove_all(path_, error);
    }
    if (error) return false;
    path_.clear();
    return true;
  }

 private:
  fs::path path_;
  std::string failure_;
};

// At most `limit` bytes of a regular file, never through a symbolic link.
bool ReadSmallFile(const fs::path& path, std::size_t limit, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  std::array<char, 4096> buffer{};
  while (ok && bytes.size() < limit) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  if (bytes.size() > limit) bytes.resize(limit);
  return ::close(fd) == 0 && ok;
}

double Now() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Waits for `pid`, or for one of `signals`; false when the time ran out or a
// signal came (its number in `signal`), the program then stopped.
bool WaitFor(pid_t pid, const sigset_t& signals, double deadline, int& wait_status, int& signal) {
  for (;;) {
    const pid_t done = ::waitpid(pid, &wait_status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return true;  // cannot happen for our own child; treat as gone
    const timespec slice{0, 20'000'000};
    const int got = ::sigtimedwait(&signals, nullptr, &slice);
    if (got > 0 && got != SIGCHLD) signal = got;
    if (signal != 0 || Now() > deadline) {
      ::kill(-pid, SIGKILL);
      while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
  }
}

// Child: the data files of `slices` in `folder`, by the code Fillgen writes them with.
[[noreturn]] void WriteDataFiles(const fs::path& folder, const std::vector<Slice>& slices, int screen) {
  if (::dup2(screen, STDOUT_FILENO) < 0 || ::dup2(screen, STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
    std::_Exit(126);
  }
  for (const Slice& slice : slices) {
    const DataFileName name(slice.nc_text, slice.kc_text);
    SliceArray buffer;
    FillArray(slice.nc, slice.kc, buffer);
    RecordFile file = RecordFile::Create(name.c_str());
    for (int k = 1; k <= slice.kc; ++k) file.Write(buffer[k]);
    file.Close();
  }
  std::_Exit(0);
}

// Child: the program, alone in its process group, with the pipe as its input.
[[noreturn]] void ExecProgram(const std::string& program, const fs::path& folder, int input, int screen,
                               const sigset_t& old_mask) {
  ::setpgid(0, 0);
  ::signal(SIGPIPE, SIG_DFL);
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(screen, STDOUT_FILENO) < 0 || ::dup2(screen, STDERR_FILENO) < 0 ||
      ::chdir(folder.c_str()) != 0) {
    std::_Exit(126);
  }
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ::execv(program.c_str(), argv);
  const char* const why = std::strerror(errno);
  if (::write(STDERR_FILENO, why, std::strlen(why)) < 0) std::_Exit(127);
  std::_Exit(127);
}

std::string LastLine(const std::string& screen) {
  std::size_t end = screen.find_last_not_of("\r\n");
  if (end == std::string::npos) return {};
  const std::size_t start = screen.find_last_of("\r\n", end);
  return screen.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

RerunOutcome Rerun(const std::string& program, const std::vector<Slice>& slices, std::string_view surname,
                   int seconds) {
  RerunOutcome outcome;
  std::error_code error;
  const fs::path absolute = fs::absolute(program, error);
  if (error || ::access(absolute.c_str(), X_OK) != 0) {
    outcome.failure = SystemError("cannot run " + program);
    return outcome;
  }

  ScratchFolder scratch;
  if (!scratch.Failure().empty()) {
    outcome.failure = scratch.Failure();
    return outcome;
  }
  const fs::path run = scratch.Path() / "run";
  const fs::path screen_path = scratch.Path() / "screen";
  const int screen = ::open(screen_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (::mkdir(run.c_str(), 0700) != 0 || screen < 0) {
    outcome.failure = SystemError("cannot prepare " + scratch.Path().string());
    if (screen >= 0) ::close(screen);
    return outcome;
  }

  // The signals that end this tool are taken in turn while the program runs,
  // so that it is stopped and the folder removed first.
  sigset_t signals, old_mask;
  sigemptyset(&signals);
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGCHLD}) sigaddset(&signals, s);
  ::sigprocmask(SIG_BLOCK, &signals, &old_mask);
  std::fflush(nullptr);

  int wait_status = 0;
  const pid_t writer = ::fork();
  if (writer == 0) WriteDataFiles(run, slices, screen);
  int signal = 0;
  if (writer < 0) {
    outcome.failure = SystemError("cannot start a process");
  } else if (!WaitFor(writer, signals, Now() + seconds, wait_status, signal) || !WIFEXITED(wait_status) ||
             WEXITSTATUS(wait_status) != 0) {
    outcome.end = signal != 0 ? RerunOutcome::End::kInterrupted : RerunOutcome::End::kNoDataFiles;
  } else {
    int input[2];
    if (::pipe2(input, O_CLOEXEC) != 0) {
      outcome.failure = SystemError("cannot make a pipe");
    } else {
      const pid_t pid = ::fork();
      if (pid == 0) ExecProgram(absolute.string(), run, input[0], screen, old_mask);
      ::close(input[0]);
      if (pid < 0) {
        outcome.failure = SystemError("cannot start a process");
        ::close(input[1]);
      } else {
        ::setpgid(pid, pid);
        // The surname and the final Enter: a few bytes, which the pipe holds
        // whether the program reads them or not.
        const std::string typed = std::string(surname) + "\n\n";
        struct sigaction quiet {};
        struct sigaction old_pipe {};
        quiet.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &quiet, &old_pipe);
        if (::write(input[1], typed.data(), typed.size()) < 0 && errno != EPIPE) {
          outcome.failure = SystemError("cannot type the surname");
        }
        ::close(input[1]);
        ::sigaction(SIGPIPE, &old_pipe, nullptr);
        const bool ended = WaitFor(pid, signals, Now() + seconds, wait_status, signal);
        ::kill(-pid, SIGKILL);  // whatever it started and left running
        if (signal != 0) {
          outcome.end = RerunOutcome::End::kInterrupted;
          outcome.status = signal;
        } else if (!ended) {
          outcome.end = RerunOutcome::End::kTimedOut;
        } else if (WIFEXITED(wait_status)) {
          outcome.end = RerunOutcome::End::kExited;
          outcome.status = WEXITSTATUS(wait_status);
        } else {
          outcome.end = RerunOutcome::End::kSignalled;
          outcome.status = WTERMSIG(wait_status);
        }
      }
    }
  }
  ::close(screen);

  std::string shown;
  if (ReadSmallFile(screen_path, 1 << 16, shown)) outcome.last_screen_line = LastLine(shown);
  outcome.wrote_report = ReadSmallFile(run / "rezr.pas", 1 << 16, outcome.report);
  if (!scratch.Remove() && outcome.failure.empty()) {
    outcome.failure = "cannot remove the temporary folder " + scratch.Path().string();
  }
  // A signal that came stays pending, and ends the tool as it would have.
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  if (signal != 0) ::raise(signal);
  return outcome;
}

}  // namespace lab::report_tool
