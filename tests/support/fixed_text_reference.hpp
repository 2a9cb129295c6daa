// The fixed-point text form of a Real48 value (held as a double), computed
// independently of the project's own: MPFR's first twelve decimal digits
// (rounded toward zero), then the rounding at the last printed place done on
// GMP integers.
#pragma once

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace lab::testing {

inline std::string FixedTextReference(double x, int width, int decimals) {
  const int places = decimals > 11 ? 11 : decimals;
  std::string text;
  mpz_t t, n, scale;
  mpz_inits(t, n, scale, nullptr);
  int e = 0;
  if (x != 0) {
    mpfr_t v;
    mpfr_init2(v, 53);
    mpfr_set_d(v, std::fabs(x), MPFR_RNDN);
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
  // Built by appending to the left part: GCC 12 at -O3 sees a false overlap in
  // std::string::insert at offset 0 (-Wrestrict).
  std::string digits(mpz_sizeinbase(n, 10) + 2, '\0');
  mpz_get_str(digits.data(), 10, n);
  digits.resize(std::char_traits<char>::length(digits.c_str()));
  const std::size_t places_size = static_cast<std::size_t>(places);
  if (digits.size() < places_size + 1) digits = std::string(places_size + 1 - digits.size(), '0') + digits;
  if (places > 0) {
    const std::size_t point = digits.size() - places_size;
    digits = digits.substr(0, point) + "." + digits.substr(point);
  }
  text = (x < 0 ? "-" : "") + digits;
  if (text.size() < static_cast<std::size_t>(width)) text = std::string(static_cast<std::size_t>(width) - text.size(),
                                                                        ' ') + text;
  mpz_clears(t, n, scale, nullptr);
  return text;
}

}  // namespace lab::testing
