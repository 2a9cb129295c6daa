// Runs a piece of a test in a child process, to see how the program would end:
// its exit status and all it wrote to standard output.
#pragma once

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/wait.h>
#include <unistd.h>

#include "pipe_write.hpp"
#endif

#include <cstdint>
#include <cstdio>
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
#if defined(_WIN32)

// Windows has no fork: the test program starts itself again with only the
// running test (--gtest_filter) and LAB_CHILD_CALL set to "<call> <handle>".
// That process goes through the test with its standard output on NUL, each
// earlier call of RunInChild giving an empty result at once, until the call
// numbered <call>: there it writes to the pipe <handle> instead, runs the
// body, and exits.
namespace child_detail {

inline int& CallsSoFar() {
  static int calls = 0;
  return calls;
}

struct Order {
  int call = 0;
  HANDLE output = nullptr;
};

inline Order OrderOfParent() {
  Order order;
  unsigned long long handle = 0;
  if (const char* text = std::getenv("LAB_CHILD_CALL"); text == nullptr || std::sscanf(text, "%d %llu", &order.call,
      &handle) != 2) {
    return {};
  }
  order.output = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle));
  return order;
}

inline std::string CommandLineFor(const std::string& test) {
  char self[MAX_PATH];
  const DWORD size = ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  if (size == 0 || size == MAX_PATH) std::abort();
  return "\"" + std::string(self, size) + "\" --gtest_filter=" + test;
}

}  // namespace child_detail

template <class Body>
ChildResult RunInChild(Body body, std::string_view input = {}) {
  const int call = ++child_detail::CallsSoFar();
  if (const child_detail::Order order = child_detail::OrderOfParent(); order.call != 0) {
    if (call != order.call) return {};
    std::fflush(stdout);
    if (::SetStdHandle(STD_OUTPUT_HANDLE, order.output) == 0) std::abort();
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(order.output), _O_WRONLY | _O_BINARY);
    if (fd < 0 || ::_dup2(fd, 1) != 0) std::abort();
    body();
    std::fflush(stdout);
    std::_Exit(0);
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE out_read, out_write, in_read, in_write;
  if (::CreatePipe(&out_read, &out_write, &inherited, 0) == 0 || ::CreatePipe(&in_read, &in_write, &inherited,
                                                                              0) == 0) {
    std::abort();
  }
  // The parent's ends stay its own.
  ::SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  const HANDLE null = ::CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING,
                                    0, nullptr);
  if (null == INVALID_HANDLE_VALUE) std::abort();
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string command = child_detail::CommandLineFor(std::string(test->test_suite_name()) + "." + test->name());
  const auto handle = static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(out_write));
  const std::string order = std::to_string(call) + " " + std::to_string(handle);
  if (::SetEnvironmentVariableA("LAB_CHILD_CALL", order.c_str()) == 0) std::abort();
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in_read;
  start.hStdOutput = null;
  start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  const BOOL started = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                                        &child);
  ::SetEnvironmentVariableA("LAB_CHILD_CALL", nullptr);
  if (started == 0) std::abort();
  ::CloseHandle(out_write);
  ::CloseHandle(in_read);
  ::CloseHandle(null);
  // Inputs of tests are small: they fit in the pipe before the child reads.
  // A child that ends before it reads them (a run that fails early) may have
  // closed the pipe already: the write then fails with a broken pipe.
  DWORD written = 0;
  if (!input.empty()) {
    if (::WriteFile(in_write, input.data(), static_cast<DWORD>(input.size()), &written, nullptr) == 0) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_NO_DATA && error != ERROR_BROKEN_PIPE) std::abort();
    } else if (written != input.size()) {
      std::abort();
    }
  }
  ::CloseHandle(in_write);
  ChildResult result;
  char buffer[4096];
  for (DWORD n; ::ReadFile(out_read, buffer, sizeof buffer, &n, nullptr) != 0 && n > 0;) result.output.append(buffer,
      n);
  ::CloseHandle(out_read);
  ::WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  if (::GetExitCodeProcess(child.hProcess, &status) != 0) result.exit_status = static_cast<int>(status);
  ::CloseHandle(child.hProcess);
  ::CloseHandle(child.hThread);
  return result;
}

#else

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
  if (!input.empty()) WriteToChild(in[1], input);
  ::close(in[1]);
  ChildResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer,
      static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

#endif

}  // namespace lab::testing
