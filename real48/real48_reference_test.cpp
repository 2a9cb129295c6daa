// Every Real48 operation against MPFR: at precision 40 with ties away from zero,
// the exact result is what each operation must give (mpfr_real48.hpp applies
// the format's limits as the encoding does).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <span>

#include <lab48/real48.hpp>

#include "decimal_texts.hpp"
#include "mpfr_real48.hpp"
#include "real48_cases.hpp"
#include "real48_hard_cases.hpp"
#include <lab48/real48_stages.hpp>

#ifndef LAB_DIFF_CASES
#define LAB_DIFF_CASES 1000000
#endif

namespace lab {
namespace {

using real48_detail::Function;
using real48_detail::kOverflow;

constexpr long kCases = LAB_DIFF_CASES;

using testing::Mpfr;

double Expected(const testing::MpfrOperation& op) {
  const double r = testing::RoundAsReal48(op);
  return r == testing::kMpfrOverflow ? kOverflow : r;
}

// The operands: the one generator of the MPFR and the cross differential, with
// the library's own quick test for the functions' hardest class.
using Operands = testing::Real48Cases;

// Counts the mismatches and shows the first few.
class Mismatches {
 public:
  explicit Mismatches(const char* what) : what_(what) {}
  void Check(double got, double expected, double x, double y = 0) {
    if (std::bit_cast<std::uint64_t>(got) == std::bit_cast<std::uint64_t>(expected + 0.0)) return;
    if (++count_ <= 10) {
      std::printf("%s: x = %a, y = %a: got %a, expected %a\n", what_, x, y, got, expected);
    }
  }
  long count() const { return count_; }

 private:
  const char* what_;
  long count_ = 0;
};

// What the operator gives, called as a program calls it; where it would stop
// the program (overflow), the bare double of the same two paths.
double ByOperator(char op, double x, double y, double expected) {
  const Real48 a = Real48::FromDouble(x), b = Real48::FromDouble(y);
  switch (op) {
    case '+': return expected == kOverflow ? real48_detail::RoundedSum(x, y) : (a + b).ToDouble();
    case '-': return expected == kOverflow ? real48_detail::RoundedSum(x, -y) : (a - b).ToDouble();
    case '*': return expected == kOverflow ? real48_detail::RoundedProduct(x, y) : (a * b).ToDouble();
    default: return expected == kOverflow ? real48_detail::RoundedQuotient(x, y) : (a / b).ToDouble();
  }
}

void CheckBinary(char op, std::uint64_t seed, int (*theirs)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t)) {
  const char what[] = {op, '\0'};
  Operands operands(seed);
  Mismatches mismatches(what);
  for (long i = 0; i < kCases; ++i) {
    auto [x, y] = op == '+' || op == '-' ? testing::SumOperands(operands, i, false)
                                         : testing::ProductOperands(operands, i, op == '/', false);
    if (y == 0) continue;
    Mpfr a(x, 53), b(y, 53);
    const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return theirs(rop, a.get(), b.get(), rnd); });
    mismatches.Check(ByOperator(op, x, y, expected), expected, x, y);
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(Real48AgainstMpfr, Addition) { CheckBinary('+', 1, mpfr_add); }
TEST(Real48AgainstMpfr, Subtraction) { CheckBinary('-', 2, mpfr_sub); }
TEST(Real48AgainstMpfr, Multiplication) { CheckBinary('*', 3, mpfr_mul); }
TEST(Real48AgainstMpfr, Division) { CheckBinary('/', 4, mpfr_div); }

TEST(Real48AgainstMpfr, SquareAndSquareRoot) {
  Operands operands(5);
  Mismatches square("sqr"), root("sqrt");
  for (long i = 0; i < kCases; ++i) {
    const double x = testing::SumOperands(operands, i, false).first;
    Mpfr a(x, 53);
    const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_sqr(rop, a.get(), rnd); });
    square.Check(expected == kOverflow ? real48_detail::RoundedProduct(x, x) : Sqr(Real48::FromDouble(x)).ToDouble(),
                 expected, x);
    // Square roots over the range, and of squares of short significands and
    // their neighbours.
    double r = std::fabs(x);
    if (i % 2 != 0) {
      const double root_of = operands.Make(operands.Between(70, 190), operands.Between(0, 20), true);
      r = Operands::Neighbour(Real48::FromDouble(root_of * root_of).ToDouble(), operands.Between(-2, 2));
    }
    if (r == 0) continue;
    Mpfr b(r, 53);
    root.Check(Sqrt(Real48::FromDouble(r)).ToDouble(),
               Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_sqrt(rop, b.get(), rnd); }), r);
  }
  EXPECT_EQ(square.count(), 0);
  EXPECT_EQ(root.count(), 0);
}

// Quotients and square roots are never exactly half-way, but their double often
// is: found by search, each is held to MPFR's result.
TEST(Real48AgainstMpfr, HalfWayQuotientsAndRootsTakeTheirRest) {
  int quotients = 0, roots = 0;
  std::mt19937_64 random(48);
  const auto any = [&] { return 1 + static_cast<double>(random() >> 25) * 0x1p-39; };  // a Real48 in [1, 2)
  for (int i = 0; i < 2000000 && (quotients < 20 || roots < 20); ++i) {
    const double x = any(), y = any();
    Mpfr a(x, 53), b(y, 53);
    if (quotients < 20 && !real48_detail::IsQuick(x / y)) {
      ++quotients;
      EXPECT_EQ((Real48::FromDouble(x) / Real48::FromDouble(y)).ToDouble(),
                Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_div(rop, a.get(), b.get(), rnd); }))
          << x << " / " << y;
    }
    if (roots < 20 && !real48_detail::IsQuick(std::sqrt(x))) {
      ++roots;
      EXPECT_EQ(Sqrt(Real48::FromDouble(x)).ToDouble(),
                Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_sqrt(rop, a.get(), rnd); }))
          << x;
    }
  }
  EXPECT_EQ(quotients, 20);
  EXPECT_EQ(roots, 20);
}

int (*MpfrOf(Function f))(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t) {
  switch (f) {
    case Function::kSin: return mpfr_sin;
    case Function::kCos: return mpfr_cos;
    case Function::kLn: return mpfr_log;
    case Function::kExp: return mpfr_exp;
    case Function::kArcTan: return mpfr_atan;
  }
  return nullptr;
}

// The later stages are also checked on their own: on every case the core leaves
// to them, and on a share of the others. The calls that reach each stage are
// counted; none may leave the last one undecided.
void CheckFunction(const char* what, Function f, std::uint64_t seed) {
  Operands operands(seed);
  Mismatches mismatches(what), second_stage(what), last_stage(what);
  const auto theirs = MpfrOf(f);
  long checked = 0, left_core = 0, reached_last = 0, undecided = 0;
  for (long i = 0; i < kCases; ++i) {
    const double x = testing::FunctionArgument(operands, f, i, real48_detail::CoreDecides);
    if (std::fabs(x) < 0x1p-20 || (f == Function::kLn && x == 1) || (f == Function::kExp && std::fabs(x) > 89)) {
      continue;  // the trivial arguments, and what Exp refuses, go no further than the wrapper
    }
    ++checked;
    Mpfr a(x, 53);
    const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return theirs(rop, a.get(), rnd); });
    mismatches.Check(real48_detail::EvaluateFrom(f, x, 0), expected, x);
    const bool leaves = !real48_detail::CoreDecides(f, x);
    if (!leaves && i % 20 != 0) continue;
    left_core += leaves;
    double second = 0;
    if (real48_detail::SecondStage(f, x, second)) {
      second_stage.Check(second, expected, x);
    } else {
      reached_last += leaves;
    }
    bool decided = false;
    last_stage.Check(real48_detail::LastStage(f, x, decided), expected, x);
    undecided += !decided;
  }
  std::printf("%s: of %ld calls %ld left the double core and %ld reached the last stage, %ld undecided there\n", what,
              checked, left_core, reached_last, undecided);
  EXPECT_EQ(mismatches.count(), 0);
  EXPECT_EQ(second_stage.count(), 0);
  EXPECT_EQ(last_stage.count(), 0);
  EXPECT_EQ(undecided, 0);
}

// The hardest arguments of a scan of each double core (scripts/hard_cases.sh):
// those whose value lies nearest a 40-bit half-way point, through the public
// functions as a program calls them.
void CheckHardCases(const char* what, Function f, std::span<const Real48::Bytes> cases) {
  const auto theirs = MpfrOf(f);
  Mismatches mismatches(what);
  for (const Real48::Bytes& bytes : cases) {
    const Real48 x = Real48::FromBytes(bytes);
    Mpfr a(x.ToDouble(), 53);
    const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return theirs(rop, a.get(), rnd); });
    Real48 got;
    switch (f) {
      case Function::kSin: got = Sin(x); break;
      case Function::kCos: got = Cos(x); break;
      case Function::kArcTan: got = ArcTan(x); break;
      case Function::kLn: got = Ln(x); break;
      case Function::kExp: got = Exp(x); break;
    }
    mismatches.Check(got.ToDouble(), expected, x.ToDouble());
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(Real48AgainstMpfr, HardestCasesOfTheScan) {
  CheckHardCases("sin", Function::kSin, testing::kHardSin);
  CheckHardCases("cos", Function::kCos, testing::kHardCos);
  CheckHardCases("arctan", Function::kArcTan, testing::kHardArcTan);
  CheckHardCases("ln", Function::kLn, testing::kHardLn);
  CheckHardCases("exp", Function::kExp, testing::kHardExp);
}

// Each double core's error, in units in the last place of its result, against
// MPFR: the error analysis beside each core bounds it below 1.5 (the quick
// test's margin is 4), and what is observed is printed.
void CheckCoreError(const char* what, Function f, std::uint64_t seed) {
  Operands operands(seed);
  const auto theirs = MpfrOf(f);
  double largest = 0, at = 0;
  Mpfr exact(160), error(160);
  for (long i = 0; i < kCases / 4; ++i) {
    const double x = testing::FunctionArgument(operands, f, i, real48_detail::CoreDecides);
    if (std::fabs(x) < 0x1p-20 || (f == Function::kLn && x == 1) || (f == Function::kExp && std::fabs(x) > 89)) {
      continue;
    }
    const real48_detail::CoreResult core = real48_detail::Core(f, x);
    if (core.declined) continue;
    Mpfr a(x, 53);
    theirs(exact.get(), a.get(), MPFR_RNDN);
    mpfr_sub_d(error.get(), exact.get(), core.value, MPFR_RNDN);
    const int exponent = std::ilogb(core.value);
    mpfr_mul_2si(error.get(), error.get(), 52 - exponent, MPFR_RNDN);
    const double units = std::fabs(mpfr_get_d(error.get(), MPFR_RNDN));
    if (units > largest) {
      largest = units;
      at = x;
    }
  }
  std::printf("%s: the largest core error %.3f units, at %a\n", what, largest, at);
  EXPECT_LT(largest, 1.5);
}

TEST(Real48AgainstMpfr, CoresKeepTheirBounds) {
  CheckCoreError("sin", Function::kSin, 16);
  CheckCoreError("cos", Function::kCos, 17);
  CheckCoreError("ln", Function::kLn, 18);
  CheckCoreError("exp", Function::kExp, 19);
  CheckCoreError("arctan", Function::kArcTan, 20);
}

// The last stage where its interval test cannot decide, forced by a precision
// too small for it (42 bits: the interval spans a whole 40-bit unit): it gives
// the rounding of its own value, which is still the true value's.
TEST(Real48AgainstMpfr, UndecidedLastStageKeepsItsRounding) {
  struct Case {
    Function f;
    const char* what;
  };
  for (const Case c : {Case{Function::kSin, "sin"}, Case{Function::kCos, "cos"}, Case{Function::kLn, "ln"},
                       Case{Function::kExp, "exp"}, Case{Function::kArcTan, "arctan"}}) {
    Operands operands(30 + static_cast<std::uint64_t>(c.f));
    const auto theirs = MpfrOf(c.f);
    Mismatches wrong(c.what);
    long calls = 0, undecided = 0;
    for (long i = 0; i < 500; ++i) {
      const double x = testing::FunctionArgument(operands, c.f, i, real48_detail::CoreDecides);
      if (std::fabs(x) < 0x1p-20 || (c.f == Function::kLn && x == 1) ||
          (c.f == Function::kExp && std::fabs(x) > 89)) {
        continue;
      }
      Mpfr a(x, 53);
      const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return theirs(rop, a.get(), rnd); });
      bool decided = true;
      wrong.Check(real48_detail::LastStage(c.f, x, decided, 42), expected, x);
      ++calls;
      undecided += !decided;
    }
    EXPECT_EQ(wrong.count(), 0) << c.what;
    EXPECT_GT(undecided, calls * 9 / 10) << c.what << ": the forced precision left " << calls - undecided
                                         << " of " << calls << " calls decided";
  }
}

TEST(Real48AgainstMpfr, Sine) { CheckFunction("sin", Function::kSin, 6); }
TEST(Real48AgainstMpfr, Cosine) { CheckFunction("cos", Function::kCos, 7); }
TEST(Real48AgainstMpfr, Logarithm) { CheckFunction("ln", Function::kLn, 8); }
TEST(Real48AgainstMpfr, Exponential) { CheckFunction("exp", Function::kExp, 9); }
TEST(Real48AgainstMpfr, ArcTangent) { CheckFunction("arctan", Function::kArcTan, 10); }

// A tenth of the cases: decimals of 1 to 40 digits over the whole range and
// beyond it, the half-way points and their neighbours. (The literals are the
// same conversion at compile time: decimal_literal_cases.)
TEST(Real48AgainstMpfr, Decimals) {
  testing::DecimalTexts texts(22);
  long wrong = 0;
  for (long i = 0; i < kCases / 10; ++i) {
    const std::string text = texts.Next(i);
    const real48_detail::Decimal got = real48_detail::ParseDecimal(text);
    const double value = got.status == real48_detail::DecimalStatus::kTooLarge ? kOverflow : got.value;
    const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) {
      const char* end = nullptr;
      const int ternary = mpfr_strtofr(rop, text.c_str(), const_cast<char**>(&end), 10, rnd);
      EXPECT_EQ(*end, '\0') << "MPFR did not read all of " << text;
      return ternary;
    });
    if (got.status == real48_detail::DecimalStatus::kNotDecimal ||
        std::bit_cast<std::uint64_t>(value) != std::bit_cast<std::uint64_t>(expected)) {
      if (++wrong <= 10) std::printf("%s: got %a (status %d), expected %a\n", text.c_str(), value,
                                     static_cast<int>(got.status), expected);
    }
  }
  EXPECT_EQ(wrong, 0);
}

// Sums in extended precision, as lab_b's task 8 makes them: 2 to 8 terms of
// every magnitude and of close ones (ties and cancellation at the 64th bit),
// each sum rounded to 64 bits, to nearest even, then the result to a Real48 once.
TEST(Real48AgainstMpfr, ExtendedSumsRoundTwice) {
  Operands operands(13);
  Mismatches mismatches("extended");
  for (long i = 0; i < kCases / 10; ++i) {
    const int terms = operands.Between(2, 8);
    const int e = operands.Between(20, 230);
    Extended sum;
    Mpfr exact(64);
    mpfr_set_zero(exact.get(), 1);
    double first = 0;
    for (int t = 0; t < terms; ++t) {
      const double x = i % 2 == 0 ? operands.Make(operands.Between(1, 250))
                                  : operands.Make(operands.Between(std::max(1, e - 70), e + 24));
      if (t == 0) first = x;
      sum += Real48::FromDouble(x);
      Mpfr term(x, 53);
      mpfr_add(exact.get(), exact.get(), term.get(), MPFR_RNDN);
    }
    const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_set(rop, exact.get(), rnd); });
    if (expected == kOverflow) continue;
    mismatches.Check(Real48::FromExtended(sum).ToDouble(), expected, first, static_cast<double>(terms));
  }
  EXPECT_EQ(mismatches.count(), 0);
}

TEST(Real48AgainstMpfr, PiIsTheNearestValue) {
  EXPECT_EQ(Pi.ToDouble(), Expected([](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_const_pi(rop, rnd); }));
}

// Integers of every length up to 64 bits, with runs of ones and zeros below the
// 40th bit (ties, and values next to them that a double would make ties).
TEST(Real48AgainstMpfr, IntegersRoundOnce) {
  std::mt19937_64 random(11);
  Mismatches signed_ones("int64"), unsigned_ones("uint64");
  for (long i = 0; i < kCases; ++i) {
    const int length = 1 + static_cast<int>(random() % 64);
    std::uint64_t n = random() >> (64 - length) | std::uint64_t{1} << (length - 1);
    if (length > 41 && i % 2 == 0) {
      // The bits below the 41st: all ones, all zeros, or one of them alone.
      const int below = length - 41;
      const std::uint64_t low = (std::uint64_t{1} << below) - 1;
      const std::uint64_t pattern[] = {0, low, std::uint64_t{1} << (random() % static_cast<unsigned>(below)), low - 1};
      n = (n & ~low) | (pattern[random() % 4] & low);
    }
    Mpfr exact(64);
    mpfr_set_ui_2exp(exact.get(), static_cast<unsigned long>(n >> 32), 32, MPFR_RNDN);
    mpfr_add_ui(exact.get(), exact.get(), static_cast<unsigned long>(n & 0xFFFFFFFF), MPFR_RNDN);
    const double expected = Expected([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_set(rop, exact.get(), rnd); });
    const double as_double = static_cast<double>(n);
    unsigned_ones.Check(Real48(n).ToDouble(), expected, as_double);
    if (length < 64) {
      const auto s = static_cast<std::int64_t>(n);
      signed_ones.Check(Real48(-s).ToDouble(), -expected, -as_double);
    }
  }
  EXPECT_EQ(signed_ones.count(), 0);
  EXPECT_EQ(unsigned_ones.count(), 0);
}

TEST(Real48AgainstMpfr, ExponentialLimitIsTheFirstValueAbove127Ln2) {
  Mpfr bound(200);
  mpfr_const_log2(bound.get(), MPFR_RNDN);
  mpfr_mul_ui(bound.get(), bound.get(), 127, MPFR_RNDN);
  const double limit = Real48::FromBytes({0x87, 0xE3, 0xC7, 0x33, 0x0F, 0x30}).ToDouble();
  Mpfr at(limit, 53), below(limit - 0x1p-33, 53);  // Real48 values near 88 are 2^-33 apart
  EXPECT_GT(mpfr_cmp(at.get(), bound.get()), 0);
  EXPECT_LT(mpfr_cmp(below.get(), bound.get()), 0);
}

}  // namespace
}  // namespace lab
