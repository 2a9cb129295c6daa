// Sin and Cos: their argument reduction, double core, double-double stage and
// last stage, each with its error analysis (the machinery and the units:
// function_stages.hpp).
#include "function_stages.hpp"

namespace lab::real48_detail {

namespace {

// --- The reduction -----------------------------------------------------------------
//
// |x| = (k + f) pi/2, r = f pi/2, |r| <= pi/4 + 2^-30 < 0.79. Every bound below
// that is relative to r rests on how near a Real48 comes to a multiple of pi/2:
// from pi/4 up to 2^128, never nearer than |r| >= 2^-45.24 (the per-binade
// search of the reduction bound).
// Below pi/4, r = |x| exactly. Below 2^20, Cody and Waite: k = round(|x| 2/pi) <
// 2^20, pi/2 = A + B + C + (below 2^-121), A of 31 bits and B of 32, so k A and
// k B are exact, |x| - k A too (Sterbenz), and (|x| - k A) - k B is split exactly
// into a sum and its rest; r = rh + rl with an error below 2^-99.4 (k C's
// rounding, C's rest times k). Where |rh| < 2^-40 that is too much, relatively:
// the core gives way, and such a call goes to the double-double stage (a Real48
// below 2^20 so near a multiple of pi/2 is rare).
// From 2^20 on, the exact reduction of lab48/real48_big.hpp, r = rh + rl to
// 2^-105 relatively. So the core's r is known to a relative 2^-59.4.
constexpr double kPiOver4 = 0x1.921fb54442d18p-1;  // below pi/4
constexpr double kCodyWaiteLimit = 0x1p20;

struct Reduction {
  double hi, lo;
  int quadrant;
};

// From 2^20 on, out of line: its result in memory would otherwise be where the
// other paths' results meet too, and a store and a load on their chain.
[[gnu::noinline]] Reduction ReduceExactly(double a) {
  const Reduced reduced = ReduceQuadrant(a);
  const Big r = BigMul(reduced.fraction, BigFromLimbs(t::kBigPiOver2, t::kBigPiOver2Exponent));
  Reduction out{0, 0, reduced.quadrant};
  BigToPair(r, out.hi, out.lo);
  return out;
}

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
  return ReduceExactly(a);
}

// --- The double core ---------------------------------------------------------------
//
// sin r = rh + (rl (1 - z/2) + rh z s(z)), z = rh^2, the series to r^17: remainder
// below 2^-62.7 relatively; the small terms' rounding (z, s, two products, |rh z
// s| <= 0.103 |rh|) below 0.7 units, rl's second-order terms below 2^-58.9; with
// the last addition, below 1.4 units.
// cos r = w + ((1 - w) - h + (z^2 c(z) - rh rl)), h = z/2, w = 1 - h (the rest
// 1 - w - h exact), the series to r^18: remainder below 2^-68; z's rounding
// gives 0.25 units (cos r >= 0.7), the rest below 0.2, and the last addition
// half a unit: below 1 unit.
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

// y with its sign flipped where `sign` has the sign bit, in the floating-point
// register: the compiler would otherwise flip it in a general register and move
// the result there and back on the chain.
[[gnu::always_inline]] inline double FlipSign(double y, std::uint64_t sign) {
#if defined(__SSE2__) && defined(__GNUC__)
  const double flip = std::bit_cast<double>(sign);
#if defined(__AVX__)
  asm("vxorpd %[f], %[y], %[y]" : [y] "+x"(y) : [f] "x"(flip));
#else
  asm("xorpd %[f], %[y]" : [y] "+x"(y) : [f] "x"(flip));
#endif
  return y;
#else
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) ^ sign);
#endif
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
  return FlipSign(y, sign);
}

// --- The double-double stage ------------------------------------------------------
//
// r as a pair: below 2^20 by Cody and Waite with pi/2 in four parts (A + B + C +
// D leaves less than 2^-173): |x| - k A, k B and their TwoSum exact as in the
// core, k C an exact pair; k D and the sum of the tails rounded once each (below
// 2^-155), k times what the four parts leave out below 2^-153, and the last sum
// 2^-101 of |r| + |k C|, |k C| < 2^-48: r to 2^-101 |r| + 2^-152. From 2^20 on
// the exact reduction, r to 2^-105 relatively.
// sin r = r + r z S(z), cos r = 1 - z/2 + z^2 C(z), z = r^2, S to z^12 and C to
// z^12 in pairs from the seventh term on in doubles (the series to r^27 and
// r^28): remainders below 2^-102. S's and C's steps in pairs, 2^-101 each of
// terms no larger than 1/6 and 1/24, come to 2^-98 of them, which r z <= 0.49 r
// and z^2 <= 0.39 make 2^-100 |r| and 2^-103; the products: z 2^-101 of r^2,
// the others 2^-101 of their values; the sums 2^-101 of |r| + |r z S| or of 1 +
// z/2 + |z^2 C|. In all, absolutely: the arithmetic below 3.1 2^-101 (cos; sin
// below 2^-99.5), r's error below 2^-101.3 + 2^-152 (the derivatives are at
// most 1), the remainders 2^-101: within 2^-98.3, the bound given. (Relative
// to a sine of r >= 2^-45.24, that is loose, and the stage decides less often
// there: correct, since the bound holds.)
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

// --- The last stage ---------------------------------------------------------------

// sin or cos of x, 2^-20 <= |x| < 2^128, to a relative 2^-175: the reduction is
// exact to 2^-380 absolutely, so r = f pi/2 (|r| >= 2^-45.24) keeps 2^-189
// relatively.
Big BigSinCos(double x, int quadrant_shift) {
  const double a = Magnitude(x);
  Big r;
  int q = 0;
  if (a < kPiOver4) {
    r = BigFromDouble(a);
  } else {
    const Reduced reduced = ReduceQuadrant(a);
    r = BigMul(reduced.fraction, BigFromLimbs(t::kBigPiOver2, t::kBigPiOver2Exponent));
    q = reduced.quadrant;
  }
  q = (q + quadrant_shift) & 3;
  Big y = BigSinOrCos(r, (q & 1) != 0);
  if ((q & 2) != 0) y = BigNegate(y);
  if (quadrant_shift == 0 && x < 0) y = BigNegate(y);
  return y;
}

// The stages of sine (quadrant shift 0) and cosine (1).
template <int kShift>
struct SinCosStages {
  [[gnu::always_inline]] static double Core(double x, bool& declined) { return SinCosCore(x, kShift, declined); }
  static Pair Second(double x, double& bound) {
    bound = 0x1p-98;
    return SinCosPair(x, kShift);
  }
  static Big Last(double x) { return BigSinCos(x, kShift); }
  static constexpr int kLastPrecision = 150;
  // Below 1 + 2^-52, and from 2^-45.3 up: below 2^20 the core gives way where
  // |r| < 2^-40, and from 2^20 on no Real48 comes nearer a multiple of pi/2
  // than 2^-45.24.
  static constexpr bool kInsideRange = true;
};

}  // namespace

// sin r or cos r for |r| <= 0.79, to a relative 2^-180: the series in Horner's
// form to the 44th and 45th powers (remainders below 2^-200), 22 steps of a
// few units of 2^-191 each; cos r >= 0.7, sin r >= 0.9 r.
Big BigSinOrCos(const Big& r, bool cosine) {
  const Big one = BigFromDouble(1);
  const Big z = BigMul(r, r);
  Big sum = one;
  for (std::uint32_t k = 22; k >= 1; --k) {
    const std::uint32_t d = cosine ? (2 * k - 1) * (2 * k) : (2 * k) * (2 * k + 1);
    sum = BigSub(one, BigDivSmall(BigMul(z, sum), d));
  }
  return cosine ? sum : BigMul(r, sum);
}

template <>
struct Stages<Function::kSin> : SinCosStages<0> {
  static bool Trivial(double x, double& y) {
    if (!(Magnitude(x) < kTiny)) return false;
    y = RoundTo40(x, -SignOf(x));
    return true;
  }
};

template <>
struct Stages<Function::kCos> : SinCosStages<1> {
  static bool Trivial(double x, double& y) {
    if (!(Magnitude(x) < kTiny)) return false;
    y = 1;
    return true;
  }
};

template double Evaluate<Function::kSin>(double);
template double Evaluate<Function::kCos>(double);
template struct StageSeam<Function::kSin>;
template struct StageSeam<Function::kCos>;

}  // namespace lab::real48_detail
