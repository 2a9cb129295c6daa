// Extended: the extended precision of the course's language, portably: a
// 64-bit significand, every sum rounded to nearest with ties to even, as the
// 10-byte extended type rounds. Every Real48 and every integer of up to 64
// bits converts to it exactly, so its comparisons are exact; Real48::FromExtended
// rounds a result to a Real48 once, when it is stored.
//
// Its exponent is an int, wider than the 10-byte type's 15 bits: the two agree
// wherever that one neither overflows nor goes denormal, which sums of Real48
// values never make it do.
#pragma once

#include <bit>
#include <compare>
#include <cstdint>
#include <type_traits>

#include <lab48/real48.hpp>

// Precise double arithmetic here whatever the file's flags (see the contract).
#if defined(__clang__)
#pragma float_control(precise, on, push)
#pragma clang fp contract(off)
#endif

namespace lab {

class Extended {
 public:
  constexpr Extended() = default;

  constexpr Extended(Real48 x)  // implicit: exact, as the language converts
      : Extended(real48_detail::Raw{}, x.ToDouble()) {}

  // v exactly, for a normal double v or zero.
  constexpr Extended(real48_detail::Raw, double v) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    if ((bits << 1) == 0) return;
    negative_ = (bits >> 63) != 0;
    significand_ = ((bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52) << 11;
    exponent_ = static_cast<int>((bits >> 52) & 0x7FF) - 1023 - 63;
  }

  template <real48_detail::Integer I>
  constexpr Extended(I n) {  // implicit: exact
    std::uint64_t magnitude = static_cast<std::uint64_t>(n);
    if constexpr (std::is_signed_v<I>) {
      if (n < 0) {
        negative_ = true;
        magnitude = 0 - magnitude;
      }
    }
    if (magnitude == 0) return;
    const int shift = std::countl_zero(magnitude);
    significand_ = magnitude << shift;
    exponent_ = -shift;
  }

  constexpr Extended operator-() const {
    Extended r = *this;
    r.negative_ = significand_ != 0 && !negative_;
    return r;
  }

  friend constexpr Extended operator+(Extended a, Extended b) { return Sum(a, b); }
  friend constexpr Extended operator-(Extended a, Extended b) { return Sum(a, -b); }
  constexpr Extended& operator+=(Extended b) { return *this = Sum(*this, b); }
  constexpr Extended& operator-=(Extended b) { return *this = Sum(*this, -b); }

  friend constexpr bool operator==(const Extended&, const Extended&) = default;  // zero is always +0
  friend constexpr std::strong_ordering operator<=>(const Extended& a, const Extended& b) {
    if (a.negative_ != b.negative_) return a.negative_ ? std::strong_ordering::less : std::strong_ordering::greater;
    const std::strong_ordering magnitude = CompareMagnitude(a, b);
    return a.negative_ ? 0 <=> magnitude : magnitude;
  }

  // The value as significand * 2^exponent, the significand 0 or from 2^63 to 2^64 - 1.
  constexpr bool negative() const { return negative_; }
  constexpr std::uint64_t significand() const { return significand_; }
  constexpr int exponent() const { return exponent_; }

 private:
  static constexpr std::strong_ordering CompareMagnitude(const Extended& a, const Extended& b) {
    if (a.significand_ == 0 || b.significand_ == 0) return a.significand_ <=> b.significand_;
    if (a.exponent_ != b.exponent_) return a.exponent_ <=> b.exponent_;
    return a.significand_ <=> b.significand_;
  }

  // a + b rounded to 64 bits, to nearest, ties to even. The exact sum is formed
  // on 128 bits, the larger operand's 64 and 64 below them; what falls below
  // those is kept as one sticky bit in the lowest place. That bit lies 63 or
  // more places below where the sum is rounded, so it decides only whether the
  // sum is exactly half-way, which it then is not, and never the direction.
  static constexpr Extended Sum(Extended a, Extended b) {
    if (b.significand_ == 0) return a;
    if (a.significand_ == 0) return b;
    if (CompareMagnitude(a, b) < 0) {
      const Extended t = a;
      a = b;
      b = t;
    }
    const int distance = a.exponent_ - b.exponent_;  // the larger has the larger exponent
    std::uint64_t b_high = 0, b_low = 0;
    bool sticky = false;
    if (distance == 0) {
      b_high = b.significand_;
    } else if (distance < 64) {
      b_high = b.significand_ >> distance;
      b_low = b.significand_ << (64 - distance);
    } else if (distance < 128) {
      b_low = distance == 64 ? b.significand_ : b.significand_ >> (distance - 64);
      sticky = distance > 64 && (b.significand_ << (128 - distance)) != 0;
    } else {
      sticky = true;
    }
    if (sticky) b_low |= 1;

    std::uint64_t high = a.significand_, low = 0;
    int exponent = a.exponent_;
    if (a.negative_ == b.negative_) {
      low = b_low;  // low was 0: no carry
      const std::uint64_t sum = high + b_high;
      const bool carry = sum < high;
      high = sum;
      if (carry) {  // 65 bits: one place down, the bit that leaves kept sticky
        low = (low >> 1) | (low & 1) | (high << 63);
        high = (high >> 1) | std::uint64_t{1} << 63;
        ++exponent;
      }
    } else {
      low = 0 - b_low;
      high = high - b_high - (b_low != 0 ? 1 : 0);
      if (high == 0 && low == 0) return Extended();
      const int shift = high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(low);
      if (shift >= 64) {
        high = low << (shift - 64);
        low = 0;
      } else if (shift > 0) {
        high = (high << shift) | (low >> (64 - shift));
        low <<= shift;
      }
      exponent -= shift;
    }
    // To nearest, ties to even.
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    if (low > kHalf || (low == kHalf && (high & 1) != 0)) {
      if (++high == 0) {
        high = kHalf;
        ++exponent;
      }
    }
    Extended r;
    r.negative_ = a.negative_;
    r.significand_ = high;
    r.exponent_ = exponent;
    return r;
  }

  bool negative_ = false;
  std::uint64_t significand_ = 0;
  int exponent_ = 0;
};

#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
// Where long double is this very format (x86), as solutions of 1.1 summed:
// the nearest double and the rest, at most 11 bits, are exact, and so their sum.
inline Real48 Real48::FromExtended(long double x, SourcePlace where) {
  if (!(x < 0x1p128L && x > -0x1p128L)) RunError(RunErrorCode::kFloatOverflow, where);  // also NaN
  if (x < 0x1p-129L && x > -0x1p-129L) return Real48();
  const double hi = static_cast<double>(x);
  const double rest = static_cast<double>(x - static_cast<long double>(hi));
  return FromExtended(Extended(real48_detail::Raw{}, hi) + Extended(real48_detail::Raw{}, rest), where);
}
#endif

}  // namespace lab

#if defined(__clang__)
#pragma float_control(pop)
#endif
