// Runs a piece of a test in a child process, to see how the program would end:
// its exit status and all it wrote to standard output.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace lab::testing {

struct ChildResult {
  int exit_status = -1;
  std::string output;
};

// Calls body() in a child whose standard output is captured and whose standard
// input holds `input`; the child exits with 0 if body() returns. Its exit status
// is -1 when it did not exit normally.
template <class Body>
ChildResult RunInChild(Body body, std::string_view input = {}) {
  int out[2], in[2];
  if (::pipe(out) != 0 || ::pipe(in) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(in[0], STDIN_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::close(in[0]);
    ::close(in[1]);
    body();
    std::_Exit(0);
  }
  ::close(out[1]);
  ::close(in[0]);
  // Inputs of tests are small: they fit in the pipe before the child reads.
  if (!input.empty() && ::write(in[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    std::abort();
  }
  ::close(in[1]);
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

}  // namespace lab::testing
