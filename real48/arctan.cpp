// ArcTan: its double core, its double-double stage and its last stage, each
// with its error analysis (the machinery and the units: function_stages.hpp).
#include "function_stages.hpp"

namespace lab::real48_detail {

namespace {

// --- The double core ---------------------------------------------------------------
//
// For |x| < 2^-7: x + x z a(z), z = x^2, the series to x^9: remainder below
// x^11/11, a relative 2^-73; rounding of the small term below 2^-66 relatively,
// the last addition half a unit.
// For 2^-7 <= |x| < 16: c = |x| to 6 significant bits, so that x c (46 bits) and
// x - c (|x - c| <= 2^(k-6) within x's binade) are exact; arctan |x| = arctan c +
// arctan t, t = (x - c) / (1 + x c), |t| <= 2^(k-6) / (1 + 2^2k) <= 2^-7, with two
// roundings (below 2^-51.9 |t|). arctan t by its series to t^9 (remainder below
// 2^-80). As arctan |x| >= 2^(k-0.4) and |t| <= 2^(k-6) for k < 0, and arctan |x|
// >= pi/4, |t| <= 2^-7 above, t's error is below 2^-57 of the result; with the
// rounding of the small sum and the last addition, below 0.7 units.
// For |x| >= 16: pi/2 - arctan w, w = 1/|x| (one rounding), |w| <= 2^-4, the
// series to w^15: remainder below w^17/17 < 2^-72; errors below 2^-56
// absolutely against a result above 1.5, and half a unit: below 0.6 units.
constexpr int kCentreKept = 47;  // 52 - 5 fraction bits: the centres' 6 significant bits

// The centre c of a, 2^-7 <= a < 16, and its cell in the table.
[[gnu::always_inline]] inline double Centre(double a, std::size_t& index) {
  const std::uint64_t centre_bits =
      (std::bit_cast<std::uint64_t>(a) + (std::uint64_t{1} << (kCentreKept - 1))) & ~((std::uint64_t{1} << kCentreKept) - 1);
  index = static_cast<std::size_t>((centre_bits >> kCentreKept) - (std::uint64_t{1023 - 7} << 5));
  return std::bit_cast<double>(centre_bits);
}

[[gnu::always_inline]] inline double ArcTanCore(double x) {  // |x| >= 2^-20
  const double a = Magnitude(x);
  double y;
  if (a < 0x1p-7) {
    const double z = x * x;
    return x + x * z * Polynomial(t::kArcTanSeries, z);
  }
  if (a < 16) {
    std::size_t index = 0;
    const double c = Centre(a, index);
    const double s = (a - c) / (1 + a * c);
    const double z = s * s;
    const double small = s * z * Polynomial(t::kArcTanSeries, z);
    y = t::kArcTanC[index].hi + (t::kArcTanC[index].lo + (s + small));
  } else {
    const double w = 1 / a;
    const double z = w * w;
    const double p = w + w * z * Polynomial(t::kArcTanSeriesLarge, z);
    y = t::kPiOver2.hi + (t::kPiOver2.lo - p);
  }
  return WithSignOf(y, x);
}

// --- The double-double stage ------------------------------------------------------
//
// The core's three ranges, each series s + s z A(z), z = s^2, with A in pairs
// to z^6 below 16 (the series to s^15) and to z^11 from 16 on (to w^25). A's
// terms lie below 1/3, its steps in pairs err by 2^-101 each of them: A to
// 2^-98 relatively, which |s z| <= 2^-14 |s| makes 2^-112 of s; the products s
// z and that times A, 2^-101 each of |s z A| <= 2^-15.6 |s|; the sum with s,
// 2^-101 (|s| + |s z A|). So the series errs below 2^-100.9 |s|, s's own
// error aside.
// - |x| < 2^-7: s = |x| exact, z exact (TwoProduct); remainder x^17/17 < 2^-116
//   |x|; arctan |x| >= |x| (1 - 2^-14.6): within 2^-100.8 relatively.
// - 2^-7 <= |x| < 16: a - c and a c exact as in the core, 1 + a c an exact
//   TwoSum, the quotient to 2^-101 of s: the series to 2^-100 |s|, remainder
//   s^17/17 < 2^-116 |s|. arctan c from the table to 2^-106, the last sum 2^-101
//   (|arctan c| + |s|). As |s| <= 2^-5.6 arctan |x| (the core's argument) and
//   arctan c <= 1.03 arctan |x|: within 2^-100.7 relatively.
// - |x| >= 16: w = 1/|x| to 2^-101 relatively (the quotient), w^2 a product:
//   the series to 2^-100 |w| <= 2^-104, remainder w^27/27 < 2^-108 |w|. pi/2 in
//   three parts (to 2^-160), two sums of 2^-101 of at most pi/2 + w: against a
//   result above 1.5, within 2^-99.7 relatively.
// The bound given, 2^-98 |y|, leaves a factor 2^1.7 or more.
Pair ArcTanPair(double x) {
  const double a = Magnitude(x);
  Pair y;
  if (a < 0x1p-7) {
    const Pair z = TwoProduct(a, a);
    y = Add(Pair{a, 0}, Mul(Mul(z, a), HornerPairs<3, 7>(t::kArcTanSeries2, z)));
  } else if (a < 16) {
    std::size_t index = 0;
    const double c = Centre(a, index);
    const Pair s = Div(Pair{a - c, 0}, TwoSum(1, a * c));
    const Pair z = Mul(s, s);
    const Pair at = Add(s, Mul(Mul(s, z), HornerPairs<3, 7>(t::kArcTanSeries2, z)));
    y = Add(Pair{t::kArcTanC[index].hi, t::kArcTanC[index].lo}, at);
  } else {
    const Pair w = Div(Pair{1, 0}, Pair{a, 0});
    const Pair z = Mul(w, w);
    const Pair at = Add(w, Mul(Mul(w, z), HornerPairs<8, 12>(t::kArcTanSeries2, z)));
    y = Add(Add(Pair{t::kPiOver2.hi, t::kPiOver2.lo}, t::kPiOver2Rest), Pair{-at.hi, -at.lo});
  }
  if (x < 0) y = {-y.hi, -y.lo};
  return y;
}

// --- The last stage ---------------------------------------------------------------
//
// arctan w for |w| <= 1, to a relative 2^-175: y0 = the core's arctan of w's
// double (within 2^-45), s and c its sine and cosine (2^-180), then arctan w =
// y0 + arctan t, t = (w c - s) / (c + w s) = tan(arctan w - y0), |t| < 2^-44, by
// its series to t^5 (remainder below 2^-300). t's error is of the order of
// 2^-185 |w|; arctan w >= 0.78 |w|.
Big BigArcTanBelowOne(const Big& w) {
  const Big one = BigFromDouble(1);
  const double y0 = ArcTanCore(BigToDouble(w));
  const Big y = BigFromDouble(y0);
  const Big s = BigSinOrCos(y, false), c = BigSinOrCos(y, true);
  const Big num = BigSub(BigMul(w, c), s);
  const Big den = BigAdd(c, BigMul(w, s));
  const Big t = BigMul(num, BigReciprocal(den));
  const Big t2 = BigMul(t, t);
  // t (1 - t^2/3 + t^4/5)
  const Big series = BigMul(t, BigAdd(one, BigMul(t2, BigSub(BigDivSmall(t2, 5), BigDivSmall(one, 3)))));
  return BigAdd(y, series);
}

// arctan x for |x| >= 2^-20; above 1, pi/2 - arctan(1/x), to 2^-170 relatively.
Big BigArcTan(double x) {
  const double a = Magnitude(x);
  Big y;
  if (a <= 1) {
    y = BigArcTanBelowOne(BigFromDouble(a));
  } else {
    y = BigSub(BigFromLimbs(t::kBigPiOver2, t::kBigPiOver2Exponent),
               BigArcTanBelowOne(BigReciprocal(BigFromDouble(a))));
  }
  if (x < 0) y = BigNegate(y);
  return y;
}

}  // namespace

template <>
struct Stages<Function::kArcTan> {
  static bool Trivial(double x, double& y) {
    if (!(Magnitude(x) < kTiny)) return false;
    y = RoundTo40(x, -SignOf(x));
    return true;
  }
  [[gnu::always_inline]] static double Core(double x, bool&) { return ArcTanCore(x); }
  static Pair Second(double x, double& bound) {
    const Pair v = ArcTanPair(x);
    bound = 0x1p-98 * Magnitude(v.hi);
    return v;
  }
  static Big Last(double x) { return BigArcTan(x); }
  static constexpr int kLastPrecision = 150;
  // |arctan x| from 2^-20.1 to pi/2.
  static constexpr bool kInsideRange = true;
};

template double Evaluate<Function::kArcTan>(double);
template struct StageSeam<Function::kArcTan>;

}  // namespace lab::real48_detail
