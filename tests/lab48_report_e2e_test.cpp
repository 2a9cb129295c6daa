// lab48-report end to end: the table of a class's reports, its CSV, the files
// that are no report, and the rerun that reproduces a report or shows where it
// differs, bounded and leaving nothing behind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
  // The header comes first, then one line per flag, and the flag at index p prints as item p + 1.
  // {true, false, true} in edition 2 gives Right(1), Wrong(2, true), Right(3) and the summary
  // SomeRight(3, 2).
  std::vector<std::string> lines = report::Header(surname);
  int count = 0;
  for (std::size_t p = 0; p < right.size(); ++p) {
    lines.push_back(right[p] ? report::Right(static_cast<int>(p) + 1) : report::Wrong(static_cast<int>(p) + 1,
        edition == 2));
    // A bool adds as 0 or 1, so count ends as the number of right items.
    count += right[p];
  }
  const int judged = static_cast<int>(right.size());
  // All right is tested first, so an empty `right` would also take that summary, with 0 == 0.
  // Neither AllRight nor Right takes an edition, which is why a report with every item right
  // cannot tell which one it came from.
  std::vector<std::string> summary = count == judged ? report::AllRight()
                                     : count > 0     ? report::SomeRight(judged, count)
                                                     : report::NoneRight();
  // With nothing right, edition 1 ends one line sooner than edition 2.
  if (count == 0 && edition == 1) summary.pop_back();
  return report::Text(report::Join(lines, summary));
}

// The tool run in `dir` with TMPDIR set to `temp`, where a rerun makes its folder.
// Programs built with AddressSanitizer reserve terabytes of address space:
// their reruns are given no bound on memory.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, GCC through the macro tested above. The call stands in an
// #if of its own because a compiler without __has_feature could not parse it in the #elif.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// Returns whatever the tool printed and its exit status. The status is 0 when all went well, 1
// when some file was no report or was not reproduced, and 2 when the command line was refused, as
// the tests below expect.
testing::ProgramResult Tool(std::vector<std::string> arguments, const fs::path& dir, const fs::path& temp = "/tmp") {
  RunOptions options;
  // The callback holds its own copy of temp and sets TMPDIR only when the runner calls it, not
  // here.
  options.in_child = [temp] { ::setenv("TMPDIR", temp.c_str(), 1); };
  // Both rerun forms count, because --memory without a rerun is itself a usage error, as
  // UsageErrors checks.
  const bool rerun = std::find(arguments.begin(), arguments.end(), "--rerun") != arguments.end() ||
                     std::find(arguments.begin(), arguments.end(), "--rerun-each") != arguments.end();
  // Put in front, the pair leaves the order of the caller's arguments alone, so a case that ends
  // in an option without its value still ends that way.
  if (kSanitized && rerun) arguments.insert(arguments.begin(), {"--memory", "0"});
  return RunProgram(LAB48_REPORT_PATH, arguments, dir, options);
}

// Six files cover the verdicts and two kinds of broken file, and a seventh name has no file behind
// it. The whole output is compared, so column widths and totals are part of the expectation.
TEST(Lab48Report, TableOfBothEditionsAndAllVerdicts) {
  const TempDirectory dir;
  testing::WriteFile(dir / "done.pas", Report("Petrov", std::vector<bool>(8, true), 1));
  testing::WriteFile(dir / "partly.pas", Report(Cp866("Иванова"), {true, false, true, true, true, true, true, false},
                                                2));
  testing::WriteFile(dir / "none1.pas", Report("", {false, false}, 1));
  testing::WriteFile(dir / "none2.pas", Report("Zorb", {false, false, false}, 2));
  // The text is a valid report until its CRs are erased, so the line ends are its only flaw.
  std::string lf = Report("Sidorov", {true}, 1);
  std::erase(lf, '\r');
  testing::WriteFile(dir / "lf.pas", lf);
  testing::WriteFile(dir / "empty.pas", "");

  const auto r = Tool({"done.pas", "partly.pas", "none1.pas", "none2.pas", "lf.pas", "empty.pas", "missing.pas"},
                      dir.path());
  // Three of the seven names are no report, and one would be enough for status 1.
  EXPECT_EQ(r.exit_status, 1);
  // done.pas was made with edition 1 but counts under "not told", since all its items are right.
  // Edition 2 adds partly.pas and none2.pas: 8 + 3 = 11 items judged and 6 + 0 = 6 right.
  EXPECT_EQ(r.output,
            "FILE         SURNAME               ITEMS  RIGHT  VERDICT\n"
            "done.pas     Petrov                    8      8  done\n"
            "partly.pas   Иванова                   8      6  partly done\n"
            "none1.pas                              2      0  not done  (empty surname)\n"
            "none2.pas    Zorb                      3      0  not done\n"
            "lf.pas       not a report: a line that does not end in CR LF (line 1)\n"
            "empty.pas    not a report: an empty file\n"
            "missing.pas  not read: No such file or directory\n"
            "\n"
            "Total: 7 files, 4 reports, 3 files that are no report\n"
            "  edition not told (every item right): 1 report (1 done, 0 partly done, 0 not done), 8 items judged, "
            "8 right\n"
            "  edition 1: 1 report (0 done, 0 partly done, 1 not done), 2 items judged, 0 right\n"
            "  edition 2: 2 reports (0 done, 1 partly done, 1 not done), 11 items judged, 6 right\n");

  const auto csv = Tool({"--csv", "partly.pas", "none1.pas", "lf.pas"}, dir.path());
  EXPECT_EQ(csv.exit_status, 1);
  // A file that is no report leaves surname to right empty and fills reason; a remark on a valid
  // report goes into note instead. The CSV has no total lines.
  EXPECT_EQ(csv.output,
            "file,surname,edition,items,right,verdict,reason,note\r\n"
            "\"partly.pas\",\"Иванова\",2,8,6,\"partly done\",,\"\"\r\n"
            "\"none1.pas\",\"\",1,2,0,\"not done\",,\"empty surname\"\r\n"
            "\"lf.pas\",,,,,\"not a report\",\"a line that does not end in CR LF (line 1)\",\r\n");

  const auto good = Tool({"--csv", "done.pas"}, dir.path());
  EXPECT_EQ(good.exit_status, 0);
}

// The report a page shows under "The report", as UTF-8 lines: the first block
// of lines kept as they stand, its \[uXXXX] escapes and \& marks undone.
std::vector<std::string> PageReport(const std::string& page) {
  // Three loops share one stream: the first stops at the heading, the second at the .RS after it,
  // the third collects up to .RE. If the page or the heading is not found, the stream runs out and
  // the result is empty, which fails the comparison.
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
        // Four hex digits follow the three characters of the opening. The two bytes built from
        // them are right for U+0080 to U+07FF, which holds Cyrillic: 0x0417 gives 0xC0 | 0x10 =
        // 0xD0 and 0x80 | 0x17 = 0x97.
        const char32_t c = static_cast<char32_t>(std::stoul(line.substr(i + 3, 4), nullptr, 16));
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
        // The escape is 8 characters long, backslash to closing bracket; the loop's own ++i steps
        // over the eighth.
        i += 7;
      } else if (line.compare(i, 2, "\\&") == 0) {
        // Skips the backslash here and the ampersand with the loop's ++i, adding nothing to the
        // text.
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
  // Converted before splitting, since the pages are compared in UTF-8. getline then takes off the
  // LF and leaves the CR on the line.
  std::istringstream in(testing::Utf8(report));
  for (std::string line; std::getline(in, line);) {
    // On a line of nothing but blanks and CR the search gives npos, and npos + 1 is 0, so the
    // whole line is erased and stays in the list as an empty one.
    line.erase(line.find_last_not_of(" \r") + 1);
    lines.push_back(line);
  }
  return lines;
}

// Runs both programs for real, so a change to a report's text or to a page's example fails here
// until the two agree again.
TEST(Lab48Report, ThePagesShowTheReportsTheProgramsWrite) {
  const TempDirectory run;
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, run.path()));
  ASSERT_EQ(RunProgram(LAB_B_PATH, {}, run.path(), RunOptions::Input("Ivanov\n\n")).exit_status, 0);
  // Both reports are read from rezr.pas in the same folder, so lab_b's has to be compared before
  // lab_a runs.
  EXPECT_EQ(PageReport("lab_b.1"), Shown(testing::ReadFile(run / "rezr.pas")));
  ASSERT_EQ(RunProgram(LAB_A_PATH, {}, run.path(), RunOptions::Input("Ivanov\n")).exit_status, 0);
  EXPECT_EQ(PageReport("lab_a.1"), Shown(testing::ReadFile(run / "rezr.pas")));
}

// Builds 30 reports with known counts, then checks that the tool's three edition lines add up to
// the same counts.
TEST(Lab48Report, ThirtyReportsOfAClass) {
  const TempDirectory dir;
  // A fixed seed, and std::mt19937 gives the same numbers on every platform, so each run builds
  // the same class.
  std::mt19937 random(26);
  int counts[3] = {}, judged = 0, right = 0;
  for (int s = 1; s <= 30; ++s) {
    std::vector<bool> items(8);
    const int kind = s % 3;  // all right, some right, none right in turn
    // In a partly right report item 1 is always right and the others are drawn at random. The draw
    // is made only for kind 1 and p > 0, so the other kinds use up no random numbers.
    for (std::size_t p = 0; p < items.size(); ++p) items[p] = kind == 0 || (kind == 1 && (p == 0 || random() % 2 == 0));
    // Item 8 is forced wrong, so together with item 1 a report of kind 1 has between 1 and 7 right
    // and can never slip into another verdict.
    if (kind == 1) items[7] = false;
    const int got = static_cast<int>(std::count(items.begin(), items.end(), true));
    // Index 0 is done, 1 partly done, 2 not done, the order in which the tool prints them.
    ++counts[got == 8 ? 0 : got > 0 ? 1 : 2];
    judged += 8;
    right += got;
    const std::string name = "student" + std::to_string(s);
    // Odd numbers get edition 2, even ones edition 1. The ten reports with every item right (3, 6,
    // ... 30) still land under "not told".
    testing::WriteFile(dir / (name + ".pas"), Report(name, items, 1 + s % 2));
  }
  // The shell expands *.pas, so the tool gets the 30 names as it would from a teacher's command
  // line.
  const auto r = RunProgram("/bin/sh", {"-c", std::string(LAB48_REPORT_PATH) + " *.pas"}, dir.path());
  EXPECT_EQ(r.exit_status, 0);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < r.output.size();) {
    const std::size_t end = r.output.find('\n', start);
    lines.push_back(r.output.substr(start, end - start));
    start = end + 1;
  }
  // The header, 30 rows, a blank line, the total and one line per edition.
  ASSERT_EQ(lines.size(), 36u) << r.output;
  EXPECT_TRUE(lines[1].starts_with("student1.pas   student1 ")) << lines[1];
  EXPECT_EQ(lines[32], "Total: 30 files, 30 reports, 0 files that are no report");
  int shown_judged = 0, shown_right = 0, shown[3] = {};
  EXPECT_TRUE(lines[33].starts_with("  edition not told (every item right): 10 reports (10 done,")) << lines[33];
  for (std::size_t i = 33; i < 36; ++i) {
    int reports = 0, done = 0, partly = 0, none = 0, j = 0, rt = 0;
    // The first edition line has a bracket before its colon, "right): 10 reports", the others only
    // "edition 1: ". When "): " is found, the + 1 steps from the bracket to the colon, so colon +
    // 2 is the first digit of the count in both forms.
    const std::size_t colon = lines[i].rfind("): ") == std::string::npos ? lines[i].find(": ") : lines[i].find("): ") + 1;
    // Six conversions mean the line matched through the last number. The format has the plural
    // "reports", which holds because each of the three groups has ten.
    ASSERT_EQ(std::sscanf(lines[i].c_str() + colon + 2,
                          "%d reports (%d done, %d partly done, %d not done), %d items judged, %d right", &reports,
                          &done, &partly, &none, &j, &rt),
              6)
        << lines[i];
    // Summed over the three lines, since a verdict can appear under more than one edition.
    shown[0] += done, shown[1] += partly, shown[2] += none, shown_judged += j, shown_right += rt;
  }
  EXPECT_EQ(shown[0], counts[0]);
  EXPECT_EQ(shown[1], counts[1]);
  EXPECT_EQ(shown[2], counts[2]);
  EXPECT_EQ(shown_judged, judged);
  EXPECT_EQ(shown_right, right);
}

// Nothing is written to the folder, so prog and a.pas do not exist. Status 2, not the 1 that a
// missing report gets, shows that the command line itself was refused.
TEST(Lab48Report, UsageErrors) {
  const TempDirectory dir;
  // The cases fall into groups: no file or program named, an unknown option, options that exclude
  // each other, rerun options without a rerun, and values that are absent or out of form.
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
      {"--rerun", "prog", "a.pas", "--input", "missing.txt"},
      {"--rerun", "prog", "a.pas", "--items"},
      {"--rerun-each", "prog", "a.pas", "--html"},
      {"--rerun-each"},
      {"--rerun-each", "prog"},
      {"--html", "--csv", "a.pas"},
      {"--no-sandbox", "a.pas"},
      {"--memory", "10", "a.pas"},
  };
  for (const auto& arguments : cases) {
    const auto r = Tool(arguments, dir.path());
    // The arguments are printed on failure because the cases have no names.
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
    // The run has a folder of its own that goes when the function returns, so only the report's
    // text comes back and dir_ holds just what a test writes there.
    const TempDirectory run;
    // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value, which a function
    // returning a string cannot do.
    EXPECT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, run.path()));
    EXPECT_EQ(RunProgram(program, {}, run.path(), RunOptions::Input(typed + "\n\n")).exit_status, 0);
    return testing::ReadFile(run / "rezr.pas");
  }
  // Nothing is left where the reruns made their folders.
  void TearDown() override { EXPECT_TRUE(fs::is_empty(temp_.path())); }

  // dir_ holds the reports and programs of a test, temp_ is passed to Tool as TMPDIR. Files a test
  // makes must stay out of temp_, or TearDown takes them for leftovers of a rerun.
  TempDirectory dir_;
  TempDirectory temp_;
};

// Covers both programs, and a Cyrillic surname beside reports for which an empty line was typed.
TEST_F(Rerun, ReproducesAReportOfEitherEdition) {
  testing::WriteFile(dir_ / "b.pas", HandedIn(LAB_B_PATH, Cp866("Кузнецов")));
  testing::WriteFile(dir_ / "a.pas", HandedIn(LAB_A_PATH, ""));
  testing::WriteFile(dir_ / "zorb.pas", HandedIn(LAB_B_PATH, ""));
  // Only the first element names std::pair. It fixes the type as a pair of two const char*, and
  // the other braces are converted to it.
  for (const auto& [program, file] : {std::pair{LAB_B_PATH, "b.pas"}, {LAB_A_PATH, "a.pas"}, {LAB_B_PATH,
      "zorb.pas"}}) {
    const auto r = Tool({"--rerun", program, file}, dir_.path(), temp_.path());
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, std::string(file) + ": reproduced: " + program + " gives this report, byte for byte\n");
  }
  // The same report is reproduced with another value of --slices, so lab_a's result does not hang
  // on that option.
  const auto none = Tool({"--rerun", LAB_A_PATH, "a.pas", "--slices", ""}, dir_.path(), temp_.path());
  EXPECT_EQ(none.exit_status, 0) << none.output;
}

TEST_F(Rerun, ShowsWhereAnEditedReportDiffers) {
  // lab_b's item 8 made right, and the summary with it: a whole report, which
  // only the rerun can tell from a genuine one.
  std::string edited = HandedIn(LAB_B_PATH, "Ivanov");
  const std::string wrong8 = report::Wrong(8, true) + "\r\n";
  const std::size_t at = edited.find(wrong8);
  // Has to stop the test here: with npos the substr below would keep the whole report and append
  // to it.
  ASSERT_NE(at, std::string::npos);
  // Everything from item 8's line on is replaced, the old summary included, so that the verdict
  // line and the summary agree with each other.
  edited = edited.substr(0, at) + report::Right(8) + "\r\n" + report::Text(report::AllRight());
  testing::WriteFile(dir_ / "edited.pas", edited);
  // The plain table accepts the edited file as a report; the status changes to 1 only with the
  // rerun below.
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

// Four ways for a rerun to give no comparison: the program ends with an error, does not end,
// cannot be started, or the file handed in is no report.
TEST_F(Rerun, AProgramThatFailsOrHangsReproducesNothing) {
  testing::WriteFile(dir_ / "b.pas", HandedIn(LAB_B_PATH, "Ivanov"));
  testing::WriteFile(dir_ / "note.txt", "no report\r\n");
  const fs::path hangs = dir_ / "hangs.sh";
  // exec replaces the shell by sleep, so the process that was started is the one that hangs. Its
  // 60 s are far beyond the 1 s timeout given below.
  testing::WriteFile(hangs, "#!/bin/sh\nexec sleep 60\n");
  // A freshly written file has no execute permission, and the script could not be started without
  // it.
  fs::permissions(hangs, fs::perms::owner_all);

  // One command line and the text its output must begin with.
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
  };
  // The first case gives only slice 10:8, so lab_b stops at isx158.isx, the file of slice 15:8,
  // and the tool turns that name into advice. The third leaves out the system's reason after
  // "cannot run".
  const Case cases[] = {
      {{"--rerun", LAB_B_PATH, "b.pas", "--slices", "10:8"},
       "b.pas: not reproduced: " LAB_B_PATH
       " ended with status 2 (its last line: \"isx158.isx: no such data file in this folder; Fillgen 15 8 w...\"):"
       " the program looked for isx158.isx: give it with --slices\n"},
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

// Checks what a rerun hands to the program: its standard input, its environment, its folder and
// the data files, each copied out by a script before the folder goes.
TEST_F(Rerun, TheProgramGetsTheDataFilesAndTheSurnameAlone) {
  // A stand-in for the student's program that keeps what it was given:
  // unsandboxed, so that it can write outside its folder.
  const TempDirectory kept;
  // The script saves its folder, the data files, all of its input and its environment in `kept`.
  // It writes no rezr.pas, so the rerun must end with the message expected below.
  const fs::path program = dir_ / "keeps.sh";
  testing::WriteFile(program, "#!/bin/sh\nK=" + kept.path().string() +
                                  "\npwd > \"$K/folder\"\ncp isx*.isx \"$K\"\ncat > \"$K/typed\"\nenv > \"$K/env\"\n");
  fs::permissions(program, fs::perms::owner_all);
  // Of this made-up report the rerun uses the surname: it is what gets typed for the program, in
  // code page 866 as the report has it.
  testing::WriteFile(dir_ / "b.pas", Report(Cp866("Ёжиков"), {true}, 2));
  testing::WriteFile(dir_ / "typed.txt", "6\n");

  const auto r = Tool({"--rerun", program.string(), "b.pas", "--no-sandbox", "--input", "typed.txt"}, dir_.path(),
                      temp_.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.output.ends_with("keeps.sh wrote no rezr.pas\n")) << r.output;
  // The text of --input comes first, then the surname on its own line, then an empty line, the
  // same order in which HandedIn and the reading solution's run type them.
  EXPECT_EQ(testing::ReadFile(kept / "typed"), "6\n" + Cp866("Ёжиков") + "\n\n");
  const std::string folder = testing::ReadFile(kept / "folder");
  // pwd ends its line with a newline, which is cut off to get the path. The folder must be gone
  // once the tool has returned.
  EXPECT_FALSE(fs::exists(folder.substr(0, folder.size() - 1)));
  const std::string env = testing::ReadFile(kept / "env");
  // `folder` still has its newline, so each expected entry matches to the end of its line and a
  // longer value would not pass.
  const std::string expected[] = {"PATH=/usr/bin:/bin\n", "LANG=C.UTF-8\n", "HOME=" + folder};
  for (const std::string& line : expected) {
    EXPECT_NE(env.find(line), std::string::npos) << line << env;
  }
  // The exact count catches any further variable, among them TMPDIR, which Tool sets for the tool
  // itself and which must not reach the student's program.
  EXPECT_EQ(std::count(env.begin(), env.end(), '\n'), 4) << "PATH, LANG, HOME and the shell's PWD: " << env;

  // The same bytes as Fillgen's own files.
  const TempDirectory fillgen;
  // Fillgen's files serve as the reference for the copies the script kept.
  ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, fillgen.path()));
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fillgen.path())) {
    EXPECT_EQ(testing::ReadFile(kept / entry.path().filename()), testing::ReadFile(entry.path())) << entry.path();
    ++files;
  }
  // Without this count an empty reference folder would make the loop pass with nothing compared.
  EXPECT_EQ(files, 8);
}


// One report is rerun three times: with the number it was made with, with no number, and with
// another one.
TEST_F(Rerun, AKitSolutionThatReadsTheKeyboardIsRerunWithItsInput) {
  const TempDirectory run;
  // The three lines typed are the number for ReadLn, the surname for the check, and an empty line.
  ASSERT_EQ(RunProgram(READING_SOLUTION_PATH, {}, run.path(), RunOptions::Input("33.5238\nIvanov\n\n")).exit_status,
            0);
  testing::WriteFile(dir_ / "r.pas", testing::ReadFile(run / "rezr.pas"));
  // Holds only the number; the rerun adds the surname from the report after it.
  testing::WriteFile(dir_ / "six.txt", "33.5238\n");
  testing::WriteFile(dir_ / "five.txt", "5\n");
  const auto given = Tool({"--rerun", READING_SOLUTION_PATH, "r.pas", "--input", "six.txt", "--slices", ""},
                          dir_.path(), temp_.path());
  EXPECT_EQ(given.exit_status, 0) << given.output;
  EXPECT_EQ(given.output, "r.pas: reproduced: " READING_SOLUTION_PATH " gives this report, byte for byte\n");
  // Without it the surname is read as the number; with another number item 1 is wrong.
  const auto none = Tool({"--rerun", READING_SOLUTION_PATH, "r.pas", "--slices", ""}, dir_.path(), temp_.path());
  EXPECT_EQ(none.exit_status, 1);
  const auto five = Tool({"--rerun", READING_SOLUTION_PATH, "r.pas", "--input", "five.txt", "--slices", ""},
                         dir_.path(), temp_.path());
  EXPECT_EQ(five.exit_status, 1);
  // With 5 the program still runs to its end and writes a report, so the verdict is a difference
  // and not a failed run.
  EXPECT_NE(five.output.find("the reports differ from line"), std::string::npos) << five.output;
}

// The advice about --slices must also come for a program other than lab_b, from the file name
// found in what it prints.
TEST_F(Rerun, AMissingDataFileIsNamed) {
  // A program that ends as a solution does when its data file is missing,
  // naming the file after the error line.
  const fs::path program = dir_ / "reads.sh";
  // The error line goes to standard output and the file's name to standard error. The doubled
  // backslashes leave \r\n for the shell's printf to turn into CR LF.
  testing::WriteFile(program, "#!/bin/sh\n[ -f isx110.isx ] && exit 0\n"
                              "printf 'Runtime error 002 at 0000:0000.\\r\\n' ; echo 'isx110.isx: no such file' >&2\n"
                              "exit 2\n");
  fs::permissions(program, fs::perms::owner_all | fs::perms::others_read);
  testing::WriteFile(dir_ / "b.pas", Report("Petrov", {true}, 2));
  // Slice 15:8 gives isx158.isx, so the script does not find isx110.isx and takes its failing
  // path.
  const auto r = Tool({"--rerun", program.string(), "b.pas", "--slices", "15:8"}, dir_.path(), temp_.path());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(r.output.ends_with(": the program looked for isx110.isx: give it with --slices\n")) << r.output;
}

// A class of 30, each student's folder with the program built from the
// source handed in and its report.
TEST_F(Rerun, EachReportOfAClassIsRerunWithItsOwnProgram) {
  std::vector<std::string> files;
  for (int s = 1; s <= 30; ++s) {
    char folder_name[16];
    // Two digits keep the folder names equally long, and 16 bytes are ample for "s30".
    std::snprintf(folder_name, sizeof folder_name, "s%02d", s);
    const std::string folder = folder_name;
    fs::create_directory(dir_ / folder);
    fs::copy_file(LAB_B_PATH, dir_ / folder / "solution");
    testing::WriteFile(dir_ / folder / "rezr.pas", HandedIn(LAB_B_PATH, "Student" + std::to_string(s)));
    files.push_back(folder + "/rezr.pas");
  }
  // The program is given as a bare name and looked up beside each report: s01/rezr.pas is rerun
  // with s01/solution.
  std::vector<std::string> arguments = {"--rerun-each", "solution"};
  arguments.insert(arguments.end(), files.begin(), files.end());
  const auto start = std::chrono::steady_clock::now();
  const auto all = Tool(arguments, dir_.path(), temp_.path());
  // The time is printed for information and no bound is set on it, so a slow machine does not fail
  // the test.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("--rerun-each of 30 reports: %.2f s\n", seconds);
  EXPECT_EQ(all.exit_status, 0) << all.output;
  EXPECT_TRUE(all.output.starts_with("s01/rezr.pas: reproduced: s01/solution gives this report, byte for byte\n"))
      << all.output;
  EXPECT_TRUE(all.output.ends_with("\n30 of 30 reproduced\n")) << all.output;

  // One edited, one missing, one program missing: a line each, and exit 1.
  std::string edited = testing::ReadFile(dir_ / "s07" / "rezr.pas");
  const std::string wrong8 = report::Wrong(8, true) + "\r\n";
  // Must hold before the edit, since substr with npos would leave the report whole and the text
  // would be appended to it.
  ASSERT_NE(edited.find(wrong8), std::string::npos);
  edited = edited.substr(0, edited.find(wrong8)) + report::Right(8) + "\r\n" + report::Text(report::AllRight());
  testing::WriteFile(dir_ / "s07" / "rezr.pas", edited);
  // The two removals hit different halves of a pair: s08 keeps its program without a report, s09
  // its report without a program.
  fs::remove(dir_ / "s08" / "rezr.pas");
  fs::remove(dir_ / "s09" / "solution");
  // Added after the file names, so this also shows that the option is taken at the end of the
  // command line.
  arguments.push_back("--csv");
  const auto some = Tool(arguments, dir_.path(), temp_.path());
  EXPECT_EQ(some.exit_status, 1);
  std::vector<std::string> lines;
  std::istringstream in(some.output);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // The header and one row per report: a failure takes up a row and does not stop the reports
  // after it. Row n belongs to folder s<n>.
  ASSERT_EQ(lines.size(), 31u) << some.output;
  EXPECT_EQ(lines[0], "file,program,surname,reproduced,verdict\r");
  // getline leaves the CR of each CR LF, so the full lines compared here end in \r.
  EXPECT_EQ(lines[7], "\"s07/rezr.pas\",\"s07/solution\",\"Student7\",0,"
                      "\"not reproduced: the reports differ from line 15 on\"\r");
  // With no report to read there is no surname, and the field stays empty. For s09 the report can
  // be read, so the row below has its surname.
  EXPECT_EQ(lines[8], "\"s08/rezr.pas\",\"s08/solution\",\"\",0,\"not read: No such file or directory\"\r");
  EXPECT_TRUE(lines[9].starts_with("\"s09/rezr.pas\",\"s09/solution\",\"Student9\",0,\"not reproduced: cannot run "))
      << lines[9];
  // The report after the three damaged ones is still reproduced, so their failures do not carry
  // over.
  EXPECT_TRUE(lines[10].starts_with("\"s10/rezr.pas\",\"s10/solution\",\"Student10\",1,\"reproduced: ")) << lines[10];
}

// Python's csv module reads the CSV back: the fields, the quotes doubled, a
// formula made text, Cyrillic intact.
std::string PythonReads(const fs::path& csv) {
  // Returns the rows with fields joined by '|', so an empty field shows as two bars side by side.
  // Trouble comes back as text too, which makes the caller's comparison fail and print the reason.
  if (std::string_view(PYTHON_PATH).empty()) return "no python";
  const auto r = RunProgram(PYTHON_PATH,
                            {"-c",
                             "import csv, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    for row in csv.reader(f, strict=True):\n"
                             "        print('|'.join(row))\n",
                             csv.string()},
                            csv.parent_path());
  // strict=True makes the csv module raise an error on malformed input, which ends python with a
  // nonzero status and lands here.
  return r.exit_status == 0 ? r.output : "python failed: " + r.output;
}

// The same seven files are shown as text, as CSV and as a page, so the three forms can be held
// against each other.
TEST(Lab48Report, TheClassOverviewByItemsAsCsvAndAsAPage) {
  if (std::string_view(PYTHON_PATH).empty()) GTEST_SKIP() << "python3 reads the CSV and the page back";
  const TempDirectory dir;
  // Files a and d share a surname across two editions, and each must name the other in its note.
  testing::WriteFile(dir / "a.pas", Report("Sidorov", {true, false, true}, 2));
  testing::WriteFile(dir / "b.pas", Report(Cp866("Смирнов"), {true, true, false}, 2));
  testing::WriteFile(dir / "c.pas", Report("=HYPERLINK(\"ya.ru\")", {false, false, false, true}, 2));
  testing::WriteFile(dir / "d.pas", Report("Sidorov", {false, true}, 1));
  // A Latin C and o in a Cyrillic surname.
  std::string mixed = "C";
  // The result looks like the surname in b.pas but has other bytes, so it gets a note of its own
  // and is not matched with b.pas.
  mixed += Cp866("мирн");
  mixed += 'o';
  mixed += Cp866("в");
  testing::WriteFile(dir / "e.pas", Report(mixed, {true}, 1));
  fs::create_directory(dir / "\xC8\xE2\xE0\xED");  // "Иван" in code page 1251: no UTF-8
  testing::WriteFile(dir / "\xC8\xE2\xE0\xED" / "rezr.pas", Report("Ivanov", {true, true}, 1));
  // Opening a FIFO that nobody writes to would block, so the tool has to tell what it is instead
  // of waiting on it.
  ASSERT_EQ(::mkfifo((dir / "fifo.pas").c_str(), 0600), 0);
  const std::vector<std::string> files = {"a.pas", "b.pas", "c.pas", "d.pas", "e.pas", "\xC8\xE2\xE0\xED/rezr.pas",
                                          "fifo.pas"};

  std::vector<std::string> items_args = {"--items"};
  items_args.insert(items_args.end(), files.begin(), files.end());
  const auto items = Tool(items_args, dir.path());
  // Only the FIFO causes this status; mixed letters or a repeated surname are notes on valid
  // reports.
  EXPECT_EQ(items.exit_status, 1);
  // Grouped by edition and sorted by surname within a group, not in the order given. Each group
  // has as many item columns as its longest report: edition 2 has four because of c.pas. Its last
  // line adds up 2 + 1 + 1 + 1 = 5 right, and items a report does not have stay blank.
  EXPECT_EQ(items.output,
            "The edition not told (every item right): 2 reports\n"
            "SURNAME               FILE                        1  2  RIGHT\n"
            "Cмирнoв               e.pas                       +         1  (surname mixes Latin and Cyrillic letters)\n"
            "Ivanov                \\xC8\\xE2\\xE0\\xED/rezr.pas   +  +      2\n"
            "right per item                                    2  1      3\n"
            "\n"
            "The edition 1: 1 report\n"
            "SURNAME               FILE                        1  2  RIGHT\n"
            "Sidorov               d.pas                       -  +      1  (surname also in a.pas)\n"
            "right per item                                    0  1      1\n"
            "\n"
            "The edition 2: 3 reports\n"
            "SURNAME               FILE                        1  2  3  4  RIGHT\n"
            "=HYPERLINK(\"ya.ru\")   c.pas                       -  -  -  +      1\n"
            "Sidorov               a.pas                       +  -  +         2  (surname also in d.pas)\n"
            "Смирнов               b.pas                       +  +  -         2\n"
            "right per item                                    2  1  1  1      5\n"
            "\n"
            "Files that are no report:\n"
            "  fifo.pas: not read: a FIFO, which is no file to read\n"
            "\n"
            "Total: 7 files, 6 reports, 1 file that is no report\n"
            "  edition not told (every item right): 2 reports (2 done, 0 partly done, 0 not done), 3 items judged, 3 right\n"
            "  edition 1: 1 report (0 done, 1 partly done, 0 not done), 2 items judged, 1 right\n"
            "  edition 2: 3 reports (0 done, 3 partly done, 0 not done), 10 items judged, 5 right\n");

  std::vector<std::string> csv_args = {"--csv", "--items"};
  csv_args.insert(csv_args.end(), files.begin(), files.end());
  const auto csv = Tool(csv_args, dir.path());
  EXPECT_EQ(csv.exit_status, 1);
  // The first LF must come one place after the start of the first CR LF. If neither were found
  // this would compare npos with 0 and fail as well.
  EXPECT_EQ(csv.output.find('\n'), csv.output.find("\r\n") + 1) << "lines end in CR LF";
  testing::WriteFile(dir / "class.csv", csv.output);
  // Rows keep the order of the command line here. All have four item columns, the most of any
  // report, with 1 for right, 0 for wrong and nothing where the report has no such item. c.pas
  // gets a leading apostrophe, which the text table does not add.
  EXPECT_EQ(PythonReads(dir / "class.csv"),
            "file|surname|edition|items|right|verdict|reason|note|1|2|3|4\n"
            "a.pas|Sidorov|2|3|2|partly done||surname also in d.pas|1|0|1|\n"
            "b.pas|Смирнов|2|3|2|partly done|||1|1|0|\n"
            "c.pas|'=HYPERLINK(\"ya.ru\")|2|4|1|partly done|||0|0|0|1\n"
            "d.pas|Sidorov|1|2|1|partly done||surname also in a.pas|0|1||\n"
            "e.pas|Cмирнoв||1|1|done||surname mixes Latin and Cyrillic letters|1|||\n"
            "\\xC8\\xE2\\xE0\\xED/rezr.pas|Ivanov||2|2|done|||1|1||\n"
            "fifo.pas|||||not read|a FIFO, which is no file to read|||||\n");

  std::vector<std::string> html_args = {"--html"};
  html_args.insert(html_args.end(), files.begin(), files.end());
  const auto html = Tool(html_args, dir.path());
  EXPECT_EQ(html.exit_status, 1);
  testing::WriteFile(dir / "class.html", html.output);
  // Parsed: well nested, no script, no external reference, one chart per
  // edition with a bar per item, the notes listed.
  const auto parsed = RunProgram(
      PYTHON_PATH,
      {"-c",
       "import sys\n"
       "from html.parser import HTMLParser\n"
       "void = {'meta', 'br', 'img', 'hr', 'link', 'input'}\n"
       "class P(HTMLParser):\n"
       "    def __init__(s):\n"
       "        super().__init__(); s.stack = []; s.count = {}; s.bad = []; s.text = ''\n"
       "    def handle_starttag(s, tag, attrs):\n"
       "        s.count[tag] = s.count.get(tag, 0) + 1\n"
       "        for k, v in attrs:\n"
       "            if k in ('src', 'href') or k.startswith('on') or (v or '').find('url(') >= 0: s.bad.append(k)\n"
       "        if tag not in void: s.stack.append(tag)\n"
       "    def handle_endtag(s, tag):\n"
       "        if not s.stack or s.stack.pop() != tag: s.bad.append('/' + tag)\n"
       "    def handle_data(s, data): s.text += data\n"
       "p = P(); p.feed(open(sys.argv[1], encoding='utf-8').read()); p.close()\n"
       "print('open', p.stack, 'bad', p.bad, 'script', p.count.get('script', 0), 'svg', p.count.get('svg', 0),\n"
       "      'rect', p.count.get('rect', 0), 'li', p.count.get('li', 0))\n"
       "print('=HYPERLINK(\"ya.ru\")' in p.text, 'Смирнов' in p.text, '@page { size: A4' in p.text)\n",
       (dir / "class.html").string()},
      dir.path());
  // Three charts for the three groups, and 2 + 2 + 4 = 8 bars for their item columns. An empty
  // open list means that every tag was closed; the bad list would name links, handlers and wrongly
  // nested tags.
  EXPECT_EQ(parsed.output,
            "open [] bad [] script 0 svg 3 rect 8 li 4\n"
            "True True True\n");
}

// Checks the first character of a surname in turn, with two that must come through unchanged.
TEST(Lab48Report, AFieldAFormulaWouldTakeIsMadeText) {
  if (std::string_view(PYTHON_PATH).empty()) GTEST_SKIP() << "python3 reads the CSV back";
  const TempDirectory dir;
  // Each surname and its field as a spreadsheet reads it; a tab, a control
  // character, is shown as '?' and so starts no formula.
  const std::pair<std::string, std::string> cases[] = {
      {"=1+1", "'=1+1"}, {"+7", "'+7"},    {"-3", "'-3"},   {"@SUM(A1)", "'@SUM(A1)"},
      {"\tTab", "?Tab"}, {"Plain", "Plain"}, {"Ivanov-Petrov", "Ivanov-Petrov"}};
  std::vector<std::string> arguments = {"--csv"};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Files are named by index, so each row can be found by its case whatever the surname turns
    // into.
    testing::WriteFile(dir / (std::to_string(i) + ".pas"), Report(cases[i].first, {true, false}, 2));
    arguments.push_back(std::to_string(i) + ".pas");
  }
  const auto r = Tool(arguments, dir.path());
  testing::WriteFile(dir / "s.csv", r.output);
  const std::string read = PythonReads(dir / "s.csv");
  // Looks for the full row of each case, such as "0.pas|'=1+1|2|2|1|partly done||": edition 2, two
  // items, one right. The two bars at the end stand for an empty reason and an empty note. In
  // "Ivanov-Petrov" the minus is not the first character, so nothing is added.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    std::string row = std::to_string(i);
    row += ".pas|";
    row += cases[i].second;
    row += "|2|2|1|partly done||\n";
    EXPECT_NE(read.find(row), std::string::npos) << row << read;
  }
}

}  // namespace
}  // namespace lab
