/*
 * Does arithmetic on signed numbers of 192 significant bits and reduces large angles modulo pi/2.
 * A nonzero value is m / 2^192 * 2^exponent with the top bit of m[2] set, so its significand lies
 * in [1/2, 1). Products, sums and quotients are built in wider limb arrays, then TakeTop restores
 * that form and cuts off, without rounding, what falls below three limbs. Zero has no leading bit
 * and is handled before exponents are used. Multiplying the fraction from ReduceQuadrant by pi/2
 * gives the reduced angle.
 */
#include <lab48/real48_big.hpp>

#include <cstddef>
#include <iterator>

#include "real48_tables.hpp"

namespace lab::real48_detail {

namespace {

// Limb arrays below are least significant first.

// 2^n for any n with 2^n and the product below inside the normal range.
double ScaleB(double x, int n) {
  // Steps of 2^1000 bring n into [-1000, 1000], where n + 1023 is a valid exponent field for the
  // bit pattern built below.
  while (n > 1000) {
    x *= 0x1p1000;
    n -= 1000;
  }
  while (n < -1000) {
    x *= 0x1p-1000;
    n += 1000;
  }
  return x * std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52);
}

template <std::size_t N>
int LeadingZeros(const std::uint64_t (&w)[N]) {
  for (std::size_t i = N; i-- > 0;) {
    if (w[i] != 0) return static_cast<int>(64 * (N - 1 - i)) + std::countl_zero(w[i]);
  }
  return static_cast<int>(64 * N);
}

template <std::size_t N>
void ShiftLeft(std::uint64_t (&w)[N], int shift) {
  const int limbs = shift / 64, bits = shift % 64;
  // Going from the top limb down lets the shift work in place, as a limb takes its bits from
  // itself and lower ones; ShiftRight goes upwards for the same reason. A shift by 64 - bits is
  // undefined for bits = 0, hence the test.
  for (std::size_t i = N; i-- > 0;) {
    const std::ptrdiff_t from = static_cast<std::ptrdiff_t>(i) - limbs;
    std::uint64_t v = from >= 0 ? w[from] << bits : 0;
    if (bits != 0 && from >= 1) v |= w[from - 1] >> (64 - bits);
    w[i] = v;
  }
}

template <std::size_t N>
void ShiftRight(std::uint64_t (&w)[N], int shift) {
  const int limbs = shift / 64, bits = shift % 64;
  for (std::size_t i = 0; i < N; ++i) {
    const std::size_t from = i + static_cast<std::size_t>(limbs);
    std::uint64_t v = from < N ? w[from] >> bits : 0;
    if (bits != 0 && from + 1 < N) v |= w[from + 1] << (64 - bits);
    w[i] = v;
  }
}

// |a| >= |b| for normalised values.
bool MagnitudeAtLeast(const Big& a, const Big& b) {
  if (b.IsZero()) return true;
  if (a.IsZero()) return false;
  if (a.exponent != b.exponent) return a.exponent > b.exponent;
  for (int i = kBigLimbs - 1; i >= 0; --i) {
    if (a.m[i] != b.m[i]) return a.m[i] > b.m[i];
  }
  return true;
}

// The top three limbs of a wider value whose bit `top` (counted from 0) is its
// highest set one, normalised; the exponent's change is returned.
template <std::size_t N>
int TakeTop(std::uint64_t (&w)[N], std::uint64_t (&m)[kBigLimbs]) {
  const int zeros = LeadingZeros(w);
  ShiftLeft(w, zeros);
  for (int i = 0; i < kBigLimbs; ++i) m[i] = w[N - kBigLimbs + static_cast<std::size_t>(i)];
  return -zeros;
}

}  // namespace

// The implicit bit is set whatever the exponent field holds, so x must be zero or a normal double.
// For 1.0 the field is 1023, giving m[2] = 2^63 and exponent 1: 1/2 * 2^1.
Big BigFromDouble(double x) {
  Big r;
  if (x == 0) return r;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  r.m[2] = significand << 11;
  r.exponent = static_cast<int>((bits >> 52) & 0x7FF) - 1022;
  r.negative = (bits >> 63) != 0;
  return r;
}

// Takes the most significant limb first, the reverse of Big's order, and does not normalise: the
// top bit of m[0] must be set.
Big BigFromLimbs(const std::uint64_t (&m)[kBigLimbs], int exponent) {
  Big r;
  for (int i = 0; i < kBigLimbs; ++i) r.m[i] = m[kBigLimbs - 1 - i];
  r.exponent = exponent;
  return r;
}

double BigToDouble(const Big& x) {
  if (x.IsZero()) return 0;
  const double v = ScaleB(static_cast<double>(x.m[2] >> 11), x.exponent - 53);
  return x.negative ? -v : v;
}

void BigToPair(const Big& x, double& hi, double& lo) {
  hi = BigToDouble(x);
  if (x.IsZero()) {
    lo = 0;
    return;
  }
  // The 53 bits after those in hi: 11 left in the top limb and 42 from the next. As hi is
  // truncated, lo has its sign and stays below one ulp of it.
  const std::uint64_t next = ((x.m[2] & 0x7FF) << 42) | (x.m[1] >> 22);
  lo = ScaleB(static_cast<double>(next), x.exponent - 106);
  if (x.negative) lo = -lo;
}

Big BigMul(const Big& a, const Big& b) {
  Big r;
  if (a.IsZero() || b.IsZero()) return r;
  std::uint64_t p[2 * kBigLimbs] = {};
  for (int i = 0; i < kBigLimbs; ++i) {
    for (int j = 0; j < kBigLimbs; ++j) {
      const Limbs128 t = Mul64(a.m[i], b.m[j]);
      std::size_t k = static_cast<std::size_t>(i + j);
      std::uint64_t add = t.lo, carry = 0;
      p[k] += add;
      carry = p[k] < add;
      ++k;
      add = t.hi + carry;  // t.hi < 2^64 - 1, so no wrap
      p[k] += add;
      carry = p[k] < add;
      while (carry != 0 && ++k < 2 * kBigLimbs) {
        p[k] += 1;
        carry = p[k] == 0;
      }
    }
  }
  // Two significands in [1/2, 1) multiply to at least 1/4, so TakeTop shifts by at most one bit.
  // For 1 * 1 the exponents add to 2, the product is 1/4, and one shift gives exponent 1.
  r.exponent = a.exponent + b.exponent + TakeTop(p, r.m) + 0;
  r.negative = a.negative != b.negative;
  return r;
}

Big BigAdd(const Big& a, const Big& b) {
  if (b.IsZero()) return a;
  if (a.IsZero()) return b;
  const bool a_larger = MagnitudeAtLeast(a, b);
  const Big& big = a_larger ? a : b;
  const Big& small = a_larger ? b : a;
  // One guard limb below the three.
  std::uint64_t x[kBigLimbs + 2] = {0, big.m[0], big.m[1], big.m[2], 0};
  std::uint64_t y[kBigLimbs + 2] = {0, small.m[0], small.m[1], small.m[2], 0};
  const int shift = big.exponent - small.exponent;
  // From 256 bits on, the smaller operand would be shifted out past the guard limb, leaving big
  // unchanged.
  if (shift >= 64 * (kBigLimbs + 1)) return big;
  ShiftRight(y, shift);
  Big r;
  r.negative = big.negative;
  if (big.negative == small.negative) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < kBigLimbs + 2; ++i) {
      const std::uint64_t s = x[i] + y[i];
      const std::uint64_t c1 = s < x[i];
      x[i] = s + carry;
      // The two carries cannot both occur: if x[i] + y[i] wrapped, s is at most 2^64 - 2 and has
      // room for one more. The borrows below exclude each other likewise.
      carry = c1 | (x[i] < s);
    }
  } else {
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < kBigLimbs + 2; ++i) {
      const std::uint64_t d = x[i] - y[i];
      const std::uint64_t b1 = x[i] < y[i];
      x[i] = d - borrow;
      borrow = b1 | (d < borrow);
    }
  }
  // Full cancellation leaves no leading bit to normalise on, and a fresh Big keeps big's sign off
  // the zero.
  if (LeadingZeros(x) == 64 * (kBigLimbs + 2)) return Big{};
  // The value was x / 2^256 * 2^exponent with a spare limb on top.
  r.exponent = big.exponent + 64 + TakeTop(x, r.m);
  return r;
}

Big BigSub(const Big& a, Big b) { return BigAdd(a, BigNegate(b)); }

Big BigDivSmall(const Big& a, std::uint32_t d) {
  Big r;
  if (a.IsZero()) return r;
  // floor(m 2^64 / d) in 32-bit steps, the most significant first.
  std::uint64_t q[kBigLimbs + 1] = {};
  std::uint64_t rest = 0;
  for (int chunk = 2 * (kBigLimbs + 1) - 1; chunk >= 0; --chunk) {
    const int limb = chunk / 2 - 1;
    const std::uint64_t part = limb < 0 ? 0 : (chunk % 2 != 0 ? a.m[limb] >> 32 : a.m[limb] & 0xFFFFFFFFu);
    const std::uint64_t current = (rest << 32) | part;
    // rest < d, so current < d * 2^32 and the digit fits its 32 bits. d must not be 0. The extra
    // low limb of q keeps three full limbs available although dividing by d may clear up to 32
    // leading bits.
    const std::uint64_t digit = current / d;
    rest = current % d;
    q[chunk / 2] |= digit << (32 * (chunk % 2));
  }
  r.exponent = a.exponent + TakeTop(q, r.m);
  r.negative = a.negative;
  return r;
}

Big BigReciprocal(const Big& d) {
  Big one;
  one.m[2] = std::uint64_t{1} << 63;
  one.exponent = 1;
  Big r = BigFromDouble(1 / BigToDouble(d));  // within 2^-52
  // Newton's step r + r (1 - d r) squares the relative error: about 2^-52, 2^-104, then beyond the
  // 192 bits held, so two rounds are enough.
  for (int i = 0; i < 2; ++i) r = BigAdd(r, BigMul(r, BigSub(one, BigMul(d, r))));
  return r;
}

// Writes a = (quadrant + fraction) pi/2 with |fraction| <= 1/2. For a = 2, a 2/pi = 1.273 gives
// quadrant 1 and fraction 0.273; for a = 1, 0.637 becomes quadrant 1 and fraction -0.363.
Reduced ReduceQuadrant(double a) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(a);
  const std::uint64_t significand = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int scale = static_cast<int>((bits >> 52) & 0x7FF) - 1075;  // a = significand 2^scale
  constexpr std::size_t kPiLimbs = std::size(tables::kTwoOverPiBits);
  constexpr std::size_t kLimbs = kPiLimbs + 1;
  std::uint64_t p[kLimbs] = {};
  for (std::size_t i = 0; i < kPiLimbs; ++i) {
    const Limbs128 t = Mul64(significand, tables::kTwoOverPiBits[kPiLimbs - 1 - i]);
    p[i] += t.lo;
    const std::uint64_t carry = p[i] < t.lo;
    p[i + 1] = t.hi + carry;  // t.hi < 2^53: no wrap
  }
  // a 2/pi = p 2^(scale - 512): the point lies above bit `point` of p.
  const int point = static_cast<int>(64 * kPiLimbs) - scale;
  const auto bit = [&](int n) { return static_cast<int>((p[n / 64] >> (n % 64)) & 1); };
  // Quadrants repeat after four, so the two lowest bits of the integer part are enough; the shift
  // below pushes that part off the top.
  int quadrant = bit(point) + 2 * bit(point + 1);
  ShiftLeft(p, static_cast<int>(64 * kLimbs) - point);  // the fraction alone, its point on top
  Reduced r{};
  if ((p[kLimbs - 1] >> 63) != 0) {
    // f of 1/2 or more: the next quadrant, and f - 1.
    ++quadrant;
    r.fraction.negative = true;
    std::uint64_t borrow = 0;
    for (std::size_t i = 0; i < kLimbs; ++i) {
      // Negating all of p modulo its width turns f into 1 - f, the magnitude of f - 1.
      const std::uint64_t v = 0 - p[i] - borrow;
      borrow = (p[i] | borrow) != 0;
      p[i] = v;
    }
  }
  r.quadrant = quadrant & 3;
  r.fraction.exponent = TakeTop(p, r.fraction.m);
  return r;
}

}  // namespace lab::real48_detail
