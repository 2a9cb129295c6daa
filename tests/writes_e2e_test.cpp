// What a whole run writes, call by call: each screen of lines in one write
// and each file in one, the screen's lines before the keyboard is read. The
// program's system calls are watched with ptrace (Linux, x86-64).
#include <gtest/gtest.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "lab_b_data_files.hpp"
#include "program_runner.hpp"

namespace lab {
namespace {

using testing::RunOptions;
using testing::TempDirectory;

#if defined(__x86_64__)

// The program's calls that write or read, in order: "screen", "file" (any
// descriptor above 2) or "keyboard", one entry a call. The input is the
// surname line alone, so that the wait for Enter reads the input's end apart.
std::vector<std::string> WritesAndReads(const std::string& program, const TempDirectory& dir) {
  testing::WriteFile(dir / "input.txt", "Ivanov\r\n");
  RunOptions options;
  options.input_from = dir / "input.txt";
  options.output_to = dir / "screen.txt";
  const pid_t pid = ::fork();
  if (pid == 0) {
    // LeakSanitizer's check at exit would trace the program itself.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) std::_Exit(124);
    ::raise(SIGSTOP);
    testing::ExecProgram(program, {}, dir.path(), options);
  }
  std::vector<std::string> calls;
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    ADD_FAILURE() << "the program did not start under ptrace";
    return calls;
  }
  ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL | PTRACE_O_TRACEEXEC);
  bool entering = true;
  int signal = 0;
  for (;;) {
    if (::ptrace(PTRACE_SYSCALL, pid, nullptr, signal) != 0 || ::waitpid(pid, &status, 0) != pid) break;
    signal = 0;
    if (WIFEXITED(status) || WIFSIGNALED(status)) break;
    if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
      // The exec's own stop is ours; any other signal is the program's.
      if (status >> 8 != (SIGTRAP | (PTRACE_EVENT_EXEC << 8))) signal = WSTOPSIG(status);
      continue;
    }
    if (entering) {
      user_regs_struct registers{};
      ::ptrace(PTRACE_GETREGS, pid, nullptr, &registers);
      const auto call = static_cast<long>(registers.orig_rax);
      const auto fd = static_cast<long>(registers.rdi);
      if (call == SYS_write || call == SYS_writev) calls.push_back(fd > 2 ? "file" : fd == 1 ? "screen" : "other");
      if ((call == SYS_read || call == SYS_readv) && fd == 0) calls.push_back("keyboard");
    }
    entering = !entering;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << program << " ended with " << status;
  return calls;
}
#endif

TEST(Writes, EachScreenOfLinesInOneWriteAndTheReportInOne) {
  if (testing::ProgramRunner() != nullptr) GTEST_SKIP() << "the calls watched are the runner's";
#if !defined(__x86_64__)
  GTEST_SKIP() << "the registers read are x86-64's";
#else
  const struct {
    const char* program;
    std::vector<std::string> calls;
  } cases[] = {
      // The answers, then the prompt, the surname, the report.
      {LAB_A_PATH, {"screen", "screen", "keyboard", "file"}},
      // The prompt, the surname, the report to the file and then to the
      // screen, before the closing Enter is read.
      {LAB_B_PATH, {"screen", "keyboard", "file", "screen", "keyboard"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const TempDirectory dir;
    ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
    EXPECT_EQ(WritesAndReads(c.program, dir), c.calls);
  }
#endif
}

}  // namespace
}  // namespace lab
