// A console inherited in non-blocking mode, as another program on the same
// terminal or a parent process may leave it: the programs wait for a surname
// typed late and for a slow reader of their output, and run as they always do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "lab_b_data_files.hpp"
#include "program_runner.hpp"

namespace lab {
namespace {

using namespace std::chrono_literals;
using testing::TempDirectory;

struct Outcome {
  int exit_status = -1;
  std::string output;
};

// Runs `program` on pipes, its input non-blocking if `input_non_blocking`, its
// output non-blocking and full from the start if `output_non_blocking`. The
// input comes late, one line at a time; the output is read in small bites.
// The bytes that filled the output pipe lead the outcome's output.
Outcome RunNonBlocking(const char* program, const TempDirectory& dir, const std::vector<std::string>& lines,
                       bool input_non_blocking, bool output_non_blocking) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
  Outcome outcome;
  if (input_non_blocking && ::fcntl(in[0], F_SETFL, O_NONBLOCK) != 0) std::abort();
  if (output_non_blocking) {
    // The smallest pipe the system allows, if it lets us choose; full to the brim.
    ::fcntl(out[1], F_SETPIPE_SZ, 4096);
    if (::fcntl(out[1], F_SETFL, O_NONBLOCK) != 0) std::abort();
    const std::string filler(512, '#');
    for (ssize_t n; (n = ::write(out[1], filler.data(), filler.size())) > 0;) outcome.output.append(filler, 0,
        static_cast<std::size_t>(n));
    if (errno != EAGAIN) std::abort();
  }
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    for (const int fd : {in[0], in[1], out[0], out[1]}) ::close(fd);
    testing::ExecProgram(program, {}, dir.path(), {});
  }
  ::close(in[0]);
  ::close(out[1]);
  std::thread typist([&] {
    // A program that ended early is no reason to kill the test: the write fails.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    for (const std::string& line : lines) {
      std::this_thread::sleep_for(150ms);
      if (::write(in[1], line.data(), line.size()) != static_cast<ssize_t>(line.size())) break;
    }
    ::close(in[1]);
  });
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  for (;;) {
    pollfd ready{out[0], POLLIN, 0};
    if (::poll(&ready, 1, 1000) < 0 || std::chrono::steady_clock::now() > deadline) break;
    char bite[256];
    const ssize_t n = ::read(out[0], bite, sizeof bite);
    if (n <= 0) break;
    outcome.output.append(bite, static_cast<std::size_t>(n));
    std::this_thread::sleep_for(1ms);
  }
  typist.join();
  ::close(out[0]);
  int status = 0;
  if (::waitpid(pid, &status, WNOHANG) == 0) ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  return outcome;
}

TEST(NonBlocking, AConsoleThatIsNotReadyIsWaitedFor) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("non-blocking descriptors of POSIX");
  const struct {
    const char* program;
    std::vector<std::string> lines;
    bool input_non_blocking, output_non_blocking;
  } cases[] = {
      {LAB_A_PATH, {"Petrov\r\n"}, true, false},
      {LAB_A_PATH, {"Petrov\r\n"}, false, true},
      {LAB_B_PATH, {"Ivanov\r\n", "\r\n"}, true, false},
      {LAB_B_PATH, {"Ivanov\r\n", "\r\n"}, false, true},
      {LAB_B_PATH, {"Ivanov\r\n", "\r\n"}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + (c.input_non_blocking ? ", input" : "") +
                 (c.output_non_blocking ? ", output" : "") + " non-blocking");
    const TempDirectory dir;
    ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
    std::string input;
    for (const std::string& line : c.lines) input += line;
    const testing::ProgramResult alone = testing::RunProgram(c.program, {}, dir.path(),
                                                             testing::RunOptions::Input(input));
    ASSERT_EQ(alone.exit_status, 0);
    const std::string report = testing::ReadFile(dir / "rezr.pas");
    std::filesystem::remove(dir / "rezr.pas");

    const Outcome outcome = RunNonBlocking(c.program, dir, c.lines, c.input_non_blocking, c.output_non_blocking);
    EXPECT_EQ(outcome.exit_status, 0);
    const std::size_t filler = outcome.output.find_first_not_of('#');
    ASSERT_NE(filler, std::string::npos);
    EXPECT_EQ(filler > 0, c.output_non_blocking);
    EXPECT_EQ(outcome.output.substr(filler), alone.output);
    EXPECT_EQ(testing::ReadFile(dir / "rezr.pas"), report);
  }
}

}  // namespace
}  // namespace lab
