// CheckResults itself on crafted lists, in both editions: the screen and the
// report byte for byte. The expected texts are readable UTF-8 here, turned into
// code page 866 by the C library's converter.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <lab48/check_results.hpp>

#include "child_process.hpp"
#include "iconv_cp866.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"
#include "run_error_text.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
using testing::TempDirectory;

using testing::Cp866;
namespace report = testing::report;
using report::Header;
using report::Join;
using report::Right;

std::string Lines(const std::vector<std::string>& lines) { return report::Text(lines); }
std::string Prompt() { return report::Prompt(); }
// The two editions word a wrong item differently, so the expected line has to be built for the
// edition under test; the line of a right item is the same in both.
std::string Wrong(int p, Edition e) { return report::Wrong(p, e == Edition::kFileAndScreen); }
// SummaryA, SummaryB and SummaryC stand for the three ways CheckResults can end: right equal to
// judged, some right, none right.
std::vector<std::string> SummaryA() { return report::AllRight(); }
std::vector<std::string> SummaryB(int judged, int right) { return report::SomeRight(judged, right); }
std::vector<std::string> SummaryC() { return report::NoneRight(); }

// What one run in a child process left behind. The report is empty when no regular file was found,
// so report_exists tells that apart from an empty file.
struct Outcome {
  int exit_status;
  std::string screen;
  std::string report;
  bool report_exists;
  SourcePlace where;  // of the call
};

// Runs CheckResults in a child process, because a failing operation ends the program and the
// change of directory must not reach the test itself. The prepare callback runs in the parent
// before the child starts, so it can put a file or a directory in the report's place.
Outcome Check(const ItemList& items, const AnswerList& answers, Edition edition, const std::string& input,
              const std::function<void(const TempDirectory&)>& prepare = {}) {
  const TempDirectory dir;
  if (prepare) prepare(dir);
  // Passed on explicitly, so that a run-time error names a place the test also knows and can
  // compare with.
  const SourcePlace where = SourcePlace::Here();
  const testing::ChildResult r = testing::RunInChild(
      [&] {
        // Status 126 keeps a failed setup apart from the statuses the tests expect of
        // CheckResults: 0, 5 and 101.
        if (::chdir(dir.path().c_str()) != 0) std::_Exit(126);
        CheckResults(items, answers, edition, where);
      },
      input);
  const fs::path report = dir / "rezr.pas";
  // False for a directory of that name too, so the test that blocks the report with a directory
  // never tries to read it.
  const bool exists = fs::is_regular_file(report);
  return {r.exit_status, r.output, exists ? testing::ReadFile(report) : "", exists, where};
}

// Fills a list at run time without the checks of the consteval lab::Items, which would refuse the
// variants and codes that some tests need, such as variant 0 or code 111. Elements not given stay
// 0, and the first 0 after the variant ends the list.
ItemList Items(std::initializer_list<int> variant_and_codes) {
  ItemList list;
  int i = 1;
  for (const int v : variant_and_codes) list[i++] = static_cast<std::int16_t>(v);
  return list;
}

// Value k answers the code in ItemList element k + 1; answers left out stay 0.
AnswerList Answers(std::initializer_list<Real48> values) {
  AnswerList list;
  int i = 1;
  for (const Real48 v : values) list[i++] = v;
  return list;
}

// What edition 2 shows and edition 1 writes only to the file, given the
// report's lines: the header, the item lines and the summary.
void ExpectBoth(const ItemList& items, const AnswerList& answers, const std::string& input,
                const std::string& surname2, const std::string& surname1, const std::vector<std::string>& body2,
                const std::vector<std::string>& body1, const std::vector<std::string>& screen_tail2) {
  // Each edition gets its own child and directory, so neither sees the other's report.
  for (const Edition e : {Edition::kFileAndScreen, Edition::kFileOnly}) {
    const Outcome o = Check(items, answers, e, input);
    EXPECT_EQ(o.exit_status, 0);
    std::vector<std::string> report = Header(e == Edition::kFileAndScreen ? surname2 : surname1);
    const auto& body = e == Edition::kFileAndScreen ? body2 : body1;
    report.insert(report.end(), body.begin(), body.end());
    EXPECT_EQ(o.report, Lines(report)) << "edition " << static_cast<int>(e);
    if (e == Edition::kFileAndScreen) {
      // The screen's lines after the header come separately from body2, because in the case of no
      // right answer the summary's outer blank lines go to the file only.
      std::vector<std::string> screen = Header(surname2);
      screen.insert(screen.end(), screen_tail2.begin(), screen_tail2.end());
      EXPECT_EQ(o.screen, Prompt() + Lines(screen));
    } else {
      // Equality, not a prefix test: a report line leaking to the screen in edition 1 fails here.
      EXPECT_EQ(o.screen, Prompt());
    }
  }
}

// Code 11 is slot 1, which holds 33.5238 in variant 1. The input's first line end closes the
// surname, the second is the Enter that edition 2 waits for.
TEST(CheckResults, AllRight) {
  const auto body = Join({Right(1)}, SummaryA());
  ExpectBoth(Items({1, 11}), Answers({33.5238_r48}), "Petrov\r\n\r\n", "Petrov", "Petrov", body, body, body);
}

// The 0 in element 2 stops the loop before code 11, whose answer 7 would be wrong. Judged and
// right are then both 0, and their equality selects the all-right summary.
TEST(CheckResults, NoItemsIsAllRight) {
  ExpectBoth(Items({1, 0, 11}), Answers({Real48(7)}), "Petrov\r\n\r\n", "Petrov", "Petrov", SummaryA(), SummaryA(),
             SummaryA());
}

TEST(CheckResults, SomeRightIsCaseB) {
  // Variant 1: 33.5238, -15.2899, 16, 14.3987, 4, 0.9931, 0.112, 4; five right.
  const ItemList items = Items({1, 11, 23, 36, 46, 54, 61, 77, 86});
  // Items 3, 6 and 8 are off by more than the tolerance: 17 against 16, 2 against 0.9931, and
  // 3.80741 against 4.
  const AnswerList answers = Answers({33.5238_r48, -15.2899_r48, Real48(17), 14.3987_r48, Real48(4), Real48(2),
                                      0.112_r48, 3.80741_r48});
  const auto lines = [](Edition e) {
    return std::vector<std::string>{Right(1), Right(2), Wrong(3, e), Right(4), Right(5), Wrong(6, e), Right(7), Wrong(8,
        e)};
  };
  ExpectBoth(items, answers, "Ivanov\r\n\r\n", "Ivanov", "Ivanov", Join(lines(Edition::kFileAndScreen), SummaryB(8, 5)),
             Join(lines(Edition::kFileOnly), SummaryB(8, 5)), Join(lines(Edition::kFileAndScreen), SummaryB(8, 5)));
}

// In variant 4, codes 12 and 26 are slots 2 and 16, holding 7.7637 and 144.2699, far from the
// answers 1 and 2. The empty surname line also shows the editions differ: "Zorb" in edition 2,
// nothing in edition 1.
TEST(CheckResults, AllWrongIsCaseC) {
  const ItemList items = Items({4, 12, 26});
  const AnswerList answers = Answers({Real48(1), Real48(2)});
  const auto c = SummaryC();
  ExpectBoth(items, answers, "\r\n", "Zorb", "",
             {Wrong(1, Edition::kFileAndScreen), Wrong(2, Edition::kFileAndScreen), c[0], c[1], c[2], c[3], c[4]},
             {Wrong(1, Edition::kFileOnly), Wrong(2, Edition::kFileOnly), c[0], c[1], c[2], c[3]},
             {Wrong(1, Edition::kFileAndScreen), Wrong(2, Edition::kFileAndScreen), c[1], c[2], c[3]});
}

// With elements 2 to 15 all filled no 0 ends the list, so the loop's own limit of 14 has to. The
// answers stay 0 and match the zero slots.
TEST(CheckResults, FourteenItemsWithoutAnEndMark) {
  ItemList items;
  items[1] = 2;
  AnswerList answers;
  std::vector<std::string> lines;
  for (int p = 1; p <= 14; ++p) {
    items[p + 1] = static_cast<std::int16_t>(91 + p);  // slots 82 to 95: zero
    lines.push_back(Right(p));
  }
  const auto body = Join(lines, SummaryA());
  ExpectBoth(items, answers, "", "Zorb", "", body, body, body);
  // Checks the expected text itself: item numbers are padded to two places, so 9 and 14 end in the
  // same column.
  EXPECT_EQ(Right(9).substr(28, 2), " 9");
  EXPECT_EQ(Right(14).substr(28, 2), "14");
}

// The list holds no items, so the summary is the same in every case and only the surname varies.
// The 26 letters are cut to the 20 that fit the buffer, and the rest of that line is skipped.
TEST(CheckResults, TheSurnameAsTyped) {
  const struct {
    std::string input, edition2, edition1;
  } cases[] = {
      {"Sidorov\r\n\r\n", "Sidorov", "Sidorov"},
      {"Sidorov\n\n", "Sidorov", "Sidorov"},                                 // a terminal's line end
      {"Sidorov", "Sidorov", "Sidorov"},                                         // no line end, then the end of input
      {"", "Zorb", ""},                                                          // no input at all
      {"\r\n", "Zorb", ""},
      {"   \r\n", "   ", "   "},                                               // blanks are a surname
      {"  Ab  \r\n", "  Ab  ", "  Ab  "},                                      // nothing trimmed
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ\r\n\r\n", "ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
      {Cp866("Кузнецов") + "\r\n", Cp866("Кузнецов"), Cp866("Кузнецов")},
  };
  for (const auto& c : cases) {
    for (const Edition e : {Edition::kFileAndScreen, Edition::kFileOnly}) {
      const Outcome o = Check(Items({1}), Answers({}), e, c.input);
      // Several inputs leave nothing for edition 2's final Enter, so this also shows that the end
      // of input there is no failure.
      EXPECT_EQ(o.exit_status, 0);
      const std::string surname = e == Edition::kFileAndScreen ? c.edition2 : c.edition1;
      EXPECT_EQ(o.report, Lines(Join(Header(surname), SummaryA()))) << c.input;
    }
  }
}

TEST(CheckResults, TheToleranceBoundary) {
  // Real48 numbers near 0.01 lie 2^-46 apart, far wider than a double's step, so nextafter alone
  // could round back to Tolerance. Adding 2^-45, two such steps, keeps the value above it after
  // the conversion.
  const Real48 above_tolerance = Real48::FromDouble(std::nextafter(Tolerance.ToDouble(), 1.0) + 0x1p-45);
  const struct {
    int code;
    Real48 answer;
    bool right;
  } cases[] = {
      {11, 33.5288_r48, true},   {11, 33.5188_r48, true},   // 0.005 off
      {11, 33.5438_r48, false},  {11, 33.5038_r48, false},  // 0.02 off
      {92, Tolerance, true},     {92, -Tolerance, true},    // a difference equal to Tolerance (reference 0)
      {92, above_tolerance, false}, {92, -above_tolerance, false},
      {107, Real48(), true},     {101, Real48(1), false},
  };
  for (const auto& c : cases) {
    const Outcome o = Check(Items({1, c.code}), Answers({c.answer}), Edition::kFileOnly, "");
    const std::string line = c.right ? Right(1) : Wrong(1, Edition::kFileOnly);
    EXPECT_NE(o.report.find(line + "\r\n"), std::string::npos) << c.code << " " << c.answer.ToDouble();
  }
}

// The answer is 0, which equals what a default VariantBlock holds. For an unknown variant the
// difference alone would therefore judge it right, and only the variant_known test makes it wrong.
// Codes 10 and 111 lie just outside, as they would be slots 0 and 101.
TEST(CheckResults, VariantsAndCodesOutsideTheTableAreJudgedWrong) {
  const struct {
    int variant, code;
  } cases[] = {{0, 11}, {11, 11}, {-1, 12}, {1, 5}, {1, 10}, {1, 111}, {1, -3}, {1, 32767}};
  for (const auto& c : cases) {
    const Outcome o = Check(Items({c.variant, c.code}), Answers({Real48()}), Edition::kFileAndScreen, "\r\n");
    EXPECT_EQ(o.exit_status, 0);
    const auto s = SummaryC();
    EXPECT_EQ(o.report, Lines(Join(Join(Header("Zorb"), {Wrong(1, Edition::kFileAndScreen)}), s)))
        << c.variant << " " << c.code;
  }
}

TEST(CheckResults, TheLatinLookAlikesAreLatinInTheItemLinesAndSummary) {
  // Code page 866 bytes of the Cyrillic capitals with a Latin twin, and of р.
  const std::string twins = "\x80\x82\x85\x8A\x8C\x8D\x8E\x90\x91\x92\x95";
  // Together the three runs reach both wordings of a wrong item, the line of a right one and all
  // three summaries.
  const Outcome all_wrong = Check(Items({1, 12}), Answers({Real48()}), Edition::kFileAndScreen, "\r\n");
  const Outcome some_right = Check(Items({1, 11, 12}), Answers({33.5238_r48}), Edition::kFileOnly, "\r\n");
  const Outcome all_right = Check(Items({1, 11}), Answers({33.5238_r48}), Edition::kFileOnly, "\r\n");
  for (const Outcome* o : {&all_wrong, &some_right, &all_right}) {
    const std::vector<std::string> header = Header("");
    // The all_wrong report has "Zorb" as its surname, four bytes more than this header, so its cut
    // falls four bytes early. That is still within the header's closing line, after the surname.
    const std::string after_header = o->report.substr(Lines(header).size());
    EXPECT_EQ(after_header.find_first_of(twins), std::string::npos) << after_header;
    const std::string course = header[2], language = header[3];
    EXPECT_NE(o->report.find(course), std::string::npos);
    EXPECT_EQ(course.find('\xE0'), std::string::npos) << "a Cyrillic р";
    EXPECT_EQ(language.find('\xE0'), std::string::npos) << "a Cyrillic р";
  }
  // The blank comes from padding the item number to two places, so the wording before it ends in a
  // Latin N.
  EXPECT_NE(all_wrong.report.find("N 1\r\n"), std::string::npos);
  // The title, the student line and the prompt are wholly Cyrillic.
  for (const std::string& text : {Header("")[1], Header("")[5], Prompt()}) {
    // The cast matters: bytes above 0x7F can be negative as char, which isalpha does not accept.
    // In the C locale only Latin letters count.
    for (const char c : text) EXPECT_FALSE(std::isalpha(static_cast<unsigned char>(c))) << text;
  }
}

// The old 5000 bytes are more than any report has, so a tail left over from them would break the
// equality.
TEST(CheckResults, AnEarlierReportIsReplaced) {
  const Outcome o = Check(Items({1}), Answers({}), Edition::kFileOnly, "",
                          [](const TempDirectory& dir) { testing::WriteFile(dir / "rezr.pas", std::string(5000,
                              'x')); });
  EXPECT_EQ(o.report, Lines(Join(Header(""), SummaryA())));
}

TEST(CheckResults, AReportThatCannotBeCreatedEndsTheRunBeforeThePrompt) {
  const Outcome o = Check(Items({1}), Answers({}), Edition::kFileAndScreen, "",
                          [](const TempDirectory& dir) { fs::create_directory(dir / "rezr.pas"); });
  EXPECT_EQ(o.exit_status, 5);
  // The whole screen is compared, so a prompt shown before the file's creation would fail the
  // test.
  EXPECT_EQ(o.screen, testing::RunErrorText(5, o.where));  // the caller's statement
}

// A full disk (a file-size limit) ends the run where the report's first line
// is written: after the prompt, before anything of the report is shown; the
// earlier report stays, and no other file is left.
TEST(CheckResults, AFullDiskEndsTheRunWhereTheReportIsWritten) {
  const TempDirectory dir;
  testing::WriteFile(dir / "rezr.pas", "an earlier report");
  const SourcePlace where = SourcePlace::Here();
  const testing::ChildResult r = testing::RunInChild(
      [&] {
        if (::chdir(dir.path().c_str()) != 0) std::_Exit(126);
        // Ignoring the signal turns a write past the limit into an error the program can report;
        // by default the signal would kill the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // Ten bytes are fewer than the report's first line needs, so the very first block fails.
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        CheckResults(Items({1}), Answers({}), Edition::kFileAndScreen, where);
      },
      "Petrov\r\n");
  EXPECT_EQ(r.exit_status, 101);
  // An assertion that stops the test, because substr below throws if the output is shorter than
  // the prompt.
  ASSERT_TRUE(r.output.starts_with(Prompt()));
  EXPECT_EQ(r.output.substr(Prompt().size()), testing::RunErrorText(101, where));
  EXPECT_EQ(testing::ReadFile(dir / "rezr.pas"), "an earlier report");
  // The one entry is the earlier report, so a partly written file under another name would raise
  // the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(CheckResults, TheCallersAnswersStayAsTheyWere) {
  const AnswerList answers = Answers({33.5238_r48, Real48(2)});
  const AnswerList copy = answers;
  const testing::ChildResult r = testing::RunInChild([&] {
    const TempDirectory dir;
    if (::chdir(dir.path().c_str()) != 0) std::_Exit(126);
    CheckResults(Items({1, 11, 12}), answers, Edition::kFileOnly);
    // Compared inside the child, since a change made there would not show in the parent's memory;
    // the exit status carries the result out.
    std::_Exit(answers == copy ? 0 : 1);
  });
  EXPECT_EQ(r.exit_status, 0);
}

}  // namespace
}  // namespace lab
