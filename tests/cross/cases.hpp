// Seeded arguments for the cross-platform checks: the same sequence on every
// platform (an integer generator and exact or quadruple-precision steps only),
// over the whole range of Real48 and over the classes where rounding is hard.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include <lab48/real48.hpp>

namespace lab::cross {

__extension__ typedef __float128 Quad;

class Cases {
 public:
  explicit Cases(std::uint64_t seed) : state_(seed) {}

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
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(v) + static_cast<std::uint64_t>(k) * (std::uint64_t{1} << 13));
  }

  // A Real48 next to k pi/2 for a random k below 2^bits: where sine or cosine is
  // tiny or near 1, and an argument reduction with a short pi loses the most.
  double NearHalfPiMultiple(int bits) {
    const Quad k = static_cast<Quad>(Bits(bits) | 1);
    const Quad half_pi = static_cast<Quad>(0x1.921fb54442d18p0) + static_cast<Quad>(0x1.1a62633145c07p-54);
    const double nearest = Real48::FromDouble(static_cast<double>(k * half_pi)).ToDouble();
    const double v = Neighbour(nearest, Between(-2, 2));
    return Coin() ? v : -v;
  }

 private:
  std::uint64_t state_;
};

}  // namespace lab::cross
