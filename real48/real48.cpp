#include <lab48/real48.hpp>

#include <cmath>

namespace lab {

using real48_detail::Access;
using real48_detail::Pack;
using real48_detail::RoundTo40;
using real48_detail::SignOf;

namespace real48_detail {

// The remainders of a correctly rounded product and quotient are doubles
// themselves (no Real48 operand comes near double underflow), so one fused
// multiply-add gives each exactly.
int ProductTail(double a, double b, double p) { return SignOf(std::fma(a, b, -p)); }

int QuotientTail(double a, double b, double q) { return SignOf(std::fma(-q, b, a)) * SignOf(b); }

double SlowSum(double x, double y) {
  const double s = x + y;
  return RoundTo40(s, SumTail(x, y, s));
}
double SlowProduct(double x, double y) {
  const double p = x * y;
  return RoundTo40(p, ProductTail(x, y, p));
}
double SlowQuotient(double x, double y) {
  const double q = x / y;
  return RoundTo40(q, QuotientTail(x, y, q));
}
Real48 SlowSum(double x, double y, const char* file, unsigned line) { return Pack(SlowSum(x, y), {file, line}); }
Real48 SlowProduct(double x, double y, const char* file, unsigned line) {
  return Pack(SlowProduct(x, y), {file, line});
}
Real48 SlowQuotient(double x, double y, const char* file, unsigned line) {
  return Pack(SlowQuotient(x, y), {file, line});
}

// The residual of a correctly rounded square root is exact as well.
double RoundedSqrt(double x) {
  const double s = std::sqrt(x);
  return IsQuick(s) ? RoundAway(s) : RoundTo40(s, SignOf(std::fma(-s, s, x)));
}

}  // namespace real48_detail

Real48 Real48::FromDouble(double x, SourcePlace where) { return Pack(RoundTo40(x, 0), where); }

static_assert(std::numeric_limits<long double>::digits >= 64, "extended precision needs a 64-bit significand");

Real48 Real48::FromExtended(long double x, SourcePlace where) {
  // The nearest double, and the sign of what it misses, which long double holds exactly.
  const double hi = static_cast<double>(x);
  const long double rest = x - static_cast<long double>(hi);
  return Pack(RoundTo40(hi, rest > 0 ? 1 : rest < 0 ? -1 : 0), where);
}

Real48 real48_detail::SlowSqrt(double x, const char* file, unsigned line) {
  if (x < 0) RunError(kInvalidFloatOperation, {file, line});
  if (x == 0) return Real48();
  return Pack(real48_detail::RoundedSqrt(x), {file, line});
}

Real48 Int(Real48 x) { return Access::Make(std::trunc(Access::Value(x)) + 0.0); }  // + 0.0 turns -0 into 0

Real48 Frac(Real48 x) {
  const double v = Access::Value(x);
  return Access::Make(v - std::trunc(v));  // exact; x - x is +0
}

std::int32_t Trunc(Real48 x, SourcePlace where) {
  const double v = Access::Value(x);
  if (!(std::fabs(v) < 2147483648.0)) RunError(kInvalidFloatOperation, where);
  return static_cast<std::int32_t>(v);
}

}  // namespace lab
