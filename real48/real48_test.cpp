#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include <lab48/error_location.hpp>
#include <lab48/real48.hpp>
#include <lab48/real48_big.hpp>
#include <lab48/run_time.hpp>

#include "child_process.hpp"

namespace lab {
namespace {

using Bytes = Real48::Bytes;

// Rounding shows up on the way back: 1 + 2^-40 would return as 1 + 2^-39 and be reported. The
// check only records the failure and the rounded value is still returned, so the calling test runs
// on.
Real48 FromDoubleExact(double v) {
  const Real48 r = Real48::FromDouble(v);
  EXPECT_EQ(r.ToDouble(), v) << "not a Real48 value";
  return r;
}

// The first byte is the exponent plus 129; the last holds the sign in its top bit and the highest
// fraction bits below it, and the leading 1 is not stored. For 10.0, 0x84 gives 2^(132 - 129) = 8
// and 0x20 out of 0x80 gives the fraction 0.25, so the value is 8 * 1.25.
TEST(Real48Bytes, ExamplesDecodeToTheirValues) {
  const struct {
    Bytes bytes;
    double value;
  } cases[] = {
      {{0x81, 0, 0, 0, 0, 0}, 1.0},
      {{0x80, 0, 0, 0, 0, 0}, 0.5},
      {{0x84, 0, 0, 0, 0, 0x20}, 10.0},
      {{0x82, 0, 0, 0, 0, 0xA0}, -2.5},
      {{0x01, 0, 0, 0, 0, 0}, 0x1p-128},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 0x1.fffffffffep126},
      {{0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23}, 0x1.47ae147ae2p-7},
  };
  for (const auto& c : cases) {
    // Decoding and encoding are each held to the table, because a mistake made alike in both would
    // cancel out in a round trip.
    EXPECT_EQ(Real48::FromBytes(c.bytes).ToDouble(), c.value);
    EXPECT_EQ(Real48::FromDouble(c.value).ToBytes(), c.bytes);
  }
}

TEST(Real48Bytes, ExponentZeroIsZeroWhateverTheOtherBytes) {
  for (const Bytes b : {Bytes{0, 0xFF, 0x12, 0, 0x80, 0x7F}, Bytes{0, 1, 2, 3, 4, 0x85}, Bytes{}}) {
    const Real48 x = Real48::FromBytes(b);
    EXPECT_EQ(x, Real48());
    // The leftover bytes are dropped on decoding, so zero has a single encoding on the way out.
    EXPECT_EQ(x.ToBytes(), Bytes{});
    // The pattern ending in 0x85 has its sign bit set; an ordering that looked at that bit would
    // put it below zero.
    EXPECT_FALSE(x < Real48());
  }
  EXPECT_EQ((-Real48()).ToBytes(), Bytes{});
  EXPECT_EQ(Real48::FromDouble(-0.0).ToBytes(), Bytes{});
}

TEST(Real48Bytes, EveryNonZeroPatternSurvivesARoundTrip) {
  std::mt19937_64 random(48);
  for (int i = 0; i < 200000; ++i) {
    Bytes b{};
    const std::uint64_t r = random();
    // Takes the low 48 bits of the random number, lowest byte first; its upper 16 bits go unused.
    for (std::size_t k = 0; k < 6; ++k) b[k] = static_cast<std::uint8_t>(r >> (8 * k));
    // With an exponent byte of zero the pattern would decode to plain zero and come back as six
    // zero bytes, so the smallest non-zero exponent takes its place.
    if (b[0] == 0) b[0] = 1;
    // ASSERT leaves the test at the first mismatch, where EXPECT could print up to 200000 of them.
    ASSERT_EQ(Real48::FromBytes(b).ToBytes(), b);
  }
}

// Between 1 and 2 neighbouring values are 2^-39 apart, so 2^-40 is half a step, and 2^-52, the
// last bit of a double there, is the smallest nudge to either side. The first case tells this rule
// from ties to even, which would give 1.0. 1 + 3 * 2^-40 is one and a half steps above 1 and goes
// to two, 1 + 2^-38.
TEST(Real48Encoding, RoundsToFortyBitsWithTiesAwayFromZero) {
  const struct {
    double exact, expected;
  } cases[] = {
      {1 + 0x1p-40, 1 + 0x1p-39},             // half-way: up
      {-(1 + 0x1p-40), -(1 + 0x1p-39)},       // half-way, negative: away from zero
      {1 + 0x1p-40 - 0x1p-52, 1.0},           // just below half-way
      {1 + 0x1p-40 + 0x1p-52, 1 + 0x1p-39},   // just above
      {1 + 3 * 0x1p-40, 1 + 0x1p-38},         // half-way from an odd last bit
      {0x1.fffffffffffffp0, 2.0},             // rounding carries into the exponent
      {0x1p-128, 0x1p-128},                   // smallest magnitude
      {0x1p-129, 0.0},                        // below it: zero, silently
      {0x1.fffffffffffffp-129, 0.0},          // would round up to 2^-128, but is tested first
      {-0x1.fffffffffffffp-129, 0.0},
      {0x1.fffffffffep126, 0x1.fffffffffep126},  // largest magnitude
      {0x1.fffffffffefffp126, 0x1.fffffffffep126},
  };
  for (const auto& c : cases) {
    // Printed in hexadecimal, since several inputs differ only in bits that the default six digits
    // would not show.
    EXPECT_EQ(Real48::FromDouble(c.exact).ToDouble(), c.expected) << std::hexfloat << c.exact;
  }
}

// The text counts with its exact decimal value, not with the nearest double. 1099511627776.999...
// with its long row of nines lies below the tie and gives 1099511627776, but its nearest double is
// the tie 1099511627777 itself, which would go up to 1099511627778.
TEST(Real48Encoding, DecimalsBecomeTheNearestValue) {
  // The final 1 is far too small to change the result, but the whole text must still be read and
  // accepted.
  const std::string long_one = "1." + std::string(5000, '0') + "1";
  // The same digits as the e-39 case that gives 2^-128, written without an exponent. They are
  // rounded up in their last place, so the value lies just above 2^-128 and does not become zero.
  const std::string tiny =
      "0." + std::string(38, '0') + "29387358770557187699218413430556141945466638919302188037718792657";
  const struct {
    std::string_view text;
    double expected;
  } cases[] = {
      {"1099511627777", 1099511627778.0},         // 2^40 + 1: half-way, away from zero
      {"-1099511627777", -1099511627778.0},
      {"1099511627776.999999", 1099511627776.0},  // just below half-way
      {"1099511627777.000001", 1099511627778.0},
      {"1099511627777.00000000000000000000000000000000000000000000000000000000000000001", 1099511627778.0},
      {"1099511627776.99999999999999999999999999999999999999999999999999999999999999999", 1099511627776.0},
      {"0.1", 0x1.999999999ap-4},
      {"1e6", 1e6},
      {"1.7e38", 0x1.ff933c78cep126},
      {"000.500", 0.5},
      {"-0", 0.0},
      {"0e999999999999999999999999", 0.0},
      {"2.71828182845904523536", 0x1.5bf0a8b146p1},  // more than 19 digits
      {"12345678901234567890", 0x1.56a95319d6p63},
      {"1.0000000000000000000", 1.0},
      {long_one, 1.0},
      {"1e-20", 0x1.79ca10c924p-67},  // below 10^-19
      {"1.5e-19", 0x1.622d6fbc92p-63},
      {".5", 0.5},
      {"5.", 5.0},
      {"+2.5E+0", 2.5},
      // 2^-128 is the smallest magnitude: a value just below it is zero.
      {"2.9387358770557187699218413430556141945466638919302188037718792657e-39", 0x1p-128},
      {"2.9387358770557187699218413430556141945466638919302188037718792656e-39", 0.0},
      {tiny, 0x1p-128},
      {"1e-40", 0.0},
      {"-1e-99999999999999999999", 0.0},
      // The half-way point below 2^127 is the first value that overflows.
      {"170141183460391860479231967448702910463", 0x1.fffffffffep126},
      {"1.70141183460391860479231967448702910463e38", 0x1.fffffffffep126},
  };
  for (const auto& c : cases) {
    const std::optional<Real48> x = Real48::FromDecimal(c.text);
    // Must leave the test on an empty result, because the next check dereferences the optional.
    ASSERT_TRUE(x.has_value()) << c.text;
    EXPECT_EQ(x->ToDouble(), c.expected) << c.text;
  }
  // Malformed text gives an empty optional and the program goes on, unlike a number that is too
  // large. The whole text has to be the number: a blank at either end, a stray letter or a digit
  // separator spoils it, and an exponent needs at least one digit.
  for (std::string_view bad : {"", "-", ".", "-.", "1.2.3", "1x", "1e", "1e+", "e5", "1e5.", " 1", "1 ", "0x10",
      "1'000"}) {
    EXPECT_FALSE(Real48::FromDecimal(bad).has_value()) << bad;
  }
}

// A decimal whose rounded magnitude reaches 2^127 is error 205, at the caller's statement.
TEST(Real48Encoding, DecimalsTooLargeStopTheProgram) {
  // The first text is 2^127 - 2^86, half-way between the largest value, 2^127 - 2^87, and 2^127,
  // so the tie goes out of the range; one less, ending in 463, still converts in the table above.
  // The long exponent of the last text must not wrap round to a small one.
  for (const char* text : {"170141183460391860479231967448702910464", "-1.7014118346047e38", "1e39",
                           "1e99999999999999999999"}) {
    const auto child = testing::RunInChild([text] { (void)Real48::FromDecimal(text); });
    EXPECT_EQ(child.exit_status, 205) << text;
  }
}

// Integers convert implicitly, exactly below 2^40, above it rounded once from
// the integer itself.
static_assert(std::is_convertible_v<std::int16_t, Real48> && std::is_convertible_v<std::uint64_t, Real48>);
// C++ counts bool and char among the integer types, so a conversion open to all of those would let
// them in as well.
static_assert(!std::is_convertible_v<bool, Real48> && !std::is_convertible_v<char, Real48>);
// As a double, 2^54 + 2^14 - 1 becomes 2^54 + 2^14, half-way between two values 2^15 apart, and
// would then go up to 2^54 + 2^15. The integer itself lies below half-way and gives 2^54. The
// assertion also requires the conversion to work at compile time.
static_assert(Real48(std::int64_t{(1LL << 54) + (1LL << 14) - 1}).ToDouble() == 0x1p54);

// From 2^40 to 2^41 the values are 2 apart, so 2^40 + 1 is a tie and goes to 2^40 + 2. The highest
// int64, 2^63 - 1, has 63 significant bits and rounds up to 2^63.
TEST(Real48Integers, ConvertRoundedAsAnyResult) {
  const struct {
    // Initialised from the integer in each row, so the implicit conversion under test happens
    // while the table is built; the loop only compares.
    Real48 got;
    double expected;
    const char* what;
  } cases[] = {
      {std::int8_t{-128}, -128, "int8"},
      {std::uint8_t{255}, 255, "uint8"},
      {std::int16_t{-32768}, -32768, "int16"},
      {std::uint16_t{65535}, 65535, "uint16"},
      {std::numeric_limits<std::int32_t>::min(), -0x1p31, "int32"},
      {std::numeric_limits<std::uint32_t>::max(), 0x1p32 - 1, "uint32"},
      {std::int64_t{(1LL << 40) - 1}, 0x1p40 - 1, "the largest with 40 bits"},
      {std::int64_t{(1LL << 40) + 1}, 0x1p40 + 2, "half-way: away from zero"},
      {std::int64_t{-(1LL << 40) - 1}, -0x1p40 - 2, "half-way, negative"},
      {std::int64_t{(1LL << 40) + 3}, 0x1p40 + 4, "half-way from an odd last bit"},
      {std::int64_t{(1LL << 54) + (1LL << 14) - 1}, 0x1p54, "below half-way, though its double is half-way"},
      {std::int64_t{-(1LL << 54) - (1LL << 14) - 1}, -0x1p54 - 0x1p15, "above half-way"},
      {std::numeric_limits<std::int64_t>::min(), -0x1p63, "int64 lowest"},
      {std::numeric_limits<std::int64_t>::max(), 0x1p63, "int64 highest: rounds up"},
      {std::numeric_limits<std::uint64_t>::max(), 0x1p64, "uint64 highest: rounds up"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.ToDouble(), c.expected) << c.what;
}

TEST(Real48Integers, MixWithRealsAsTheCourseWritesThem) {
  Real48 s = 0;
  EXPECT_EQ(s.ToBytes(), Bytes{});
  const std::int16_t n = 4;
  s = n;
  EXPECT_EQ(s, 4_r48);
  EXPECT_EQ(s * 10, 40_r48);
  // With the integer on the left, a member operator of Real48 could not be chosen, so this form
  // and 1 - s below need checks of their own.
  EXPECT_EQ(10 * s, 40_r48);
  EXPECT_EQ(s / n, 1_r48);
  EXPECT_EQ(1 - s, -3_r48);
  EXPECT_EQ(s + 1, 5_r48);
  // An integer operand is rounded with the operation, not before it.
  EXPECT_EQ(1_r48 / 3, 1_r48 / 3_r48);
  // 1/3 lies between 0x1.5555555554p-2 and 0x1.5555555556p-2, nearer to the upper one.
  EXPECT_EQ((1_r48 / 3).ToDouble(), 0x1.5555555556p-2);
  const std::array<Real48, 3> x = {-1, 0, 2};
  EXPECT_TRUE(x[2] > 0 && 0 < x[2] && x[0] < 0 && x[1] == 0 && x[1] >= 0 && x[0] != 0);
  EXPECT_EQ(Sqrt(16), 4_r48);
}

TEST(Real48Arithmetic, CompoundAssignmentIsOneRoundedOperation) {
  // The operand is a const auto& so that an int reaches the operator as an int and is not
  // converted on the way in. The reference return type passes on what the operator returned, so
  // that the caller can take its address.
  const auto apply = [](char op, Real48& x, const auto& operand) -> Real48& {
    switch (op) {
      case '+': return x += operand;
      case '-': return x -= operand;
      case '*': return x *= operand;
      default: return x /= operand;
    }
  };
  // Rounded up, this is 0x1.5555555556p-2. Three times that is 1 + 2^-41, less than half a step
  // above 1, which is why the integer table expects exactly 1 from third *= 3.
  const Real48 third = 1_r48 / 3_r48;
  const struct {
    char op;
    Real48 start, operand, expected;
  } by_real[] = {
      {'+', 1, FromDoubleExact(0x1.fffffffffep-41), 1},  // half-way double, exact sum below it
      {'-', 1, FromDoubleExact(-0x1.fffffffffep-41), 1},
      {'*', FromDoubleExact(1 + 0x1p-20), FromDoubleExact(1 + 0x1p-20 - 0x1p-39),
          FromDoubleExact(1 + 0x1p-19 - 0x1p-39)},
      {'/', 2, 3, FromDoubleExact(0x1.5555555556p-1)},
  };
  for (const auto& c : by_real) {
    Real48 x = c.start;
    // The assignment has to return its left operand itself; a copy with the right value would have
    // another address.
    EXPECT_EQ(&apply(c.op, x, c.operand), &x);
    EXPECT_EQ(x, c.expected) << c.op;
  }
  const struct {
    char op;
    Real48 start;
    int operand;
    Real48 expected;
  } by_integer[] = {
      {'+', 0.5_r48, 3, 3.5_r48},
      {'-', 1, 3, -2},
      {'*', third, 3, 1},  // (1/3 rounded up) * 3, rounded: 1
      {'/', 1, 3, third},
      {'/', -7, 2, -3.5_r48},
  };
  for (const auto& c : by_integer) {
    Real48 x = c.start;
    apply(c.op, x, c.operand);
    EXPECT_EQ(x, c.expected) << c.op << " " << c.operand;
  }
}

// Adding a half and truncating would fail for 0.5 - 2^-41: the sum 1 - 2^-41 is itself a tie
// between two Real48 values and would round to 1, so the result would be 1 and not 0. At the upper
// end the values are 2^-9 apart, so 2147483647.5 - 2^-9 is the last one whose result fits.
TEST(Real48Parts, RoundHalvesAwayFromZero) {
  const struct {
    double x;
    std::int32_t rounded;
  } cases[] = {
      {0, 0},
      {0.5, 1},
      {-0.5, -1},
      {0.5 - 0x1p-41, 0},  // the Real48 just below a half
      {-(0.5 - 0x1p-41), 0},
      {1.5, 2},
      {2.5, 3},
      {-2.5, -3},
      {1.5 - 0x1p-39, 1},
      {7, 7},
      {0x1p-128, 0},
      {2147483646.5, 2147483647},
      {2147483647.5 - 0x1p-9, 2147483647},  // the largest that rounds into range
      {-2147483646.5, -2147483647},
      {-(2147483647.5 - 0x1p-9), -2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(Round(FromDoubleExact(c.x)), c.rounded) << std::hexfloat << c.x;
}

TEST(Real48Arithmetic, ExactResultsRoundOnceNotTwice) {
  const Real48 one(1);
  // 1 + (2^-40 - 2^-80): the double sum is the half-way 1 + 2^-40, which would then
  // round up; the exact sum lies below half-way.
  EXPECT_EQ((one + FromDoubleExact(0x1.fffffffffep-41)).ToDouble(), 1.0);
  // Subtracting the negated operand is the same exact sum, so subtraction must see through the
  // false tie as well.
  EXPECT_EQ((one - FromDoubleExact(-0x1.fffffffffep-41)).ToDouble(), 1.0);
  // A real tie, which must still go up; without this case a sum that dropped the small operand
  // would pass the two checks above.
  EXPECT_EQ((one + FromDoubleExact(0x1p-40)).ToDouble(), 1 + 0x1p-39);
  // (1 + 2^-20)(1 + 2^-20 - 2^-39) = 1 + 2^-19 - 2^-40 - 2^-59: the double product
  // is the half-way 1 + 2^-19 - 2^-40, the exact one lies just below it.
  const Real48 a = FromDoubleExact(1 + 0x1p-20);
  const Real48 b = FromDoubleExact(1 + 0x1p-20 - 0x1p-39);
  EXPECT_EQ((a * b).ToDouble(), 1 + 0x1p-19 - 0x1p-39);
  // Rounding is symmetrical about zero, so negating one factor may change only the sign of the
  // result.
  EXPECT_EQ(((-a) * b).ToDouble(), -(1 + 0x1p-19 - 0x1p-39));
  EXPECT_EQ(Sqr(Real48(3)).ToDouble(), 9.0);
  EXPECT_EQ((Real48(1) / Real48(3)).ToDouble(), 0x1.5555555556p-2);
  EXPECT_EQ((Real48(2) / Real48(3)).ToDouble(), 0x1.5555555556p-1);
  EXPECT_EQ((Real48(-7) / Real48(2)).ToDouble(), -3.5);
}

// The range test of products and quotients, made on the doubled bits, takes
// exactly the magnitudes that the plain test takes: at and around both of its
// ends, for both signs, and at zero, infinities, not-a-numbers and random bits.
TEST(Real48Arithmetic, TheRangeTestsAgree) {
  using real48_detail::kHalf;
  using real48_detail::kLimitBits;
  using real48_detail::kMinBits;
  using real48_detail::kSignBit;
  // With the sign removed, the bits of finite doubles compare as integers in the order of their
  // magnitudes, and infinities and not-a-numbers come above them all. Both bounds are exclusive,
  // so kMinBits itself counts as outside.
  const auto plain = [](std::uint64_t bits) {
    const std::uint64_t magnitude = bits & ~kSignBit;
    return magnitude > kMinBits && magnitude < kLimitBits - kHalf;
  };
  std::vector<std::uint64_t> bits;
  // 0x7FF << 52 is infinity, and ~kSignBit is the highest bit pattern without a sign, a
  // not-a-number.
  for (const std::uint64_t edge : {std::uint64_t{0}, kMinBits, kLimitBits - kHalf, std::uint64_t{0x7FF} << 52,
                                   ~kSignBit}) {
    // Stepping below 0 or above ~kSignBit wraps or runs into the sign bit. That is well defined
    // for unsigned numbers and only adds further valid patterns.
    for (std::uint64_t d = 0; d < 8; ++d) bits.insert(bits.end(), {edge + d, edge - d});
  }
  std::mt19937_64 random(41);
  for (int i = 0; i < 100000; ++i) bits.push_back(random());
  for (const std::uint64_t b : bits) {
    // The sign is flipped, not set, so each pattern is tried with both signs whichever one it came
    // with.
    for (const std::uint64_t sign : {std::uint64_t{0}, kSignBit}) {
      ASSERT_EQ(real48_detail::InsideRange(b ^ sign), plain(b ^ sign)) << std::hex << (b ^ sign);
      ASSERT_EQ(real48_detail::InsideRangeMasked(b ^ sign), plain(b ^ sign)) << std::hex << (b ^ sign);
    }
  }
}

// Every way through the operators' rounding: the common path, and each reason to
// leave it. Each case names its way and is held to it, so that a change of the
// paths cannot leave one of them untested.
TEST(Real48Arithmetic, EachRoundingPathIsReached) {
  using real48_detail::IsQuick;
  using real48_detail::kOverflow;
  using real48_detail::SumIsQuick;
  constexpr double kMax = 0x1.fffffffffep126;
  const struct {
    const char* path;
    char op;
    double x, y, expected;
    // Whether the common path may decide the case. In this table a sum stays on it at a tie when
    // the rest is zero or lies beyond the tie, while a product at a tie leaves it even when it is
    // exact.
    bool quick;
  } cases[] = {
      {"sum, not half-way", '+', 1, 0x1p-20, 1 + 0x1p-20, true},
      {"sum, half-way and exact: away from zero", '+', 1, 0x1p-40, 1 + 0x1p-39, true},
      {"sum, half-way with the rest beyond it", '+', 1, 0x1.0000000002p-40, 1 + 0x1p-39, true},
      {"sum, half-way with the rest short of it", '+', 1, 0x1.fffffffffep-41, 1, false},
      {"sum, the same, negative", '+', -1, -0x1.fffffffffep-41, -1, false},
      {"sum, cancelled to zero", '+', 1.5, -1.5, 0, false},
      {"sum, below the range", '+', 0x1.0000000002p-127, -0x1p-127, 0, false},
      {"sum, the smallest magnitude", '+', 0x1p-127, -0x1p-128, 0x1p-128, false},
      {"sum, rounded up out of the range", '+', kMax, 0x1p86, kOverflow, false},
      {"sum, the largest magnitude", '+', kMax, 0x1p80, kMax, true},
      {"product, not half-way", '*', 1.5, 1.25, 1.875, true},
      {"product, half-way and exact", '*', 1 + 0x1p-20, 1 + 0x1p-20, 1 + 0x1p-19 + 0x1p-39, false},
      {"product, half-way with the rest short of it", '*', 1 + 0x1p-20, 1 + 0x1p-20 - 0x1p-39,
       1 + 0x1p-19 - 0x1p-39, false},
      {"product, half-way with the rest beyond it", '*', 1 + 0x1p-20, 1 + 0x1p-20 + 0x1p-39,
       1 + 0x1p-19 + 0x1p-38, false},
      {"product, below the range", '*', 0x1p-100, 0x1p-100, 0, false},
      {"product, above the range", '*', 0x1p100, 0x1p100, kOverflow, false},
      {"quotient, not half-way", '/', 1, 3, 0x1.5555555556p-2, true},
      {"quotient, below the range", '/', 0x1p-100, 0x1p100, 0, false},
      {"quotient, above the range", '/', 0x1p100, 0x1p-100, kOverflow, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The rounding functions below take the plain doubles and the operators take these values; the
    // check in FromDoubleExact makes sure that both work on the same operands.
    const Real48 x = FromDoubleExact(c.x), y = FromDoubleExact(c.y);
    double rounded = 0;
    bool quick = false;
    // The operators themselves, where they do not stop the program.
    std::function<Real48()> by_operator;
    switch (c.op) {
      case '+':
        rounded = real48_detail::RoundedSum(c.x, c.y);
        // The test for sums sees both operands besides the double sum, so it can tell on which
        // side of a tie the lost part lies. IsQuick is given the double result alone.
        quick = SumIsQuick(c.x, c.y, c.x + c.y);
        by_operator = [&] { return x + y; };
        break;
      case '*':
        rounded = real48_detail::RoundedProduct(c.x, c.y);
        quick = IsQuick(c.x * c.y);
        by_operator = [&] { return x * y; };
        break;
      default:
        rounded = real48_detail::RoundedQuotient(c.x, c.y);
        quick = IsQuick(c.x / c.y);
        by_operator = [&] { return x / y; };
        break;
    }
    EXPECT_EQ(rounded, c.expected);
    EXPECT_EQ(quick, c.quick);
    // The rounding functions report an overflow by returning kOverflow. Only the operator turns it
    // into an exit with 205, so that half of the check needs a child process.
    if (c.expected == kOverflow) {
      EXPECT_EQ(testing::RunInChild([&] { (void)by_operator(); }).exit_status, 205);
    } else {
      EXPECT_EQ(by_operator().ToDouble(), c.expected);
    }
  }
}

// The last stage's 64 x 64 -> 128-bit product: the portable one gives the
// bits of the compiler's wide one (where there is one) and of the wrapping
// product, on edge values and random ones.
TEST(Real48Limbs, PortableProductIsTheWideOne) {
  std::mt19937_64 random(64);
  std::vector<std::uint64_t> values = {0, 1, 2, 0xFFFFFFFFu, 0x100000000u, std::uint64_t{1} << 63, ~std::uint64_t{0},
                                       ~std::uint64_t{0} - 1};
  // The random shift varies the length of the numbers from 1 to 64 bits; without it nearly all of
  // them would fill the upper half.
  for (int i = 0; i < 2000; ++i) values.push_back(random() >> (random() % 64));
  for (std::uint64_t a : values) {
    // Each value is multiplied by every 37th one only: 2008 values by 55, about 110000 products
    // instead of four million.
    for (std::size_t j = 0; j < values.size(); j += 37) {
      const std::uint64_t b = values[j];
      const real48_detail::Limbs128 portable = real48_detail::MulPortable(a, b), used = real48_detail::Mul64(a, b);
      // Unsigned multiplication wraps modulo 2^64, so a * b is the low half by definition and
      // checks it without the wide product.
      EXPECT_EQ(portable.lo, a * b);
      EXPECT_EQ(portable.hi, used.hi) << a << " * " << b;
      EXPECT_EQ(portable.lo, used.lo);
    }
  }
  // (2^64 - 1)^2 = 2^128 - 2^65 + 1
  const real48_detail::Limbs128 top = real48_detail::MulPortable(~std::uint64_t{0}, ~std::uint64_t{0});
  // The high half is 2^64 - 2, since (2^64 - 2) * 2^64 + 1 = 2^128 - 2^65 + 1. This expectation is
  // worked out by hand and leans on neither of the two products.
  EXPECT_EQ(top.hi, ~std::uint64_t{0} - 1);
  EXPECT_EQ(top.lo, 1u);
}

TEST(Real48Encoding, ExtendedValuesRoundOnce) {
  const auto R = [](double v) { return FromDoubleExact(v); };
  // 1 + 2^-40 - 2^-60 is below half-way; through a double it would be a tie.
  EXPECT_EQ(Real48::FromExtended(Extended(1) + R(0x1p-40) - R(0x1p-60)).ToDouble(), 1.0);
  EXPECT_EQ(Real48::FromExtended(Extended(1) + R(0x1p-40) + R(0x1p-60)).ToDouble(), 1 + 0x1p-39);
  EXPECT_EQ(Real48::FromExtended(Extended(1) + R(0x1p-40)).ToDouble(), 1 + 0x1p-39);
  EXPECT_EQ(Real48::FromExtended(-(Extended(1) + R(0x1p-40))).ToDouble(), -(1 + 0x1p-39));
  // A sum is rounded to 64 bits first: 2^-104 below the tie is lost there, as
  // in the 10-byte type, and the tie then goes away from zero.
  EXPECT_EQ(Real48::FromExtended(Extended(1) + R(0x1p-40) - R(0x1p-104)).ToDouble(), 1 + 0x1p-39);
  // The difference is 2^-128 - 2^-167, which 64 bits hold exactly. It is below the smallest
  // magnitude and becomes zero, although it is far nearer to 2^-128.
  EXPECT_EQ(Real48::FromExtended(Extended(R(0x1p-127)) - R(0x1.0000000002p-128)), Real48());  // below 2^-128
  EXPECT_EQ(Real48::FromExtended(Extended(R(0x1p-127)) - R(0x1p-128)).ToDouble(), 0x1p-128);
  EXPECT_EQ(Real48::FromExtended(Extended(R(0x1.fffffffffep126)) - R(0x1p80)).ToDouble(), 0x1.fffffffffep126);
  const Extended top = R(0x1.fffffffffep126);
  // The sum is 2^127 - 2^86, exactly half-way between the largest value and 2^127, so the tie
  // leaves the range.
  EXPECT_EQ(testing::RunInChild([&] { (void)Real48::FromExtended(top + R(0x1p86)); }).exit_status, 205);  // rounds up
  EXPECT_EQ(testing::RunInChild([&] { (void)Real48::FromExtended(top + top); }).exit_status, 205);
}

// The sums of the extended type: to nearest on 64 bits, ties to even, each
// case with the bits it must give.
TEST(Extended, SumsRoundToNearestEvenOn64Bits) {
  const auto R = [](double v) { return FromDoubleExact(v); };
  // A value is its significand times 2^exponent, with the top bit of a non-zero significand set: 1
  // is 2^63 * 2^-63. The last bit of 1 is thus worth 2^-63, and adding 2^-64 is a tie that stays
  // at the even kTop. From 1 + 2^-63, whose last bit is odd, the same step goes up to kTop | 2.
  const std::uint64_t kTop = std::uint64_t{1} << 63;
  const struct {
    Extended sum;
    bool negative;
    std::uint64_t significand;
    int exponent;
  } cases[] = {
      {Extended(1) + R(0x1p-64), false, kTop, -63},                 // a tie: stays even
      {Extended(1) + R(0x1p-63) + R(0x1p-64), false, kTop | 2, -63},  // a tie from an odd last bit: up
      {Extended(1) + R(0x1p-64) + R(0x1p-64), false, kTop, -63},    // each sum rounded on its own
      {Extended(1) + (Extended(R(0x1p-64)) + R(0x1p-64)), false, kTop | 1, -63},
      {Extended(1) + R(0x1p-64) + R(0x1p-120), false, kTop, -63},      // the tie first: to even
      {Extended(1) + (Extended(R(0x1p-64)) + R(0x1p-120)), false, kTop | 1, -63},  // just above the tie
      {Extended(1) - R(0x1p-64), false, ~std::uint64_t{0}, -64},    // exact: one place down
      {Extended(1) - R(0x1p-65), false, kTop, -63},                 // a tie one place down: to even, 1
      {Extended(1) - R(0x1p-100), false, kTop, -63},
      {Extended(R(0x1.8p0)) - R(0x1.7ffffffffep0), false, kTop, -102},  // cancellation, exact
      {Extended(~std::uint64_t{0}) + 1, false, kTop, 1},             // a carry out of the significand
      {Extended(-3) + 1, true, kTop, -62},
      {Extended(R(0.75)) - R(0.75), false, 0, 0},                    // +0
      {Extended(std::int64_t{-0x7FFFFFFFFFFFFFFF} - 1), true, kTop, 0},
  };
  // The rows have no names, so a failure reports the position of its row, counted from 0.
  int n = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(c.sum.negative(), c.negative) << n;
    EXPECT_EQ(c.sum.significand(), c.significand) << n;
    EXPECT_EQ(c.sum.exponent(), c.exponent) << n;
    ++n;
  }
  // The two sides differ only in the lowest two bits of the significand; as doubles both would be
  // 1.
  EXPECT_LT(Extended(1) + R(0x1p-63), Extended(1) + R(0x1p-62));
  EXPECT_LT(Extended(-2), Extended(-1));
  // Equal values must have equal forms: the carry has to leave the sum with the same significand
  // and exponent as 1.
  EXPECT_EQ(Extended(R(0.5)) + R(0.5), Extended(1));
}


TEST(Real48Arithmetic, UnderflowGivesZeroSilently) {
  const Real48 tiny = FromDoubleExact(0x1p-100);
  EXPECT_EQ(tiny * tiny, Real48());
  EXPECT_EQ((tiny * tiny).ToBytes(), Bytes{});
  EXPECT_EQ(FromDoubleExact(-0x1p-128) / Real48(2), Real48());
  // The product is 2^-128 * (1 - 2^-36), just short of the smallest magnitude, and must become
  // zero and not be rounded up to it.
  EXPECT_EQ(FromDoubleExact(0x1p-128) * FromDoubleExact(0x1.ffffffffep-1), Real48());
}

TEST(Real48Comparison, OrdersByValue) {
  const Real48 a = -2.5_r48, b = 0.01_r48, c = 10_r48;
  EXPECT_TRUE(a < b && b < c && a <= a && c >= b && c > a && a != b);
  EXPECT_EQ(Real48::FromBytes({0, 9, 9, 9, 9, 0x89}), Real48());
  // Negated, zero stays +0: its bytes hold no sign to leak into later results.
  EXPECT_EQ(std::bit_cast<std::uint64_t>((-Real48()).ToDouble()), 0u);
  EXPECT_EQ(Abs(a), 2.5_r48);
  EXPECT_EQ(Abs(c), c);
  EXPECT_EQ(lab::Abs(a), 2.5_r48);
  EXPECT_EQ(Abs(-3), Real48(3));
}

// Here the result is itself a Real48 value. Such arguments are outside what the wider stages of
// EvaluateFrom accept, so the public functions must answer them before those are reached.
TEST(Real48Functions, TrivialArgumentsGiveExactResults) {
  EXPECT_EQ(Sin(Real48()), Real48());
  EXPECT_EQ(ArcTan(Real48()), Real48());
  EXPECT_EQ(Cos(Real48()), Real48(1));
  EXPECT_EQ(Exp(Real48()), Real48(1));
  EXPECT_EQ(Ln(Real48(1)), Real48());
  EXPECT_EQ(Sqrt(Real48()), Real48());
  EXPECT_EQ(Sqrt(Real48(4)), Real48(2));
  EXPECT_EQ(Sqrt(0.25_r48), 0.5_r48);
}

TEST(Real48Functions, TinyAndLargeArguments) {
  // sin x lies just inside x, and below 2^-128 it is zero.
  EXPECT_EQ(Sin(FromDoubleExact(0x1p-30)).ToDouble(), 0x1p-30);
  EXPECT_EQ(Sin(FromDoubleExact(0x1p-128)), Real48());
  EXPECT_EQ(Sin(FromDoubleExact(-0x1p-128)), Real48());
  // The next value above 2^-128: its sine still lies above the smallest magnitude, so it rounds
  // back to x and not to zero.
  EXPECT_EQ(Sin(FromDoubleExact(0x1.0000000002p-128)).ToDouble(), 0x1.0000000002p-128);
  // exp(2^-40) = 1 + 2^-40 + 2^-81 + ...: just above half-way, which only a wide
  // evaluation can see.
  EXPECT_EQ(Exp(FromDoubleExact(0x1p-40)).ToDouble(), 1 + 0x1p-39);
  // exp(-2^-41) = 1 - 2^-41 + 2^-83 - ... Just below 1 the values are 2^-40 apart, so this lies a
  // little above half-way and goes up to 1.
  EXPECT_EQ(Exp(FromDoubleExact(-0x1p-41)).ToDouble(), 1.0);
  // arctan x lies just inside x as well; far out it is pi/2 less 1/x, and Pi
  // scales exactly.
  EXPECT_EQ(ArcTan(FromDoubleExact(-0x1p-30)).ToDouble(), -0x1p-30);
  EXPECT_EQ(ArcTan(FromDoubleExact(-0x1p-128)).ToBytes(), Bytes{});
  EXPECT_EQ(ArcTan(1), Pi / 4);
  EXPECT_EQ(ArcTan(-1), -Pi / 4);
  // The true value is less than pi/2 by about 2^-100, far below half a step, so the result is the
  // rounded pi/2.
  EXPECT_EQ(ArcTan(FromDoubleExact(0x1p100)), Pi / 2);
  EXPECT_EQ(ArcTan(FromDoubleExact(-0x1.fffffffffep126)), -Pi / 2);
}

TEST(Real48Parts, IntegerAndFractionalPartsAndTruncation) {
  const struct {
    double x, int_part, frac_part;
    std::int32_t truncated;
  } cases[] = {
      {2.5, 2, 0.5, 2},   {-2.5, -2, -0.5, -2}, {0.75, 0, 0.75, 0},    {-0.75, 0, -0.75, 0},
      {7, 7, 0, 7},       {2147483647, 2147483647, 0, 2147483647},  {-2147483647.5, -2147483647, -0.5, -2147483647},
  };
  for (const auto& c : cases) {
    const Real48 x = FromDoubleExact(c.x);
    EXPECT_EQ(Int(x).ToDouble(), c.int_part) << c.x;
    EXPECT_EQ(Frac(x).ToDouble(), c.frac_part) << c.x;
    EXPECT_EQ(Trunc(x), c.truncated) << c.x;
    // For -0.75 the integer part is zero, and comparing values would not reveal a sign left in its
    // bytes.
    EXPECT_EQ(Int(x).ToBytes(), Real48::FromDouble(c.int_part).ToBytes()) << "zero keeps no sign";
  }
  // Int returns a Real48 and so takes magnitudes for which Trunc, with its 32-bit result, ends the
  // program with 207.
  EXPECT_EQ(Int(FromDoubleExact(0x1p100)).ToDouble(), 0x1p100);
  EXPECT_EQ(Frac(FromDoubleExact(0x1p100)), Real48());
}

TEST(Real48Failures, EachFailureEndsTheProgramWithItsCode) {
  const Real48 zero, two(2), big = FromDoubleExact(0x1p100), max = FromDoubleExact(0x1.fffffffffep126);
  const Real48 limit = Real48::FromBytes({0x87, 0xE3, 0xC7, 0x33, 0x0F, 0x30});  // just above 127 ln 2
  // The second byte is the lowest of the fraction, so one less there gives the nearest value below
  // the limit.
  const Real48 under_limit = Real48::FromBytes({0x87, 0xE2, 0xC7, 0x33, 0x0F, 0x30});
  const struct {
    const char* what;
    int code;
    // A plain function pointer, so the lambdas can capture nothing and get their operands by
    // position: zero, two, big, max, limit, under_limit. A new row has to keep this order.
    void (*statement)(Real48, Real48, Real48, Real48, Real48, Real48);
  } cases[] = {
      {"x / 0", 200, [](Real48, Real48 t, Real48, Real48, Real48, Real48) { (void)(t / Real48()); }},
      {"0 / 0", 200, [](Real48 z, Real48, Real48, Real48, Real48, Real48) { (void)(z / z); }},
      {"big * big", 205, [](Real48, Real48, Real48 b, Real48, Real48, Real48) { (void)(b * b); }},
      {"Sqr(big)", 205, [](Real48, Real48, Real48 b, Real48, Real48, Real48) { (void)Sqr(b); }},
      {"max + max", 205, [](Real48, Real48, Real48, Real48 m, Real48, Real48) { (void)(m + m); }},
      {"max / 0.5", 205, [](Real48, Real48, Real48, Real48 m, Real48, Real48) { (void)(m / 0.5_r48); }},
      {"2^127 from double", 205, [](Real48, Real48, Real48, Real48, Real48,
                                    Real48) { (void)Real48::FromDouble(0x1p127); }},
      {"(2 - 2^-40) 2^126", 205, [](Real48, Real48, Real48, Real48, Real48,
                                    Real48) { (void)Real48::FromDouble(0x1.fffffffffffp126); }},
      {"NaN from double", 205, [](Real48, Real48, Real48, Real48, Real48,
                                  Real48) { (void)Real48::FromDouble(std::nan("")); }},
      {"Exp(limit)", 205, [](Real48, Real48, Real48, Real48, Real48 l, Real48) { (void)Exp(l); }},
      {"Exp(-limit)", 205, [](Real48, Real48, Real48, Real48, Real48 l, Real48) { (void)Exp(-l); }},
      {"Sqrt(-2)", 207, [](Real48, Real48 t, Real48, Real48, Real48, Real48) { (void)Sqrt(-t); }},
      {"Ln(0)", 207, [](Real48 z, Real48, Real48, Real48, Real48, Real48) { (void)Ln(z); }},
      {"Ln(-2)", 207, [](Real48, Real48 t, Real48, Real48, Real48, Real48) { (void)Ln(-t); }},
      {"Trunc(2^100)", 207, [](Real48, Real48, Real48 b, Real48, Real48, Real48) { (void)Trunc(b); }},
      {"Trunc(2^31)", 207, [](Real48, Real48, Real48, Real48, Real48,
                              Real48) { (void)Trunc(Real48::FromDouble(0x1p31)); }},
      {"Trunc(-2^31)", 207, [](Real48, Real48, Real48, Real48, Real48,
                               Real48) { (void)Trunc(Real48::FromDouble(-0x1p31)); }},
      {"Round(2^31 - 0.5)", 207, [](Real48, Real48, Real48, Real48, Real48,
                                    Real48) { (void)Round(Real48::FromDouble(2147483647.5)); }},
      {"Round(-2^31 + 0.5)", 207, [](Real48, Real48, Real48, Real48, Real48,
                                     Real48) { (void)Round(Real48::FromDouble(-2147483647.5)); }},
      {"Round(2^100)", 207, [](Real48, Real48, Real48 b, Real48, Real48, Real48) { (void)Round(-b); }},
      {"x /= 0", 200, [](Real48, Real48 t, Real48, Real48, Real48, Real48) { t /= 0; }},
      {"max *= 2", 205, [](Real48, Real48 t, Real48, Real48 m, Real48, Real48) { m *= t; }},
      {"max += max", 205, [](Real48, Real48, Real48, Real48 m, Real48, Real48) { m += m; }},
      {"Exp just under the limit", 0, [](Real48, Real48, Real48, Real48, Real48,
                                         Real48 u) { (void)Exp(u); (void)Exp(-u); }},
  };
  // The code shows the kind of failure: 200 for a zero divisor, even under zero, 205 for a result
  // too large, 207 for an argument outside the domain or the 32-bit result. Exp refuses -limit as
  // well, though the result, about 2^-127, would be in range. Trunc and Round refuse -2^31, so
  // their range is symmetrical.
  for (const auto& c : cases) {
    const testing::ChildResult result =
        testing::RunInChild([&] { c.statement(zero, two, big, max, limit, under_limit); });
    EXPECT_EQ(result.exit_status, c.code) << c.what;
    if (c.code != 0) {
      EXPECT_TRUE(result.output.starts_with("Runtime error " + std::to_string(c.code) + " at ")) << c.what;
    } else {
      // A row with code 0 must end normally and print nothing, which shows that the limit is not
      // drawn one value too low.
      EXPECT_EQ(result.output, "") << c.what;
    }
  }
}

TEST(Real48Failures, TheMessageNamesTheFailingStatement) {
  // The place is taken as __LINE__ + 1, so the division has to stay on the very next line; even a
  // comment put between the two would make the expected location wrong.
  const Real48 zero;
  // The division and `here` share a line: the location is that line's.
  const SourcePlace here{__FILE__, __LINE__ + 1};  // the statement below
  const testing::ChildResult result = testing::RunInChild([&] { (void)(Real48(1) / zero); });
  // The location packs two 16-bit halves, printed as four hexadecimal digits each. The lower half
  // is the line number, as the last check confirms.
  const std::uint32_t at = ErrorLocation(here);
  char expected[40];
  std::snprintf(expected, sizeof expected, "Runtime error 200 at %04X:%04X.\r\n", at >> 16, at & 0xFFFF);
  EXPECT_EQ(result.exit_status, 200);
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(at & 0xFFFF, here.line);
}

// The compound assignments and the integer operand capture the caller's line too.
TEST(Real48Failures, CompoundAssignmentNamesTheFailingStatement) {
  Real48 x = 1;
  const Real48 zero;
  const struct {
    const char* what;
    std::function<void()> statement;
    // __LINE__ is read in the same row as the statement, so each row must stay on one line for the
    // two to agree.
    unsigned line;
  } cases[] = {
      {"x /= zero", [&] { x /= zero; }, __LINE__},
      {"x /= 0", [&] { x /= 0; }, __LINE__},
      {"x / 0", [&] { (void)(x / 0); }, __LINE__},
  };
  for (const auto& c : cases) {
    const testing::ChildResult result = testing::RunInChild(c.statement);
    const std::uint32_t at = ErrorLocation({__FILE__, c.line});
    char expected[40];
    std::snprintf(expected, sizeof expected, "Runtime error 200 at %04X:%04X.\r\n", at >> 16, at & 0xFFFF);
    EXPECT_EQ(result.output, expected) << c.what;
  }
}

}  // namespace
}  // namespace lab
