// The task functions of lab_b, on the data files Fillgen writes and on crafted
// ones. Expected values are computed independently: the same steps in MPFR's
// six-byte arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include <lab48/data_table.hpp>

#include "child_process.hpp"
#include "data_files.hpp"
#include <lab48/data_slices.hpp>
#include "mpfr_real48.hpp"
#include "program_runner.hpp"
#include "tasks.hpp"

namespace lab::lab_b {
namespace {

namespace m = testing::mpfr48;
using testing::TempDirectory;
using testing::WorkingDirectory;

// The files of the eight slices, as Fillgen writes them.
void WriteFillgenFiles(const TempDirectory& dir) {
  for (const auto& [nc, kc] : kDataSlices) {
    std::vector<Real48> values;
    for (int i = nc; i < nc + kc; ++i) values.push_back(DataTable[i]);
    testing::WriteRecords(dir / DataFileName(nc, kc).c_str(), values);
  }
}

OneBased<double, 50> Slice(int nc, int kc) {
  OneBased<double, 50> v;
  for (int i = 1; i <= kc; ++i) v[i] = DataTable[nc + i - 1].ToDouble();
  return v;
}

double D(const char* decimal) { return m::Decimal(decimal); }

// --- The answers with the Fillgen files, against the same steps in MPFR ---------

double ExpectedTask1() {
  const double first = m::Div(m::Mul(m::Sqr(D("4.82")), m::Sin(0.5)), D("13.4"));
  const double second = m::Div(m::Mul(m::Sqr(D("13.4")), m::Cos(0.5)), D("4.82"));
  return m::Add(second, first);
}

double ExpectedTask2() {
  const auto a = Slice(10, 8), b = Slice(15, 8);
  double s1 = 0, s2 = 0;
  for (int i = 1; i <= 8; ++i) {
    s1 = m::Add(s1, m::Mul(m::Sub(a[i], b[i]), 10));
    s2 = m::Add(s2, m::Add(b[i], a[i]));
  }
  return m::Sub(s1, s2);
}

double ExpectedTask4() {
  const double p = m::Exp(m::Mul(3, m::Ln(D("13.4"))));
  const double q = m::Add(m::Sqr(D("13.4")), m::Sqr(D("4.82")));
  EXPECT_GT(p, q);
  return m::Sqrt(m::Add(m::Add(m::Add(m::Sqr(D("13.4")), m::Sqr(D("4.82"))), m::Sqr(D("2.1"))), m::Sqr(D("0.35"))));
}

double ExpectedTask6() {
  const auto x = Slice(1, 10), y = Slice(11, 15);
  double max = 0;
  for (int i = 1; i <= 10; ++i) {
    for (int j = 1; j <= 15; ++j) {
      const double v = x[i] > 0.5 ? x[i] : y[j];
      const double z = y[j] <= D("0.2") ? m::Ln(v) : y[j] <= D("0.8") ? m::Sin(v) : v;
      if (z > max) max = z;
    }
  }
  return max;
}

double ExpectedTask8() {
  // The data's 7 x 7 matrix with sorted rows and then columns, summed along its
  // diagonal at 64 bits, rounded once.
  const auto a = Slice(6, 49);
  std::array<std::array<double, 7>, 7> mat{};  // numbered from 0 here
  for (std::size_t i = 0; i < 7; ++i) {
    for (std::size_t j = 0; j < 7; ++j) mat[i][j] = a[static_cast<int>(7 * i + j + 1)];
    std::stable_sort(mat[i].begin(), mat[i].end());
  }
  for (std::size_t j = 0; j < 7; ++j) {
    std::array<double, 7> column{};
    for (std::size_t i = 0; i < 7; ++i) column[i] = mat[i][j];
    std::stable_sort(column.begin(), column.end());
    for (std::size_t i = 0; i < 7; ++i) mat[i][j] = column[i];
  }
  testing::Mpfr sum(0.0, 64);
  for (std::size_t i = 0; i < 7; ++i) mpfr_add_d(sum.get(), sum.get(), mat[i][i], MPFR_RNDN);
  return testing::RoundAsReal48([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_set(rop, sum.get(), rnd); });
}

TEST(LabBTasks, AnswersWithTheFillgenFiles) {
  const TempDirectory dir;
  WriteFillgenFiles(dir);
  const WorkingDirectory in(dir.path());
  const struct {
    const char* task;
    Real48 answer;
    double expected, shown;  // the exact expected value, and the value to eight or more digits
  } cases[] = {
      {"1", Task1(), ExpectedTask1(), 33.52389089},
      {"2", Task2(), ExpectedTask2(), -15.28990258},
      {"3", Task3(), 16, 16},
      {"4", Task4(), ExpectedTask4(), 14.39878120},
      {"5", Task5(), 4, 4},
      {"6", Task6(), ExpectedTask6(), 0.993134696},
      {"7", Task7(), m::Add(m::Add(m::Div(1, 10), m::Div(1, 100)), m::Div(2, 1000)), 0.112},
      {"8", Task8(), ExpectedTask8(), 3.807410464},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.answer.ToDouble(), c.expected) << "task " << c.task;
    EXPECT_NEAR(c.answer.ToDouble(), c.shown, 1e-8) << "task " << c.task;
  }
  EXPECT_EQ(Task6(), DataTable[21]) << "the y value 0.993134696 meets an x value of at most 0.5";
}

TEST(LabBTasks, TasksOneAndFourNeedNoFile) {
  const TempDirectory empty;
  const WorkingDirectory in(empty.path());
  EXPECT_EQ(Task1().ToDouble(), ExpectedTask1());
  EXPECT_EQ(Task4().ToDouble(), ExpectedTask4());
}

// --- Crafted data -------------------------------------------------------------

// Runs a task with only the files given, each filled with the values given.
Real48 WithFiles(Real48 (*task)(), const std::vector<std::pair<DataSlice, std::vector<Real48>>>& files) {
  const TempDirectory dir;
  for (const auto& [slice, values] : files) testing::WriteRecords(dir / DataFileName(slice.nc, slice.kc).c_str(),
                                                                  values);
  const WorkingDirectory in(dir.path());
  return task();
}

std::vector<Real48> Repeat(Real48 v, int n) { return std::vector<Real48>(static_cast<std::size_t>(n), v); }

TEST(LabBTasks, TaskTwoWithEqualPairs) {
  std::vector<Real48> a;
  for (int i = 1; i <= 8; ++i) a.push_back(DataTable[i]);
  const Real48 answer = WithFiles(Task2, {{kTask2A, a}, {kTask2B, a}});
  double s2 = 0, plain = 0;
  for (const Real48 v : a) {
    s2 = m::Add(s2, m::Add(v.ToDouble(), v.ToDouble()));
    plain += v.ToDouble();
  }
  EXPECT_EQ(answer.ToDouble(), m::Sub(0, s2));
  EXPECT_NEAR(answer.ToDouble(), -2 * plain, 1e-9);
}

TEST(LabBTasks, TaskThreeCountsStrictlyInside) {
  const Real48 low = 0.25_r48, high = 0.65_r48;
  const Real48 just_above_low = Real48::FromDouble(low.ToDouble() + 0x1p-41);
  const Real48 just_below_high = Real48::FromDouble(high.ToDouble() - 0x1p-40);
  std::vector<Real48> values = Repeat(Real48(), 50);
  values[0] = low;
  values[1] = high;
  values[2] = just_above_low;
  values[3] = just_below_high;
  values[4] = 0.5_r48;
  EXPECT_EQ(WithFiles(Task3, {{kTask3A, values}}), Real48(3));
  // A value beyond the 50th is not looked at.
  values.push_back(0.5_r48);
  EXPECT_EQ(WithFiles(Task3, {{kTask3A, values}}), Real48(3));
  // Every value at or outside the bounds.
  std::vector<Real48> outside = Repeat(low, 25);
  for (int i = 0; i < 25; ++i) outside.push_back(i % 2 == 0 ? high : Real48(1));
  EXPECT_EQ(WithFiles(Task3, {{kTask3A, outside}}), Real48());
}

TEST(LabBTasks, TaskFiveFindsTheFirstSortedValueBelowTheBound) {
  const Real48 bound = 0.45_r48;
  EXPECT_EQ(WithFiles(Task5, {{kTask5A, Repeat(0.5_r48, 12)}}), Real48());     // none below
  EXPECT_EQ(WithFiles(Task5, {{kTask5A, Repeat(bound, 12)}}), Real48());       // 0.45 is not below
  EXPECT_EQ(WithFiles(Task5, {{kTask5A, Repeat(0.1_r48, 12)}}), Real48(3));    // all below: (1, 1, 1)
  // Sorted descending: 0.9 .. 0.5 (five values), then below: the sixth, at (2, 1, 2).
  std::vector<Real48> values = {0.1_r48, 0.9_r48, 0.2_r48, 0.8_r48, 0.3_r48, 0.7_r48,
                                0.6_r48, 0.5_r48, 0.44_r48, 0.05_r48, 0.01_r48, 0.02_r48};
  EXPECT_EQ(WithFiles(Task5, {{kTask5A, values}}), Real48(5));
}

TEST(LabBTasks, TaskSixBandEdges) {
  const std::vector<Real48> x_at_half = Repeat(0.5_r48, 10);
  // y = 0.2 is in the lowest band: ln of a y at most 0.2 is negative, so nothing
  // exceeds the 0 that the maximum starts from.
  EXPECT_EQ(WithFiles(Task6, {{kTask6X, x_at_half}, {kTask6Y, Repeat(0.2_r48, 15)}}), Real48());
  // y = 0.8 is in the middle band, and x = 0.5 in the row of x <= 0.5: sin 0.8.
  std::vector<Real48> y = Repeat(0.2_r48, 7);
  for (int i = 0; i < 8; ++i) y.push_back(0.8_r48);
  EXPECT_EQ(WithFiles(Task6, {{kTask6X, x_at_half}, {kTask6Y, y}}).ToDouble(), m::Sin(D("0.8")));
  // Above 0.8, an x above 0.5 is itself the element, otherwise y is.
  std::vector<Real48> x = Repeat(0.1_r48, 9);
  x.push_back(0.95_r48);
  EXPECT_EQ(WithFiles(Task6, {{kTask6X, x}, {kTask6Y, Repeat(0.9_r48, 15)}}), 0.95_r48);
}

TEST(LabBTasks, DigitSumOfTheFirstAndThirdDigits) {
  const struct {
    Real48 v, sum;
  } cases[] = {
      {0.123_r48, 4_r48}, {0.5_r48, 5_r48}, {0.25_r48, 2_r48},
      {0.999_r48, 18_r48},  // lies just below 0.999; the rounded products carry it onto it
      {0.181074668_r48, 2_r48}, {Real48(), Real48()},
  };
  for (const auto& c : cases) EXPECT_EQ(DigitSum13(c.v), c.sum) << c.v.ToDouble();
  EXPECT_LT((0.999_r48).ToDouble(), 0.999);
}

TEST(LabBTasks, TaskSevenTakesTheFirstQualifyingValue) {
  // A digit sum of 1 at position 1: (1/10 + 1/100) + 1/1000.
  std::vector<Real48> values = Repeat(0.05_r48, 24);  // digit sum 0: never its position
  EXPECT_EQ(WithFiles(Task7, {{kTask7A, values}}), Real48());
  values[0] = 0.1_r48;
  values[5] = 0.6_r48;  // 6 at position 6 comes later
  const double expected = m::Add(m::Add(m::Div(1, 10), m::Div(1, 100)), m::Div(1, 1000));
  EXPECT_EQ(WithFiles(Task7, {{kTask7A, values}}).ToDouble(), expected);
  values[0] = 0.05_r48;  // now position 6, at (1, 3, 2)
  EXPECT_EQ(WithFiles(Task7, {{kTask7A, values}}).ToDouble(),
            m::Add(m::Add(m::Div(1, 10), m::Div(3, 100)), m::Div(2, 1000)));
}

TEST(LabBTasks, TaskEightTrace) {
  // All equal: the Real48 nearest to 7 v.
  testing::Mpfr tenth(m::Decimal("0.1"), 53);
  EXPECT_EQ(WithFiles(Task8, {{kTask8A, Repeat(0.1_r48, 49)}}).ToDouble(),
            testing::RoundAsReal48([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_mul_ui(rop, tenth.get(), 7,
                rnd); }));
  // Already ascending along every row and column: the trace as filled.
  std::vector<Real48> values;
  for (int n = 1; n <= 49; ++n) values.push_back(Real48(n) / Real48(64));
  EXPECT_EQ(WithFiles(Task8, {{kTask8A, values}}), Real48(1 + 9 + 17 + 25 + 33 + 41 + 49) / Real48(64));
  // Descending data is sorted: rows first, then columns, give 1..49 / 64 again.
  std::reverse(values.begin(), values.end());
  EXPECT_EQ(WithFiles(Task8, {{kTask8A, values}}), Real48(1 + 9 + 17 + 25 + 33 + 41 + 49) / Real48(64));
}

// Task 8 reads 49 records: a file of 48 and a half ends the run at its read.
TEST(LabBTasks, TaskEightNeedsItsFortyNineRecords) {
  const struct {
    std::size_t bytes;
    int exit_status;
  } cases[] = {{48 * 6 + 3, 100}, {49 * 6, 0}};
  for (const auto& c : cases) {
    const TempDirectory dir;
    testing::WriteFile(dir / DataFileName(kTask8A.nc, kTask8A.kc).c_str(), std::string(c.bytes, '\x7F'));
    const testing::ChildResult r = testing::RunInChild([&] {
      const WorkingDirectory in(dir.path());
      (void)Task8();
    });
    EXPECT_EQ(r.exit_status, c.exit_status) << c.bytes;
  }
}

}  // namespace
}  // namespace lab::lab_b
