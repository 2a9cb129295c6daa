// The programs under hostile conditions, as a careless script or a second
// terminal would make them: closed standard descriptors, overlapping runs, runs
// ended at the prompt, file-size limits, the system's own failures. Whatever
// happens, no data file and no earlier report is damaged, and a failure ends
// with its run-time error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <lab48/error_location.hpp>
#include <lab48/run_time.hpp>

#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"
#include "running_program.hpp"
#include "system_calls.hpp"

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

// Every entry of the folder, temporary files included, as its kind and
// permission bits, and a regular file's contents or a link's target. Nothing
// but a regular file is opened (a FIFO would block).
using Folder = std::map<std::string, std::pair<std::string, std::string>>;

Folder FilesIn(const fs::path& dir) {
  Folder files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::file_status status = entry.symlink_status();
    auto& [kind, contents] = files[entry.path().filename().string()];
    kind = std::to_string(static_cast<int>(status.type())) + " " +
           std::to_string(static_cast<unsigned>(status.permissions()));
    if (status.type() == fs::file_type::regular) contents = ReadFile(entry.path());
    if (status.type() == fs::file_type::symlink) contents = fs::read_symlink(entry.path()).string();
  }
  return files;
}
Folder FilesIn(const TempDirectory& dir) { return FilesIn(dir.path()); }

// The temporary files of the folder (a run's own, under ".lab48-").
std::vector<std::string> TemporaryFiles(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().starts_with(".lab48-")) names.push_back(entry.path().filename().string());
  }
  return names;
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
    Folder expected = FilesIn(dir);
    if (c.report_replaced) expected["rezr.pas"].second = NormalReport(c.program);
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

// Twenty runs of lab_a answered at the same moment, and twenty of Fillgen
// started at once, in one folder: every run ends normally, and the file
// left behind is the whole file of one of them. On Windows too, where
// replacing a file that another run holds a moment is refused for that
// moment.
TEST(Faults, TwentyOverlappingRunsAllSucceed) {
  constexpr int kRuns = 20;
  const TempDirectory dir;
  std::set<std::string> whole;
  for (int i = 0; i < kRuns; ++i) {
    ASSERT_EQ(RunProgram(LAB_A_PATH, {}, dir.path(), RunOptions::Input("Petrov" + std::to_string(i) + "\r\n")).exit_status, 0);
    whole.insert(ReadFile(dir / "rezr.pas"));
  }
  ASSERT_EQ(whole.size(), static_cast<std::size_t>(kRuns));
  ASSERT_EQ(RunProgram(FILLGEN_PATH, {"6", "50"}, dir.path()).exit_status, 0);
  const std::string data = ReadFile(dir / "isx650.isx");
  const Folder alone = FilesIn(dir);
  for (const bool fillgen : {false, true}) {
    SCOPED_TRACE(fillgen ? "Fillgen 6 50" : "lab_a");
    std::vector<std::unique_ptr<testing::RunningProgram>> runs;
    for (int i = 0; i < kRuns; ++i) {
      runs.push_back(std::make_unique<testing::RunningProgram>(
          fillgen ? FILLGEN_PATH : LAB_A_PATH, fillgen ? std::vector<std::string>{"6", "50"} : std::vector<std::string>{},
          dir.path(), testing::Console::kPipes));
    }
    if (!fillgen) {
      for (const auto& run : runs) ASSERT_TRUE(run->WaitFor(testing::report::Prompt(), std::chrono::seconds(60)));
      for (int i = 0; i < kRuns; ++i) runs[static_cast<std::size_t>(i)]->Send("Petrov" + std::to_string(i) + "\r\n");
    }
    int failed = 0;
    for (const auto& run : runs) {
      run->CloseInput();
      const int status = run->Finish(std::chrono::seconds(60));
      if (status != 0) {
        ++failed;
        ADD_FAILURE() << "ended with " << status << ": " << run->output();
      }
    }
    EXPECT_EQ(failed, 0) << "of " << kRuns;
    EXPECT_TRUE(whole.contains(ReadFile(dir / "rezr.pas")));
    EXPECT_EQ(ReadFile(dir / "isx650.isx"), data);
    // One run's whole file in each place, and nothing else.
    Folder left = FilesIn(dir);
    left["rezr.pas"] = alone.at("rezr.pas");
    EXPECT_EQ(left, alone);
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

// Whether the program `pid` waits in a read of its standard input (within 10 s).
bool WaitsForItsKeyboard(pid_t pid) { return testing::WaitsInSystemCall(pid, {SYS_read}, 0); }

// A run that ends at its prompt, before it has a surname, leaves the folder as
// it was: the earlier report, or none, and no file of its own. The end of the
// input is no end of the run: the report is written with the surname it has.
// A keyboard that cannot be read (a terminal closed, its SIGHUP ignored) is
// error 100; the terminal closes while the program waits in its read, since a
// read begun after the close sees the end of the input instead. With SIGHUP at
// its default the kernel wakes the read before it sends the signal, so a run
// may end on the failed read (100) before the signal (129) reaches it.
TEST(Faults, ARunEndedAtThePromptLeavesNoFile) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("signals, terminals and a directory as standard input are POSIX's");
  enum class End { kSignal, kHangUp, kEndOfInput, kInputAFolder };
  const struct {
    const char* what;
    End end;
    int signal;  // sent, or ignored before the hang-up
    int code;
    int or_code = -1;  // the other end a race may give
  } endings[] = {
      {"Ctrl-C", End::kSignal, SIGINT, 128 + SIGINT},
      {"a hang-up signal", End::kSignal, SIGHUP, 128 + SIGHUP},
      {"a termination signal", End::kSignal, SIGTERM, 128 + SIGTERM},
      {"the terminal closed", End::kHangUp, 0, 128 + SIGHUP, 100},
      {"the terminal closed, SIGHUP ignored", End::kHangUp, SIGHUP, 100},
      {"standard input a folder", End::kInputAFolder, 0, 5},
      {"the end of the input", End::kEndOfInput, 0, 0},
  };
  for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
    for (const auto& e : endings) {
      for (const bool earlier : {true, false}) {
        SCOPED_TRACE(std::string(program) + ", " + e.what + (earlier ? ", an earlier report" : ", no report before"));
        const TempDirectory dir;
        Prepare(dir);
        if (!earlier) fs::remove(dir / "rezr.pas");
        Folder expected = FilesIn(dir);
        RunOptions options;
        if (e.end == End::kHangUp && e.signal != 0) options.in_child = [&e] { std::signal(e.signal, SIG_IGN); };
        int status = -1;
        if (e.end == End::kInputAFolder) {
          options.input_from = dir.path();  // reading a directory is access denied
          const ProgramResult r = RunProgram(program, {}, dir.path(), options);
          EXPECT_TRUE(EndsWithRunError(r.output, 5)) << r.output;
          status = r.exit_status;
        } else {
          const testing::Console console =
              e.end == End::kHangUp ? testing::Console::kTerminal : testing::Console::kPipes;
          testing::RunningProgram run(program, {}, dir.path(), console, {"LC_ALL=C"}, options);
          ASSERT_TRUE(run.WaitFor(testing::report::Prompt()));
          ASSERT_TRUE(WaitsForItsKeyboard(run.pid()));
          if (e.end == End::kSignal) run.Signal(e.signal);
          if (e.end == End::kHangUp) run.HangUp();
          if (e.end == End::kEndOfInput) run.CloseInput();
          status = run.Finish();  // a closed terminal shows no message
        }
        EXPECT_TRUE(status == e.code || status == e.or_code) << status;
        if (e.end == End::kEndOfInput) {
          const TempDirectory alone;
          Prepare(alone);
          ASSERT_EQ(RunProgram(program, {}, alone.path()).exit_status, 0);
          expected["rezr.pas"] = FilesIn(alone)["rezr.pas"];
        }
        EXPECT_EQ(FilesIn(dir), expected);
      }
    }
  }
}

// While one user's run waits at its prompt, another user writes a report of
// his own there, which the first may not write: the waiting run then refuses
// it with 5, as it would have at its start, and it is kept. So it is in a
// folder with the sticky bit, where the other's file may not be replaced.
TEST(Faults, AReportAnotherUserWritesWhileARunWaitsIsKept) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("wine runs only in a prefix of the user's own: no other user");
  if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
    for (const bool sticky : {false, true}) {
      SCOPED_TRACE(std::string(program) + (sticky ? ", a folder with the sticky bit" : ", a folder all may write"));
      const TempDirectory dir;
      Prepare(dir);
      fs::remove(dir / "rezr.pas");
      // The data files lab_b opens for reading and writing, as any user may.
      for (const auto& entry : fs::directory_iterator(dir.path())) fs::permissions(entry.path(), fs::perms::all);
      if (sticky) fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
      testing::RunningProgram run(program, {}, dir.path(), testing::Console::kPipes, {}, RunOptions::Unprivileged());
      ASSERT_TRUE(run.WaitFor(testing::report::Prompt()));
      testing::WriteFile(dir / "rezr.pas", kEarlierReport);
      fs::permissions(dir / "rezr.pas", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                            fs::perms::others_read);
      const Folder before = FilesIn(dir);
      run.Send(kSurnames);
      run.CloseInput();
      EXPECT_EQ(run.Finish(), 5);
      EXPECT_TRUE(EndsWithRunError(run.output(), 5)) << run.output();
      EXPECT_EQ(FilesIn(dir), before);
    }
  }
}

// A file-size limit is a disk that fills at that byte: error 101 with its
// message, and the earlier report whole, as if the run had not been.
TEST(Faults, AFileSizeLimitKeepsTheEarlierReportWithError101) {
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
      Folder expected = FilesIn(dir);
      RunOptions options = RunOptions::Input(kSurnames);
      options.file_size_limit = limit;
      const ProgramResult r = RunProgram(program, {}, dir.path(), options);
      if (limit == whole.size()) {
        EXPECT_EQ(r.exit_status, 0);
        expected["rezr.pas"].second = whole;
      } else {
        EXPECT_EQ(r.exit_status, 101);
        EXPECT_TRUE(EndsWithRunError(r.output, 101)) << r.output;
      }
      EXPECT_EQ(FilesIn(dir), expected);
    }
  }
}

// Fillgen under a file-size limit keeps the earlier data file whole, and names
// the statement that writes it.
TEST(Faults, AFileSizeLimitKeepsTheEarlierDataFileAndNamesTheWrite) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("a file-size limit (RLIMIT_FSIZE) is POSIX only");
  const std::string write_place = LocationOf(FILLGEN_SOURCE, "WriteDataFile(");
  const TempDirectory reference;
  ASSERT_EQ(RunProgram(FILLGEN_PATH, {"41", "160"}, reference.path()).exit_status, 0);
  const std::string whole = ReadFile(reference / "isx41160.isx");
  ASSERT_EQ(whole.size(), 960u);
  for (const std::size_t limit : {0u, 5u, 498u, 500u, 959u, 960u}) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const TempDirectory dir;
    testing::WriteFile(dir / "isx41160.isx", "an earlier file");
    Folder expected = FilesIn(dir);
    RunOptions options;
    options.file_size_limit = limit;
    const ProgramResult r = RunProgram(FILLGEN_PATH, {"41", "160"}, dir.path(), options);
    if (limit == whole.size()) {
      EXPECT_EQ(r.exit_status, 0);
      expected["isx41160.isx"].second = whole;
    } else {
      EXPECT_EQ(r.exit_status, 101);
      EXPECT_TRUE(testing::IsRunErrorMessage(r.output, 101)) << r.output;
      EXPECT_EQ(r.output.substr(21, 9), write_place) << r.output;
    }
    EXPECT_EQ(FilesIn(dir), expected);
  }
}

// A run that fails once its report is begun, at a screen that takes nothing
// (the prompt cannot be shown), or that is killed outright at its prompt,
// leaves the earlier report as it was and no file of its own. Killed, only a
// Windows program can keep that promise: the system deletes its temporary
// file with its last handle, while on POSIX nothing runs after SIGKILL.
TEST(Faults, AFailedRunKeepsTheEarlierReport) {
  for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
    for (const bool killed : {false, true}) {
      SCOPED_TRACE(std::string(program) + (killed ? ", killed at the prompt" : ", a screen that takes nothing"));
      if (killed && !testing::ProgramsAreWindows()) continue;
      const TempDirectory dir;
      Prepare(dir);
      const Folder before = FilesIn(dir);
      if (killed) {
        testing::RunningProgram run(program, {}, dir.path(), testing::Console::kPipes);
        ASSERT_TRUE(run.WaitFor(testing::report::Prompt()));
        run.Signal(SIGKILL);
        EXPECT_EQ(run.Finish(), 128 + SIGKILL);
        // The wine server closes a killed program's handles a moment later.
        for (int tries = 0; tries < 100 && FilesIn(dir) != before; ++tries) ::usleep(20000);
      } else {
        EXPECT_EQ(RunProgram(program, {}, dir.path(), RunOptions::OutputToFull()).exit_status, 101);
      }
      EXPECT_EQ(FilesIn(dir), before);
    }
  }
}

// What a program writes reaches its final name whole or not at all: when
// making it safe on disk or putting it in place fails, the earlier file stays
// as it was and nothing else is left.
TEST(Faults, AFileThatCannotBePutInPlaceKeepsTheEarlierOne) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("system call filters of POSIX");
  const auto failing = [](std::initializer_list<long> calls, int error) {
    return std::function<void()>([calls = std::vector<long>(calls), error] {
      for (const long call : calls) testing::FailSystemCall(call, error);
    });
  };
  const struct {
    const char* what;
    std::function<void()> in_child;
    int code;
  } failures[] = {
      {"a device error on the way to the disk", failing({SYS_fsync, SYS_fdatasync}, EIO), 101},
      {"a full disk found on the way to the disk", failing({SYS_fsync, SYS_fdatasync}, ENOSPC), 101},
      {"a rename refused", failing({SYS_rename, SYS_renameat, SYS_renameat2}, EACCES), 5},
      {"no room for the new name", failing({SYS_rename, SYS_renameat, SYS_renameat2}, ENOSPC), 101},
  };
  const struct {
    const char* program;
    std::vector<std::string> arguments;
  } programs[] = {{FILLGEN_PATH, {"10", "8"}}, {LAB_A_PATH, {}}, {LAB_B_PATH, {}}};
  for (const auto& p : programs) {
    for (const auto& f : failures) {
      SCOPED_TRACE(std::string(p.program) + ", " + f.what);
      const TempDirectory dir;
      Prepare(dir);
      if (p.program == std::string(FILLGEN_PATH)) testing::WriteFile(dir / "isx108.isx", "an earlier file");
      const Folder before = FilesIn(dir);
      RunOptions options = RunOptions::Input(kSurnames);
      options.in_child = f.in_child;
      const ProgramResult r = RunProgram(p.program, p.arguments, dir.path(), options);
      EXPECT_EQ(r.exit_status, f.code);
      EXPECT_TRUE(EndsWithRunError(r.output, f.code)) << r.output;
      EXPECT_EQ(FilesIn(dir), before);
    }
  }
}

// In a folder that a group of students may write, one of them plants a
// symbolic link where another's program writes: the link is replaced by the
// new file, and what it points to is never written, nor created.
TEST(Faults, APlantedLinkIsReplacedAndNeverFollowed) {
  const TempDirectory home;  // the victim's own files, elsewhere
  testing::WriteFile(home / "thesis.txt", "THESIS\r\n");
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* name;
  } writers[] = {{FILLGEN_PATH, {"10", "8"}, "isx108.isx"}, {LAB_A_PATH, {}, "rezr.pas"}, {LAB_B_PATH, {}, "rezr.pas"}};
  const struct {
    const char* what;
    fs::path target;
  } links[] = {
      {"a file of the victim's", home / "thesis.txt"},
      {"a file that does not exist", home / "missing.txt"},
      {"itself, a loop", ""},
      {"a device that takes nothing", "/dev/full"},  // POSIX's: wine makes no Windows file of it
  };
  for (const auto& w : writers) {
    for (const auto& l : links) {
      SCOPED_TRACE(std::string(w.program) + ", a link to " + l.what);
      if (l.target == "/dev/full" && testing::ProgramsAreWindows()) continue;
      const TempDirectory dir;
      Prepare(dir);
      // What the run writes when the name is free.
      fs::remove(dir / w.name);
      ASSERT_EQ(RunProgram(w.program, w.arguments, dir.path(), RunOptions::Input(kSurnames)).exit_status, 0);
      Folder expected = FilesIn(dir);
      fs::remove(dir / w.name);
      fs::create_symlink(l.target.empty() ? fs::path(w.name) : l.target, dir / w.name);
      const Folder victim = FilesIn(home);
      const ProgramResult r = RunProgram(w.program, w.arguments, dir.path(), RunOptions::Input(kSurnames));
      EXPECT_EQ(r.exit_status, 0) << r.output;
      EXPECT_EQ(FilesIn(dir), expected);
      EXPECT_EQ(FilesIn(home), victim);
    }
  }
}

// A FIFO, a socket or a device where a program writes or reads its files is
// refused at once, with access denied, before the prompt; it is left
// as it was. (A FIFO would hold the program forever, and even a device that
// takes everything is no report.)
TEST(Faults, AFifoSocketOrDeviceIsRefusedAtOnce) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("FIFOs, sockets and device files are POSIX's");
  const struct {
    const char* what;
    std::function<bool(const fs::path&)> make;
  } kinds[] = {
      {"a FIFO", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0666) == 0; }},
      {"a socket",
       [](const fs::path& p) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", p.c_str());
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         const bool bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
         ::close(s);
         return bound;
       }},
      // A twin of /dev/null, where only root may make one.
      {"a device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; }},
  };
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* name;
  } uses[] = {
      {FILLGEN_PATH, {"10", "8"}, "isx108.isx"},  // written
      {LAB_A_PATH, {}, "rezr.pas"},
      {LAB_B_PATH, {}, "rezr.pas"},
      {LAB_B_PATH, {}, "isx108.isx"},  // read
  };
  for (const auto& k : kinds) {
    for (const auto& u : uses) {
      SCOPED_TRACE(std::string(u.program) + ", " + u.name + " " + k.what);
      const TempDirectory dir;
      Prepare(dir);
      fs::remove(dir / u.name);
      if (!k.make(dir / u.name)) {
        ASSERT_NE(::geteuid(), 0u) << "cannot make " << k.what;
        continue;
      }
      const Folder before = FilesIn(dir);
      testing::RunningProgram run(u.program, u.arguments, dir.path(), testing::Console::kPipes);
      run.Send(kSurnames);
      run.CloseInput();
      EXPECT_EQ(run.Finish(std::chrono::seconds(5)), 5);
      EXPECT_TRUE(EndsWithRunError(run.output(), 5)) << run.output();
      EXPECT_EQ(run.output().find(testing::report::Prompt()), std::string::npos);
      EXPECT_EQ(FilesIn(dir), before);
    }
  }
}

// A FIFO where a program writes or reads its files, or that a link there
// leads to, is looked at and refused, never opened: a reader that holds it
// open sees no writer come and go (poll gives no hang-up).
TEST(Faults, AFifoIsRefusedWithoutBeingOpened) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("FIFOs are POSIX's");
  const struct {
    const char* program;
    std::vector<std::string> arguments;
    const char* name;
    bool linked;
  } uses[] = {
      {FILLGEN_PATH, {"10", "8"}, "isx108.isx", false},
      {LAB_A_PATH, {}, "rezr.pas", false},
      {LAB_B_PATH, {}, "isx108.isx", false},
      {LAB_B_PATH, {}, "isx108.isx", true},  // read through the link
  };
  for (const auto& u : uses) {
    SCOPED_TRACE(std::string(u.program) + ", " + u.name + (u.linked ? " a link to a FIFO" : " a FIFO"));
    const TempDirectory dir;
    Prepare(dir);
    fs::remove(dir / u.name);
    const fs::path fifo = u.linked ? dir / "fifo" : dir / u.name;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    if (u.linked) fs::create_symlink("fifo", dir / u.name);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const ProgramResult r = RunProgram(u.program, u.arguments, dir.path(), RunOptions::Input(kSurnames));
    EXPECT_EQ(r.exit_status, 5) << r.output;
    pollfd watched{reader, POLLIN, 0};
    EXPECT_EQ(::poll(&watched, 1, 0), 0) << "the FIFO was opened: " << watched.revents;
    ::close(reader);
  }
}

// A file that may not be written, or that is a folder, is refused with access
// denied before the prompt, as it always was: a writable folder is no
// leave to replace a file its user may not write. The file stays as it was.
TEST(Faults, AFileThatMayNotBeWrittenIsRefusedWith5) {
  const auto read_only = [](const char* name) {
    return [name](const TempDirectory& dir) {
      // Every other file may be written by the user the program runs as.
      for (const auto& entry : fs::directory_iterator(dir.path())) fs::permissions(entry.path(), fs::perms::all);
      fs::permissions(dir / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
  };
  const auto folder = [](const char* name) {
    return [name](const TempDirectory& dir) {
      fs::remove(dir / name);
      fs::create_directory(dir / name);
      testing::WriteFile(dir / name / "kept", "kept");
    };
  };
  const auto folder_read_only = [](const TempDirectory& dir) {
    fs::remove(dir / "rezr.pas");
    fs::remove(dir / "isx108.isx");
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::permissions(entry.path(), fs::perms::all);
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  };
  // Another user's report that the user may write, in a folder with the
  // sticky bit: only its owner may replace it.
  const auto sticky = [](const TempDirectory& dir) {
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::permissions(entry.path(), fs::perms::all);
    fs::permissions(dir.path(), fs::perms::all | fs::perms::sticky_bit);
  };
  const struct {
    const char* what;
    const char* program;
    std::vector<std::string> arguments;
    std::function<void(const TempDirectory&)> spoil;
    bool unprivileged;
    bool root_only = false;  // the folder's files another user's, the program's user not root
  } cases[] = {
      {"a read-only data file written", FILLGEN_PATH, {"10", "8"}, read_only("isx108.isx"), true},
      {"a read-only report", LAB_A_PATH, {}, read_only("rezr.pas"), true},
      {"a read-only report", LAB_B_PATH, {}, read_only("rezr.pas"), true},
      {"a read-only data file read", LAB_B_PATH, {}, read_only("isx712.isx"), true},
      {"a data file written that is a folder", FILLGEN_PATH, {"10", "8"}, folder("isx108.isx"), false},
      {"a report that is a folder", LAB_A_PATH, {}, folder("rezr.pas"), false},
      {"a report that is a folder", LAB_B_PATH, {}, folder("rezr.pas"), false},
      {"a data file read that is a folder", LAB_B_PATH, {}, folder("isx108.isx"), false},
      {"a read-only folder", FILLGEN_PATH, {"10", "8"}, folder_read_only, true},
      {"a read-only folder", LAB_A_PATH, {}, folder_read_only, true},
      {"another user's report in a sticky folder", LAB_A_PATH, {}, sticky, true, true},
      {"another user's data file in a sticky folder", FILLGEN_PATH, {"10", "8"}, sticky, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + ", " + c.what);
    // wine runs only in a prefix of the user's own: no other user for the Windows programs.
    if (c.unprivileged && testing::ProgramsAreWindows()) continue;
    if (c.root_only && ::geteuid() != 0) continue;
    const TempDirectory dir;
    Prepare(dir);
    c.spoil(dir);
    const Folder before = FilesIn(dir);
    RunOptions options = c.unprivileged ? RunOptions::Unprivileged() : RunOptions();
    options.input = kSurnames;
    const ProgramResult r = RunProgram(c.program, c.arguments, dir.path(), options);
    EXPECT_EQ(r.exit_status, 5);
    EXPECT_TRUE(EndsWithRunError(r.output, 5)) << r.output;
    EXPECT_EQ(r.output.find(testing::report::Prompt()), std::string::npos);
    EXPECT_EQ(FilesIn(dir), before);
  }
}

// An access ACL as the kernel keeps it (system.posix_acl_access): the owner
// rw-, user `named` r--, the owning group r--, the mask r--, others nothing.
std::string AclGivingReadTo(std::uint32_t named) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  put(2, 4);  // the format's version
  const struct {
    std::uint32_t tag, permissions, id;
  } entries[] = {{0x01, 6, ~0u}, {0x02, 4, named}, {0x04, 4, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
  for (const auto& e : entries) {
    put(e.tag, 2);
    put(e.permissions, 2);
    put(e.id, 4);
  }
  return bytes;
}

std::string AclOf(const fs::path& file) {
  char bytes[512];
  const ssize_t size = ::getxattr(file.c_str(), "system.posix_acl_access", bytes, sizeof bytes);
  return size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : "";
}

// The new file keeps the permission bits, the group and the ACL of the
// user's own file that it replaces, whatever the umask; a file new to the
// folder, or one that another user planted there, lends nothing: the new one
// has 0666 less the umask, and the user's group. At no moment is the
// temporary file wider than the final one: a create (openat) with any other
// permission bit fails.
TEST(Faults, AReplacedFileKeepsItsBitsGroupAndAclOnlyFromTheUsersOwn) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("permission bits, owners, ACLs and the umask are POSIX's");
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users and groups need root";
  constexpr uid_t kOther = 65534;  // nobody, and its group
  const struct {
    const char* writer;
    std::vector<std::string> arguments;
    const char* name;
  } writers[] = {{FILLGEN_PATH, {"10", "8"}, "isx108.isx"}, {LAB_A_PATH, {}, "rezr.pas"}, {LAB_B_PATH, {}, "rezr.pas"}};
  const struct {
    const char* what;
    int bits;  // of the earlier file; -1: none
    uid_t owner = 0;
    gid_t group = 0;
    bool acl = false;
    unsigned final_bits;
    gid_t final_group = 0;
  } cases[] = {
      {"no earlier file", -1, 0, 0, false, 0640},
      {"the user's own 0600", 0600, 0, 0, false, 0600},
      {"the user's own 0640", 0640, 0, 0, false, 0640},
      {"the user's own 0664", 0664, 0, 0, false, 0664},
      {"the user's own 0606", 0606, 0, 0, false, 0606},
      {"the user's own of another group", 0640, 0, kOther, false, 0640, kOther},
      {"the user's own with an ACL", 0640, 0, kOther, true, 0640, kOther},
      {"another user's 0666", 0666, kOther, kOther, false, 0640},
      {"another user's 0600 with an ACL", 0600, kOther, kOther, true, 0640},
  };
  for (const auto& w : writers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(w.writer) + ", " + c.what);
      const TempDirectory dir;
      Prepare(dir);
      fs::remove(dir / w.name);
      const std::string acl = AclGivingReadTo(kOther);
      if (c.bits >= 0) {
        testing::WriteFile(dir / w.name, "an earlier file");
        ASSERT_EQ(::chown((dir / w.name).c_str(), c.owner, c.group), 0);
        fs::permissions(dir / w.name, static_cast<fs::perms>(c.bits));
        if (c.acl) {
          ASSERT_EQ(::setxattr((dir / w.name).c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0), 0)
              << std::strerror(errno);
        }
      }
      // Given the earlier file's bits, or 0666 for the umask to narrow.
      const unsigned allowed = c.bits >= 0 && c.owner == 0 ? c.final_bits : 0666;
      RunOptions options = RunOptions::Input(kSurnames);
      options.in_child = [allowed] {
        ::umask(027);
        testing::FailSystemCall(SYS_openat, EPERM, 3, 07777 & ~allowed);
      };
      const ProgramResult r = RunProgram(w.writer, w.arguments, dir.path(), options);
      EXPECT_EQ(r.exit_status, 0) << r.output;
      struct stat status {};
      if (r.exit_status != 0 || ::stat((dir / w.name).c_str(), &status) != 0) continue;
      EXPECT_EQ(status.st_mode & 07777, c.final_bits);
      EXPECT_EQ(status.st_uid, 0u);
      EXPECT_EQ(status.st_gid, c.final_group);
      EXPECT_EQ(AclOf(dir / w.name), c.acl && c.owner == 0 ? acl : "");
    }
  }
}

// A file of the user's own whose group the user does not belong to lends
// neither the group's bits nor the ACL: they were for that group, and the
// new file has the user's own. The group's bits go, the rest is kept.
TEST(Faults, AReplacedFileOfAGroupTheUserIsNotInLendsNoGroupAccess) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("permission bits, owners, ACLs and the umask are POSIX's");
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users and groups need root";
  constexpr uid_t kNobody = 65534;  // the unprivileged run's user, and its only group
  constexpr gid_t kRootGroup = 0;   // not among nobody's groups
  const struct {
    const char* writer;
    std::vector<std::string> arguments;
    const char* name;
  } writers[] = {{FILLGEN_PATH, {"10", "8"}, "isx108.isx"}, {LAB_A_PATH, {}, "rezr.pas"}};
  for (const auto& w : writers) {
    for (const bool acl : {false, true}) {
      SCOPED_TRACE(std::string(w.writer) + (acl ? ", with an ACL" : ""));
      const TempDirectory dir;
      Prepare(dir);
      for (const auto& entry : fs::directory_iterator(dir.path())) fs::permissions(entry.path(), fs::perms::all);
      const fs::path earlier = dir / w.name;
      ASSERT_EQ(::chown(earlier.c_str(), kNobody, kRootGroup), 0);
      fs::permissions(earlier, static_cast<fs::perms>(0664));
      if (acl) {
        const std::string bytes = AclGivingReadTo(0);
        ASSERT_EQ(::setxattr(earlier.c_str(), "system.posix_acl_access", bytes.data(), bytes.size(), 0), 0)
            << std::strerror(errno);
      }
      RunOptions options = RunOptions::Unprivileged();
      options.input = kSurnames;
      const ProgramResult r = RunProgram(w.writer, w.arguments, dir.path(), options);
      EXPECT_EQ(r.exit_status, 0) << r.output;
      struct stat status {};
      ASSERT_EQ(::stat(earlier.c_str(), &status), 0);
      EXPECT_EQ(status.st_uid, kNobody);
      EXPECT_EQ(status.st_gid, kNobody);
      EXPECT_EQ(status.st_mode & 07777, acl ? 0600u : 0604u);  // the ACL made the bits 0640
      EXPECT_EQ(AclOf(earlier), "");
    }
  }
}

// Another user who watches the folder (blocked in a read of inotify) and
// opens each file the moment it appears, or is renamed into place, never
// opens the new report of a run whose earlier report its user keeps to
// himself: not the temporary file on its way, nor the file it becomes.
TEST(Faults, AWatcherOfAnotherUserNeverOpensAPrivateReport) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("inotify and other users are POSIX's");
  if (::geteuid() != 0) GTEST_SKIP() << "another user needs root";
  const TempDirectory dir;
  Prepare(dir);
  fs::permissions(dir / "rezr.pas", fs::perms::owner_read | fs::perms::owner_write);
  int seen[2], ready[2];
  ASSERT_EQ(::pipe(seen), 0);
  ASSERT_EQ(::pipe(ready), 0);
  // Several, as an attacker would start one for each processor.
  constexpr int kWatchers = 8;
  std::vector<pid_t> watchers;
  for (int w = 0; w < kWatchers; ++w) {
    const pid_t watcher = ::fork();
    ASSERT_GE(watcher, 0);
    if (watcher > 0) {
      watchers.push_back(watcher);
      continue;
    }
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) std::_Exit(125);
    const int events = ::inotify_init1(IN_CLOEXEC);
    if (events < 0 || ::inotify_add_watch(events, dir.path().c_str(), IN_CREATE | IN_MOVED_TO) < 0) std::_Exit(124);
    if (::write(ready[1], "r", 1) != 1) std::_Exit(124);
    alignas(inotify_event) char buffer[8192];
    for (;;) {
      const ssize_t got = ::read(events, buffer, sizeof buffer);
      if (got <= 0) std::_Exit(124);
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0) continue;
        // 'e' for each file seen, 'o' for each one opened.
        const int fd = ::open((dir.path() / event->name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (::write(seen[1], fd >= 0 ? "o" : "e", 1) != 1) std::_Exit(124);
        if (fd >= 0) ::close(fd);
      }
    }
  }
  ::close(seen[1]);
  ::close(ready[1]);
  for (int w = 0; w < kWatchers; ++w) {
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  }
  RunOptions options = RunOptions::Input(kSurnames);
  options.in_child = [] { ::umask(022); };
  constexpr int kRuns = 200;
  int ended = 0;
  for (int run = 0; run < kRuns; ++run) ended += RunProgram(LAB_A_PATH, {}, dir.path(), options).exit_status == 0;
  ::usleep(200000);  // time for the watcher to take the last events
  for (const pid_t watcher : watchers) {
    ::kill(watcher, SIGKILL);
    ::waitpid(watcher, nullptr, 0);
  }
  ::fcntl(seen[0], F_SETFL, O_NONBLOCK);
  int files = 0, opened = 0;
  for (char c; ::read(seen[0], &c, 1) == 1;) (c == 'o' ? opened : files)++;
  ::close(seen[0]);
  ::close(ready[0]);
  EXPECT_EQ(ended, kRuns);
  EXPECT_GE(files + opened, kWatchers * kRuns);  // the watchers saw the files come
  EXPECT_EQ(opened, 0) << "opened in " << opened << " of " << files + opened << " files seen";
  EXPECT_EQ(fs::status(dir / "rezr.pas").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// For RunOptions::in_child: the program is started under strace, with
// `tracing` (its -e options), in place of the program itself.
std::function<void()> UnderStrace(std::string program, std::vector<std::string> arguments,
                                  std::vector<std::string> tracing) {
  return [program, arguments, tracing] {
    // Each call is traced (to nowhere): strace injects only into calls it traces.
    std::vector<std::string> words = {"strace", "-f", "-qq", "-o", "/dev/null"};
    for (const std::string& t : tracing) words.insert(words.end(), {"-e", t});
    words.push_back(program);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    ::execvp("strace", argv.data());
    std::_Exit(127);
  };
}

bool HaveStrace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

const struct {
  const char* program;
  std::vector<std::string> arguments;
  const char* name;
} kWriters[] = {{FILLGEN_PATH, {"10", "8"}, "isx108.isx"}, {LAB_A_PATH, {}, "rezr.pas"}, {LAB_B_PATH, {}, "rezr.pas"}};

// What takes the place of the name while the new file is written (held up
// there by a slow disk: strace delays its sync) is looked at again before
// the rename, and refused as it would have been at the start: a FIFO, a
// device or a folder with 5, never opened. It is left as it was, and the
// run leaves no file of its own.
TEST(Faults, WhatAppearsWhileTheFileIsWrittenIsRefusedAsAtTheStart) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("FIFOs, devices and strace are POSIX's");
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  const struct {
    const char* what;
    std::function<void(const fs::path&)> make;
  } appearing[] = {
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }},
      {"a device", [](const fs::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0); }},
  };
  for (const auto& w : kWriters) {
    for (const auto& a : appearing) {
      SCOPED_TRACE(std::string(w.program) + ", " + a.what);
      if (std::string(a.what) == "a device" && ::geteuid() != 0) continue;
      const TempDirectory dir;
      Prepare(dir);
      if (w.program == std::string(FILLGEN_PATH)) testing::WriteFile(dir / w.name, "an earlier file");
      RunOptions options;
      options.in_child = UnderStrace(w.program, w.arguments, {"inject=fsync,fdatasync:delay_enter=300000"});
      testing::RunningProgram run(w.program, w.arguments, dir.path(), testing::Console::kPipes, {}, options);
      run.Send(kSurnames);
      for (int tries = 0; tries < 1000 && TemporaryFiles(dir.path()).empty(); ++tries) ::usleep(1000);
      ASSERT_EQ(TemporaryFiles(dir.path()).size(), 1u);
      fs::remove(dir / w.name);
      a.make(dir / w.name);
      Folder expected = FilesIn(dir);
      expected.erase(TemporaryFiles(dir.path()).front());
      EXPECT_EQ(run.Finish(), 5);
      EXPECT_TRUE(EndsWithRunError(run.output(), 5)) << run.output();
      EXPECT_EQ(FilesIn(dir), expected);
    }
  }
}

// A read lease that another program holds on the earlier file (as a file
// server does) is neither broken nor a failure: the check opens nothing,
// and a rename breaks no lease.
TEST(Faults, ALeaseOnTheEarlierFileIsNotBroken) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("leases are Linux's");
  const auto ignored = std::signal(SIGIO, SIG_IGN);  // what a lease break would send this test
  for (const auto& w : kWriters) {
    SCOPED_TRACE(w.program);
    const TempDirectory dir;
    Prepare(dir);
    if (w.program == std::string(FILLGEN_PATH)) testing::WriteFile(dir / w.name, "an earlier file");
    const int held = ::open((dir / w.name).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fcntl(held, F_SETLEASE, F_RDLCK), 0) << std::strerror(errno);
    const ProgramResult r = RunProgram(w.program, w.arguments, dir.path(), RunOptions::Input(kSurnames));
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(::fcntl(held, F_GETLEASE), F_RDLCK);
    EXPECT_NE(ReadFile(dir / w.name), w.program == std::string(FILLGEN_PATH) ? "an earlier file" : kEarlierReport);
    ::close(held);
  }
  std::signal(SIGIO, ignored);
}

// A system call that a signal interrupts (EINTR: a FUSE or NFS file system
// gives it) is made again: injected into every other call of each kind a
// run makes, it changes nothing of what the run writes. Left out are the
// calls the kernel never interrupts, and those strace cannot fail harmlessly
// (exec, exit, the return from a handler).
TEST(Faults, AnInterruptedSystemCallIsMadeAgain) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("strace is POSIX's");
#if !defined(LAB_PROGRAMS_LOAD_NOTHING)
  GTEST_SKIP() << "the dynamic loader of a program that loads shared libraries makes no call again";
#endif
  if (!HaveStrace()) GTEST_SKIP() << "no strace";
  for (const auto& w : kWriters) {
    for (const char* when : {"1+2", "2+2"}) {
      SCOPED_TRACE(std::string(w.program) + ", calls " + when);
      const TempDirectory alone, dir;
      Prepare(alone);
      Prepare(dir);
      const ProgramResult normal = RunProgram(w.program, w.arguments, alone.path(), RunOptions::Input(kSurnames));
      ASSERT_EQ(normal.exit_status, 0);
      RunOptions options = RunOptions::Input(kSurnames);
      options.in_child = UnderStrace(
          w.program, w.arguments,
          {std::string("inject=!execve,exit,exit_group,rt_sigreturn,rt_sigaction,rt_sigprocmask,brk,mmap,munmap,"
                       "mprotect,arch_prctl,set_tid_address,set_robust_list,rseq,prlimit64,getpid,gettid,geteuid,"
                       "tgkill:error=EINTR:when=") +
           when});
      const ProgramResult r = RunProgram(w.program, w.arguments, dir.path(), options);
      EXPECT_EQ(r.exit_status, 0) << r.output;
      EXPECT_EQ(r.output, normal.output);
      EXPECT_EQ(FilesIn(dir), FilesIn(alone));
    }
  }
}

// Every signal whose default ends a program, but SIGKILL (nothing runs after
// it) and SIGXFSZ (which the programs ignore, a write beyond the limit
// failing instead); the two real-time signals the C library keeps for itself
// are no signal a program can take.
std::vector<int> EndingSignals() {
  std::vector<int> signals;
  for (int s = 1; s <= SIGRTMAX; ++s) {
    if (s == SIGKILL || s == SIGSTOP || s == SIGCHLD || s == SIGCONT || s == SIGTSTP || s == SIGTTIN ||
        s == SIGTTOU || s == SIGURG || s == SIGWINCH || s == SIGXFSZ || (s > SIGSYS && s < SIGRTMIN)) {
      continue;
    }
    signals.push_back(s);
  }
  return signals;
}

// Any signal that ends a program, sent at its prompt or while it writes its
// report (held by a screen that takes no more), ends it by that signal and
// leaves the earlier report whole and no temporary file; a signal that a
// fault raises is no exception when another process sends it.
TEST(Faults, EverySignalThatEndsTheProgramLeavesNoTemporaryFile) {
  LAB_SKIP_FOR_FOREIGN_PROGRAMS("signals are POSIX's");
  const std::string prompt = testing::report::Prompt();
  // A sanitized program leaves these signals to the program, as a program built
  // without the address sanitizer has them.
  const char* const asan = std::getenv("ASAN_OPTIONS");
  const std::string sanitizer = std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                                ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0";
  for (const bool writing : {false, true}) {
    for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
      // lab_a shows nothing after its prompt: only lab_b can be held while writing.
      if (writing && program != std::string(LAB_B_PATH)) continue;
      for (const int signal : EndingSignals()) {
        // qemu-user passes the first two real-time signals sent to it on to no
        // program it runs: they end the emulator by their default action.
        if (testing::ProgramRunner() != nullptr && (signal == SIGRTMIN || signal == SIGRTMIN + 1)) continue;
        SCOPED_TRACE(std::string(program) + (writing ? " while writing, " : " at the prompt, ") + strsignal(signal));
        const TempDirectory dir;
        Prepare(dir);
        const Folder before = FilesIn(dir);
        RunOptions options;
        options.in_child = [writing, &prompt] {
          const rlimit no_core{0, 0};
          ::setrlimit(RLIMIT_CORE, &no_core);
          if (!writing) return;
          // Room for the prompt and a little more, not for the header.
          if (::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096) != 4096) std::_Exit(124);
          const std::string filler(4096 - prompt.size() - 16, 'x');
          if (::write(STDOUT_FILENO, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size())) {
            std::_Exit(124);
          }
        };
        testing::RunningProgram run(program, {}, dir.path(), testing::Console::kPipes, {sanitizer}, options);
        ASSERT_TRUE(WaitsForItsKeyboard(run.pid()));
        EXPECT_TRUE(TemporaryFiles(dir.path()).empty());
        if (writing) {
          run.Send(kSurnames);
          ASSERT_TRUE(testing::WaitsInSystemCall(run.pid(), {SYS_write, SYS_writev}, 1));
          ASSERT_EQ(TemporaryFiles(dir.path()).size(), 1u);
        }
        run.Signal(signal);
        EXPECT_EQ(run.Finish(), 128 + signal);
        EXPECT_EQ(FilesIn(dir), before);
      }
    }
  }
}

}  // namespace
}  // namespace lab
