// The exact conversion of a decimal text to a Real48 value, at compile time or
// at run time, behind Real48::FromDecimal and the _r48 literals. Integer
// arithmetic only, on 32-bit limbs: the same bits from any compiler, with no
// wide type and no floating-point step that contraction or x87 could change.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <lab48/detail/real48_rounding.hpp>

// Precise double arithmetic here whatever the file's flags (see the contract).
#if defined(__clang__)
#pragma float_control(precise, on, push)
#pragma clang fp contract(off)
#endif

namespace lab::real48_detail {

// Only the first kKeptDigits significant digits of a decimal are read; the rest
// cannot change its Real48. The result depends only on where the value lies
// among the rounding boundaries: the half-way points m 2^k (m odd, below 2^41,
// -168 <= k <= 86), 2^-128 and 2^127. Each has at most 130 significant digits
// (m 5^168 < 10^130). A boundary at or above the value's leading decimal place
// is then a whole number of units of its 130th digit, so it lies above the value
// exactly when it lies above the value cut after 130 digits: any digit after
// those never moves the value across one.
inline constexpr int kKeptDigits = 130;

// A non-negative integer of up to kLimbs * 32 bits, the least significant limb
// first; limbs from `size` on are zero. The largest value formed below is
// 5^168 2^42 (under 2^433).
class Natural {
 public:
  static constexpr int kLimbs = 15;

  constexpr explicit Natural(std::uint32_t v = 0) {
    limb_[0] = v;
    size_ = v != 0 ? 1 : 0;
  }

  constexpr bool IsZero() const { return size_ == 0; }

  // this = this * m + add
  constexpr void MultiplyAdd(std::uint32_t m, std::uint32_t add) {
    std::uint64_t carry = add;
    for (int i = 0; i < size_; ++i) {
      const std::uint64_t t = std::uint64_t{limb_[i]} * m + carry;
      limb_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
  }

  constexpr int BitLength() const {
    return size_ == 0 ? 0 : 32 * (size_ - 1) + static_cast<int>(std::bit_width(limb_[size_ - 1]));
  }

  // The value's leading 64 bits (all of it when shorter), to estimate a quotient.
  constexpr std::uint64_t Leading64() const {
    if (size_ <= 2) return std::uint64_t{limb_[1]} << 32 | limb_[0];
    // The top three limbs, shifted so that the first of them has its top bit set.
    const int rest = 32 - static_cast<int>(std::bit_width(limb_[size_ - 1]));
    const std::uint64_t top = std::uint64_t{limb_[size_ - 1]} << 32 | limb_[size_ - 2];
    return rest == 0 ? top : top << rest | limb_[size_ - 3] >> (32 - rest);
  }

  constexpr void ShiftLeft(int bits) {
    if (size_ == 0 || bits == 0) return;
    const int limbs = bits / 32, rest = bits % 32;
    const int size = size_ + limbs + 1;
    for (int i = size - 1; i >= 0; --i) {
      const int from = i - limbs;
      const std::uint32_t high = from >= 0 && from < size_ ? limb_[from] : 0;
      const std::uint32_t low = from >= 1 && from - 1 < size_ ? limb_[from - 1] : 0;
      limb_[i] = rest == 0 ? high : (high << rest | low >> (32 - rest));
    }
    size_ = size;
    Trim();
  }

  friend constexpr bool operator<(const Natural& a, const Natural& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_;
    for (int i = a.size_ - 1; i >= 0; --i) {
      if (a.limb_[i] != b.limb_[i]) return a.limb_[i] < b.limb_[i];
    }
    return false;
  }

  constexpr void Add(const Natural& b) {
    const int size = size_ > b.size_ ? size_ : b.size_;
    std::uint64_t carry = 0;
    for (int i = 0; i < size; ++i) {
      carry += std::uint64_t{i < size_ ? limb_[i] : 0u} + (i < b.size_ ? b.limb_[i] : 0u);
      limb_[i] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    size_ = size;
    if (carry != 0) limb_[size_++] = static_cast<std::uint32_t>(carry);
  }

  // this = this - b, for b <= this
  constexpr void Subtract(const Natural& b) {
    std::uint32_t borrow = 0;
    for (int i = 0; i < size_; ++i) {
      const std::uint32_t bi = i < b.size_ ? b.limb_[i] : 0;
      const std::uint32_t d = limb_[i] - bi - borrow;
      borrow = (limb_[i] < bi || (limb_[i] == bi && borrow != 0)) ? 1 : 0;
      limb_[i] = d;
    }
    Trim();
  }

  // this * m, for m < 2^64
  constexpr Natural Times(std::uint64_t m) const {
    Natural high = *this, low = *this;
    high.MultiplyAdd(static_cast<std::uint32_t>(m >> 32), 0);
    high.ShiftLeft(32);
    low.MultiplyAdd(static_cast<std::uint32_t>(m), 0);
    high.Add(low);
    return high;
  }

 private:
  constexpr void Trim() {
    while (size_ > 0 && limb_[size_ - 1] == 0) --size_;
  }

  std::uint32_t limb_[kLimbs] = {};
  int size_ = 0;
};

constexpr Natural PowerOfFive(int n) {
  Natural p(1);
  for (; n >= 13; n -= 13) p.MultiplyAdd(1220703125, 0);  // 5^13
  for (; n > 0; --n) p.MultiplyAdd(5, 0);
  return p;
}

enum class DecimalStatus {
  kValue,       // value holds the Real48 value
  kNotDecimal,  // the text is not a decimal
  kTooLarge,    // the rounded magnitude is 2^127 or more
};

struct Decimal {
  DecimalStatus status;
  double value;  // a Real48 value when status is kValue; a zero is +0
};

// The Real48 nearest to a decimal: an optional sign, digits with at most one
// point among or around them (at least one digit), and an optional exponent of
// 'e' or 'E', an optional sign and digits. Any number of digits in either; a
// value below 2^-128 in magnitude is zero, ties go away from zero.
constexpr Decimal ParseDecimal(std::string_view text) {
  constexpr Decimal kNotDecimal{DecimalStatus::kNotDecimal, 0.0};
  // Far beyond any exponent that matters, and far from overflowing an int64
  // when added to a count of digits.
  constexpr std::int64_t kExponentCap = std::int64_t{1} << 40;

  const char* const chars = text.data();
  const std::size_t size = text.size();
  std::size_t i = 0;
  bool negative = false;
  if (i < size && (chars[i] == '-' || chars[i] == '+')) negative = chars[i++] == '-';

  // The value is digits * 10^scale once the exponent is added to scale.
  Natural digits;
  std::uint32_t chunk = 0, chunk_scale = 1;  // digits not yet in `digits`
  int kept = 0;
  std::int64_t scale = 0;
  bool any_digit = false, point = false;
  for (; i < size; ++i) {
    const char c = chars[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') break;
    any_digit = true;
    if (kept == 0 && c == '0') {
      if (point) --scale;
    } else if (kept < kKeptDigits) {
      // Nine digits at a time: one step of the long arithmetic for each nine.
      chunk = chunk * 10 + static_cast<std::uint32_t>(c - '0');
      chunk_scale *= 10;
      if (chunk_scale == 1000000000) {
        digits.MultiplyAdd(chunk_scale, chunk);
        chunk = 0;
        chunk_scale = 1;
      }
      ++kept;
      if (point) --scale;
    } else if (!point) {
      ++scale;  // a digit not read still moves the point
    }
  }
  if (chunk_scale != 1) digits.MultiplyAdd(chunk_scale, chunk);
  if (!any_digit) return kNotDecimal;
  if (i < size) {
    if (chars[i] != 'e' && chars[i] != 'E') return kNotDecimal;
    ++i;
    bool exponent_negative = false;
    if (i < size && (chars[i] == '-' || chars[i] == '+')) exponent_negative = chars[i++] == '-';
    std::int64_t written = 0;
    const std::size_t first = i;
    for (; i < size && chars[i] >= '0' && chars[i] <= '9'; ++i) {
      if (written < kExponentCap) written = written * 10 + (chars[i] - '0');
    }
    if (i == first || i != size) return kNotDecimal;
    scale += exponent_negative ? -written : written;
  }
  if (kept == 0) return {DecimalStatus::kValue, 0.0};

  // 10^leading <= |value| < 10^(leading + 1). 10^39 is above the largest
  // Real48, 10^-39 below 2^-128 (2.9e-39).
  const std::int64_t leading = scale + kept - 1;
  if (leading >= 39) return {DecimalStatus::kTooLarge, 0.0};
  if (leading <= -40) return {DecimalStatus::kValue, 0.0};

  // value = num / den 2^exponent, with the powers of two of 10^exponent kept
  // apart; q = floor(num 2^s / den) gets 41 or 42 bits, so that it holds the
  // first bit below the 40 kept ones, which alone decides a rounding with ties
  // away from zero; the remainder's sign goes with it to RoundTo40.
  const int exponent = static_cast<int>(scale);
  Natural num = digits;
  Natural den(1);
  if (exponent >= 0) {
    for (int k = 0; k < exponent; ++k) num.MultiplyAdd(5, 0);
  } else {
    den = PowerOfFive(-exponent);
  }
  const int s = 41 - (num.BitLength() - den.BitLength());
  // An estimate from the leading bits, within a unit or two of q; the exact
  // steps after it settle q whatever the estimate.
  const int num_cut = num.BitLength() > 64 ? num.BitLength() - 64 : 0;
  const int den_cut = den.BitLength() > 64 ? den.BitLength() - 64 : 0;
  const double ratio = static_cast<double>(num.Leading64()) / static_cast<double>(den.Leading64());
  std::uint64_t q = static_cast<std::uint64_t>(ratio * Pow2(s + num_cut - den_cut));
  if (s >= 0) {
    num.ShiftLeft(s);
  } else {
    den.ShiftLeft(-s);
  }
  Natural product = den.Times(q);
  while (num < product) {
    --q;
    product.Subtract(den);
  }
  num.Subtract(product);
  while (!(num < den)) {
    ++q;
    num.Subtract(den);
  }
  // q 2^(exponent - s) lies between 2^-134 and 2^130: a normal double, formed exactly.
  const double head = static_cast<double>(q) * Pow2(exponent - s);
  const int tail_sign = num.IsZero() ? 0 : 1;
  const double rounded = negative ? RoundTo40(-head, -tail_sign) : RoundTo40(head, tail_sign);
  if (rounded == kOverflow) return {DecimalStatus::kTooLarge, 0.0};
  return {DecimalStatus::kValue, rounded + 0.0};  // -0 + 0 is +0
}

}  // namespace lab::real48_detail

#if defined(__clang__)
#pragma float_control(pop)
#endif
