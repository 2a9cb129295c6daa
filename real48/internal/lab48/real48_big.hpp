// The integer arithmetic of the functions' last stage: floating values of 192
// bits on 64-bit limbs, and the exact reduction of sine and cosine arguments.
// Private to the library; open to its tests.
//
// Every operation truncates: a result is below the exact one by less than one
// unit of its last (192nd) bit, relatively less than 2^-191; sums and
// differences keep a guard limb while they align. The stage's error bounds in
// the functions' files (exp.cpp, ln.cpp, arctan.cpp, sin_cos.cpp) count these units.
#pragma once

#include <bit>
#include <cstdint>

namespace lab::real48_detail {

struct Limbs128 {
  std::uint64_t hi, lo;
};

// a * b in full, from 32-bit halves: the same bits on every compiler.
constexpr Limbs128 MulPortable(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t a0 = a & 0xFFFFFFFFu, a1 = a >> 32, b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
}

// The same product through the compiler's wide type where it has one.
inline Limbs128 Mul64(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
  __extension__ using Wide = unsigned __int128;
  const Wide p = static_cast<Wide>(a) * b;
  return {static_cast<std::uint64_t>(p >> 64), static_cast<std::uint64_t>(p)};
#else
  return MulPortable(a, b);
#endif
}

inline constexpr int kBigLimbs = 3;

// sign * m / 2^192 * 2^exponent, m[2] the most significant limb, its top bit set
// unless the value is zero (all limbs zero).
struct Big {
  std::uint64_t m[kBigLimbs] = {0, 0, 0};
  int exponent = 0;
  bool negative = false;

  bool IsZero() const { return (m[0] | m[1] | m[2]) == 0; }
};

Big BigFromDouble(double x);                                // exact
// From limbs in the tables' order, the most significant first.
Big BigFromLimbs(const std::uint64_t (&m)[kBigLimbs], int exponent);
double BigToDouble(const Big& x);                           // truncated to 53 bits
void BigToPair(const Big& x, double& hi, double& lo);       // hi + lo: 106 bits, truncated
Big BigMul(const Big& a, const Big& b);
Big BigAdd(const Big& a, const Big& b);
Big BigSub(const Big& a, Big b);
Big BigDivSmall(const Big& a, std::uint32_t d);  // d > 0
Big BigReciprocal(const Big& d);                 // relatively within 2^-186
inline Big BigScale(Big a, int n) {
  if (!a.IsZero()) a.exponent += n;
  return a;
}
inline Big BigNegate(Big a) {
  a.negative = !a.negative;
  return a;
}

// The exact reduction of a double a, pi/4 <= a < 2^128: a = (q + f) pi/2 with q
// an integer and |f| <= 1/2. Gives q mod 4 and f, whose error is below 2^-380
// whatever a's size: the 512 bits of 2/pi leave out less than 2^-512, which a
// (53 bits, below 2^128) turns into less than 2^(53 + 75 - 512).
struct Reduced {
  int quadrant;  // q mod 4
  Big fraction;  // f
};
Reduced ReduceQuadrant(double a);

}  // namespace lab::real48_detail
