// The reading of reports: what CheckResults writes, in both editions and all
// three outcomes, reads back as what it says; edited, cut or foreign bytes are
// named with the line at fault.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <lab48/check_results.hpp>

#include "child_process.hpp"
#include "iconv_cp866.hpp"
#include "program_runner.hpp"
#include "reference_table.hpp"
#include <lab48/report_reading.hpp>
#include "report_texts.hpp"

namespace lab {
namespace {

namespace report = testing::report;
using testing::Cp866;

// The report CheckResults writes for variant 1's first `count` codes, the items
// in `right` answered with their reference and the others off by 1.
std::string WrittenReport(Edition edition, const std::vector<bool>& right, const std::string& typed) {
  // The first eight codes take one item from each task; the other six start again at task 1 with
  // the next sub-variant, for longer reports.
  constexpr int kCodes[] = {11, 23, 36, 46, 54, 61, 77, 86, 12, 24, 37, 47, 55, 62};
  const VariantBlock block = TakeVariantBlock(BuildReferenceTable(), 1);
  ItemList items;
  AnswerList answers;
  // Position 1 of the item list holds the variant and the codes follow from position 2, while
  // answers start at 1. So p = 0 fills items[2] and answers[1].
  items[1] = 1;
  for (std::size_t p = 0; p < right.size(); ++p) {
    const int code = kCodes[p];
    items[static_cast<int>(p) + 2] = static_cast<std::int16_t>(code);
    // Code 11 has its reference in slot 1 of the block, code 86 in slot 76.
    answers[static_cast<int>(p) + 1] = right[p] ? block[code - 10] : block[code - 10] + Real48(1);
  }
  const testing::TempDirectory dir;
  const testing::ChildResult r = testing::RunInChild(
      [&] {
        // The report is written under a bare file name, so the child moves into the temporary
        // directory first. The test process keeps its own working directory, and a failed move
        // shows up as exit status 126 below.
        if (::chdir(dir.path().c_str()) != 0) std::_Exit(126);
        CheckResults(items, answers, edition);
      },
      typed + "\n\n");
  EXPECT_EQ(r.exit_status, 0);
  return testing::ReadFile(dir / "rezr.pas");
}

TEST(ReadReport, ReadsWhatTheCheckWrites) {
  struct Case {
    Edition edition;
    std::vector<bool> right;
    std::string typed;
    // It differs from the typed text in two cases: an empty name becomes Zorb in edition 2, and a
    // name of 21 characters is cut to 20.
    std::string surname;  // as the report holds it
    int judged, right_count;
    Verdict verdict;
    // What the reader can tell, not what was run: 0 when no item is wrong, since the two editions
    // differ in the wrong-answer lines, the all-wrong summary and the empty surname.
    int edition_told;
  };
  // Converted because the report holds CP866 bytes, and the comparison below is byte for byte.
  const std::string cyrillic = Cp866("Иванова");
  const Case cases[] = {
      {Edition::kFileAndScreen, {true, true, true, true, true, true, true, false}, "Ivanov", "Ivanov", 8, 7,
       Verdict::kDonePartly, 2},
      {Edition::kFileOnly, {true, false, true, false, true, true, true, false}, cyrillic, cyrillic, 8, 5,
       Verdict::kDonePartly, 1},
      {Edition::kFileAndScreen, std::vector<bool>(8, true), "Petrov", "Petrov", 8, 8, Verdict::kDoneFully, 0},
      {Edition::kFileOnly, std::vector<bool>(14, true), " two  blanks ", " two  blanks ", 14, 14,
       Verdict::kDoneFully, 0},
      {Edition::kFileOnly, {}, "", "", 0, 0, Verdict::kDoneFully, 0},
      {Edition::kFileAndScreen, std::vector<bool>(3, false), "", "Zorb", 3, 0, Verdict::kNotDone, 2},
      {Edition::kFileOnly, std::vector<bool>(14, false), "Sidorov-Sidorovsky-XY", "Sidorov-Sidorovsky-X", 14, 0,
       Verdict::kNotDone, 1},
  };
  for (const Case& c : cases) {
    const std::string bytes = WrittenReport(c.edition, c.right, c.typed);
    const ReportReading r = ReadReport(bytes);
    SCOPED_TRACE(c.surname + " " + std::to_string(c.judged) + "/" + std::to_string(c.right_count));
    // Stops at a rejected report, as the fields checked next mean something only for an accepted
    // one.
    ASSERT_TRUE(r.is_report) << r.reason << " at line " << r.line;
    EXPECT_EQ(r.Surname(), c.surname);
    EXPECT_EQ(r.judged, c.judged);
    EXPECT_EQ(r.right, c.right_count);
    EXPECT_EQ(r.verdict, c.verdict);
    EXPECT_EQ(r.edition, c.edition_told);
    for (std::size_t p = 0; p < c.right.size(); ++p) EXPECT_EQ(r.item_right[p], c.right[p]) << "item " << p + 1;
  }
}

// lab_b's report as the tests' own texts have it: 8 items, item 8 wrong.
std::vector<std::string> LabBLines(const std::string& surname) {
  // The tests below edit by index: 0 to 6 are the header with the surname, 7 to 14 the items 1 to
  // 8, and 15 to 19 the summary, 20 lines in all.
  std::vector<std::string> lines = report::Header(surname);
  for (int p = 1; p <= 7; ++p) lines.push_back(report::Right(p));
  lines.push_back(report::Wrong(8, true));
  return report::Join(lines, report::SomeRight(8, 7));
}

// The reader checks that a report agrees with itself, not that a run produced it. This test pins
// that limit down.
TEST(ReadReport, AnEditThatKeepsTheReportWholeCannotBeSeen) {
  // Item 8 made right and the summary with it: the report of a run that never was.
  std::vector<std::string> lines = LabBLines("Ivanov");
  lines[14] = report::Right(8);
  // Keeps the seven header lines and eight items and drops the old summary, so that the one for
  // all right can take its place.
  lines.resize(15);
  lines = report::Join(lines, report::AllRight());
  const ReportReading r = ReadReport(report::Text(lines));
  ASSERT_TRUE(r.is_report) << r.reason;
  EXPECT_EQ(r.right, 8);
  EXPECT_EQ(r.verdict, Verdict::kDoneFully);
}

TEST(ReadReport, NamesWhatIsNoReport) {
  const std::string genuine = report::Text(LabBLines("Ivanov"));
  // The unedited report must pass first, so that a rejection below comes from the edit and not
  // from the starting text.
  ASSERT_TRUE(ReadReport(genuine).is_report);
  const auto edited = [](auto edit) {
    // A fresh copy for each case, so edits do not add up.
    std::vector<std::string> lines = LabBLines("Ivanov");
    edit(lines);
    return report::Text(lines);
  };
  std::string lf_only = genuine;
  std::erase(lf_only, '\r');
  struct Case {
    const char* what;
    std::string bytes;
    std::string reason;
    int line;
  };
  const Case cases[] = {
      {"empty", "", "an empty file", 0},
      {"a data file", std::string("\x88\x00\x00\x00\x00\x20\x81", 7), "a line that does not end in CR LF", 1},
      {"too long", std::string(3000, 'x'), "longer than any report", 0},
      {"CR stripped", lf_only, "a line that does not end in CR LF", 1},
      {"last CR LF cut", genuine.substr(0, genuine.size() - 2), "a line that does not end in CR LF", 20},
      {"a lone CR inside", edited([](auto& l) { l[9].insert(3, "\r"); }), "a line that does not end in CR LF", 10},
      {"header retyped",
          edited([](auto& l) { l[3] = Cp866("            на алгоритмическом языке PASCAL           "); }),
       "not the report's header", 4},
      {"no surname line", edited([](auto& l) { l[5] = "Ivanov"; }), "not the line of the surname", 6},
      {"surname of 21", edited([](auto& l) { l[5] += "x"; l[5] += std::string(15, 'y'); }),
       "a surname longer than 20 characters", 6},
      {"empty surname, edition 2", report::Text(LabBLines("")), "an empty surname, which edition 2 writes as Zorb", 6},
      {"item 8 made right alone", edited([](auto& l) { l[14] = report::Right(8); }),
       "a summary that does not agree with the item lines", 18},
      {"counts changed", edited([](auto& l) { l[18] = Cp866("       ПPABИЛЬHO PEШEHЫ ") + "  8"; }),
       "a summary that does not agree with the item lines", 19},
      {"item skipped", edited([](auto& l) { l.erase(l.begin() + 9); }),
       "neither the next item line nor the summary that agrees with the item lines", 10},
      {"both editions", edited([](auto& l) { l[13] = report::Wrong(7, false); }),
       "a wrong-answer line of the other edition", 15},
      {"Cyrillic look-alikes", edited([](auto& l) { l[7] = Cp866("       ЗНАЧЕНИЕ Х ПО ПУНКТУ  1 РАССЧИТАНО ВЕРНО"); }),
       "neither the next item line nor the summary that agrees with the item lines", 8},
      {"a line after the summary", edited([](auto& l) { l.push_back(""); }), "lines after the summary", 21},
      {"summary cut", edited([](auto& l) { l.pop_back(); }), "the summary is missing or cut short", 20},
  };
  for (const Case& c : cases) {
    const ReportReading r = ReadReport(c.bytes);
    // Expectations rather than assertions, so one failing case does not hide the rest.
    EXPECT_FALSE(r.is_report) << c.what;
    EXPECT_EQ(r.reason, c.reason) << c.what;
    EXPECT_EQ(r.line, c.line) << c.what;
  }
}

}  // namespace
}  // namespace lab
