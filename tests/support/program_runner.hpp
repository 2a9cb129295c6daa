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

#include "child_process.hpp"

namespace lab::testing {

using ProgramResult = ChildResult;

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
  return RunInChild(
      [&] {
        if (options.output_to_full) {
          const int full = ::open("/dev/full", O_WRONLY);
          ::dup2(full, STDOUT_FILENO);
        }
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
      },
      options.input);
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
