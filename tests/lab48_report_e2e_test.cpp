// lab48-report end to end: the table of a class's reports, its CSV, the files
// that are no report, and the rerun that reproduces a report or shows where it
// differs, bounded and leaving nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "iconv_cp866.hpp"
#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
namespace report = testing::report;
using testing::Cp866;
using testing::RunOptions;
using testing::RunProgram;
using testing::TempDirectory;

// A report as the tests' own texts have it: one flag per item, right or wrong.
std::string Report(const std::string& surname, const std::vector<bool>& right, int edition) {
  std::vector<std::string> lines = report::Header(surname);
  int count = 0;
  for (std::size_t p = 0; p < right.size(); ++p) {
    lines.push_back(right[p] ? report::Right(static_cast<int>(p) + 1) : report::Wrong(static_cast<int>(p) + 1,
        edition == 2));
    count += right[p];
  }
  const int judged = static_cast<int>(right.size());
  std::vector<std::string> summary = count == judged ? report::AllRight()
                                     : count > 0     ? report::SomeRight(judged, count)
                                                     : report::NoneRight();
  if (count == 0 && edition == 1) summary.pop_back();
  return report::Text(report::Join(lines, summary));
}

// The tool run in `dir` with TMPDIR set to `temp`, where a rerun makes its folder.
testing::ProgramResult Tool(const std::vector<std::string>& arguments, const fs::path& dir,
                            const fs::path& temp = "/tmp") {
  RunOptions options;
  options.in_child = [temp] { ::setenv("TMPDIR", temp.c_str(), 1); };
  return RunProgram(LAB48_REPORT_PATH, arguments, dir, options);
}

TEST(Lab48Report, TableOfBothEditionsAndAllVerdicts) {
  const TempDirectory dir;
  testing::WriteFile(dir / "done.pas", Report("Petrov", std::vector<bool>(8, true), 1));
  testing::WriteFile(dir / "partly.pas", Report(Cp866("Иванова"), {true, false, true, true, true, true, true, false},
                                                2));
  testing::WriteFile(dir / "none1.pas", Report("", {false, false}, 1));
  testing::WriteFile(dir / "none2.pas", Report("Zorb", {false, false, false}, 2));
  std::string lf = Report("Sidorov", {true}, 1);
  std::erase(lf, '\r');
  testing::WriteFile(dir / "lf.pas", lf);
  testing::WriteFile(dir / "empty.pas", "");

  const auto r = Tool({"done.pas", "partly.pas", "none1.pas", "none2.pas", "lf.pas", "empty.pas", "missing.pas"},
                      dir.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.output,
            "FILE         SURNAME               ITEMS  RIGHT  VERDICT\n"
            "done.pas     Petrov                    8      8  done\n"
            "partly.pas   Иванова                   8      6  partly done\n"
            "none1.pas                              2      0  not done\n"
            "none2.pas    Zorb                      3      0  not done\n"
            "lf.pas       not a report: a line that does not end in CR LF (line 1)\n"
            "empty.pas    not a report: an empty file\n"
            "missing.pas  not read: No such file or directory\n"
            "\n"
            "Total: 7 files, 4 reports (1 done, 1 partly done, 2 not done), 3 files that are no report; "
            "21 items judged, 14 right\n");

  const auto csv = Tool({"--csv", "partly.pas", "none1.pas", "lf.pas"}, dir.path());
  EXPECT_EQ(csv.exit_status, 1);
  EXPECT_EQ(csv.output,
            "file,surname,edition,items,right,verdict,reason\n"
            "\"partly.pas\",\"Иванова\",2,8,6,\"partly done\",\n"
            "\"none1.pas\",\"\",1,2,0,\"not done\",\n"
            "\"lf.pas\",,,,,\"not a report\",\"a line that does not end in CR LF (line 1)\"\n");

  const auto good = Tool({"--csv", "done.pas"}, dir.path());
  EXPECT_EQ(good.exit_status, 0);
}

// The report a page shows under "The report", as UTF-8 lines: the first block
// of lines kept as they stand, its \[uXXXX] escapes and \& marks undone.
std::vector<std::string> PageReport(const std::string& page) {
  std::ifstream in(std::string(LAB_SOURCE_DIR) + "/man/" + page);
  std::string line;
  while (std::getline(in, line) && line != ".SS The report") {
  }
  while (std::getline(in, line) && line != ".RS") {
  }
  std::vector<std::string> lines;
  while (std::getline(in, line) && line != ".RE") {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line.compare(i, 3, "\\[u") == 0) {
        const char32_t c = static_cast<char32_t>(std::stoul(line.substr(i + 3, 4), nullptr, 16));
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
        i += 7;
      } else if (line.compare(i, 2, "\\&") == 0) {
        ++i;
      } else {
        text += line[i];
      }
    }
    lines.push_back(text);
  }
  return lines;
}

// A report's lines in UTF-8, without their CR LF and trailing blanks, as a page shows them.
std::vector<std::string> Shown(const std::string& report) {
  std::vector<std::string> lines;
  std::istringstream in(testing::Utf8(report));
  for (std::string line; std::getline(in, line);) {
    line.erase(line.find_last_not_of(" \r") + 1);
    lines.push_back(line);
  }
  return lines;
}

TEST(Lab48Report, ThePagesShowTheReportsTheProgramsWrite) {
  const TempDirectory run;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, run.path()));
  ASSERT_EQ(RunProgram(LAB_B_PATH, {}, run.path(), RunOptions::Input("Ivanov\n\n")).exit_status, 0);
  EXPECT_EQ(PageReport("lab_b.1"), Shown(testing::ReadFile(run / "rezr.pas")));
  ASSERT_EQ(RunProgram(LAB_A_PATH, {}, run.path(), RunOptions::Input("Ivanov\n")).exit_status, 0);
  EXPECT_EQ(PageReport("lab_a.1"), Shown(testing::ReadFile(run / "rezr.pas")));
}

TEST(Lab48Report, ThirtyReportsOfAClass) {
  const TempDirectory dir;
  std::mt19937 random(26);
  int counts[3] = {}, judged = 0, right = 0;
  for (int s = 1; s <= 30; ++s) {
    std::vector<bool> items(8);
    const int kind = s % 3;  // all right, some right, none right in turn
    for (std::size_t p = 0; p < items.size(); ++p) items[p] = kind == 0 || (kind == 1 && (p == 0 || random() % 2 == 0));
    if (kind == 1) items[7] = false;
    const int got = static_cast<int>(std::count(items.begin(), items.end(), true));
    ++counts[got == 8 ? 0 : got > 0 ? 1 : 2];
    judged += 8;
    right += got;
    const std::string name = "student" + std::to_string(s);
    testing::WriteFile(dir / (name + ".pas"), Report(name, items, 1 + s % 2));
  }
  const auto r = RunProgram("/bin/sh", {"-c", std::string(LAB48_REPORT_PATH) + " *.pas"}, dir.path());
  EXPECT_EQ(r.exit_status, 0);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < r.output.size();) {
    const std::size_t end = r.output.find('\n', start);
    lines.push_back(r.output.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 33u) << r.output;
  EXPECT_TRUE(lines[1].starts_with("student1.pas   student1 ")) << lines[1];
  EXPECT_EQ(lines[32], "Total: 30 files, 30 reports (" + std::to_string(counts[0]) + " done, " +
                           std::to_string(counts[1]) + " partly done, " + std::to_string(counts[2]) +
                           " not done), 0 files that are no report; " + std::to_string(judged) + " items judged, " +
                           std::to_string(right) + " right");
}

TEST(Lab48Report, UsageErrors) {
  const TempDirectory dir;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--csv"},
      {"--bogus", "a.pas"},
      {"--rerun", "prog"},
      {"--rerun", "--csv", "prog", "a.pas"},
      {"--rerun", "prog", "a.pas", "b.pas"},
      {"--slices", "10:8", "a.pas"},
      {"--rerun", "prog", "a.pas", "--slices", "10"},
      {"--rerun", "prog", "a.pas", "--slices", "0:8"},
      {"--rerun", "prog", "a.pas", "--slices", "1/0:8"},
      {"--rerun", "prog", "a.pas", "--timeout", "0"},
      {"--rerun", "prog", "a.pas", "--timeout"},
  };
  for (const auto& arguments : cases) {
    const auto r = Tool(arguments, dir.path());
    EXPECT_EQ(r.exit_status, 2) << ::testing::PrintToString(arguments);
    EXPECT_EQ(r.output, "") << ::testing::PrintToString(arguments);
  }
}

// The students' real programs: a report handed in, checked by a rerun.
class Rerun : public ::testing::Test {
 protected:
  // The report of a run of `program` with `typed` as the surname, in a folder
  // with lab_b's data files.
  std::string HandedIn(const std::string& program, const std::string& typed) {
    const TempDirectory run;
    EXPECT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, run.path()));
    EXPECT_EQ(RunProgram(program, {}, run.path(), RunOptions::Input(typed + "\n\n")).exit_status, 0);
    return testing::ReadFile(run / "rezr.pas");
  }
  // Nothing is left where the reruns made their folders.
  void TearDown() override { EXPECT_TRUE(fs::is_empty(temp_.path())); }

  TempDirectory dir_;
  TempDirectory temp_;
};

TEST_F(Rerun, ReproducesAReportOfEitherEdition) {
  testing::WriteFile(dir_ / "b.pas", HandedIn(LAB_B_PATH, Cp866("Кузнецов")));
  testing::WriteFile(dir_ / "a.pas", HandedIn(LAB_A_PATH, ""));
  testing::WriteFile(dir_ / "zorb.pas", HandedIn(LAB_B_PATH, ""));
  for (const auto& [program, file] : {std::pair{LAB_B_PATH, "b.pas"}, {LAB_A_PATH, "a.pas"}, {LAB_B_PATH,
      "zorb.pas"}}) {
    const auto r = Tool({"--rerun", program, file}, dir_.path(), temp_.path());
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, std::string(file) + ": reproduced: " + program + " gives this report, byte for byte\n");
  }
  const auto none = Tool({"--rerun", LAB_A_PATH, "a.pas", "--slices", ""}, dir_.path(), temp_.path());
  EXPECT_EQ(none.exit_status, 0) << none.output;
}

TEST_F(Rerun, ShowsWhereAnEditedReportDiffers) {
  // lab_b's item 8 made right, and the summary with it: a whole report, which
  // only the rerun can tell from a genuine one.
  std::string edited = HandedIn(LAB_B_PATH, "Ivanov");
  const std::string wrong8 = report::Wrong(8, true) + "\r\n";
  const std::size_t at = edited.find(wrong8);
  ASSERT_NE(at, std::string::npos);
  edited = edited.substr(0, at) + report::Right(8) + "\r\n" + report::Text(report::AllRight());
  testing::WriteFile(dir_ / "edited.pas", edited);
  EXPECT_EQ(Tool({"edited.pas"}, dir_.path()).exit_status, 0);

  const auto r = Tool({"--rerun", LAB_B_PATH, "edited.pas"}, dir_.path(), temp_.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(r.output,
            "edited.pas: not reproduced: the reports differ from line 15 on\n"
            "  handed in: \"       ЗHAЧEHИE X ПO ПУHKTУ  8 PACCЧИTAHO BEPHO\"\n"
            "  this run:  \"*      O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N 8\"\n"
            "  handed in: surname \"Ivanov\", 8 items, 8 right, done\n"
            "  this run:  surname \"Ivanov\", 8 items, 7 right, partly done\n");

  // Another variant's program gives another report: lab_a judges item 5 wrong.
  testing::WriteFile(dir_ / "b.pas", HandedIn(LAB_B_PATH, "Ivanov"));
  const auto other = Tool({"--rerun", LAB_A_PATH, "b.pas"}, dir_.path(), temp_.path());
  EXPECT_EQ(other.exit_status, 1);
  EXPECT_TRUE(other.output.starts_with("b.pas: not reproduced: the reports differ from line 12 on\n")) << other.output;
}

TEST_F(Rerun, AProgramThatFailsOrHangsReproducesNothing) {
  testing::WriteFile(dir_ / "b.pas", HandedIn(LAB_B_PATH, "Ivanov"));
  testing::WriteFile(dir_ / "note.txt", "no report\r\n");
  const fs::path hangs = dir_ / "hangs.sh";
  testing::WriteFile(hangs, "#!/bin/sh\nexec sleep 60\n");
  fs::permissions(hangs, fs::perms::owner_all);

  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  const Case cases[] = {
      {{"--rerun", LAB_B_PATH, "b.pas", "--slices", "10:8"},
       "b.pas: not reproduced: " LAB_B_PATH
       " ended with status 2 (its last line: \"isx158.isx: no such data file in this folder; Fillgen 15 8 writes it\")"},
      {{"--rerun", hangs.string(), "b.pas", "--timeout", "1"},
       "b.pas: not reproduced: " + hangs.string() + " did not end within 1 s, and was stopped\n"},
      {{"--rerun", (dir_ / "none").string(), "b.pas"}, "b.pas: not reproduced: cannot run "},
      {{"--rerun", LAB_B_PATH, "note.txt"}, "note.txt: not a report: not the report's header (line 1)\n"},
  };
  for (const Case& c : cases) {
    const auto r = Tool(c.arguments, dir_.path(), temp_.path());
    EXPECT_EQ(r.exit_status, 1) << r.output;
    EXPECT_TRUE(r.output.starts_with(c.output)) << r.output;
  }
}

TEST_F(Rerun, TheProgramGetsTheDataFilesAndTheSurnameAlone) {
  // A stand-in for the student's program that keeps what it was given.
  const TempDirectory kept;
  const fs::path program = dir_ / "keeps.sh";
  testing::WriteFile(program, "#!/bin/sh\npwd > \"$KEPT/folder\"\ncp isx*.isx \"$KEPT\"\ncat > \"$KEPT/typed\"\n");
  fs::permissions(program, fs::perms::owner_all);
  testing::WriteFile(dir_ / "b.pas", Report(Cp866("Ёжиков"), {true}, 2));

  RunOptions options;
  options.in_child = [&] {
    ::setenv("TMPDIR", temp_.path().c_str(), 1);
    ::setenv("KEPT", kept.path().c_str(), 1);
  };
  const auto r = RunProgram(LAB48_REPORT_PATH, {"--rerun", program.string(), "b.pas"}, dir_.path(), options);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.output.ends_with("keeps.sh wrote no rezr.pas\n")) << r.output;
  EXPECT_EQ(testing::ReadFile(kept / "typed"), Cp866("Ёжиков") + "\n\n");
  EXPECT_FALSE(fs::exists(testing::ReadFile(kept / "folder").substr(0, testing::ReadFile(kept / "folder").size() - 1)));

  // The same bytes as Fillgen's own files.
  const TempDirectory fillgen;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, fillgen.path()));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fillgen.path())) {
    EXPECT_EQ(testing::ReadFile(kept / entry.path().filename()), testing::ReadFile(entry.path())) << entry.path();
    ++files;
  }
  EXPECT_EQ(files, 8);
}

}  // namespace
}  // namespace lab
