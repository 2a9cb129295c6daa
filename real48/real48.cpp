#include <lab48/real48.hpp>

#include <cmath>

#include "real48_double_double.hpp"

namespace lab {

using real48_detail::Access;
using real48_detail::Pack;
using real48_detail::RoundTo40;
using real48_detail::SignOf;
using real48_detail::SumRest;

namespace real48_detail {

namespace {

// The sign of a - b c where fl(b c) lies within a few units of a (a quotient's
// or a root's check): a - fl(b c) is then exact (Sterbenz), and the rest is one
// rounded subtraction, whose sign is the exact one.
int ResidualSign(double a, double b, double c) {
  const double p = b * c;
  return SignOf((a - p) - ProductError(b, c, p));
}

}  // namespace

// The remainders of a correctly rounded product, quotient and square root.
int ProductTail(double a, double b, double p) { return SignOf(ProductError(a, b, p)); }

int QuotientTail(double a, double b, double q) { return ResidualSign(a, q, b) * SignOf(b); }

double SlowSum(double x, double y) {
  const double s = x + y;
  return RoundTo40(s, SignOf(SumRest(x, y, s)));
}
double SlowProduct(double x, double y) {
  const double p = x * y;
  return RoundTo40(p, ProductTail(x, y, p));
}
double SlowQuotient(double x, double y) {
  const double q = x / y;
  return RoundTo40(q, QuotientTail(x, y, q));
}
double SlowSum(double x, double y, const char* file, unsigned line) {
  return Access::Value(Pack(SlowSum(x, y), {file, line}));
}
double SlowProduct(double x, double y, const char* file, unsigned line) {
  return Access::Value(Pack(SlowProduct(x, y), {file, line}));
}
double SlowQuotient(double x, double y, const char* file, unsigned line) {
  if (y == 0) RunError(RunErrorCode::kDivisionByZero, {file, line});
  return Access::Value(Pack(SlowQuotient(x, y), {file, line}));
}

double RoundedSqrt(double x) {
  const double s = std::sqrt(x);  // correctly rounded by IEEE 754
  return IsQuick(s) ? RoundAway(s) : RoundTo40(s, ResidualSign(x, s, s));
}

}  // namespace real48_detail

Real48 Real48::FromDouble(double x, SourcePlace where) { return Pack(RoundTo40(x, 0), where); }

Real48 Real48::FromExtended(Extended x, SourcePlace where) {
  if (x.significand() == 0) return Real48();
  // 2^top <= |x| < 2^(top + 1): below 2^-128 it is zero, from 2^127 on too large.
  const int top = x.exponent() + 63;
  if (top < -128) return Real48();
  if (top >= 127) RunError(RunErrorCode::kFloatOverflow, where);
  // The leading 53 bits, exactly, and the sign of what the 11 below them add.
  const double hi = static_cast<double>(x.significand() >> 11) * real48_detail::Pow2(x.exponent() + 11);
  const int tail = (x.significand() & 0x7FF) != 0 ? 1 : 0;
  return Pack(x.negative() ? RoundTo40(-hi, -tail) : RoundTo40(hi, tail), where);
}

Real48 real48_detail::SlowSqrt(double x, const char* file, unsigned line) {
  if (x < 0) RunError(RunErrorCode::kInvalidFloatOperation, {file, line});
  if (x == 0) return Real48();
  return Pack(real48_detail::RoundedSqrt(x), {file, line});
}

namespace {

// v truncated toward zero, exactly, without the C library: from 2^52 on every
// double is an integer, below it the conversion to a 64-bit integer truncates.
// Gives +0 for -1 < v < 1.
double Truncated(double v) {
  if (!(std::fabs(v) < 0x1p52)) return v;
  return static_cast<double>(static_cast<std::int64_t>(v));
}

}  // namespace

Real48 Int(Real48 x) { return Access::Make(Truncated(Access::Value(x))); }

Real48 Frac(Real48 x) {
  const double v = Access::Value(x);
  return Access::Make(v - Truncated(v));  // exact; x - x is +0
}

std::int32_t Trunc(Real48 x, SourcePlace where) {
  const double v = Access::Value(x);
  if (!(std::fabs(v) < 2147483648.0)) RunError(RunErrorCode::kInvalidFloatOperation, where);
  return static_cast<std::int32_t>(v);
}

std::int32_t Round(Real48 x, SourcePlace where) {
  // Halves away from zero: v + 1/2 is exact for 1/2 <= |v| < 2^31 (41 bits at most),
  // and below 1/2 it truncates to 0 whatever its rounding.
  const double v = Access::Value(x);
  const double r = Truncated(v < 0 ? v - 0.5 : v + 0.5);
  if (!(std::fabs(r) < 2147483648.0)) RunError(RunErrorCode::kInvalidFloatOperation, where);
  return static_cast<std::int32_t>(r);
}

}  // namespace lab
