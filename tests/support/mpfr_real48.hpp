// Six-byte real arithmetic computed by MPFR, independently of Real48: each
// result is the exact value rounded to 40 bits with ties away from zero,
// zero when the exact value lies below 2^-128, and kOverflow when the rounded
// magnitude reaches 2^127. Values are held as doubles (every Real48 is one).
#pragma once

#include <mpfr.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace lab::testing {

inline constexpr double kMpfrOverflow = std::numeric_limits<double>::infinity();

class Mpfr {
 public:
  explicit Mpfr(mpfr_prec_t precision) { mpfr_init2(value_, precision); }
  // v exactly: every double argument here is a Real48 value.
  Mpfr(double v, mpfr_prec_t precision) : Mpfr(precision) { mpfr_set_d(value_, v, MPFR_RNDN); }
  Mpfr(const Mpfr&) = delete;
  Mpfr& operator=(const Mpfr&) = delete;
  ~Mpfr() { mpfr_clear(value_); }
  mpfr_ptr get() { return value_; }

 private:
  mpfr_t value_;
};

// An exact operation: writes its result rounded in `rnd` to `rop` and returns
// MPFR's ternary value.
using MpfrOperation = std::function<int(mpfr_ptr rop, mpfr_rnd_t rnd)>;

inline int CallMpfrOperation(mpfr_ptr rop, const MpfrOperation* op, mpfr_rnd_t rnd) { return (*op)(rop, rnd); }

inline double RoundAsReal48(const MpfrOperation& op) {
  // Rounded away from zero, the result is below 2^-128 (or equal to it but not
  // exact) exactly when the exact value is below 2^-128.
  Mpfr away(64);
  const int inexact = op(away.get(), MPFR_RNDA);
  if (mpfr_zero_p(away.get())) return 0.0;
  Mpfr power(2);
  mpfr_set_ui_2exp(power.get(), 1, -128, MPFR_RNDN);
  const int against_min = mpfr_cmpabs(away.get(), power.get());
  if (against_min < 0 || (against_min == 0 && inexact != 0)) return 0.0;

  // mpfr_round_nearest_away needs emin above its least value, which it is by
  // default only where mpfr_exp_t has 64 bits; no Real48 comes near either.
  if (mpfr_get_emin() <= mpfr_get_emin_min()) mpfr_set_emin(mpfr_get_emin_min() + 1);
  Mpfr nearest(40);
  mpfr_round_nearest_away(CallMpfrOperation, nearest.get(), &op);
  mpfr_set_ui_2exp(power.get(), 1, 127, MPFR_RNDN);
  if (mpfr_cmpabs(nearest.get(), power.get()) >= 0) return kMpfrOverflow;
  return mpfr_get_d(nearest.get(), MPFR_RNDN) + 0.0;  // exact: 40 bits
}

// The operations the programs use, on Real48 values held as doubles.
namespace mpfr48 {

inline double Binary(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t), double x, double y) {
  Mpfr a(x, 53), b(y, 53);
  return RoundAsReal48([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return f(rop, a.get(), b.get(), rnd); });
}
inline double Unary(int (*f)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t), double x) {
  Mpfr a(x, 53);
  return RoundAsReal48([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return f(rop, a.get(), rnd); });
}

inline double Add(double x, double y) { return Binary(mpfr_add, x, y); }
inline double Sub(double x, double y) { return Binary(mpfr_sub, x, y); }
inline double Mul(double x, double y) { return Binary(mpfr_mul, x, y); }
inline double Div(double x, double y) { return Binary(mpfr_div, x, y); }
inline double Sqr(double x) { return Unary(mpfr_sqr, x); }
inline double Sqrt(double x) { return Unary(mpfr_sqrt, x); }
inline double Sin(double x) { return Unary(mpfr_sin, x); }
inline double Cos(double x) { return Unary(mpfr_cos, x); }
inline double Ln(double x) { return Unary(mpfr_log, x); }
inline double Exp(double x) { return Unary(mpfr_exp, x); }
inline double Int(double x) { return std::trunc(x) + 0.0; }  // exact
inline double Frac(double x) { return x - std::trunc(x); }   // exact

// The Real48 nearest to a decimal. (mpfr_strtofr, unlike mpfr_set_str, returns
// the ternary value that the rounding needs.)
inline double Decimal(const std::string& text) {
  return RoundAsReal48([&](mpfr_ptr rop, mpfr_rnd_t rnd) { return mpfr_strtofr(rop, text.c_str(), nullptr, 10, rnd); });
}

}  // namespace mpfr48

}  // namespace lab::testing
