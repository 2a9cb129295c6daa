// Exp: its double core, its double-double stage and its last stage, each with
// its error analysis (the machinery and the units: function_stages.hpp).
#include "function_stages.hpp"

namespace lab::real48_detail {

// --- The double core ---------------------------------------------------------------
//
// x = n ln2/64 + r, n = round(x 64/ln2), |n| <= 8230 (|x| <= 89): 14 bits. kExpC1
// is ln2/64 to 40 bits, the last of which is 0: 39 significant bits, so n kExpC1
// (53 bits) is exact, and x - n kExpC1 too (Sterbenz: for n != 0 both lie
// within a factor 2). r = that - n kExpC2 has |r| <= ln2/128 + 2^-40 < 2^-7.5,
// and an error below 2^-53 |r| + 2^-86 (the rounding of n kExpC2, below 2^-34,
// and kExpC2's own error times n).
// exp x = 2^(n/64) e^r, 2^(j/64) = hi + lo to 2^-106, e^r - 1 = r + r^2 P(r)
// with the Taylor polynomial to r^5: remainder below 1.01 r^6/720 < 2^-54.4
// relatively, 0.38 units.
// y = hi + ((hi r + lo) + (hi r^2) P(r)), in this order so that only two
// additions wait for the series, and the products with hi wait for r alone:
// |hi r| < 2^-7.5 hi, and its rounding, that of its sum with lo (below
// 2^-7.49 hi) and that of the sum with the series' term (below 2^-7.4 hi) err
// below 2^-60.4 hi each; the series' term, below 2^-15 hi, errs by a few 2^-68
// hi. With the reduction's 2^-60.4 and the last addition's half a unit: below
// 1 unit. The scaling by 2^(n>>6) is applied to hi and lo first, while the
// series is evaluated: n >> 6 >= -129, and every value is far above double's
// smallest normal one and below 2^129, so each operation's result is the same
// one scaled, bit for bit.
// n is read off the bits of x 64/ln2 + 1.5 2^52, whose unit is 1 (|x 64/ln2| <
// 2^14): they are those of 1.5 2^52 plus n, so the table's index does not wait
// for the conversion of nd.
[[gnu::always_inline]] inline double ExpCore(double x) {  // |x| <= 89
  constexpr double kShifter = 0x1.8p52;
  const double shifted = x * t::kExpInvC + kShifter;
  const double nd = shifted - kShifter;
  const auto n = static_cast<std::int64_t>(Bits(shifted) - Bits(kShifter));
  const double r = (x - nd * t::kExpC1) - nd * t::kExpC2;
  const t::DoublePair& c = t::kExp2[n & 63];
  const double scale = Pow2(static_cast<int>(n >> 6));
  const double hi = c.hi * scale, lo = c.lo * scale;
  return hi + ((hi * r + lo) + (hi * (r * r)) * Polynomial(t::kExpSeries, r));
}

// --- The double-double stage ------------------------------------------------------
//
// The same reduction with ln2/64 in three parts (kExpC1 + kExpC2 + kExpC3 leaves
// less than 2^-160, n times that below 2^-147): n kExpC2 as an exact pair, x -
// n kExpC1 exact as in the core, their difference an exact TwoSum; the one
// rounded step, s.lo - (b.lo + n kExpC3), errs below 2^-113. So r is known to
// 2^-112 absolutely, |r| < 2^-7.5.
// e^r - 1 = r + r^2 P(r), P to r^10 (the series to r^12): remainder below
// r^13/13! < 2^-130. P's terms from r^4 on lie below 2^-45 of P and are summed
// in doubles (below 2^-98 of P); its four steps in pairs, 2^-101 each of terms
// no larger than P's first, 1/2: P to 2^-98 relatively, which r^2 <= 2^-15
// makes 2^-113 of r. The products r r and r^2 P add 2^-101 of r^2 P, the sum
// with r 2^-101 (|r| + |r^2 P|): e^r - 1 to 2^-100.9 |r|, below 2^-108.
// y = c + c (e^r - 1), c = 2^(j/64) to 2^-106: the product 2^-101 of |c (e^r -
// 1)| < 2^-7.5 c, the sum 2^-101 (c + that), y >= 0.994 c. In all, relatively:
// 2^-101 1.006 + 2^-106 + 2^-108 + 2^-112 (r's error) < 2^-100.6, and the
// scaling by 2^(n>>6) is exact. The bound given, 2^-96 |y|, leaves a factor 2^4.
Pair ExpPair(double x) {
  const double nd = NearestInteger(x * t::kExpInvC);
  const auto n = static_cast<std::int64_t>(nd);
  const Pair b = TwoProduct(nd, t::kExpC2);
  const Pair s = TwoSum(x - nd * t::kExpC1, -b.hi);
  const Pair r = FastTwoSum(s.hi, s.lo - (b.lo + nd * t::kExpC3));
  const Pair em1 = Add(r, Mul(Mul(r, r), HornerPairs<4, 11>(t::kExpSeries2, r)));
  const t::DoublePair& c = t::kExp2[n & 63];
  const Pair y = Add(Pair{c.hi, c.lo}, Mul(Pair{c.hi, c.lo}, em1));
  const double scale = Pow2(static_cast<int>(n >> 6));
  return {y.hi * scale, y.lo * scale};
}

// --- The last stage ---------------------------------------------------------------
//
// e^x for |x| <= 90, to a relative 2^-170: x = k ln2 + r, |r| < 0.35 with an
// error below 128 * 2^-191 (ln 2's and the product's truncation); e^(r/2^10) by
// its Taylor series to the 14th power (remainder below 2^-212), each of the 14
// steps off by at most 3 units of 2^-191; squared ten times, which multiplies
// the relative error by 2^10: below 2^-174 in all.
Big BigExp(const Big& x) {
  const Big one = BigFromDouble(1);
  const double kd = NearestInteger(BigToDouble(x) * 0x1.71547652b82fep0);
  const Big r = BigScale(BigSub(x, BigMul(BigFromDouble(kd), BigFromLimbs(t::kBigLn2, t::kBigLn2Exponent))), -10);
  Big sum = one;
  for (std::uint32_t n = 14; n >= 1; --n) sum = BigAdd(one, BigDivSmall(BigMul(r, sum), n));
  for (int i = 0; i < 10; ++i) sum = BigMul(sum, sum);
  return BigScale(sum, static_cast<int>(kd));
}

template <>
struct Stages<Function::kExp> {
  // Beyond what Exp accepts (which the tests reach): overflow, or zero below
  // e^-89 < 2^-128.
  static bool Trivial(double x, double& y) {
    if (!(Magnitude(x) > 89)) return false;
    y = x > 0 ? kOverflow : 0.0;
    return true;
  }
  [[gnu::always_inline]] static double Core(double x, bool&) { return ExpCore(x); }
  static Pair Second(double x, double& bound) {
    const Pair v = ExpPair(x);
    bound = 0x1p-96 * Magnitude(v.hi);
    return v;
  }
  static Big Last(double x) { return BigExp(BigFromDouble(x)); }
  static constexpr int kLastPrecision = 150;
  // Results from 2^-129 to 2^129: the range test is needed.
  static constexpr bool kInsideRange = false;
};

template double Evaluate<Function::kExp>(double);
template struct StageSeam<Function::kExp>;

}  // namespace lab::real48_detail
