// Two students in one folder: lab_a and lab_b runs that overlap, some typed
// into at the same moment, Fillgen rewriting the data files, a report moved
// away meanwhile. Whatever the order, the report left behind is the whole
// report of one run, the last to finish; a run that waits, at its console or
// on a screen that takes nothing, holds up no other; and no run sees a data
// file cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <lab48/data_slices.hpp>
#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"
#include "running_program.hpp"
#include "system_calls.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::RunningProgram;
using testing::TempDirectory;

struct LabRun {
  const char* program;
  std::string surname;
  bool edition2;  // lab_b: shows the report and waits for Enter
  std::string Input() const { return surname + "\r\n" + (edition2 ? "\r\n" : ""); }
};

// Ten runs of each program, each with its own surname.
std::vector<LabRun> Runs() {
  std::vector<LabRun> runs;
  for (int i = 0; i < 10; ++i) {
    runs.push_back({LAB_A_PATH, "Petrov" + std::to_string(i), false});
    runs.push_back({LAB_B_PATH, "Ivanov" + std::to_string(i), true});
  }
  return runs;
}

// The report each run writes when it runs alone.
std::vector<std::string> ReportsAlone(const TempDirectory& dir, const std::vector<LabRun>& runs) {
  std::vector<std::string> reports;
  for (const LabRun& run : runs) {
    EXPECT_EQ(testing::RunProgram(run.program, {}, dir.path(), testing::RunOptions::Input(run.Input())).exit_status, 0);
    reports.push_back(ReadFile(dir / "rezr.pas"));
  }
  return reports;
}

// In each round twenty runs start at once. Every other one has its surname
// from the start; the rest are answered together, once all of them show the
// prompt, so that their reports are written at the same moment. The same on a
// file system that keeps no locks (every flock refused with ENOLCK): no run
// relies on one.
TEST(Overlap, EveryReportLeftBehindIsOneRunsWholeReport) {
  const TempDirectory dir;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  const std::vector<LabRun> runs = Runs();
  const std::vector<std::string> alone = ReportsAlone(dir, runs);
  const std::set<std::string> whole(alone.begin(), alone.end());
  ASSERT_EQ(whole.size(), runs.size());
  testing::RunOptions without_locks;
  without_locks.in_child = [] { testing::FailSystemCall(SYS_flock, ENOLCK); };
  for (int round = 0; round < 24; ++round) {
    const bool locks_refused = round % 2 != 0;
    SCOPED_TRACE("round " + std::to_string(round) + (locks_refused ? ", locks refused" : ""));
    const auto held = [&](std::size_t i) { return (i + static_cast<std::size_t>(round / 2)) % 2 != 0; };
    std::vector<std::unique_ptr<RunningProgram>> running;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      running.push_back(std::make_unique<RunningProgram>(runs[i].program, std::vector<std::string>{}, dir.path(),
                                                         testing::Console::kPipes, std::vector<std::string>{},
                                                         locks_refused ? without_locks : testing::RunOptions()));
      if (!held(i)) running.back()->Send(runs[i].Input());
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (held(i)) {
        ASSERT_TRUE(running[i]->WaitFor(testing::report::Prompt()));
      }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (held(i)) running[i]->Send(runs[i].Input());
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
      running[i]->CloseInput();
      ASSERT_EQ(running[i]->Finish(), 0) << runs[i].surname;
      // lab_b shows on the screen what it wrote to its report.
      if (runs[i].edition2) {
        EXPECT_EQ(running[i]->output(), testing::report::Prompt() + alone[i]);
      }
    }
    const std::string left = ReadFile(dir / "rezr.pas");
    ASSERT_TRUE(whole.contains(left)) << left;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 9) << "a file left behind";
}

// A run at its final Enter has closed its report and holds nothing: another
// run completes meanwhile, and its report is the one that stays.
TEST(Overlap, ARunWaitingForItsFinalEnterHoldsUpNoOther) {
  const TempDirectory dir;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  const std::vector<LabRun> runs = {{LAB_B_PATH, "Ivanov", true}, {LAB_A_PATH, "Petrov", false},
                                 {LAB_B_PATH, "Sidorov", true}};
  const std::vector<std::string> alone = ReportsAlone(dir, runs);
  for (std::size_t other = 1; other < runs.size(); ++other) {
    SCOPED_TRACE(runs[other].surname);
    RunningProgram waiting(LAB_B_PATH, {}, dir.path(), testing::Console::kPipes);
    waiting.Send(runs[0].surname + "\r\n");
    ASSERT_TRUE(waiting.WaitFor(alone[0]));
    // The report is put in place after its last line is shown: at the final
    // Enter's read it is.
    ASSERT_TRUE(testing::WaitsInSystemCall(waiting.pid(), {SYS_read}, STDIN_FILENO));
    RunningProgram completing(runs[other].program, {}, dir.path(), testing::Console::kPipes);
    completing.Send(runs[other].Input());
    completing.CloseInput();
    EXPECT_EQ(completing.Finish(std::chrono::seconds(5)), 0);
    EXPECT_EQ(ReadFile(dir / "rezr.pas"), alone[other]);
    waiting.Send("\r\n");
    waiting.CloseInput();
    EXPECT_EQ(waiting.Finish(), 0);
    EXPECT_EQ(ReadFile(dir / "rezr.pas"), alone[other]);
  }
}

// The names in the folder.
std::set<std::string> NamesIn(const TempDirectory& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
  return names;
}

// A run that holds its place for as long as it waits (lab_b at a screen that
// takes nothing more, halfway through its report), or another program's lock
// on rezr.pas (another user may lock a file he may only read), holds up no
// other run: lab_a finishes meanwhile, its report in place. Once the waiting
// run finishes, its own report is the one that stays.
TEST(Overlap, AWaitingRunOrALockHoldsUpNoOther) {
  const TempDirectory dir;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  const std::vector<LabRun> runs = {{LAB_B_PATH, "Ivanov", true}, {LAB_A_PATH, "Petrov", false}};
  const std::vector<std::string> alone = ReportsAlone(dir, runs);
  const std::set<std::string> names = NamesIn(dir);
  const std::string prompt = testing::report::Prompt();
  // A pipe of one page, filled to all but the prompt before lab_b starts.
  const std::string filler(4096 - prompt.size(), '#');
  testing::RunOptions screen_blocked;
  screen_blocked.in_child = [&filler] {
    if (::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096) != 4096 || ::fcntl(STDOUT_FILENO, F_SETFL, O_NONBLOCK) != 0 ||
        ::write(STDOUT_FILENO, filler.data(), filler.size()) != static_cast<ssize_t>(filler.size()) ||
        ::fcntl(STDOUT_FILENO, F_SETFL, 0) != 0) {
      std::_Exit(124);
    }
  };
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "rezr.pas locked by another program" : "lab_b on a screen that takes nothing");
    std::unique_ptr<RunningProgram> waiting;
    int lock = -1;
    if (locked) {
      lock = ::open((dir / "rezr.pas").c_str(), O_RDONLY);
      ASSERT_GE(lock, 0);
      ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    } else {
      waiting = std::make_unique<RunningProgram>(LAB_B_PATH, std::vector<std::string>{}, dir.path(),
                                                 testing::Console::kPipes, std::vector<std::string>{}, screen_blocked);
      waiting->Send(runs[0].Input());
      ASSERT_TRUE(testing::WaitsInSystemCall(waiting->pid(), {SYS_write, SYS_writev}, STDOUT_FILENO));
      // The report goes to the file whole before the screen: it is there, not yet
      // in place, while the screen waits.
      std::set<std::string> written;
      for (const std::string& name : NamesIn(dir)) {
        if (!names.contains(name) || name == "rezr.pas") written.insert(ReadFile(dir / name));
      }
      EXPECT_TRUE(written.contains(alone[0])) << written.size() << " files written";
    }
    RunningProgram lab_a(LAB_A_PATH, {}, dir.path(), testing::Console::kPipes);
    lab_a.Send(runs[1].Input());
    lab_a.CloseInput();
    EXPECT_EQ(lab_a.Finish(std::chrono::seconds(5)), 0);
    EXPECT_EQ(ReadFile(dir / "rezr.pas"), alone[1]);
    if (lock >= 0) ::close(lock);
    if (waiting) {
      waiting->CloseInput();
      EXPECT_EQ(waiting->Finish(), 0);
      EXPECT_EQ(waiting->output(), filler + prompt + alone[0]);
      EXPECT_EQ(ReadFile(dir / "rezr.pas"), alone[0]);
    }
    EXPECT_EQ(NamesIn(dir), names);
  }
}

// While a run waits at its prompt, the first student keeps the earlier report
// under another name, or removes it: the kept file stays as it was, and the
// new report appears as rezr.pas.
TEST(Overlap, AReportMovedOrRemovedMeanwhileIsLeftAlone) {
  const TempDirectory dir;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  const std::vector<LabRun> runs = {{LAB_A_PATH, "Petrov", false}, {LAB_B_PATH, "Ivanov", true}};
  const std::vector<std::string> alone = ReportsAlone(dir, runs);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    for (const bool kept : {true, false}) {
      SCOPED_TRACE(std::string(runs[i].program) + (kept ? ", rezr.pas moved" : ", rezr.pas removed"));
      testing::WriteFile(dir / "rezr.pas", "an earlier report");
      std::set<std::string> names = NamesIn(dir);
      RunningProgram run(runs[i].program, {}, dir.path(), testing::Console::kPipes);
      ASSERT_TRUE(run.WaitFor(testing::report::Prompt()));
      if (kept) {
        fs::rename(dir / "rezr.pas", dir / "keep.pas");
        names.insert("keep.pas");
      } else {
        fs::remove(dir / "rezr.pas");
      }
      run.Send(runs[i].Input());
      run.CloseInput();
      EXPECT_EQ(run.Finish(), 0);
      EXPECT_EQ(ReadFile(dir / "rezr.pas"), alone[i]);
      if (kept) {
        EXPECT_EQ(ReadFile(dir / "keep.pas"), "an earlier report");
      }
      EXPECT_EQ(NamesIn(dir), names);
      fs::remove(dir / "keep.pas");
    }
  }
}

// Fillgen writes the data files again and again while lab_b reads them: each
// read finds the whole file, and every run of lab_b ends as it does alone.
TEST(Overlap, ADataFileRewrittenMeanwhileIsReadWhole) {
  const TempDirectory dir;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  const std::vector<LabRun> runs = {{LAB_B_PATH, "Ivanov", true}};
  const std::string alone = ReportsAlone(dir, runs)[0];
  std::atomic<bool> done = false;
  std::atomic<int> rewritten = 0;
  std::thread fillgen([&] {
    while (!done) {
      for (const auto& [nc, kc] : lab_b::kDataSlices) {
        const testing::ProgramResult r =
            testing::RunProgram(FILLGEN_PATH, {std::to_string(nc), std::to_string(kc)}, dir.path());
        if (r.exit_status != 0) ADD_FAILURE() << r.output;
        ++rewritten;
      }
    }
  });
  int failed = 0;
  for (int i = 0; i < 200; ++i) {
    const testing::ProgramResult r =
        testing::RunProgram(LAB_B_PATH, {}, dir.path(), testing::RunOptions::Input(runs[0].Input()));
    if (r.exit_status != 0 || ReadFile(dir / "rezr.pas") != alone) ++failed;
  }
  done = true;
  fillgen.join();
  EXPECT_EQ(failed, 0) << "of 200 runs, with " << rewritten << " data files written meanwhile";
}

}  // namespace
}  // namespace lab
