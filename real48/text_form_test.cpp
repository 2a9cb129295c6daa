/*
 * Checks the text made of Real48 values and of integers against literal expected strings. Most
 * cases sit in tables of value, width and expected text, run through one loop each; the others
 * stand alone because their inputs are computed, built from bytes or of differing integer types.
 * The expected strings pin down padding, rounding, the cap on digits and the sign.
 */
#include <gtest/gtest.h>

#include <lab48/text_form.hpp>

#include <cstdint>
#include <limits>

namespace lab {
namespace {

TEST(FixedText, Examples) {
  const struct {
    // The value is decimal text, so that each row passes through Real48::FromDecimal first and the
    // digits tested are those of the stored number. Decimals above 11 count as 11, hence eleven
    // places for 15.
    std::string_view value;
    int width, decimals;
    std::string_view text;
  } cases[] = {
      {"0.013624355", 5, 15, "0.01362435500"},
      {"-2.5", 5, 15, "-2.50000000000"},
      {"0", 5, 15, "0.00000000000"},
      {"123456.789", 5, 15, "123456.78900000000"},
      {"9.999999999996", 5, 15, "10.00000000000"},
      {"0.013624355", 15, 5, "        0.01362"},
      {"0.000006", 15, 5, "        0.00001"},
      {"-0.000004", 15, 5, "       -0.00000"},
      {"0.5", 0, 0, "1"},
      {"-2.5", 0, 0, "-3"},
      {"0.4", 3, 0, "  0"},
      {"5", 5, 15, "5.00000000000"},
      {"1e30", 0, 2, "1000000000000000000000000000000.00"},  // beyond 11 digits only zeros
      {"123456789012.5", 0, 3, "123456789010.000"},           // 11 significant digits at most
      {"0.0000000000049", 0, 11, "0.00000000000"},
      {"0.0000000000051", 0, 11, "0.00000000001"},
      {"0.96", 0, 1, "1.0"},
      {"99.96", 0, 1, "100.0"},
  };
  for (const auto& c : cases) {
    const Real48 x = *Real48::FromDecimal(c.value);
    // The streamed value:width:decimals names the failing row, since all rows share this one line.
    EXPECT_EQ(FixedText(x, c.width, c.decimals).ToString(), c.text) << c.value << ":" << c.width << ":" << c.decimals;
  }
}

TEST(FixedText, UsesTheDigitsOfTheStoredValueNotOfTheDecimal) {
  // The Real48 nearest to 0.01 lies 5.1e-15 above it: twelve digits 100000000000.
  EXPECT_EQ(FixedText(0.01_r48, 0, 11).ToString(), "0.01000000000");
  // 1/3 in 40 bits is 0.333333333333030..: truncation to twelve digits, then 11 kept.
  EXPECT_EQ(FixedText(Real48(1) / Real48(3), 0, 11).ToString(), "0.33333333333");
  // The twelve digits are 666666666666; dropping the last one rounds the eleventh up to 7.
  EXPECT_EQ(FixedText(Real48(2) / Real48(3), 0, 11).ToString(), "0.66666666667");
}

TEST(FixedText, ExtremesOfTheRange) {
  const Real48 largest = Real48::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
  // Eleven digits, 17014118346, are kept of the 39 before the point, and zeros fill the rest.
  EXPECT_EQ(FixedText(largest, 0, 11).ToString(), "170141183460000000000000000000000000000.00000000000");
  EXPECT_EQ(FixedText(-largest, 0, 0).ToString(), "-170141183460000000000000000000000000000");
  const Real48 smallest = Real48::FromBytes({0x01, 0, 0, 0, 0, 0});
  // The minus stays although every digit printed is zero.
  EXPECT_EQ(FixedText(-smallest, 0, 11).ToString(), "-0.00000000000");
}

TEST(IntegerText, Examples) {
  const struct {
    // Width is a minimum: 123 in width 2 comes out whole.
    std::int16_t n;
    int width;
    std::string_view text;
  } cases[] = {
      {7, 2, " 7"}, {12, 2, "12"}, {123, 2, "123"}, {5, 3, "  5"}, {-4, 3, " -4"},
      {0, 1, "0"},  {0, 0, "0"},   {-32768, 0, "-32768"}, {32767, 8, "   32767"},
  };
  for (const auto& c : cases) EXPECT_EQ(IntegerText(c.n, c.width).ToString(), c.text) << c.n;
}

// Every integer width is printed whole: no 16-bit wrap, and the most negative
// value of each width, whose magnitude the signed type cannot hold, too.
TEST(IntegerText, WiderIntegersWhole) {
  EXPECT_EQ(IntegerText(100000, 8).ToString(), "  100000");
  EXPECT_EQ(IntegerText(std::numeric_limits<int>::min(), 0).ToString(), "-2147483648");
  EXPECT_EQ(IntegerText(std::numeric_limits<std::int64_t>::min(), 21).ToString(), " -9223372036854775808");
  EXPECT_EQ(IntegerText(std::numeric_limits<std::int64_t>::max(), 0).ToString(), "9223372036854775807");
  EXPECT_EQ(IntegerText(std::numeric_limits<std::uint64_t>::max(), 0).ToString(), "18446744073709551615");
  // int8_t is a character type, so this also shows that it prints as a number.
  EXPECT_EQ(IntegerText(std::int8_t{-128}, 5).ToString(), " -128");
  EXPECT_EQ(IntegerText(std::uint16_t{65535}, 0).ToString(), "65535");
  EXPECT_EQ(IntegerText(-1L, 3).ToString(), " -1");
}

}  // namespace
}  // namespace lab
