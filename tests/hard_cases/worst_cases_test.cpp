// The worst-case search's tables (real48_worst_cases.hpp): each argument's value
// lies as near a 40-bit half-way point as the table says, by MPFR's measure,
// and Sqrt's nearest cases, which the MPFR differential's hard-case test does
// not run, give the correctly rounded root. (That test runs the other
// functions' cases through the public functions.)
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <span>

#include <lab48/real48.hpp>

#include "mpfr_real48.hpp"
#include "real48_worst_cases.hpp"

namespace lab {
namespace {

using testing::Mpfr;

// f(x)'s distance from the nearest 40-bit half-way point, in units of its last place.
double HalfWayDistance(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
  Mpfr a(x, 53), y(300);
  f(y.get(), a.get(), MPFR_RNDN);
  mpfr_abs(y.get(), y.get(), MPFR_RNDN);
  mpfr_mul_2si(y.get(), y.get(), 40 - mpfr_get_exp(y.get()), MPFR_RNDN);
  mpfr_frac(y.get(), y.get(), MPFR_RNDN);
  mpfr_sub_d(y.get(), y.get(), 0.5, MPFR_RNDN);
  return std::fabs(mpfr_get_d(y.get(), MPFR_RNDN));
}

TEST(WorstCases, LieAsNearAHalfWayPointAsFound) {
  const struct {
    const char* name;
    std::span<const Real48::Bytes> cases;
    int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  } tables[] = {{"sin", testing::kWorstSin, mpfr_sin},    {"cos", testing::kWorstCos, mpfr_cos},
                {"arctan", testing::kWorstArcTan, mpfr_atan}, {"ln", testing::kWorstLn, mpfr_log},
                {"exp", testing::kWorstExp, mpfr_exp}};
  for (const auto& table : tables) {
    EXPECT_FALSE(table.cases.empty()) << table.name;
    for (const Real48::Bytes& bytes : table.cases) {
      const double x = Real48::FromBytes(bytes).ToDouble();
      EXPECT_LT(HalfWayDistance(table.f, x), 0x1p-26) << table.name << "(" << std::hexfloat << x << ")";
    }
  }
}

// No square root of a Real48 is a tie, and none lies nearer one than 2^-43
// units; those listed (x - s^2 2^-80 = d 2^-80, |d| <= 63) lie within 63 2^-42.
// The root is the correctly rounded one all the same.
TEST(WorstCases, SqrtNearestTiesRoundCorrectly) {
  ASSERT_GT(std::size(testing::kWorstSqrt), 4u);
  for (const Real48::Bytes& bytes : testing::kWorstSqrt) {
    const Real48 x = Real48::FromBytes(bytes);
    const double d = HalfWayDistance(mpfr_sqrt, x.ToDouble());
    EXPECT_GE(d, 0x1p-43) << std::hexfloat << x.ToDouble();
    EXPECT_LE(d, 63 * 0x1p-42) << std::hexfloat << x.ToDouble();
    EXPECT_EQ(Sqrt(x).ToDouble(), testing::mpfr48::Sqrt(x.ToDouble())) << std::hexfloat << x.ToDouble();
  }
}

}  // namespace
}  // namespace lab
