// Two students in one folder: lab_a and lab_b runs that overlap, some typed
// into at the same moment. Whatever the order, the report left behind is the
// whole report of one run, and a run waiting at its console holds up no other.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"
#include "running_program.hpp"

namespace lab {
namespace {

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
// prompt, so that their reports are written at the same moment.
TEST(Overlap, EveryReportLeftBehindIsOneRunsWholeReport) {
  const TempDirectory dir;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path()));
  const std::vector<LabRun> runs = Runs();
  const std::vector<std::string> alone = ReportsAlone(dir, runs);
  const std::set<std::string> whole(alone.begin(), alone.end());
  ASSERT_EQ(whole.size(), runs.size());
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const auto held = [&](std::size_t i) { return (i + static_cast<std::size_t>(round)) % 2 != 0; };
    std::vector<std::unique_ptr<RunningProgram>> running;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      running.push_back(std::make_unique<RunningProgram>(runs[i].program, std::vector<std::string>{}, dir.path(),
                                                         testing::Console::kPipes));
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

}  // namespace
}  // namespace lab
