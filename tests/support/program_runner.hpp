// Runs a built program as a separate process, the way a user would: in a given
// directory, with given standard input, and all its standard output captured.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_process.hpp"

namespace lab::testing {

using ProgramResult = ChildResult;

struct RunOptions {
  std::string input;            // standard input; the program sees its end after it
  bool output_to_full = false;  // standard output is /dev/full (nothing is captured)
  bool unprivileged = false;    // run as the user "nobody", where the test runs as root
  int closed_descriptor = -1;   // 0, 1 or 2: closed when the program starts
  std::function<void()> in_child;  // called in the child, in the program's folder, just before it starts
  std::optional<std::filesystem::path> input_from;  // standard input opened from this path
  std::optional<std::filesystem::path> output_to;   // standard output into this file
  std::optional<std::filesystem::path> errors_to;   // standard error into this file
  std::optional<rlim_t> file_size_limit;            // RLIMIT_FSIZE, in bytes

  static RunOptions Input(std::string text) {
    RunOptions o;
    o.input = std::move(text);
    return o;
  }
  static RunOptions OutputToFull() {
    RunOptions o;
    o.output_to_full = true;
    return o;
  }
  static RunOptions Unprivileged() {
    RunOptions o;
    o.unprivileged = true;
    return o;
  }
};

// A fresh directory for one test, removed with everything in it afterwards.
class TempDirectory {
 public:
  TempDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lab48.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    // Open to every user, so that a test may run a program as another user.
    std::filesystem::permissions(path_, std::filesystem::perms::all);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// The programs under test are those built beside the tests, run as they are,
// unless the environment names a runner, LAB_E2E_RUNNER: a command that is given
// the program's path and arguments and runs another build's program of that
// name instead (the Windows build's, under wine). The tests are the same; those
// of what only POSIX has (file-size limits, signals, terminals) are skipped
// there.
// LAB_E2E_PLATFORM says what the runner's programs are: "windows" (so when it is
// not set) or "posix", another Linux architecture's programs under qemu-user,
// which meet every test as the native ones do.
inline const char* ProgramRunner() { return std::getenv("LAB_E2E_RUNNER"); }
inline bool ProgramsAreWindows() {
  const char* platform = std::getenv("LAB_E2E_PLATFORM");
  return ProgramRunner() != nullptr && (platform == nullptr || std::string_view(platform) != "posix");
}

// Skips the rest of a test that only POSIX programs can pass, saying why.
#define LAB_SKIP_FOR_FOREIGN_PROGRAMS(why)                                              \
  do {                                                                                   \
    if (::lab::testing::ProgramsAreWindows()) GTEST_SKIP() << (why);                    \
  } while (false)

// In the child, after fork: sets up what `options` asks for, then runs the
// program in `directory`. Never returns.
[[noreturn]] inline void ExecProgram(const std::string& program, const std::vector<std::string>& arguments,
                                     const std::filesystem::path& directory, const RunOptions& options) {
  // The program starts as from a shell at a terminal, whatever the test was
  // started from: a background job of a script ignores SIGINT, nohup SIGHUP.
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) std::signal(signal, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  if (options.output_to_full) {
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, STDOUT_FILENO);
  }
  if (options.output_to) {
    const int out = ::open(options.output_to->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || ::dup2(out, STDOUT_FILENO) < 0) std::_Exit(124);
  }
  if (options.errors_to) {
    const int err = ::open(options.errors_to->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (err < 0 || ::dup2(err, STDERR_FILENO) < 0) std::_Exit(124);
  }
  if (options.input_from) {
    const int in = ::open(options.input_from->c_str(), O_RDONLY);
    if (in < 0 || ::dup2(in, STDIN_FILENO) < 0) std::_Exit(124);
  }
  if (options.file_size_limit) {
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(124);
  }
  // A runner takes the program to the other user itself: wine needs a prefix
  // of that user's own, and an emulated program a copy that user may reach.
  if (options.unprivileged && ::geteuid() == 0 && ProgramRunner() != nullptr) {
    ::setenv("LAB_E2E_UNPRIVILEGED", "1", 1);
  } else if (options.unprivileged && ::geteuid() == 0) {
    const gid_t nobody_group = 65534;
    const uid_t nobody = 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_group) != 0 || ::setuid(nobody) != 0) std::_Exit(125);
  }
  if (::chdir(directory.c_str()) != 0) std::_Exit(126);
  std::vector<char*> argv;
  if (const char* runner = ProgramRunner(); runner != nullptr) argv.push_back(const_cast<char*>(runner));
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (options.closed_descriptor >= 0) ::close(options.closed_descriptor);
  if (options.in_child) options.in_child();
  ::execv(argv[0], argv.data());
  std::_Exit(127);
}

// Another user may not reach the build folder (a checkout in a folder only its
// owner may enter): such a run takes a copy of the program from a folder open to all.
class ReachableProgram {
 public:
  ReachableProgram(const std::string& program, bool needed) : path_(program) {
    if (!needed) return;
    folder_.emplace();
    path_ = (folder_->path() / std::filesystem::path(program).filename()).string();
    std::filesystem::copy_file(program, path_);
  }
  const std::string& path() const { return path_; }

 private:
  std::optional<TempDirectory> folder_;
  std::string path_;
};

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& directory, const RunOptions& options = {}) {
  const ReachableProgram reachable(program, options.unprivileged);
  return RunInChild([&] { ExecProgram(reachable.path(), arguments, directory, options); }, options.input);
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

// The form of a run-time error message with code `code`, any location.
inline bool IsRunErrorMessage(const std::string& text, int code) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "Runtime error %03d at ", code);
  if (text.size() != 33 || !text.starts_with(prefix) || !text.ends_with(".\r\n") || text[25] != ':') return false;
  for (const std::size_t i : {21u, 22u, 23u, 24u, 26u, 27u, 28u, 29u}) {
    if (!std::isxdigit(static_cast<unsigned char>(text[i])) || std::islower(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace lab::testing
