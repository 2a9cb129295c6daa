// The fixed-point form against an independent exact reference: MPFR's first
// twelve decimal digits (rounded toward zero), then the rounding at the last
// printed place done on GMP integers.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <random>
#include <string>

#include "text_form.hpp"

#ifndef LAB_DIFF_CASES
#define LAB_DIFF_CASES 1000000
#endif

namespace lab {
namespace {

std::string Reference(Real48 x, int width, int decimals) {
  const int places = decimals > 11 ? 11 : decimals;
  std::string text;
  mpz_t t, n, scale;
  mpz_inits(t, n, scale, nullptr);
  int e = 0;
  if (x != Real48()) {
    mpfr_t v;
    mpfr_init2(v, 53);
    mpfr_set_d(v, std::fabs(x.ToDouble()), MPFR_RNDN);
    char digits[16];
    mpfr_exp_t exponent = 0;
    mpfr_get_str(digits, &exponent, 10, 12, v, MPFR_RNDZ);  // 0.D1..D12 * 10^exponent
    mpfr_clear(v);
    mpz_set_str(t, digits, 10);
    e = static_cast<int>(exponent) - 1;
  }
  // The value is T * 10^(e - 11). Round half up at 10^p, the last printed place,
  // but no finer than the 11th significant digit, 10^(e - 10).
  const int p = std::max(-places, e - 10);
  const unsigned long shift = static_cast<unsigned long>(p - e + 11);  // >= 1
  mpz_ui_pow_ui(scale, 10, shift - 1);
  mpz_mul_ui(scale, scale, 5);
  mpz_add(n, t, scale);
  mpz_ui_pow_ui(scale, 10, shift);
  mpz_fdiv_q(n, n, scale);
  // Printed: n * 10^p with `places` decimals, i.e. the integer n * 10^(p + places).
  mpz_ui_pow_ui(scale, 10, static_cast<unsigned long>(p + places));
  mpz_mul(n, n, scale);
  std::string digits(mpz_sizeinbase(n, 10) + 2, '\0');
  mpz_get_str(digits.data(), 10, n);
  digits.resize(std::char_traits<char>::length(digits.c_str()));
  if (digits.size() < static_cast<std::size_t>(places) + 1) {
    digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
  }
  if (places > 0) digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
  if (x < Real48()) text = "-";
  text += digits;
  if (text.size() < static_cast<std::size_t>(width)) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  mpz_clears(t, n, scale, nullptr);
  return text;
}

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
    const std::string expected = Reference(x, w, d);
    if (got != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << x.ToDouble() << " w=" << w << " d=" << d << ": got '" << got
                    << "', expected '" << expected << "'";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
}  // namespace lab
