// Ln: its double core, its double-double stage and its last stage, each with
// its error analysis (the machinery and the units: function_stages.hpp).
#include "function_stages.hpp"

namespace lab::real48_detail {

namespace {

// --- The double core ---------------------------------------------------------------
//
// Near 1 (|x - 1| < 2^-6): r = x - 1 is exact (Sterbenz), ln(1 + r) = r + r^2 q(r)
// with q the Taylor series to r^10: remainder below |r|^11/11 < 2^-60 |r|. The
// terms after r err by about 2^-52 r^2/2 < 2^-59 |r|, the last addition by half
// a unit: below 0.6 units, as |ln x| >= |r| (1 - 2^-7).
// Elsewhere x = 2^e m, m in [1, 2), its cell i = the top 9 fraction bits, and
// 1/c of 13 bits (within 2^-13 of the cell's centre's, relatively): m/c (40 +
// 13 bits) is exact, r = m/c - 1 too (Sterbenz), |r| < 2^-10 + 2^-13, below
// 2^-9.94 at the cells' ends (the generator's table; r is linear in m).
// ln x = e ln2 + ln c + ln(1 + r): ln2 and ln c are held as multiples of 2^-44
// plus a rest, so e ln2_hi + lnc_hi (|e| <= 128) is exact (e ln2 comes from a
// table of e ln2_hi and fl(e ln2_lo), one load for two products); ln(1 + r) by its
// Taylor series to r^5, whose terms alternate and fall: remainder below
// |r|^6/6 < 2^-62.2. The small part, below 2^-9.9, errs by below 2^-61.8
// absolutely (the roundings of r + r^2 q and of its sum with e ln2_lo + lnc_lo,
// 2^-62.9 each, those of r^2 q and of e ln2_lo + lnc_lo below 2^-70); with the
// remainder below 2^-60.7, 0.31 units of the smallest result here (|ln x| >=
// 2^-6.03, a unit 2^-59 or more), and the last addition's half a unit: in all
// below 0.85 units.
constexpr double kNearOne = 0x1p-6;

[[gnu::always_inline]] inline double LnCore(double x) {  // x > 0; exactly 0 at x = 1
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  // |x - 1| < kNearOne, tested on the bits: 1 - 2^-6 < x < 1 + 2^-6.
  constexpr std::uint64_t kBelow = std::bit_cast<std::uint64_t>(1 - kNearOne);
  constexpr std::uint64_t kAbove = std::bit_cast<std::uint64_t>(1 + kNearOne);
  if (bits - (kBelow + 1) < kAbove - kBelow - 1) [[unlikely]] {
    const double r = x - 1;
    return r + r * r * Polynomial(t::kLnSeriesNearOne, r);
  }
  const double m = std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52));
  const auto i = static_cast<std::size_t>((bits >> 43) & 511);
  const double r = m * t::kLnInvC[i] - 1;
  const double q = Polynomial(t::kLnSeries, r);
  // e ln2 from its table, as e kLn2.hi and e kLn2.lo would give it. x is a
  // Real48 value, or a later stage's m: -128 <= e <= 126.
  const t::DoublePair& e_ln2 = t::kLnE[((bits >> 52) - (1023 - 128)) & 255];
  const double high = e_ln2.hi + t::kLnC[i].hi;
  const double low = (e_ln2.lo + t::kLnC[i].lo) + (r + r * r * q);
  return high + low;
}

// x > 0 as 2^e m with m in [3/4, 3/2), both exact: the later stages' split,
// which keeps ln m small on either side of 1.
struct LnSplit {
  int e;
  double m;
};
LnSplit SplitNearOne(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  LnSplit s{static_cast<int>(bits >> 52) - 1023,
            std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52))};
  if (s.m >= 1.5) {
    s.m *= 0.5;
    ++s.e;
  }
  return s;
}

// --- The double-double stage ------------------------------------------------------
//
// Near 1 (|x - 1| < 2^-6): ln(1 + r) = r + r^2 Q(r) for the exact r = x - 1, Q
// to r^16 (the series to r^18): remainder below |r|^19/19 < 2^-108 |r|. Q's
// terms from r^8 on lie below 2^-47 of Q, in doubles; its eight steps in pairs
// err by 2^-101 each of terms no larger than Q's first, 1/2: Q to 2^-97
// relatively, which r^2 < 2^-6 |r| makes 2^-104 of r. r r is exact, the
// product with Q errs 2^-101 of it, the sum with r 2^-101 (|r| + |r^2 Q|). In
// all below 2^-100.6 |r|, and |ln x| >= |r| (1 - 2^-7): within 2^-100.5
// relatively; the bound given is 2^-98 |y|.
// Elsewhere x = 2^e m, m in [3/4, 3/2), y0 the core's ln m (within 0.85 units of
// ln m, |ln m| < 0.41: |y0 - ln m| < 2^-53), t = m e^-y0 - 1 = e^(ln m - y0) - 1,
// |t| < 2^-49. e^-y0 to 2^-100.6 (ExpPair), its product with m 2^-101 of
// about 1, the sum with -1 2^-101 of about 2 (exact by Sterbenz but for the
// pair's tail): t to 2^-99.2 absolutely. ln(1 + t) = t - t^2/2 + ..., the series
// to t^2: remainder below |t|^3/3 < 2^-148, t^2/2 from t's high part (its low
// part adds below 2^-150) rounded once, below 2^-152, and the sum 2^-101 of
// |t|: ln(1 + t) to 2^-99.1. e ln2 + y0 as an exact TwoSum of e ln2_hi (a
// multiple of 2^-44 below 2^8 times 2^-0.5: exact) and y0, plus e ln2_lo's
// exact product; two sums of 2^-101 each of |e ln2| + |y0| + |ln(1 + t)|, and e
// times ln 2's rest rounded once (below 2^-148) with less than 2^-149 left out.
// In all below 2^-99.1 + 2^-100 |e ln2 + y0| + 2^-147: the bound given, 2^-94
// + 2^-97 |y|, leaves a factor 2^3 on either part (|y| >= |e ln2 + y0| -
// 2^-49).
Pair LnPair(double x, double& bound) {
  const double r = x - 1;
  if (Magnitude(r) < kNearOne) {
    const Pair y = Add(Pair{r, 0}, Mul(TwoProduct(r, r), HornerPairs<8, 17>(t::kLnSeries2, Pair{r, 0})));
    bound = 0x1p-98 * Magnitude(y.hi);
    return y;
  }
  const auto [e, m] = SplitNearOne(x);
  const double y0 = m == 1 ? 0 : LnCore(m);
  const Pair tt = Add(Mul(ExpPair(-y0), m), -1.0);
  const Pair l = Add(tt, -0.5 * tt.hi * tt.hi);
  const double ed = e;
  Pair y = Add(TwoSum(ed * t::kLn2.hi, y0), TwoProduct(ed, t::kLn2.lo));
  y = Add(Add(y, l), ed * t::kLn2Rest);
  bound = 0x1p-94 + 0x1p-97 * Magnitude(y.hi);
  return y;
}

// --- The last stage ---------------------------------------------------------------
//
// ln x for x > 0, x != 1, to 2^-165 absolutely, so relatively to 2^-124 at worst
// (|ln x| >= 2^-41 for a Real48 x != 1). x = 2^e m, m in [3/4, 3/2); y0 the
// core's ln m (within 2^-50); t = m e^-y0 - 1, |t| < 2^-49, known to 2^-169
// (BigExp's 2^-170 relatively); ln x = e ln2 + y0 + ln(1 + t), the series to
// t^4 (remainder below 2^-240), each of its steps and e ln2 off by a few
// units of 2^-191 of operands below 2^7.
Big BigLn(double x) {
  const Big one = BigFromDouble(1);
  const auto [e, m] = SplitNearOne(x);
  const double y0 = m == 1 ? 0 : LnCore(m);
  const Big t = BigSub(BigMul(BigFromDouble(m), BigExp(BigFromDouble(-y0))), one);
  // t - t^2/2 + t^3/3 - t^4/4 = t (1 - t (1/2 - t (1/3 - t/4)))
  const Big inner = BigSub(BigDivSmall(one, 3), BigDivSmall(t, 4));
  const Big series = BigMul(t, BigSub(one, BigMul(t, BigSub(BigDivSmall(one, 2), BigMul(t, inner)))));
  const Big ln2 = BigFromLimbs(t::kBigLn2, t::kBigLn2Exponent);
  return BigAdd(BigAdd(BigMul(BigFromDouble(e), ln2), BigFromDouble(y0)), series);
}

}  // namespace

template <>
struct Stages<Function::kLn> {
  // None: at x = 1 the core gives r = 0 and exactly 0, which the quick test
  // takes (its dropped bits are 0) and RoundAway keeps.
  static bool Trivial(double, double&) { return false; }
  [[gnu::always_inline]] static double Core(double x, bool&) { return LnCore(x); }
  static Pair Second(double x, double& bound) { return LnPair(x, bound); }
  static Big Last(double x) { return BigLn(x); }
  static constexpr int kLastPrecision = 120;
  // |ln x| from 2^-41 to 89, or 0 at x = 1.
  static constexpr bool kInsideRange = true;
};

template double Evaluate<Function::kLn>(double);
template struct StageSeam<Function::kLn>;

}  // namespace lab::real48_detail
