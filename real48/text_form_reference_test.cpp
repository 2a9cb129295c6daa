// The fixed-point form against an independent exact reference
// (fixed_text_reference.hpp) over random values and every kind of field.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include <lab48/text_form.hpp>

#include "fixed_text_reference.hpp"

#ifndef LAB_DIFF_CASES
#define LAB_DIFF_CASES 1000000
#endif

namespace lab {
namespace {

using testing::FixedTextReference;

TEST(FixedTextAgainstReference, RandomValuesAndEveryKindOfField) {
  std::mt19937_64 random(866);
  const int widths[] = {0, 1, 5, 15, 40, 60};
  const int decimals[] = {0, 1, 2, 3, 5, 8, 10, 11, 12, 15};
  long mismatches = 0;
  for (long i = 0; i < LAB_DIFF_CASES; ++i) {
    Real48 x;
    const std::uint64_t r = random();
    switch (i % 4) {
      case 0: {  // any bytes
        Real48::Bytes b{};
        for (std::size_t k = 0; k < 6; ++k) b[k] = static_cast<std::uint8_t>(r >> (8 * k));
        x = Real48::FromBytes(b);
        break;
      }
      case 1: {  // a short decimal: its rounding digit is often exactly 5 or a run of 9s
        const std::string text = std::to_string(r % 100000000) + "e-" + std::to_string((r >> 40) % 19);
        x = *Real48::FromDecimal(text);
        break;
      }
      case 2:  // near a power of ten, up and down
        x = *Real48::FromDecimal("9999999999995e-" + std::to_string(r % 19));
        if (r & (1u << 20)) x = -x;
        break;
      default: {  // moderate values, as answers are
        Real48::Bytes b{static_cast<std::uint8_t>(110 + r % 40)};
        for (std::size_t k = 1; k < 6; ++k) b[k] = static_cast<std::uint8_t>(r >> (8 * k));
        x = Real48::FromBytes(b);
      }
    }
    const int w = widths[(r >> 50) % std::size(widths)];
    const int d = decimals[(r >> 56) % std::size(decimals)];
    const std::string got = FixedText(x, w, d).ToString();
    const std::string expected = FixedTextReference(x.ToDouble(), w, d);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << x.ToDouble() << " w=" << w << " d=" << d << ": got '" << got
                    << "', expected '" << expected << "'";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace lab
