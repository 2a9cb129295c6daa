// The standard functions of Real48, correctly rounded, from double operations
// and integer arithmetic alone: no function of the C library.
//
// Each function has a double core: y, within kCoreUlps units in the last place
// of y of the true value, so that the quick test (IsQuick) with that margin
// tells when y's 40-bit rounding is the true value's. Where it cannot tell
// (about once in a thousand calls), the last stage evaluates the function again
// with 192-bit integer arithmetic (lab48/real48_big.hpp) and decides by an interval
// test on its bits.
//
// None of the five functions has an exact half-way result at a Real48 argument
// other than the trivial ones handled first (their values are transcendental),
// so the last stage only has to see far enough past the 40th bit. How far: for
// N arguments in a binade, the true values fall, as far as anyone knows, like
// random numbers about the 40-bit boundaries, so the nearest one comes within
// about 2^-40 / N of a boundary, relatively. Over all 2^47 Real48 arguments the
// hardest case is then expected near 2^-88. The last stage is good to 2^-120
// relatively at worst (the logarithm near 1; 2^-150 elsewhere): the chance that
// any Real48 argument is left undecided is about 2^47 * 2^-(120 - 41) = 2^-32,
// and an undecided call is still given the stage's rounding. The tests count
// the calls that reach the stage and those it leaves undecided.
//
// Units: an error of e units means |y - f(x)| <= e ulp(y), ulp(y) = 2^(k - 52)
// for 2^k <= |y| < 2^(k+1). A relative error of at most 2^-51 is at most 4 units.
// Rounding errors of a double operation are written d (|d| <= 2^-53 relatively).
#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include <lab48/real48.hpp>

#include <lab48/real48_big.hpp>
#include "real48_double_double.hpp"
#include <lab48/real48_stages.hpp>
#include "real48_tables.hpp"

namespace lab::real48_detail {

namespace {

namespace t = tables;

constexpr std::uint64_t kCoreUlps = 4;

// x rounded to an integer, as a double, for |x| < 2^51: the addition rounds.
double NearestInteger(double x) {
  constexpr double kShifter = 0x1.8p52;
  return (x + kShifter) - kShifter;
}

// c[0] + z c[1] + ... + z^(N-1) c[N-1] by Estrin's scheme, unrolled: pairs
// c[2i] + z c[2i+1], then the same on the pairs with z^2, and so on, so that
// the latency grows with log N. The terms fall fast (z is small), so its
// rounding errors are those of Horner's order: a few units of the polynomial's
// last place.
template <std::size_t N, std::size_t... I>
[[gnu::always_inline]] inline std::array<double, (N + 1) / 2> EstrinPairs(const std::array<double, N>& c, double z,
                                                                         std::index_sequence<I...>) {
  return {(2 * I + 1 < N ? c[2 * I] + z * c[2 * I + 1 < N ? 2 * I + 1 : 0] : c[2 * I])...};
}
template <std::size_t N>
[[gnu::always_inline]] inline double Estrin(const std::array<double, N>& c, double z) {
  if constexpr (N == 1) {
    return c[0];
  } else {
    return Estrin(EstrinPairs(c, z, std::make_index_sequence<(N + 1) / 2>{}), z * z);
  }
}
template <std::size_t N>
[[gnu::always_inline]] inline double Polynomial(const double (&c)[N], double z) {
  return Estrin(std::to_array(c), z);
}

double Magnitude(double x) { return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & ~kSignBit); }

double WithSignOf(double y, double x) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) | (std::bit_cast<std::uint64_t>(x) & kSignBit));
}

// Below 2^-20, sin x = x (1 - x^2/6 + ...) and arctan x = x (1 - x^2/3 + ...) lie
// within a relative 2^-42 of x on its side of zero, so they round to x (or to
// zero at |x| = 2^-128); cos x = 1 - x^2/2 + ... lies above 1 - 2^-41, the
// half-way point below 1, so it rounds to 1.
constexpr double kTiny = 0x1p-20;

// --- exp --------------------------------------------------------------------------
//
// x = n ln2/64 + r, n = round(x 64/ln2), |n| <= 8230 (|x| <= 89), so n * kExpC1
// (40 bits) is exact, and x - n kExpC1 too (Sterbenz: for n != 0 both lie within
// a factor 2). r = that - n kExpC2 has |r| <= ln2/128 + 2^-40 < 2^-7.5, and an
// error below 2^-53 |r| + 2^-86 (the rounding of n kExpC2, below 2^-34, and
// kExpC2's own error times n).
// exp x = 2^(n/64) e^r, 2^(j/64) = hi + lo to 2^-106, e^r - 1 = p(r) with the
// Taylor polynomial to r^5: remainder below 1.01 r^6/720 < 2^-54.4 relatively,
// 0.38 units; its evaluation errs by about d r^2/2 < 2^-68.
// y = hi + (lo + hi p) 2^(n>>6): the inner sum errs below 2^-60 relatively, the
// last addition by half a unit, the reduction by 2^-60.4: in all below 1 unit.
[[gnu::always_inline]] inline double ExpCore(double x) {  // |x| <= 89
  const double nd = NearestInteger(x * t::kExpInvC);
  const auto n = static_cast<std::int64_t>(nd);
  const double r = (x - nd * t::kExpC1) - nd * t::kExpC2;
  const double p = r + r * r * Polynomial(t::kExpSeries, r);
  const t::DoublePair& c = t::kExp2[n & 63];
  const double y = c.hi + (c.lo + c.hi * p);
  return y * Pow2(static_cast<int>(n >> 6));  // n >> 6 >= -129: exact
}

// --- ln ---------------------------------------------------------------------------
//
// Near 1 (|x - 1| < 2^-6): r = x - 1 is exact (Sterbenz), ln(1 + r) = r + r^2 q(r)
// with q the Taylor series to r^10: remainder below |r|^11/11 < 2^-60 |r|. The
// terms after r err by about 2^-52 r^2/2 < 2^-59 |r|, the last addition by half
// a unit: below 0.6 units, as |ln x| >= |r| (1 - 2^-7).
// Elsewhere x = 2^e m, m in [1, 2), its cell i = the top 7 fraction bits, and
// 1/c of 13 bits: m/c (40 + 13 bits) is exact, r = m/c - 1 too (Sterbenz), |r| <
// 2^-8 + 2^-13 < 2^-7.9. ln x = e ln2 + ln c + ln(1 + r): ln2 and ln c are held
// as multiples of 2^-44 plus a rest, so e ln2_hi + lnc_hi (|e| <= 128) is exact;
// ln(1 + r) by its Taylor series to r^7, remainder below r^8/8 < 2^-66. The
// small part errs by below 2^-60 absolutely (its own rounding and that of r +
// r^2 q), the last addition by half a unit; as |ln x| >= 2^-6.03 here, in all
// below 1.1 units.
constexpr double kNearOne = 0x1p-6;

[[gnu::always_inline]] inline double LnCore(double x) {  // x > 0, x != 1
  const double r0 = x - 1;
  if (Magnitude(r0) < kNearOne) {
    const double r = r0;
    return r + r * r * Polynomial(t::kLnSeriesNearOne, r);
  }
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int e = static_cast<int>(bits >> 52) - 1023;
  const double m = std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52));
  const auto i = static_cast<std::size_t>((bits >> 45) & 127);
  const double r = m * t::kLnInvC[i] - 1;
  const double q = Polynomial(t::kLnSeries, r);
  const double ed = e;
  const double high = ed * t::kLn2.hi + t::kLnC[i].hi;
  const double low = (ed * t::kLn2.lo + t::kLnC[i].lo) + (r + r * r * q);
  return high + low;
}

// --- arctan -----------------------------------------------------------------------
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
[[gnu::always_inline]] inline double ArcTanCore(double x) {  // |x| >= 2^-20
  const double a = Magnitude(x);
  double y;
  if (a < 0x1p-7) {
    const double z = x * x;
    return x + x * z * Polynomial(t::kArcTanSeries, z);
  }
  if (a < 16) {
    constexpr int kKept = 47;  // 52 - 5 fraction bits
    const std::uint64_t centre_bits =
        (std::bit_cast<std::uint64_t>(a) + (std::uint64_t{1} << (kKept - 1))) & ~((std::uint64_t{1} << kKept) - 1);
    const double c = std::bit_cast<double>(centre_bits);
    const auto index = static_cast<std::size_t>((centre_bits >> kKept) - (std::uint64_t{1023 - 7} << 5));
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

// --- sin, cos ---------------------------------------------------------------------
//
// |x| = (k + f) pi/2, r = f pi/2, |r| <= pi/4 + 2^-30 < 0.79.
// Below pi/4, r = |x| exactly. Below 2^20, Cody and Waite: k = round(|x| 2/pi) <
// 2^20, pi/2 = A + B + C + (below 2^-121), A and B of 33 bits, so k A and k B are
// exact, |x| - k A too (Sterbenz), and (|x| - k A) - k B is split exactly into a
// sum and its rest; r = rh + rl with an error below 2^-99.4 (k C's rounding, C's
// rest times k). Where |rh| < 2^-40 that is too much, relatively: such a call
// goes to the last stage (a Real48 below 2^20 so near a multiple of pi/2 is rare).
// From 2^20 on, the exact reduction of lab48/real48_big.hpp, r = rh + rl to 2^-105.
// So r is known to a relative 2^-59.4.
// sin r = rh + (rl (1 - z/2) + rh z s(z)), z = rh^2, the series to r^17: remainder
// below 2^-62.7 relatively; the small terms' rounding (z, s, two products, |rh z
// s| <= 0.103 |rh|) below 0.7 units, rl's second-order terms below 2^-58.9; with
// the last addition, below 1.4 units.
// cos r = w + ((1 - w) - h + (z^2 c(z) - rh rl)), h = z/2, w = 1 - h (the rest
// 1 - w - h exact), the series to r^18: remainder below 2^-68; z's rounding
// gives 0.25 units (cos r >= 0.7), the rest below 0.2, and the last addition
// half a unit: below 1 unit.
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;  // below pi/4
constexpr double kCodyWaiteLimit = 0x1p20;

struct Reduction {
  double hi, lo;
  int quadrant;
};

// The reduction of a = |x| >= 2^-20; quadrant -1 where the core must give way.
[[gnu::always_inline]] inline Reduction ReduceCore(double a) {
  if (a < kPiOver4) return {a, 0, 0};
  if (a < kCodyWaiteLimit) {
    const double kd = NearestInteger(a * t::kTwoOverPi);
    const double r1 = a - kd * t::kPio2A;
    const double b = kd * t::kPio2B;
    const double s = r1 - b;
    const double b_part = r1 - s;
    const double rest = (r1 - (s + b_part)) + (b_part - b);  // TwoSum: s + rest = r1 - b
    const double u = rest - kd * t::kPio2C;
    const double hi = s + u;
    const double u_part = hi - s;
    const double lo = (s - (hi - u_part)) + (u - u_part);  // TwoSum
    if (Magnitude(hi) < 0x1p-40) return {0, 0, -1};
    return {hi, lo, static_cast<int>(static_cast<std::int64_t>(kd) & 3)};
  }
  const Reduced reduced = ReduceQuadrant(a);
  const Big r = BigMul(reduced.fraction, BigFromLimbs(t::kBigPiOver2, t::kBigPiOver2Exponent));
  Reduction out{0, 0, reduced.quadrant};
  BigToPair(r, out.hi, out.lo);
  return out;
}

[[gnu::always_inline]] inline double SinOfReduced(double rh, double rl) {
  const double z = rh * rh;
  const double s = Polynomial(t::kSinSeries, z);
  return rh + (rl * (1 - 0.5 * z) + rh * z * s);
}

[[gnu::always_inline]] inline double CosOfReduced(double rh, double rl) {
  const double z = rh * rh;
  const double h = 0.5 * z;
  const double w = 1 - h;
  const double c = Polynomial(t::kCosSeries, z);
  return w + (((1 - w) - h) + (z * z * c - rh * rl));
}

// sin of |x| when quadrant_shift is 0, cos when 1; the sign of sine is x's.
[[gnu::always_inline]] inline double SinCosCore(double x, int quadrant_shift, bool& declined) {
  const Reduction r = ReduceCore(Magnitude(x));
  if (r.quadrant < 0) {
    declined = true;
    return 0;
  }
  const auto q = static_cast<std::uint64_t>((r.quadrant + quadrant_shift) & 3);
  const double y = (q & 1) != 0 ? CosOfReduced(r.hi, r.lo) : SinOfReduced(r.hi, r.lo);
  // The sign by a mask: the signs of varied arguments and their quadrants are
  // random, and a branch on them would be mispredicted every other call.
  std::uint64_t sign = (q & 2) << 62;
  if (quadrant_shift == 0) sign ^= std::bit_cast<std::uint64_t>(x) & kSignBit;
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) ^ sign);
}

// --- The second stage: double-double ---------------------------------------------
//
// The same reductions carried to about 2^-100, with Taylor series long enough
// that their remainders lie below 2^-100 too, in double-double arithmetic (each
// operation off by a few units of 2^-104, relatively to its operands). Each
// evaluation gives v = hi + lo and a bound E on |v - f(x)|, taken some 2^4
// above what the steps add up to; DecidePair then rounds when no 40-bit
// half-way point lies within E of v. The stage leaves undecided about one call
// in 2^40 / 2^96 of those it sees (more for logarithms very near 1, whose bound
// is absolute), and they go on to the last stage.
using Pair = DoubleDouble;

// The pairs' polynomial c[0] + z c[1] + ... to the term M - 1: the terms from
// InPairs on, each below 2^-47 of the polynomial's value, in double arithmetic,
// the others in pairs.
template <std::size_t InPairs, std::size_t M, std::size_t N>
Pair HornerPairs(const t::DoublePair (&c)[N], Pair z) {
  static_assert(InPairs < M && M <= N);
  double tail = c[M - 1].hi;
  for (std::size_t i = M - 1; i-- > InPairs;) tail = c[i].hi + z.hi * tail;
  Pair p{tail, 0};
  for (std::size_t i = InPairs; i-- > 0;) p = Add(Mul(p, z), Pair{c[i].hi, c[i].lo});
  return p;
}

// e^x for |x| <= 90 (ln 2/64's three parts leave n 2^-160 out; e^r - 1 to r^12,
// remainder below 2^-130): within 2^-100 relatively.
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

// ln x = e ln 2 + y0 + ln(1 + t), x = 2^e m, m in [3/4, 3/2), y0 the core's ln m,
// t = m e^-y0 - 1 (|t| < 2^-49, to 2^-99), ln(1 + t) = t - t^2/2 (remainder
// below 2^-147); e ln 2 in three parts (the first times e exact, the second's
// product exact). Within 2^-98 absolutely, and 2^-101 of e ln 2 + y0.
// Near 1 (|x - 1| < 2^-6), ln(1 + r) for the exact r = x - 1 by its series to
// r^18 (remainder below 2^-108 |r|): within 2^-98 relatively.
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

// sin or cos of |x| >= 2^-20 by quadrant; r to 2^-102 absolutely (Cody and Waite
// with pi/2 in four parts, every product but the last exact) or 2^-105
// relatively (the exact reduction); the series to r^27 and r^28, remainders
// below 2^-102. Within 2^-98 absolutely.
Pair SinCosPair(double x, int quadrant_shift) {
  const double a = Magnitude(x);
  Pair r{a, 0};
  int q = 0;
  if (a >= kPiOver4 && a < kCodyWaiteLimit) {
    const double kd = NearestInteger(a * t::kTwoOverPi);
    const Pair s = TwoSum(a - kd * t::kPio2A, -(kd * t::kPio2B));
    const Pair c = TwoProduct(kd, t::kPio2C);
    r = Add(s, Pair{-c.hi, -(c.lo + kd * t::kPio2D)});
    q = static_cast<int>(static_cast<std::int64_t>(kd) & 3);
  } else if (a >= kCodyWaiteLimit) {
    const Reduced reduced = ReduceQuadrant(a);
    BigToPair(BigMul(reduced.fraction, BigFromLimbs(t::kBigPiOver2, t::kBigPiOver2Exponent)), r.hi, r.lo);
    q = reduced.quadrant;
  }
  q = (q + quadrant_shift) & 3;
  const Pair z = Mul(r, r);
  Pair y;
  if ((q & 1) != 0) {
    y = Add(Add(Mul(z, -0.5), 1.0), Mul(Mul(z, z), HornerPairs<6, 13>(t::kCosSeries2, z)));
  } else {
    y = Add(r, Mul(Mul(r, z), HornerPairs<7, 13>(t::kSinSeries2, z)));
  }
  if ((q & 2) != 0) y = {-y.hi, -y.lo};
  if (quadrant_shift == 0 && x < 0) y = {-y.hi, -y.lo};
  return y;
}

// arctan x for |x| >= 2^-20, by the core's three ranges: the series to x^15
// below 2^-7 and to t^15 after the table's centre (remainders below 2^-102
// relatively), to w^25 for w = 1/|x| from 16 on (below 2^-108). Within 2^-98
// relatively.
Pair ArcTanPair(double x) {
  const double a = Magnitude(x);
  Pair y;
  if (a < 0x1p-7) {
    const Pair z = TwoProduct(a, a);
    y = Add(Pair{a, 0}, Mul(Mul(z, a), HornerPairs<3, 7>(t::kArcTanSeries2, z)));
  } else if (a < 16) {
    constexpr int kKept = 47;
    const std::uint64_t centre_bits =
        (std::bit_cast<std::uint64_t>(a) + (std::uint64_t{1} << (kKept - 1))) & ~((std::uint64_t{1} << kKept) - 1);
    const double c = std::bit_cast<double>(centre_bits);
    const auto index = static_cast<std::size_t>((centre_bits >> kKept) - (std::uint64_t{1023 - 7} << 5));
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

// The rounding of a true value within `bound` of v = hi + lo, when no 40-bit
// half-way point lies that near: v's distance to the one nearest hi is (d -
// 2^12) ulp(hi) + lo for hi's dropped bits d, exact but for one rounding. Near a
// power of two the nearest half-way point is farther still.
bool DecidePair(Pair v, double bound, double& rounded) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v.hi);
  const std::uint64_t magnitude = bits & ~kSignBit;
  if (magnitude < kMinBits || magnitude >= kLimitBits) return false;
  const double ulp = Pow2(static_cast<int>(magnitude >> 52) - 1023 - 52);
  const auto dropped = static_cast<std::int64_t>(bits & kDroppedMask);
  const double distance = static_cast<double>(dropped - static_cast<std::int64_t>(kHalf)) * ulp + v.lo;
  if (!(Magnitude(distance) > bound * (1 + 0x1p-40))) return false;
  rounded = RoundTo40(v.hi, SignOf(v.lo));
  return true;
}

// --- The last stage ---------------------------------------------------------------

Big One() { return BigFromDouble(1); }
Big BigLn2() { return BigFromLimbs(t::kBigLn2, t::kBigLn2Exponent); }
Big BigPiOver2() { return BigFromLimbs(t::kBigPiOver2, t::kBigPiOver2Exponent); }

// e^x for |x| <= 90, to a relative 2^-170: x = k ln2 + r, |r| < 0.35 with an
// error below 128 * 2^-191 (ln 2's and the product's truncation); e^(r/2^10) by
// its Taylor series to the 14th power (remainder below 2^-212), each of the 14
// steps off by at most 3 units of 2^-191; squared ten times, which multiplies
// the relative error by 2^10: below 2^-174 in all.
Big BigExp(const Big& x) {
  const double kd = NearestInteger(BigToDouble(x) * 0x1.71547652b82fep0);
  const Big r = BigScale(BigSub(x, BigMul(BigFromDouble(kd), BigLn2())), -10);
  Big sum = One();
  for (std::uint32_t n = 14; n >= 1; --n) sum = BigAdd(One(), BigDivSmall(BigMul(r, sum), n));
  for (int i = 0; i < 10; ++i) sum = BigMul(sum, sum);
  return BigScale(sum, static_cast<int>(kd));
}

// sin r or cos r for |r| <= 0.79, to a relative 2^-180: the series in Horner's
// form to the 44th and 45th powers (remainders below 2^-200), 22 steps of a
// few units of 2^-191 each; cos r >= 0.7, sin r >= 0.9 r.
Big BigSinOrCos(const Big& r, bool cosine) {
  const Big z = BigMul(r, r);
  Big sum = One();
  for (std::uint32_t k = 22; k >= 1; --k) {
    const std::uint32_t d = cosine ? (2 * k - 1) * (2 * k) : (2 * k) * (2 * k + 1);
    sum = BigSub(One(), BigDivSmall(BigMul(z, sum), d));
  }
  return cosine ? sum : BigMul(r, sum);
}

// sin or cos of x, 2^-20 <= |x| < 2^128, to a relative 2^-175: the reduction is
// exact to 2^-380 absolutely, so r = f pi/2 keeps 2^-189 relatively.
Big BigSinCos(double x, int quadrant_shift) {
  const double a = Magnitude(x);
  Big r;
  int q = 0;
  if (a < kPiOver4) {
    r = BigFromDouble(a);
  } else {
    const Reduced reduced = ReduceQuadrant(a);
    r = BigMul(reduced.fraction, BigPiOver2());
    q = reduced.quadrant;
  }
  q = (q + quadrant_shift) & 3;
  Big y = BigSinOrCos(r, (q & 1) != 0);
  if ((q & 2) != 0) y = BigNegate(y);
  if (quadrant_shift == 0 && x < 0) y = BigNegate(y);
  return y;
}

// arctan w for |w| <= 1, to a relative 2^-175: y0 = the core's arctan of w's
// double (within 2^-45), s and c its sine and cosine (2^-180), then arctan w =
// y0 + arctan t, t = (w c - s) / (c + w s) = tan(arctan w - y0), |t| < 2^-44, by
// its series to t^5 (remainder below 2^-300). t's error is of the order of
// 2^-185 |w|; arctan w >= 0.78 |w|.
Big BigArcTanBelowOne(const Big& w) {
  const double y0 = ArcTanCore(BigToDouble(w));
  const Big y = BigFromDouble(y0);
  const Big s = BigSinOrCos(y, false), c = BigSinOrCos(y, true);
  const Big num = BigSub(BigMul(w, c), s);
  const Big den = BigAdd(c, BigMul(w, s));
  const Big t = BigMul(num, BigReciprocal(den));
  const Big t2 = BigMul(t, t);
  // t (1 - t^2/3 + t^4/5)
  const Big series = BigMul(t, BigAdd(One(), BigMul(t2, BigSub(BigDivSmall(t2, 5), BigDivSmall(One(), 3)))));
  return BigAdd(y, series);
}

// arctan x for |x| >= 2^-20; above 1, pi/2 - arctan(1/x), to 2^-170 relatively.
Big BigArcTan(double x) {
  const double a = Magnitude(x);
  Big y;
  if (a <= 1) {
    y = BigArcTanBelowOne(BigFromDouble(a));
  } else {
    y = BigSub(BigPiOver2(), BigArcTanBelowOne(BigReciprocal(BigFromDouble(a))));
  }
  if (x < 0) y = BigNegate(y);
  return y;
}

// ln x for x > 0, x != 1, to 2^-165 absolutely, so relatively to 2^-124 at worst
// (|ln x| >= 2^-41 for a Real48 x != 1). x = 2^e m, m in [3/4, 3/2); y0 the
// core's ln m (within 2^-50); t = m e^-y0 - 1, |t| < 2^-49, known to 2^-169;
// ln x = e ln2 + y0 + ln(1 + t), the series to t^4 (remainder below 2^-240).
Big BigLn(double x) {
  const auto [e, m] = SplitNearOne(x);
  const double y0 = m == 1 ? 0 : LnCore(m);
  const Big t = BigSub(BigMul(BigFromDouble(m), BigExp(BigFromDouble(-y0))), One());
  // t - t^2/2 + t^3/3 - t^4/4 = t (1 - t (1/2 - t (1/3 - t/4)))
  const Big inner = BigSub(BigDivSmall(One(), 3), BigDivSmall(t, 4));
  const Big series = BigMul(t, BigSub(One(), BigMul(t, BigSub(BigDivSmall(One(), 2), BigMul(t, inner)))));
  return BigAdd(BigAdd(BigMul(BigFromDouble(e), BigLn2()), BigFromDouble(y0)), series);
}

// The rounding of the true value, known to lie within 2^-precision relatively
// of v, when every value that near rounds alike: the bit-level interval test.
// v's significand M (192 bits, M >= 2^191) is off by less than 2^(193 -
// precision) units; M - K and M + K, K that bound, round alike to 40 bits when
// their bits from the 152nd up, rounded at the 151st, are the same. Where the
// interval reaches a power of two, that power is the rounding: the 40-bit
// values' half-way points lie 2^-41 away from it, relatively.
bool Decide(const Big& v, int precision, double& rounded) {
  const int shift = 193 - precision;  // below 151
  std::uint64_t lo[kBigLimbs], hi[kBigLimbs];
  std::uint64_t carry = 0, borrow = 0;
  for (int i = 0; i < kBigLimbs; ++i) {
    const std::uint64_t k = (i == shift / 64) ? std::uint64_t{1} << (shift % 64) : 0;
    const std::uint64_t s = v.m[i] + k;
    const std::uint64_t c1 = s < k;
    hi[i] = s + carry;
    carry = c1 | (hi[i] < s);
    const std::uint64_t d = v.m[i] - k;
    const std::uint64_t b1 = v.m[i] < k;
    lo[i] = d - borrow;
    borrow = b1 | (d < borrow);
  }
  double magnitude;
  if (carry != 0) {
    magnitude = Pow2(v.exponent);
  } else if ((lo[kBigLimbs - 1] >> 63) == 0) {
    magnitude = Pow2(v.exponent - 1);
  } else {
    // The kept 40 bits are the top limb's upper 40; the rounding bit is its 23rd.
    const auto round = [](std::uint64_t top) { return (top >> 24) + ((top >> 23) & 1); };
    const std::uint64_t kept = round(hi[kBigLimbs - 1]);
    if (kept != round(lo[kBigLimbs - 1])) return false;
    magnitude = static_cast<double>(kept) * Pow2(v.exponent - 40);
  }
  rounded = RoundTo40(v.negative ? -magnitude : magnitude, 0);
  return true;
}

}  // namespace

// The last stage: f(x) in integer arithmetic, and whether its interval test
// decided; undecided, the stage's own rounding.
bool SecondStage(Function f, double x, double& rounded) {
  Pair v{};
  double bound = 0;
  switch (f) {
    case Function::kSin: v = SinCosPair(x, 0); bound = 0x1p-98; break;
    case Function::kCos: v = SinCosPair(x, 1); bound = 0x1p-98; break;
    case Function::kArcTan: v = ArcTanPair(x); bound = 0x1p-98 * Magnitude(v.hi); break;
    case Function::kExp: v = ExpPair(x); bound = 0x1p-96 * Magnitude(v.hi); break;
    case Function::kLn: v = LnPair(x, bound); break;
  }
  return DecidePair(v, bound, rounded);
}

double LastStage(Function f, double x, bool& decided) {
  Big v;
  int precision = 150;
  switch (f) {
    case Function::kSin: v = BigSinCos(x, 0); break;
    case Function::kCos: v = BigSinCos(x, 1); break;
    case Function::kArcTan: v = BigArcTan(x); break;
    case Function::kExp: v = BigExp(BigFromDouble(x)); break;
    case Function::kLn:
      v = BigLn(x);
      precision = 120;
      break;
  }
  double rounded = 0;
  decided = Decide(v, precision, rounded);
  if (!decided) Decide(v, 193 - 150, rounded);  // as if exact
  return rounded;
}

CoreResult Core(Function f, double x) {
  bool declined = false;
  double y = 0;
  switch (f) {
    case Function::kSin: y = SinCosCore(x, 0, declined); break;
    case Function::kCos: y = SinCosCore(x, 1, declined); break;
    case Function::kArcTan: y = ArcTanCore(x); break;
    case Function::kLn: y = LnCore(x); break;
    case Function::kExp: y = ExpCore(x); break;
  }
  return {y, declined};
}

namespace {

// The stages after the core, out of line.
[[gnu::noinline]] double Refine(Function f, double x) {
  double rounded = 0;
  if (SecondStage(f, x, rounded)) return rounded;
  bool decided = false;
  return LastStage(f, x, decided);
}

}  // namespace

template <Function F>
double Evaluate(double x) {
  const double a = Magnitude(x);
  if constexpr (F == Function::kSin || F == Function::kArcTan) {
    if (a < kTiny) return RoundTo40(x, -SignOf(x));
  } else if constexpr (F == Function::kCos) {
    if (a < kTiny) return 1;
  } else if constexpr (F == Function::kLn) {
    if (x == 1) return 0;
  } else {
    // Beyond what Exp accepts (which the tests reach): overflow, or zero below
    // e^-89 < 2^-128.
    if (a > 89) return x > 0 ? kOverflow : 0.0;
  }
  bool declined = false;
  double y;
  if constexpr (F == Function::kSin) {
    y = SinCosCore(x, 0, declined);
  } else if constexpr (F == Function::kCos) {
    y = SinCosCore(x, 1, declined);
  } else if constexpr (F == Function::kArcTan) {
    y = ArcTanCore(x);
  } else if constexpr (F == Function::kLn) {
    y = LnCore(x);
  } else {
    y = ExpCore(x);
  }
  if (!declined && IsQuick<kCoreUlps>(y)) [[likely]] return RoundAway(y);
  return Refine(F, x);
}

template double Evaluate<Function::kSin>(double);
template double Evaluate<Function::kCos>(double);
template double Evaluate<Function::kArcTan>(double);
template double Evaluate<Function::kLn>(double);
template double Evaluate<Function::kExp>(double);

bool CoreDecides(Function f, double x) {
  const CoreResult r = Core(f, x);
  return !r.declined && IsQuick<kCoreUlps>(r.value);
}

double EvaluateFrom(Function f, double x, int first_stage) {
  if (first_stage == 1) {
    double rounded = 0;
    if (SecondStage(f, x, rounded)) return rounded;
  }
  if (first_stage > 0) {
    bool decided = false;
    return LastStage(f, x, decided);
  }
  switch (f) {
    case Function::kSin: return Evaluate<Function::kSin>(x);
    case Function::kCos: return Evaluate<Function::kCos>(x);
    case Function::kArcTan: return Evaluate<Function::kArcTan>(x);
    case Function::kLn: return Evaluate<Function::kLn>(x);
    case Function::kExp: return Evaluate<Function::kExp>(x);
  }
  return 0;
}

[[noreturn]] void FunctionError(Function f, const char* file, unsigned line) {
  RunError(f == Function::kLn ? RunErrorCode::kInvalidFloatOperation : RunErrorCode::kFloatOverflow, {file, line});
}

}  // namespace lab::real48_detail
