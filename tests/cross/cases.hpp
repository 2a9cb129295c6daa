// Seeded arguments for the cross-platform checks: the same sequence on every
// platform (an integer generator and exact steps only, none that contraction
// could change),
// over the whole range of Real48 and over the classes where rounding is hard.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include <lab48/real48.hpp>

namespace lab::cross {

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

}  // namespace lab::cross
