// Runs a built program as a separate process, the way a user would: in a given
// directory, with given standard input, and all its standard output captured.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lab::testing {

struct ProgramResult {
  int exit_status = -1;  // -1 when the program did not exit normally
  std::string output;
};

struct RunOptions {
  std::string input;            // standard input; the program sees its end after it
  bool output_to_full = false;  // standard output is /dev/full (nothing is captured)
  bool unprivileged = false;    // run as the user "nobody", where the test runs as root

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

inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                                const std::filesystem::path& directory, const RunOptions& options = {}) {
  int out[2], in[2];
  if (::pipe(out) != 0 || ::pipe(in) != 0) std::abort();
  const pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    if (options.output_to_full) {
      const int full = ::open("/dev/full", O_WRONLY);
      ::dup2(full, STDOUT_FILENO);
    } else {
      ::dup2(out[1], STDOUT_FILENO);
    }
    for (const int fd : {out[0], out[1], in[0], in[1]}) ::close(fd);
    if (options.unprivileged && ::geteuid() == 0) {
      const gid_t nobody_group = 65534;
      const uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(nobody_group) != 0 || ::setuid(nobody) != 0) std::_Exit(125);
    }
    if (::chdir(directory.c_str()) != 0) std::_Exit(126);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    std::_Exit(127);
  }
  ::close(out[1]);
  ::close(in[0]);
  // Inputs of tests are small: they fit in the pipe whether or not it is read.
  if (!options.input.empty() &&
      ::write(in[1], options.input.data(), options.input.size()) != static_cast<ssize_t>(options.input.size())) {
    std::abort();
  }
  ::close(in[1]);
  ProgramResult result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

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
