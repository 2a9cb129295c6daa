// The README's table of exit codes for the platform the programs are built for
// (Linux, or Windows under wine), held to the programs: each row is met here
// from its cause, unless it cannot be met from a test, and then the reason is
// listed; each code met is a row. Nothing is damaged on the way: an earlier
// report and the data files stay as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <lab48/real48.hpp>

#include "data_files.hpp"
#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "running_program.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunOptions;
using testing::RunProgram;
using testing::TempDirectory;

const std::string kEarlierReport = "OLD\r\n";

bool OnWindows() { return testing::ProgramsAreWindows(); }

// The codes in the README's table for this platform: the rows of the table
// that follows its marker line.
std::set<int> ReadmeCodes() {
  std::ifstream in(LAB_SOURCE_DIR "/README.md");
  const std::string marker = OnWindows() ? "<!-- the codes on Windows -->" : "<!-- the codes on Linux -->";
  std::set<int> codes;
  std::string line;
  while (std::getline(in, line) && line != marker) {
  }
  while (std::getline(in, line) && line.starts_with("|")) {
    const std::size_t start = line.find_first_not_of("| ");
    if (start == std::string::npos || line[start] < '0' || line[start] > '9') continue;
    codes.insert(std::stoi(line.substr(start)));
  }
  return codes;
}

std::map<std::string, std::string> FilesIn(const TempDirectory& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const fs::path& path = entry.path();
    files[path.filename().string()] = fs::is_symlink(path)     ? "-> " + fs::read_symlink(path).string()
                                      : fs::is_directory(path) ? "(folder)"
                                                               : ReadFile(path);
  }
  return files;
}

// The names of the files that differ between `before` and `after`.
std::string Changed(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after) {
  std::string names;
  for (const auto& [name, bytes] : before) {
    if (!after.contains(name) || after.at(name) != bytes) names += name + " ";
  }
  for (const auto& [name, bytes] : after) {
    if (!before.contains(name)) names += name + " (new) ";
  }
  return names;
}

bool EndsWithRunError(const std::string& output, int code) {
  return output.size() >= 33 && testing::IsRunErrorMessage(output.substr(output.size() - 33), code);
}

// The architecture whose system call numbers the filter below names: this
// test's own, which is also that of the programs it starts, or of their
// emulator (qemu-user makes the calls of the machine it runs on).
#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr unsigned kAuditArch = AUDIT_ARCH_ARM;
#elif defined(__i386__)
constexpr unsigned kAuditArch = AUDIT_ARCH_I386;
#else
constexpr unsigned kAuditArch = 0;  // unknown: the filter is not set, and the case fails, saying why
#endif

// In a child about to start a program: from then on every open that may
// create a file fails with `error`, as the kernel makes it fail when it is out
// of memory. A seccomp filter, since the programs are static.
void FailOpensThatCreate(int error) {
  if (kAuditArch == 0) {
    std::fputs("no seccomp architecture is known for this processor\n", stderr);
    std::_Exit(124);
  }
  sock_filter code[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])),  // the flags' low half
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_CREAT, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog filter{static_cast<unsigned short>(std::size(code)), code};
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
    std::_Exit(124);
  }
}

// Where a row can be met from a test.
enum class Platforms { kBoth, kPosix, kWindows };

// What a case does to the prepared folder before the run: a program it starts
// to hold a file lives until the run is over.
using Spoil = std::function<std::unique_ptr<testing::RunningProgram>(const TempDirectory&)>;

// Another Windows program holding `file` of the folder (hold_file, see
// tests/windows/hold_file.cpp) in the way `how` names.
Spoil HeldBy(std::string how, std::string file) {
  return [how, file](const TempDirectory& dir) {
    auto holder = std::make_unique<testing::RunningProgram>("hold_file", std::vector<std::string>{how, file},
                                                            dir.path(), testing::Console::kPipes);
    EXPECT_TRUE(holder->WaitFor("held\r\n")) << "hold_file " << how << " " << file << ": " << holder->output();
    return holder;
  };
}

Spoil Changing(std::function<void(const TempDirectory&)> change) {
  return [change](const TempDirectory& dir) {
    change(dir);
    return std::unique_ptr<testing::RunningProgram>();
  };
}

struct Case {
  const char* what;
  Platforms platforms;
  const char* program;
  std::vector<std::string> arguments;
  Spoil spoil;
  std::function<void()> in_child;
  int code;
  RunOptions options = RunOptions::Input("Ivanov\r\n\r\n");
};

std::vector<Case> Cases() {
  const Spoil as_prepared = Changing([](const TempDirectory&) {});
  const auto report_replaced_by = [](std::function<void(const fs::path&)> make) {
    return Changing([make](const TempDirectory& dir) {
      fs::remove(dir / "rezr.pas");
      make(dir / "rezr.pas");
    });
  };
  // A link where a program writes is replaced (faults_e2e_test); one lab_b reads is followed.
  const Spoil loop = Changing([](const TempDirectory& d) {
    fs::remove(d / "isx108.isx");
    fs::create_symlink("isx108.isx", d / "isx108.isx");
  });
  const Spoil folder = report_replaced_by([](const fs::path& report) { fs::create_directory(report); });
  const Spoil short_file = Changing([](const TempDirectory& d) { fs::resize_file(d / "isx649.isx", 48 * 6 + 3); });
  const Spoil zero_logarithm = Changing([](const TempDirectory& d) {
    std::vector<Real48> y(15, Real48::FromDouble(0.1));
    y[0] = Real48();
    testing::WriteRecords(d / "isx1115.isx", y);
  });
  const Spoil overflow = Changing([](const TempDirectory& d) {
    const Real48 largest = Real48::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
    testing::WriteRecords(d / "isx108.isx", std::vector<Real48>(8, largest));
    testing::WriteRecords(d / "isx158.isx", std::vector<Real48>(8, -largest));
  });
  const Spoil missing = Changing([](const TempDirectory& d) { fs::remove(d / "isx1124.isx"); });
  const std::function<void()> folder_removed = [] {
    if (::mkdir("gone", 0777) != 0 || ::chdir("gone") != 0 || ::rmdir("../gone") != 0) std::_Exit(124);
  };
  const std::function<void()> three_descriptors = [] {
    const rlimit limit{3, 3};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) std::_Exit(124);
  };
  const std::function<void()> out_of_memory = [] { FailOpensThatCreate(ENOMEM); };
  const std::function<void()> broken_pipe = [] {
    std::signal(SIGPIPE, SIG_IGN);
    int unread[2];
    if (::pipe(unread) != 0 || ::close(unread[0]) != 0 || ::dup2(unread[1], STDOUT_FILENO) < 0) std::_Exit(124);
  };
  RunOptions input_closed = RunOptions::Input("");
  input_closed.closed_descriptor = 0;

  constexpr auto kBoth = Platforms::kBoth, kPosix = Platforms::kPosix, kWindows = Platforms::kWindows;
  return {
      {"a normal run", kBoth, LAB_A_PATH, {}, as_prepared, {}, 0},
      {"a slice outside the table", kBoth, FILLGEN_PATH, {"300", "5"}, as_prepared, {}, 1},
      {"a data file missing", kBoth, LAB_B_PATH, {}, missing, {}, 2},
      {"the current folder removed", kPosix, FILLGEN_PATH, {"10", "8"}, as_prepared, folder_removed, 2},
      {"the current folder removed", kPosix, LAB_A_PATH, {}, as_prepared, folder_removed, 2},
      {"a / in a parameter", kBoth, FILLGEN_PATH, {"1/", "8"}, as_prepared, {}, 3},
      {"a data file a loop of symbolic links", kBoth, LAB_B_PATH, {}, loop, {}, 3},
      {"three descriptors at most", kPosix, FILLGEN_PATH, {"10", "8"}, as_prepared, three_descriptors, 4},
      {"three descriptors at most", kPosix, LAB_A_PATH, {}, as_prepared, three_descriptors, 4},
      {"three descriptors at most", kPosix, LAB_B_PATH, {}, as_prepared, three_descriptors, 4},
      {"the report a folder", kBoth, LAB_A_PATH, {}, folder, {}, 5},
      {"the report a folder", kBoth, LAB_B_PATH, {}, folder, {}, 5},
      {"a data file another program holds for itself", kWindows, LAB_B_PATH, {}, HeldBy("alone", "isx712.isx"), {}, 5},
      {"the report mapped by another program", kWindows, LAB_A_PATH, {}, HeldBy("map", "rezr.pas"), {}, 5},
      // Held longer than the moment another run of ours holds a file.
      {"the report another program holds for itself", kWindows, LAB_A_PATH, {}, HeldBy("alone", "rezr.pas"), {}, 5},
      {"the report another program reads, sharing no delete", kWindows, LAB_A_PATH, {}, HeldBy("read", "rezr.pas"),
       {}, 5},
      {"a data file written that another program reads", kWindows, FILLGEN_PATH, {"10", "8"},
       HeldBy("read", "isx108.isx"), {}, 5},
      {"standard input closed", kBoth, LAB_A_PATH, {}, as_prepared, {}, 9, input_closed},
      {"no memory to open a file with", kPosix, FILLGEN_PATH, {"10", "8"}, as_prepared, out_of_memory, 12},
      {"no memory to open a file with", kPosix, LAB_A_PATH, {}, as_prepared, out_of_memory, 12},
      {"no memory to open a file with", kPosix, LAB_B_PATH, {}, as_prepared, out_of_memory, 12},
      {"a screen that is a broken pipe", kBoth, FILLGEN_PATH, {"10", "8"}, as_prepared, broken_pipe, 32},
      {"a screen that is a broken pipe", kBoth, LAB_A_PATH, {}, as_prepared, broken_pipe, 32},
      {"a screen that is a broken pipe", kBoth, LAB_B_PATH, {}, as_prepared, broken_pipe, 32},
      {"a data file too short", kBoth, LAB_B_PATH, {}, short_file, {}, 100},
      {"a screen that takes nothing", kBoth, LAB_A_PATH, {}, as_prepared, {}, 101, RunOptions::OutputToFull()},
      {"a data file's values too large", kBoth, LAB_B_PATH, {}, overflow, {}, 205},
      {"task 6's logarithm of zero", kBoth, LAB_B_PATH, {}, zero_logarithm, {}, 207},
  };
}

// The rows no test here meets, and why.
std::map<int, std::string> NotMetHere() {
  if (!OnWindows()) {
    std::map<int, std::string> not_met = {
        {255, "no floating-point hardware: every processor the programs run on has it"},
    };
#if !defined(LAB_PROGRAMS_LOAD_NOTHING)
    not_met[4] = "programs that load shared libraries cannot start within three descriptors";
#endif
    if (testing::ProgramRunner() != nullptr) {
      not_met[4] = "an emulator (qemu-user) cannot start within three descriptors";
    }
    return not_met;
  }
  return {
      {4, "a handle beyond what a descriptor holds: Windows gives none"},
      {12, "the system out of memory: wine cannot be made to fail an open so"},
      {31, "a Windows error without a row: none the programs meet; the table's test maps some"},
      {130, "Ctrl-C needs a console: the test windows.console gives it"},
      {255, "no floating-point hardware: every processor the programs run on has it"},
  };
}

TEST(Codes, EachRowOfTheReadmeComesFromItsCause) {
  const std::set<int> readme = ReadmeCodes();
  ASSERT_FALSE(readme.empty()) << "no table of codes found in README.md";
  const std::map<int, std::string> not_met = NotMetHere();
  std::set<int> met;
  for (const Case& c : Cases()) {
    if (c.platforms == (OnWindows() ? Platforms::kPosix : Platforms::kWindows)) continue;
    if (not_met.contains(c.code)) continue;
    SCOPED_TRACE(std::string(c.program) + ", " + c.what);
    EXPECT_TRUE(readme.contains(c.code)) << c.code << " is not in the README's table";
    met.insert(c.code);
    const TempDirectory dir;
    ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
    testing::WriteFile(dir / "rezr.pas", kEarlierReport);
    const std::unique_ptr<testing::RunningProgram> holder = c.spoil(dir);
    const std::map<std::string, std::string> before = FilesIn(dir);
    RunOptions options = c.options;
    options.in_child = c.in_child;
    const ProgramResult r = RunProgram(c.program, c.arguments, dir.path(), options);
    if (holder) {
      holder->CloseInput();
      EXPECT_EQ(holder->Finish(), 0);
    }
    EXPECT_EQ(r.exit_status, c.code) << r.output;
    if (c.code == 0) {
      EXPECT_NE(ReadFile(dir / "rezr.pas"), kEarlierReport);
      continue;
    }
    // A screen that is a broken pipe or takes nothing shows nothing, and
    // Fillgen's usage is no run-time error; every other failure says its code.
    if (c.code == 32 || c.code == 101) {
      EXPECT_EQ(r.output, "");
    } else if (c.code != 1) {
      EXPECT_TRUE(EndsWithRunError(r.output, c.code)) << r.output;
    }
    // Nothing is damaged: the earlier report stays; Fillgen, whose file is
    // complete before it writes to the screen, leaves the same file again.
    EXPECT_EQ(Changed(before, FilesIn(dir)), "");
  }
  for (const auto& [code, why] : not_met) {
    EXPECT_TRUE(readme.contains(code)) << code << " (" << why << ") is not in the README's table";
    met.insert(code);
  }
  for (const int code : readme) EXPECT_TRUE(met.contains(code)) << "the README's code " << code << " is never met";
}

// A data file that another program reads, letting others only read it, as a
// viewer does: lab_b reads it too, and runs as usual.
TEST(Codes, ADataFileAnotherProgramOnlyReadsIsRead) {
  if (!OnWindows()) GTEST_SKIP() << "sharing modes are Windows'";
  const TempDirectory dir;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  const auto holder = HeldBy("read", "isx712.isx")(dir);
  const ProgramResult r = RunProgram(LAB_B_PATH, {}, dir.path(), RunOptions::Input("Ivanov\r\n\r\n"));
  holder->CloseInput();
  EXPECT_EQ(holder->Finish(), 0);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_TRUE(fs::exists(dir / "rezr.pas"));
}

}  // namespace
}  // namespace lab
