// lab_b as a user runs it: Fillgen writes the eight data files in a fresh
// directory, then lab_b runs with a surname on its standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <lab48/real48.hpp>

#include "data_files.hpp"
#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
namespace report = testing::report;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDirectory;

// ASSERT_TRUE needs a function that returns void, and a failure here leaves only Prepare: the test
// that called it is marked failed but goes on.
void Prepare(const TempDirectory& dir) { ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path())); }

std::string Report(const std::string& surname) { return report::LabB(surname); }

TEST(LabB, ARunJudgesSevenOfEightRight) {
  const TempDirectory dir;
  Prepare(dir);
  const ProgramResult r = RunProgram(LAB_B_PATH, {}, dir.path(), testing::RunOptions::Input("Ivanov\r\n\r\n"));
  EXPECT_EQ(r.exit_status, 0);
  // The report comes straight after the prompt, with no echo of the surname typed, and rezr.pas
  // must hold the same report.
  EXPECT_EQ(r.output, report::Prompt() + Report("Ivanov"));
  EXPECT_EQ(testing::ReadFile(dir / "rezr.pas"), Report("Ivanov"));
}

TEST(LabB, WithoutInputTheReportIsStillWhole) {
  const TempDirectory dir;
  Prepare(dir);
  const ProgramResult r = RunProgram(LAB_B_PATH, {"ignored", "arguments"}, dir.path());
  EXPECT_EQ(r.exit_status, 0);
  // With no surname to read, the report bears Zorb, and the two arguments change nothing in it.
  EXPECT_EQ(testing::ReadFile(dir / "rezr.pas"), Report("Zorb"));
}

TEST(LabB, FailuresEndTheRunBeforeThePromptAndLeaveAnEarlierReport) {
  // Exponent byte 0xFF, then mantissa bits all ones with the sign bit (the top of the last byte)
  // clear: just under 2^127, the greatest value the six bytes hold.
  const Real48 largest = Real48::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  // `code` is both the exit status and the number in the error message; `spoil` damages a folder
  // that Prepare has filled. `unprivileged` is for the case that rests on permission bits, which
  // root would pass over.
  const struct {
    const char* what;
    int code;
    std::function<void(const TempDirectory&)> spoil;
    bool unprivileged;
  } cases[] = {
      {"a missing file", 2, [](const TempDirectory& d) { fs::remove(d / "isx1124.isx"); }, false},
      {"a short file", 100, [](const TempDirectory& d) { fs::resize_file(d / "isx649.isx", 48 * 6 + 3); }, false},
      {"a file that may not be written", 5,
       [](const TempDirectory& d) {
         // Every other file may be written by the user the program runs as.
         for (const auto& entry : fs::directory_iterator(d.path())) {
           fs::permissions(entry.path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                             fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
         }
         // This has to follow the loop, which would otherwise give the write bits back.
         fs::permissions(d / "isx712.isx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       true},
      {"a zero for task 6's logarithm", 207,
       [](const TempDirectory& d) {
         // The other records stay positive, so the zero is the one value here without a logarithm.
         std::vector<Real48> y(15, Real48::FromDouble(0.1));
         y[0] = Real48();
         testing::WriteRecords(d / "isx1115.isx", y);
       },
       false},
      {"an overflow in task 2", 205,
       [&](const TempDirectory& d) {
         // Opposite signs make a difference overflow: largest - (-largest) is about 2^128, while a
         // sum would be 0.
         testing::WriteRecords(d / "isx108.isx", std::vector<Real48>(8, largest));
         testing::WriteRecords(d / "isx158.isx", std::vector<Real48>(8, -largest));
       },
       false},
  };
  for (const auto& c : cases) {
    const TempDirectory dir;
    Prepare(dir);
    c.spoil(dir);
    testing::WriteFile(dir / "rezr.pas", "an earlier report");
    // Any user may overwrite the earlier report, so finding it unchanged shows that the run ended
    // before writing it, not that permissions kept it.
    fs::permissions(dir / "rezr.pas", fs::perms::all);
    testing::RunOptions options = c.unprivileged ? testing::RunOptions::Unprivileged() : testing::RunOptions();
    options.input = "Ivanov\r\n\r\n";
    const ProgramResult r = RunProgram(LAB_B_PATH, {}, dir.path(), options);
    EXPECT_EQ(r.exit_status, c.code) << c.what;
    EXPECT_TRUE(testing::IsRunErrorMessage(r.output, c.code)) << c.what << ": " << r.output;
    EXPECT_EQ(testing::ReadFile(dir / "rezr.pas"), "an earlier report") << c.what;
  }
}

// A data file that is missing or short names itself, and the Fillgen call
// that writes it, on standard error after the error's line; standard output
// and the exit status are those of any run-time error.
TEST(LabB, AMissingOrShortDataFileIsNamedWithTheFillgenCallThatWritesIt) {
  // `note` is the whole text expected on standard error. A file's name joins Fillgen's two
  // arguments, the second being the record count: isx649 is 6 and 49. Cut to 48 * 6 + 3 = 291
  // bytes, it keeps 48 whole records and half of the 49th, which counts as missing.
  const struct {
    const char* what;
    int code;
    std::function<void(const TempDirectory&)> spoil;
    const char* note;
  } cases[] = {
      {"a missing file", 2, [](const TempDirectory& d) { fs::remove(d / "isx1124.isx"); },
       "isx1124.isx: no such data file in this folder; Fillgen 11 24 writes it\r\n"},
      {"an empty file", 100, [](const TempDirectory& d) { fs::resize_file(d / "isx158.isx", 0); },
       "isx158.isx: fewer than 8 records in the data file; Fillgen 15 8 writes it whole\r\n"},
      {"a record cut short", 100, [](const TempDirectory& d) { fs::resize_file(d / "isx649.isx", 48 * 6 + 3); },
       "isx649.isx: fewer than 49 records in the data file; Fillgen 6 49 writes it whole\r\n"},
  };
  for (const auto& c : cases) {
    const TempDirectory dir;
    const TempDirectory errors;
    Prepare(dir);
    c.spoil(dir);
    testing::RunOptions options = testing::RunOptions::Input("Ivanov\r\n\r\n");
    // Kept in a second folder, so that the program's own folder holds no file but its data.
    options.errors_to = errors / "stderr";
    const ProgramResult r = RunProgram(LAB_B_PATH, {}, dir.path(), options);
    EXPECT_EQ(r.exit_status, c.code) << c.what;
    EXPECT_TRUE(testing::IsRunErrorMessage(r.output, c.code)) << c.what << ": " << r.output;
    // One message of 33 bytes is all of standard output, so the note is not repeated there, and
    // code 2 takes as much room as 100.
    EXPECT_EQ(r.output.size(), std::string_view("Runtime error 100 at 0000:0000.\r\n").size()) << c.what;
    EXPECT_EQ(testing::ReadFile(errors / "stderr"), c.note) << c.what;
  }
}

TEST(LabB, AScreenThatCannotBeWrittenEndsTheRunWithError101) {
  const TempDirectory dir;
  // With the data files whole, reading them cannot end the run first with 2 or 100.
  Prepare(dir);
  const ProgramResult r = RunProgram(LAB_B_PATH, {}, dir.path(), testing::RunOptions::OutputToFull());
  EXPECT_EQ(r.exit_status, 101);
}

}  // namespace
}  // namespace lab
