// A program that runs beside the test, talked to while it runs: through pipes,
// or on a pseudo-terminal, as a person at a terminal would. Every wait has a
// deadline, so that a program that stalls fails the test instead of hanging it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pipe_write.hpp"
#include "program_runner.hpp"

namespace lab::testing {

enum class Console { kPipes, kTerminal };

class RunningProgram {
 public:
  // `environment`: NAME=value settings added to the test's own.
  RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::filesystem::path& directory, Console console,
                 const std::vector<std::string>& environment = {}, const RunOptions& options = {})
      : reachable_(program, options.unprivileged) {
    if (console == Console::kTerminal) {
      // A raw terminal: what the program writes arrives as it is, what is typed
      // reaches it byte for byte.
      termios raw{};
      cfmakeraw(&raw);
      pid_ = ::forkpty(&to_program_, nullptr, &raw, nullptr);
      if (pid_ < 0) std::abort();
      from_program_ = to_program_;
    } else {
      int in[2], out[2];
      if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
      pid_ = ::fork();
      if (pid_ < 0) std::abort();
      if (pid_ == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
      } else {
        ::close(in[0]);
        ::close(out[1]);
        to_program_ = in[1];
        from_program_ = out[0];
      }
    }
    if (pid_ == 0) {
      for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
      ExecProgram(reachable_.path(), arguments, directory, options);
    }
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;
  ~RunningProgram() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    CloseInput();
    if (from_program_ >= 0) ::close(from_program_);
  }

  // A program that has ended, or closed its input, gets nothing.
  void Send(std::string_view bytes) { WriteToChild(to_program_, bytes); }

  // Closes the program's input (on a terminal nothing closes until the end).
  void CloseInput() {
    if (to_program_ == from_program_) return;  // a terminal: one descriptor both ways
    if (to_program_ >= 0) ::close(to_program_);
    to_program_ = -1;
  }

  // Reads what the program writes until all of it so far ends with `text`, or
  // until it ends or the deadline passes. Returns whether `text` was seen.
  bool WaitFor(std::string_view text, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!output_.ends_with(text)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) return false;
    }
    return true;
  }

  void Signal(int signal) { ::kill(pid_, signal); }

  // Closes the terminal, as when its window is closed: the program's reads of
  // it fail from now on (it is sent SIGHUP, which it may ignore).
  void HangUp() {
    if (to_program_ != from_program_) std::abort();  // only a terminal hangs up
    ::close(to_program_);
    to_program_ = from_program_ = -1;
  }

  // Waits for the program's end and all it wrote. Returns the exit status, or
  // 128 + the signal that ended it, or -1 when it is still running at the deadline.
  int Finish(std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return -1;
      if (!ReadSome(static_cast<int>(left.count()))) break;
    }
    // On a loaded machine the exit may come well after the output's end; a
    // program not yet ended is no exit status.
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until) {
      ::usleep(10000);
    }
    if (ended != pid_ || (!WIFEXITED(status) && !WIFSIGNALED(status))) return -1;
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  const std::string& output() const { return output_; }
  pid_t pid() const { return pid_; }

 private:
  // False at the end of the program's output (on a terminal: EIO once it is gone).
  bool ReadSome(int timeout_ms) {
    if (from_program_ < 0) return false;
    pollfd p{from_program_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(from_program_, buffer, sizeof buffer);
    if (n <= 0) return false;
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
  }

  ReachableProgram reachable_;  // first: a run as another user starts from its copy
  pid_t pid_ = -1;
  int to_program_ = -1;
  int from_program_ = -1;
  std::string output_;
};

}  // namespace lab::testing
