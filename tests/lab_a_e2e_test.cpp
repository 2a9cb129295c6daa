// lab_a as a user runs it, in a fresh directory: its sixteen answer lines and
// the report, byte for byte. The answers expected are computed here on their
// own: the same steps in MPFR's six-byte arithmetic, printed by an exact
// reference of the text form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <lab48/data_table.hpp>

#include "fixed_text_reference.hpp"
#include "mpfr_real48.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
namespace m = testing::mpfr48;
namespace report = testing::report;
using testing::ProgramResult;
using testing::RunProgram;
using testing::TempDirectory;

double T(int i) { return DataTable[i].ToDouble(); }

std::vector<double> ExpectedAnswers() {
  const double a = m::Decimal("3.215"), b = m::Decimal("2.427"), x = m::Decimal("1.42");
  std::vector<double> answers(9, 0.0);
  // 1: (s cos x) + (ln a exp(ln s * 1)), s = b b.
  const double s = m::Mul(b, b);
  answers[1] = m::Add(m::Mul(s, m::Cos(x)), m::Mul(m::Ln(a), m::Exp(m::Mul(m::Ln(s), 1))));
  // 2: the pairs of entries 91.. and 112.., each sum times 10 added to the total.
  for (int i = 0; i < 17; ++i) answers[2] = m::Add(m::Mul(m::Add(T(91 + i), T(112 + i)), 10), answers[2]);
  // 3: the position of the first largest of entries 17..49, from the second on.
  int position = 0;
  double largest = T(17);
  for (int i = 2; i <= 33; ++i) {
    if (T(16 + i) > largest) {
      largest = T(16 + i);
      position = i;
    }
  }
  answers[3] = position;
  // 4: ((a sin x) + (b cos x)) + (sin x / cos x).
  answers[4] = m::Add(m::Add(m::Mul(a, m::Sin(x)), m::Mul(b, m::Cos(x))), m::Div(m::Sin(x), m::Cos(x)));
  // 5: is the smallest of entries 2..121 above 0.5?
  double smallest = T(2);
  for (int i = 3; i <= 121; ++i) smallest = std::min(smallest, T(i));
  answers[5] = smallest > 0.5 ? 15 : 0;
  // 6 and 7 are 0. 8: odd positions sorted up, even ones down, of entries 1..20.
  std::vector<double> odd, even;
  for (int i = 1; i <= 20; ++i) (i % 2 == 1 ? odd : even).push_back(T(i));
  std::sort(odd.begin(), odd.end());
  std::sort(even.rbegin(), even.rend());
  answers[8] = m::Add(m::Add(m::Add(m::Add(m::Add(odd[0], even[3]), odd[9]), 0), 0), even[6]);
  return answers;
}

std::string AnswerLines() {
  const std::vector<double> answers = ExpectedAnswers();
  std::vector<std::string> lines;
  for (int k = 1; k <= 8; ++k) {
    const bool blank_after = k != 4 && k != 5 && k != 7;
    lines.push_back(testing::Cp866("Ответ #" + std::to_string(k) + (blank_after ? " = " : " =")));
    lines.push_back(testing::FixedTextReference(answers[static_cast<std::size_t>(k)], 5, 15));
  }
  return report::Text(lines);
}

// Variant 4: items 5, 7 and 8 wrong, the rest right, among ten.
std::string Report(const std::string& surname) {
  std::vector<std::string> lines = report::Header(surname);
  for (int p = 1; p <= 10; ++p) lines.push_back(p == 5 || p == 7 || p == 8 ? report::Wrong(p,
      false) : report::Right(p));
  return report::Text(report::Join(lines, report::SomeRight(10, 7)));
}

TEST(LabA, TheAnswerLinesThenThePrompt) {
  const TempDirectory dir;
  const ProgramResult r = RunProgram(LAB_A_PATH, {}, dir.path(), testing::RunOptions::Input("Petrov\r\n"));
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, AnswerLines() + report::Prompt());
  EXPECT_EQ(testing::ReadFile(dir / "rezr.pas"), Report("Petrov"));
}

TEST(LabA, TheAnswersAreThoseOfTheTasks) {
  const std::vector<double> answers = ExpectedAnswers();
  EXPECT_NEAR(answers[1], 7.763765, 1e-6);
  EXPECT_NEAR(answers[2], 144.27003, 1e-5);
  EXPECT_EQ(answers[3], 5);
  EXPECT_NEAR(answers[4], 10.124232, 1e-6);
  EXPECT_EQ(answers[5], 0);
  EXPECT_NEAR(answers[8], 1.4084214, 1e-7);
}

TEST(LabA, AnEmptySurnameStaysEmptyAndTwoRunsAgree) {
  const TempDirectory dir;
  const ProgramResult first = RunProgram(LAB_A_PATH, {}, dir.path());
  const ProgramResult second = RunProgram(LAB_A_PATH, {}, dir.path(), testing::RunOptions::Input("\r\n"));
  EXPECT_EQ(first.exit_status, 0);
  EXPECT_EQ(first.output, second.output);
  EXPECT_EQ(testing::ReadFile(dir / "rezr.pas"), Report(""));
}

TEST(LabA, AScreenThatCannotBeWrittenEndsTheRunBeforeTheCheck) {
  const TempDirectory dir;
  const ProgramResult r = RunProgram(LAB_A_PATH, {}, dir.path(), testing::RunOptions::OutputToFull());
  EXPECT_EQ(r.exit_status, 101);
  EXPECT_FALSE(fs::exists(dir / "rezr.pas"));
}

}  // namespace
}  // namespace lab
