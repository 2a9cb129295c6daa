#include <lab48/real48.hpp>

#include <cmath>

namespace lab {

using real48_detail::Access;
using real48_detail::Pack;
using real48_detail::RoundTo40;
using real48_detail::SignOf;
using real48_detail::SumRest;

__extension__ typedef __float128 Quad;
extern "C" Quad sqrtq(Quad);

namespace real48_detail {

namespace {

// The remainder a - b c: a double itself for the residuals below (no Real48
// operand comes near double underflow), so one fused multiply-add gives it
// exactly. Where the C library's fma is not trusted to, quadruple precision
// does: b c has at most 106 bits, and the difference is exact.
double Residual(double a, double b, double c) {
  if constexpr (kTrusted.fma) {
    return std::fma(-b, c, a);
  } else {
    return static_cast<double>(static_cast<Quad>(a) - static_cast<Quad>(b) * static_cast<Quad>(c));
  }
}

}  // namespace

// The remainders of a correctly rounded product, quotient and square root.
int ProductTail(double a, double b, double p) { return -SignOf(Residual(p, a, b)); }

int QuotientTail(double a, double b, double q) { return SignOf(Residual(a, q, b)) * SignOf(b); }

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
  return Access::Value(Pack(SlowQuotient(x, y), {file, line}));
}

double RoundedSqrt(double x) {
  // An untrusted sqrt is replaced by the quadruple one, whose nearest double is
  // within a unit of the true root: the sign of the residual still decides.
  const double s = kTrusted.sqrt ? std::sqrt(x) : static_cast<double>(sqrtq(static_cast<Quad>(x)));
  return IsQuick(s) ? RoundAway(s) : RoundTo40(s, SignOf(Residual(x, s, s)));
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

std::int32_t Round(Real48 x, SourcePlace where) {
  const double r = std::round(Access::Value(x));  // exact, halves away from zero
  if (!(std::fabs(r) < 2147483648.0)) RunError(kInvalidFloatOperation, where);
  return static_cast<std::int32_t>(r);
}

}  // namespace lab
