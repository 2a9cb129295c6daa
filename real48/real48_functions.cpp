// The standard functions of Real48, correctly rounded.
//
// Each is evaluated in double first. The result is within a few units in the last
// place of the true value; unless that interval holds a 40-bit rounding boundary,
// its rounding is the true value's. Otherwise (about once in a thousand calls) the
// function is evaluated again in long double (64 bits), and then in __float128
// (113 bits). A double or long double function of a C library not trusted to
// keep its bound (kTrusted) is skipped: its stage goes straight to the next.
// None of the five functions has an exact half-way result for a
// Real48 argument other than the trivial ones handled up front (their values are
// transcendental), so the wider stages only have to see far enough past the 40th
// bit; the double, long double and quadruple functions reduce sine and cosine
// arguments exactly over the whole range.
#include <cmath>

#include <lab48/real48.hpp>

#include "real48_stages.hpp"

namespace lab {

namespace {

__extension__ typedef __float128 Quad;

extern "C" {
Quad sinq(Quad);
Quad cosq(Quad);
Quad expq(Quad);
Quad logq(Quad);
Quad atanq(Quad);
Quad nextafterq(Quad, Quad);
}

// Error bounds, in units in the last place of each format, taken well above the
// documented errors of the libraries (below 1 for double, about 1 to 2 for the
// wider formats) so that a bound is never the thing that is wrong. The double
// one, kFunctionUlps, is the header's: the inline common path uses it; the long
// double one is real48_stages.hpp's.
using real48_detail::kLongDoubleUlps;
constexpr int kQuadUlps = 8;

// The 40-bit rounding of a wider value: its nearest double and the sign of the rest.
template <class Wide>
double RoundWide(Wide v) {
  const double hi = static_cast<double>(v);
  const Wide rest = v - static_cast<Wide>(hi);
  return real48_detail::RoundTo40(hi, rest > 0 ? 1 : rest < 0 ? -1 : 0);
}

// The rounding of the true value if every value within `ulps` of y rounds alike.
template <class Wide, class Next>
bool Decide(Wide y, int ulps, Next next, double& rounded) {
  const Wide kHuge = static_cast<Wide>(std::numeric_limits<double>::max());  // far beyond any result
  Wide below = y, above = y;
  for (int i = 0; i < ulps; ++i) {
    below = next(below, -kHuge);
    above = next(above, kHuge);
  }
  const double a = RoundWide(below);
  const double b = RoundWide(above);
  if (std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b)) return false;
  rounded = a;
  return true;
}

template <real48_detail::Function F>
double InDouble(double x) {
  if constexpr (F == real48_detail::Function::kSin) return std::sin(x);
  if constexpr (F == real48_detail::Function::kCos) return std::cos(x);
  if constexpr (F == real48_detail::Function::kLn) return std::log(x);
  if constexpr (F == real48_detail::Function::kExp) return std::exp(x);
  if constexpr (F == real48_detail::Function::kArcTan) return std::atan(x);
}

long double InLongDouble(real48_detail::Function f, long double x) {
  switch (f) {
    case real48_detail::Function::kSin: return sinl(x);
    case real48_detail::Function::kCos: return cosl(x);
    case real48_detail::Function::kLn: return logl(x);
    case real48_detail::Function::kExp: return expl(x);
    case real48_detail::Function::kArcTan: return atanl(x);
  }
  return 0;
}

Quad InQuad(real48_detail::Function f, Quad x) {
  switch (f) {
    case real48_detail::Function::kSin: return sinq(x);
    case real48_detail::Function::kCos: return cosq(x);
    case real48_detail::Function::kLn: return logq(x);
    case real48_detail::Function::kExp: return expq(x);
    case real48_detail::Function::kArcTan: return atanq(x);
  }
  return 0;
}

// sin x = x (1 - x^2/6 + ...) and arctan x = x (1 - x^2/3 + ...) lie within a
// relative 2^-41 of x below this bound, on x's side of zero: they round to x, or
// to zero at x = 2^-128.
constexpr double kOddIsArgument = 0x1p-20;

constexpr bool TrustsDouble(real48_detail::Function f) {
  using real48_detail::kTrusted;
  switch (f) {
    case real48_detail::Function::kSin: return kTrusted.sin;
    case real48_detail::Function::kCos: return kTrusted.cos;
    case real48_detail::Function::kLn: return kTrusted.log;
    case real48_detail::Function::kExp: return kTrusted.exp;
    case real48_detail::Function::kArcTan: return kTrusted.atan;
  }
  return false;
}

constexpr bool TrustsLongDouble(real48_detail::Function f) {
  using real48_detail::kTrusted;
  switch (f) {
    case real48_detail::Function::kSin: return kTrusted.sinl;
    case real48_detail::Function::kCos: return kTrusted.cosl;
    case real48_detail::Function::kLn: return kTrusted.logl;
    case real48_detail::Function::kExp: return kTrusted.expl;
    case real48_detail::Function::kArcTan: return kTrusted.atanl;
  }
  return false;
}

// The stages after the quick test of the double result y, kept out of line so
// that the common path stays small: the exact test of y (stage 0), long double
// (stage 1) and __float128 (stage 2), from stage `first` on; y is used only by
// stage 0, which is taken only for a trusted double function.
[[gnu::noinline]] double Refine(real48_detail::Function f, double x, double y, int first) {
  double rounded = 0;
  if (first <= 0 && TrustsDouble(f) &&
      Decide(
          y, static_cast<int>(real48_detail::kFunctionUlps), [](double v, double to) { return std::nextafter(v, to); },
          rounded)) {
    return rounded;
  }
  if (first <= 1 && TrustsLongDouble(f)) {
    const long double wide = InLongDouble(f, static_cast<long double>(x));
    if (Decide(wide, kLongDoubleUlps, [](long double v, long double to) { return std::nextafter(v, to); },
               rounded)) {
      return rounded;
    }
  }
  const Quad widest = InQuad(f, static_cast<Quad>(x));
  if (Decide(widest, kQuadUlps, [](Quad v, Quad to) { return nextafterq(v, to); }, rounded)) return rounded;
  // Past the 113th bit nothing is left to compare; no 40-bit case is known to get here.
  return RoundWide(widest);
}

}  // namespace

namespace real48_detail {

double EvaluateFrom(Function f, double x, int first_stage) {
  if (first_stage > 0) return Refine(f, x, 0, first_stage);
  if (f == Function::kExp && std::fabs(x) >= kExpLimit) {
    // Beyond what Exp accepts, the values themselves: overflow, or zero below.
    if (!kTrusted.exp) return Refine(f, x, 0, 1);
    const double y = InDouble<Function::kExp>(x);
    return IsQuick<kFunctionUlps>(y) ? RoundAway(y) : Refine(f, x, y, 0);
  }
  const Real48 v = Real48::FromDouble(x);
  switch (f) {
    case Function::kSin: return Sin(v).ToDouble();
    case Function::kCos: return Cos(v).ToDouble();
    case Function::kLn: return Ln(v).ToDouble();
    case Function::kExp: return Exp(v).ToDouble();
    case Function::kArcTan: return ArcTan(v).ToDouble();
  }
  return 0;
}

Real48 SlowFunction(Function f, double x, const char* file, unsigned line) {
  const SourcePlace where{file, line};
  switch (f) {
    case Function::kSin:
      // Also sin 0 = 0 exactly: the tail then has no sign.
      if (std::fabs(x) < kOddIsArgument) return Access::Make(RoundTo40(x, -SignOf(x)));
      break;
    case Function::kArcTan:
      // Also arctan 0 = 0 exactly.
      if (std::fabs(x) < kOddIsArgument) return Access::Make(RoundTo40(x, -SignOf(x)));
      break;
    case Function::kCos:
      if (x == 0) return Real48(1);
      break;
    case Function::kLn:
      if (x <= 0) RunError(kInvalidFloatOperation, where);
      if (x == 1) return Real48();
      break;
    case Function::kExp:
      if (std::fabs(x) >= kExpLimit) RunError(kFloatOverflow, where);
      if (x == 0) return Real48(1);
      break;
  }
  if (!TrustsDouble(f)) return Pack(Refine(f, x, 0, 1), where);
  double y = 0;
  switch (f) {
    case Function::kSin: y = InDouble<Function::kSin>(x); break;
    case Function::kCos: y = InDouble<Function::kCos>(x); break;
    case Function::kLn: y = InDouble<Function::kLn>(x); break;
    case Function::kExp: y = InDouble<Function::kExp>(x); break;
    case Function::kArcTan: y = InDouble<Function::kArcTan>(x); break;
  }
  return Pack(Refine(f, x, y, 0), where);
}

}  // namespace real48_detail

}  // namespace lab
