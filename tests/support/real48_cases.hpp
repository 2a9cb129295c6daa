// The one generator of Real48 test cases: seeded arguments for the MPFR
// differential and the cross-platform one, the same sequence on every platform
// (an integer generator and exact steps only, none that contraction could
// change), over the whole range of Real48 and over the classes where rounding
// is hard: exact ties, cancellation, both ends of the range, short significands
// (exact and half-way products), results near 1, huge and tiny sine arguments,
// arguments near multiples of pi/2, the exponential's limit, logarithms near 1,
// and, where the caller can tell, arguments whose double core result lies next
// to a rounding boundary.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include <lab48/real48.hpp>

namespace lab::testing {

class Real48Cases {
 public:
  explicit Real48Cases(std::uint64_t seed) : state_(seed) {}

  // SplitMix64: fixed by its definition, unlike the standard distributions.
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::uint64_t Bits(int n) { return n == 0 ? 0 : Next() >> (64 - n); }
  int Between(int lo, int hi) { return lo + static_cast<int>(Bits(32) % static_cast<std::uint64_t>(hi - lo + 1)); }
  bool Coin() { return Bits(1) != 0; }

  // A Real48 with the given exponent byte (1..255) and a random fraction of
  // `bits` leading bits (the rest zero), with a random sign unless told positive.
  double Make(int exponent_byte, int bits = 39, bool positive = false) {
    const std::uint64_t fraction = Bits(bits) << (39 - bits);
    const std::uint64_t sign = positive || Coin() ? 0 : std::uint64_t{1} << 63;
    return std::bit_cast<double>(sign | static_cast<std::uint64_t>(exponent_byte - 129 + 1023) << 52 | fraction << 13);
  }
  double Any(bool positive = false) { return Make(Between(1, 255), 39, positive); }
  // An exponent byte from lo to hi, then a fraction of up to max_bits bits. (The
  // draws are statements of their own: the order in which a call's arguments
  // are evaluated is the compiler's, and the sequence must not be.)
  double Short(int lo, int hi, int max_bits, bool positive = false) {
    const int exponent_byte = Between(lo, hi);
    const int bits = Between(0, max_bits);
    return Make(exponent_byte, bits, positive);
  }

  // The Real48 k places away from v (v well inside the range).
  static double Neighbour(double v, int k) {
    const std::uint64_t step = static_cast<std::uint64_t>(k) * (std::uint64_t{1} << 13);
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) + step);
  }

  // A Real48 next to k pi/2 for a random odd k below 2^bits: where sine or
  // cosine is tiny or near 1, and an argument reduction with a short pi loses
  // the most. k pi/2 is formed in integer arithmetic, from 128 bits of pi/2.
  double NearHalfPiMultiple(int bits) {
    const std::uint64_t k = Bits(bits) | 1;
    constexpr std::uint64_t kHigh = 0x1921FB54442D1846u, kLow = 0x9898CC51701B839Au;  // pi/2 2^124
    const Wide low = Multiply(k, kLow), high = Multiply(k, kHigh);
    const std::uint64_t w1 = low.high + high.low;
    const std::uint64_t w2 = high.high + (w1 < low.high ? 1 : 0);
    // The leading 41 bits of w2 w1 (w0 lies below them), rounded to 40.
    const int length = w2 != 0 ? 128 + static_cast<int>(std::bit_width(w2)) : 64 + static_cast<int>(std::bit_width(w1));
    const int shift = length - 41 - 64;  // at least 20: k pi/2 2^124 >= 2^124
    const std::uint64_t top = shift >= 64 ? w2 >> (shift - 64) : (w1 >> shift) | (w2 << (64 - shift));
    const double nearest = std::ldexp(static_cast<double>((top + 1) >> 1), shift + 64 + 1 - 124);
    const double v = Neighbour(nearest, Between(-2, 2));
    return Coin() ? v : -v;
  }

 private:
  struct Wide {
    std::uint64_t high, low;
  };
  // a b on 128 bits, from 32-bit halves.
  static Wide Multiply(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t a1 = a >> 32, a0 = a & 0xFFFFFFFFu, b1 = b >> 32, b0 = b & 0xFFFFFFFFu;
    const std::uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const std::uint64_t middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
    return {p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32), (middle << 32) | (p00 & 0xFFFFFFFFu)};
  }

  std::uint64_t state_;
};

// Whether a function's double core decides its result at x (the library's own
// test, for the MPFR differential); without one, that class is left out, so
// that the cross sequence does not depend on the platform.
using CoreDecision = bool (*)(real48_detail::Function, double);

// Pairs for + and -: the whole range, close exponents (ties and cancellation),
// near neighbours, short significands, and both ends of the range; with
// in_range no sum leaves it, else the top end overflows too.
inline std::pair<double, double> SumOperands(Real48Cases& cases, long i, bool in_range) {
  switch (i % 6) {
    case 0: return {cases.Make(cases.Between(1, 254)), cases.Make(cases.Between(1, 254))};
    case 1: {
      const int e = cases.Between(50, 205);
      return {cases.Make(e), cases.Make(e + cases.Between(-45, 45))};
    }
    case 2: {
      const double a = cases.Make(cases.Between(2, 253));
      return {a, -Real48Cases::Neighbour(a, cases.Between(-3, 3))};
    }
    case 3: return {cases.Short(60, 190, 20), cases.Short(60, 190, 20)};
    case 4: {
      const double a = cases.Make(cases.Between(1, 14));
      return {a, cases.Make(cases.Coin() ? cases.Between(1, 14) : cases.Between(115, 143))};
    }
    default: {
      const int top = in_range ? 254 : 255;
      const double a = cases.Make(cases.Between(242, top));
      return {a, cases.Make(cases.Coin() ? cases.Between(242, top) : cases.Between(115, 143))};
    }
  }
}

// Pairs for * and /, the same classes, with exact and half-way products of
// short significands and results near 1; with in_range an operand is scaled
// down where the result would overflow.
inline std::pair<double, double> ProductOperands(Real48Cases& cases, long i, bool quotient, bool in_range) {
  std::pair<double, double> p;
  switch (i % 6) {
    case 0: p = {cases.Any(), cases.Any()}; break;
    case 1: {
      const int e = cases.Between(60, 190);
      p = {cases.Short(e, e, 20), cases.Short(60, 190, 21)};
      break;
    }
    case 2: {
      const double a = cases.Make(cases.Between(100, 160));
      // Results near 1: a by a neighbour, or by a neighbour of its reciprocal.
      p = {a, Real48Cases::Neighbour(quotient ? a : Real48::FromDouble(1 / a).ToDouble(), cases.Between(-3, 3))};
      break;
    }
    case 3: {
      const int e = cases.Between(50, 205);
      p = {cases.Make(e), cases.Make(e + cases.Between(-45, 45))};
      break;
    }
    case 4: {
      const double a = cases.Make(cases.Between(1, 20));
      p = {a, cases.Make(cases.Coin() ? cases.Between(1, 20) : cases.Between(236, 255))};
      break;
    }
    default: {
      const double a = cases.Make(cases.Between(242, 255));
      p = {a, cases.Make(cases.Coin() ? cases.Between(242, 255) : cases.Between(115, 143))};
    }
  }
  if (p.second == 0) p.second = 1;
  while (in_range && !(std::fabs(quotient ? p.first / p.second : p.first * p.second) < 0x1p126)) {
    p.first = Real48::FromDouble(std::ldexp(p.first, -64)).ToDouble();
  }
  return p;
}

// The hard cases of a function: a Real48 in 2^-12 to 2^12 whose double core's
// value lies within the quick test's margin of a 40-bit rounding boundary (in
// 2^-12 to 88 for Exp, positive for Ln).
inline double NearRoundingBoundary(Real48Cases& cases, real48_detail::Function f, CoreDecision core_decides) {
  const bool ln = f == real48_detail::Function::kLn, exp = f == real48_detail::Function::kExp;
  for (;;) {
    const double x = cases.Make(cases.Between(117, exp ? 135 : 141), 39, ln);  // Exp's below its limit
    if ((!exp || std::fabs(x) < real48_detail::kExpLimit) && !(ln && x == 1) && !core_decides(f, x)) return x;
  }
}

// An argument of Sin, Cos, Ln, Exp or ArcTan inside its domain (never zero,
// never 1 for Ln), over the whole range and the hard classes.
inline double FunctionArgument(Real48Cases& cases, real48_detail::Function f, long i,
                               CoreDecision core_decides = nullptr) {
  using real48_detail::Function;
  const long classes = core_decides != nullptr ? 11 : 10;
  if (i % classes == 10) return NearRoundingBoundary(cases, f, core_decides);
  switch (f) {
    case Function::kSin:
    case Function::kCos:
      switch (i % 10) {
        case 0: return cases.Any();
        case 1: return cases.Make(cases.Between(129, 200));  // 1 to 2^71
        case 2: return cases.Make(cases.Between(132, 133));  // 8 to 32
        case 3: return cases.Make(cases.Between(147, 162));  // 2^18 to 2^34
        case 4: return cases.Make(cases.Between(200, 255));  // huge
        case 5: return cases.NearHalfPiMultiple(cases.Between(1, 30));
        case 6: return cases.NearHalfPiMultiple(cases.Between(31, 60));
        case 7: return cases.Make(cases.Between(100, 135));  // small, near 0
        default: return cases.Make(cases.Between(1, 129));  // tiny to 1
      }
    case Function::kLn:
      switch (i % 10) {
        case 0:
        case 1:
        case 2: return cases.Any(true);
        case 3:
        case 4:
        case 5: return cases.Make(cases.Between(128, 130), 39, true);  // 0.5 to 4
        default: {  // near 1
          const int k = cases.Between(-4000, 4000);
          return 1.0 + std::ldexp(k == 0 ? 1 : k, -39);
        }
      }
    case Function::kExp: {
      const double limit = real48_detail::kExpLimit;
      switch (i % 10) {
        case 0:
        case 1:
        case 2: return cases.Make(cases.Between(1, 134));  // |x| < 64
        case 3:
        case 4: {
          const double v = cases.Make(135);  // 64 to the limit, or 32 to 64
          return std::fabs(v) < limit ? v : v / 2;
        }
        case 5: {  // 48 to 88
          const double v = cases.Make(135);
          return std::fabs(v) >= 88 ? (v > 0 ? v - 40 : v + 40) : v;
        }
        case 6:
        case 7: return cases.Make(cases.Between(1, 125));  // tiny
        default: {
          const double below = limit - std::ldexp(cases.Between(1, 1 << 20), -33);
          return cases.Coin() ? below : -below;
        }
      }
    }
    case Function::kArcTan:
      switch (i % 10) {
        case 0:
        case 1: return cases.Any();
        case 2: return cases.Make(cases.Between(100, 135));  // 2^-29 to 64
        case 3: return cases.Make(cases.Between(105, 112));  // both sides of a small-argument shortcut
        case 4:
        case 5: return cases.Make(cases.Between(126, 133));  // 1/8 to 16
        case 6: return cases.Make(cases.Between(109, 149));  // 2^-20 to 2^20
        case 7: return cases.Make(cases.Between(140, 255));  // large: near +-pi/2
        case 8: return cases.Make(cases.Between(1, 104));    // tiny: the argument itself
        default: {  // near +-1
          const double v = Real48Cases::Neighbour(1.0, cases.Between(-1000, 1000));
          return cases.Coin() ? v : -v;
        }
      }
  }
  return 1;
}

// Values for Int, Frac and Trunc: the whole range, and near integers and halves.
inline double IntegerPartArgument(Real48Cases& cases, long i, bool below_2_31) {
  switch (i % 3) {
    case 0: return below_2_31 ? cases.Make(cases.Between(1, 159)) : cases.Any();
    case 1: return cases.Short(129, 159, 30);
    default: {
      const double n = static_cast<double>(cases.Between(-1000000, 1000000));
      const double v = n == 0 ? 0.5 : n + 0.5 * static_cast<double>(cases.Between(-1, 1));
      return v == 0 ? 1 : Real48Cases::Neighbour(v, cases.Between(-1, 1));
    }
  }
}

// A double to be rounded to a Real48: random bits in and beyond the range, and
// exactly half-way patterns.
inline double DoubleArgument(Real48Cases& cases, long i) {
  const std::uint64_t sign = cases.Bits(1) << 63;
  const int power = cases.Between(-130, 126);
  const std::uint64_t exponent = static_cast<std::uint64_t>(1023 + power) << 52;
  std::uint64_t fraction = cases.Bits(52);
  if (i % 3 == 1) fraction = (fraction & ~std::uint64_t{0x1FFF}) | 0x1000;
  if (power == 126) fraction &= ~(std::uint64_t{1} << 51);  // no rounding up to 2^127
  return std::bit_cast<double>(sign | exponent | fraction);
}

}  // namespace lab::testing
