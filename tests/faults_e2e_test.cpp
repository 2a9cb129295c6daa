// The programs under hostile conditions, as a careless script or a second
// terminal would make them: closed standard descriptors, overlapping runs, runs
// ended at the prompt, file-size limits, the system's own failures. Whatever
// happens, no data file and no earlier report is damaged, and a failure ends
// with its run-time error.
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
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <lab48/error_location.hpp>
#include <lab48/run_time.hpp>

#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"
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
const std::string kSurnames = "Ivanov\r\n\r\n";

// A folder as lab_b needs it: the eight data files, and an earlier report.
void Prepare(const TempDirectory& dir) {
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  testing::WriteFile(dir / "rezr.pas", kEarlierReport);
}

std::map<std::string, std::string> FilesIn(const TempDirectory& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    files[entry.path().filename().string()] = ReadFile(entry.path());
  }
  return files;
}

// The report of a normal run of `program` with kSurnames, made in a folder of its own.
std::string NormalReport(const std::string& program) {
  const TempDirectory dir;
  Prepare(dir);
  EXPECT_EQ(RunProgram(program, {}, dir.path(), RunOptions::Input(kSurnames)).exit_status, 0);
  return ReadFile(dir / "rezr.pas");
}

bool EndsWithRunError(const std::string& output, int code) {
  return output.size() >= 33 && testing::IsRunErrorMessage(output.substr(output.size() - 33), code);
}

// "SSSS:OOOO" of the statement on the first line of `source` that holds `text`.
std::string LocationOf(const std::string& source, const std::string& text) {
  std::ifstream in(source);
  std::string line;
  for (unsigned number = 1; std::getline(in, line); ++number) {
    if (line.find(text) == std::string::npos) continue;
    const std::string file = fs::path(source).filename().string();
    const std::uint32_t location = ErrorLocation(SourcePlace{file.c_str(), number});
    char digits[10];
    std::snprintf(digits, sizeof digits, "%04X:%04X", location >> 16, location & 0xFFFFu);
    return digits;
  }
  ADD_FAILURE() << text << " not found in " << source;
  return "";
}

// With one of its standard descriptors closed, a program writes nothing into
// its own files: the descriptor is reserved, and the first console operation
// on it fails (EBADF keeps its number, 9). Runs that need it not go on as usual.
TEST(Faults, AClosedStandardDescriptorReachesNoFile) {
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    int closed;
    int code;
    bool report_replaced;
  } cases[] = {
      {FILLGEN_PATH, {"10", "8"}, 0, 0, false}, {FILLGEN_PATH, {"10", "8"}, 1, 9, false},
      {FILLGEN_PATH, {"10", "8"}, 2, 0, false}, {LAB_B_PATH, {}, 0, 9, false},
      {LAB_B_PATH, {}, 1, 9, false},            {LAB_B_PATH, {}, 2, 0, true},
      {LAB_A_PATH, {}, 0, 9, false},            {LAB_A_PATH, {}, 1, 9, false},
      {LAB_A_PATH, {}, 2, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " with descriptor " + std::to_string(c.closed) + " closed");
    const TempDirectory dir;
    Prepare(dir);
    std::map<std::string, std::string> expected = FilesIn(dir);
    if (c.report_replaced) expected["rezr.pas"] = NormalReport(c.program);
    RunOptions options = RunOptions::Input(kSurnames);
    options.closed_descriptor = c.closed;
    const ProgramResult r = RunProgram(c.program, c.arguments, dir.path(), options);
    EXPECT_EQ(r.exit_status, c.code);
    if (c.closed != 1 && c.code != 0) {
      EXPECT_TRUE(EndsWithRunError(r.output, c.code)) << r.output;
    }
    EXPECT_EQ(FilesIn(dir), expected);
  }
}

// lab_b waits at its prompt while lab_a runs to its end in the same folder:
// the report of the run that writes last is whole, with nothing of the other's.
TEST(Faults, OverlappingRunsLeaveTheLastReportWhole) {
  const TempDirectory dir;
  Prepare(dir);
  testing::RunningProgram lab_b(LAB_B_PATH, {}, dir.path(), testing::Console::kPipes);
  ASSERT_TRUE(lab_b.WaitFor(testing::report::Prompt()));
  // lab_b holds nothing while it waits: lab_a is not held up.
  testing::RunningProgram lab_a(LAB_A_PATH, {}, dir.path(), testing::Console::kPipes);
  lab_a.Send("Petrov\r\n");
  lab_a.CloseInput();
  ASSERT_EQ(lab_a.Finish(std::chrono::seconds(5)), 0);
  ASSERT_GT(ReadFile(dir / "rezr.pas").size(), NormalReport(LAB_B_PATH).size());
  lab_b.Send(kSurnames);
  lab_b.CloseInput();
  EXPECT_EQ(lab_b.Finish(), 0);
  EXPECT_EQ(ReadFile(dir / "rezr.pas"), NormalReport(LAB_B_PATH));
}

// A run that ends at its prompt, before it has a surname, leaves the earlier
// report as it was.
TEST(Faults, ARunEndedAtThePromptKeepsTheEarlierReport) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("ends the run with SIGINT and reads a directory as standard input: POSIX only");
  for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
    SCOPED_TRACE(program);
    {
      const TempDirectory dir;
      Prepare(dir);
      testing::RunningProgram run(program, {}, dir.path(), testing::Console::kPipes);
      ASSERT_TRUE(run.WaitFor(testing::report::Prompt()));
      run.Signal(SIGINT);
      EXPECT_EQ(run.Finish(), 128 + SIGINT);
      EXPECT_EQ(ReadFile(dir / "rezr.pas"), kEarlierReport);
    }
    {
      const TempDirectory dir;
      Prepare(dir);
      RunOptions options;
      options.input_from = dir.path();  // reading a directory is access denied
      const ProgramResult r = RunProgram(program, {}, dir.path(), options);
      EXPECT_EQ(r.exit_status, 5);
      EXPECT_TRUE(EndsWithRunError(r.output, 5)) << r.output;
      EXPECT_EQ(ReadFile(dir / "rezr.pas"), kEarlierReport);
    }
  }
}

// A file-size limit is a disk that fills at that byte: error 101 with its
// message, and the report exactly as far as it reached.
TEST(Faults, AFileSizeLimitCutsTheReportWithError101) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("a file-size limit (RLIMIT_FSIZE) is POSIX only");
  for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
    SCOPED_TRACE(program);
    const std::string whole = NormalReport(program);
    const std::size_t first_item = whole.find("\r\n", whole.find(testing::Cp866("студ."))) + 2 + 56;
    const std::size_t summary = whole.rfind(std::string(54, '-')) + 10;
    for (const std::size_t limit : {std::size_t{0}, std::size_t{100}, first_item + 20, summary, whole.size() - 1,
                                    whole.size()}) {
      SCOPED_TRACE("limit " + std::to_string(limit));
      const TempDirectory dir;
      Prepare(dir);
      RunOptions options = RunOptions::Input(kSurnames);
      options.file_size_limit = limit;
      const ProgramResult r = RunProgram(program, {}, dir.path(), options);
      EXPECT_EQ(ReadFile(dir / "rezr.pas"), whole.substr(0, limit));
      if (limit == whole.size()) {
        EXPECT_EQ(r.exit_status, 0);
      } else {
        EXPECT_EQ(r.exit_status, 101);
        EXPECT_TRUE(EndsWithRunError(r.output, 101)) << r.output;
      }
    }
  }
}

// Fillgen under a file-size limit keeps whole records only, and names the
// Write statement whose record did not fit.
TEST(Faults, AFileSizeLimitLeavesWholeRecordsAndNamesTheWrite) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("a file-size limit (RLIMIT_FSIZE) is POSIX only");
  const std::string write_place = LocationOf(FILLGEN_SOURCE, "file.Write(");
  const TempDirectory reference;
  ASSERT_EQ(RunProgram(FILLGEN_PATH, {"41", "160"}, reference.path()).exit_status, 0);
  const std::string whole = ReadFile(reference / "isx41160.isx");
  ASSERT_EQ(whole.size(), 960u);
  for (const std::size_t limit : {0u, 5u, 498u, 500u, 959u, 960u}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const TempDirectory dir;
    RunOptions options;
    options.file_size_limit = limit;
    const ProgramResult r = RunProgram(FILLGEN_PATH, {"41", "160"}, dir.path(), options);
    EXPECT_EQ(ReadFile(dir / "isx41160.isx"), whole.substr(0, limit / 6 * 6));
    if (limit == whole.size()) {
      EXPECT_EQ(r.exit_status, 0);
      continue;
    }
    EXPECT_EQ(r.exit_status, 101);
    EXPECT_TRUE(testing::IsRunErrorMessage(r.output, 101)) << r.output;
    EXPECT_EQ(r.output.substr(21, 9), write_place) << r.output;
  }
}

// Whether the program `pid` waits in a read of its standard input (within 10 s).
bool WaitsForItsKeyboard(pid_t pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream state("/proc/" + std::to_string(pid) + "/syscall");
    std::string call, descriptor;
    state >> call >> descriptor;
    if (call == std::to_string(SYS_read) && descriptor == "0x0") return true;
    ::usleep(10000);
  }
  return false;
}

// A keyboard that cannot be read (a terminal closed, its SIGHUP ignored) is
// error 100, and the earlier report stays as it was. The terminal closes while
// the program waits in its read: a read begun after the close sees the end of
// the input instead.
TEST(Faults, AKeyboardThatCannotBeReadIsError100) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("terminals of POSIX");
  for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
    SCOPED_TRACE(program);
    const TempDirectory dir;
    Prepare(dir);
    RunOptions options;
    options.in_child = [] { std::signal(SIGHUP, SIG_IGN); };
    testing::RunningProgram run(program, {}, dir.path(), testing::Console::kTerminal, {"LC_ALL=C"}, options);
    ASSERT_TRUE(run.WaitFor(testing::report::Prompt()));
    ASSERT_TRUE(WaitsForItsKeyboard(run.pid()));
    run.HangUp();
    EXPECT_EQ(run.Finish(), 100);
    EXPECT_EQ(ReadFile(dir / "rezr.pas"), kEarlierReport);
  }
}

}  // namespace
}  // namespace lab
