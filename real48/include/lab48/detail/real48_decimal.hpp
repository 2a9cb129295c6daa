// The exact conversion of a decimal text to a Real48 value, at compile time or
// at run time, behind Real48::FromDecimal and the _r48 literals.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include <lab48/detail/real48_rounding.hpp>

namespace lab::real48_detail {

__extension__ typedef unsigned __int128 U128;

constexpr int BitLength(U128 v) {
  int n = 0;
  while (v != 0) {
    v >>= 1;
    ++n;
  }
  return n;
}

// A 53-bit head of a positive integer ratio num / den and the sign of what it
// drops: returns hi = q * 2^scale truncated, with the remainder as tail sign.
struct Head {
  double hi;
  int tail_sign;
};

constexpr Head HeadOfInteger(U128 n) {
  const int length = BitLength(n);
  if (length <= 53) return {static_cast<double>(static_cast<std::uint64_t>(n)), 0};
  const int shift = length - 53;
  const U128 dropped = n & ((U128{1} << shift) - 1);
  return {static_cast<double>(static_cast<std::uint64_t>(n >> shift)) * Pow2(shift), dropped != 0 ? 1 : 0};
}

// num / den for num < 2^64 and 1 < den < 2^64.
constexpr Head HeadOfRatio(std::uint64_t num, std::uint64_t den) {
  // Pick the scale s so that q = floor(num * 2^s / den) has exactly 53 bits.
  int s = 53 + BitLength(den) - BitLength(num);
  for (;;) {
    U128 q = 0, r = 0;
    if (s >= 0) {
      const U128 scaled = U128{num} << s;
      q = scaled / den;
      r = scaled % den;
    } else {
      const U128 scaled_den = U128{den} << -s;
      q = num / scaled_den;
      r = num % scaled_den;
    }
    const int length = BitLength(q);
    if (length > 53) {
      --s;
    } else if (length < 53) {
      ++s;
    } else {
      return {static_cast<double>(static_cast<std::uint64_t>(q)) * Pow2(-s), r != 0 ? 1 : 0};
    }
  }
}

constexpr U128 Pow10(int n) {
  U128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

// The Real48 value (as a double) nearest to a decimal such as "-0.013624355" or
// "1e6"; empty when the text is not such a decimal, has more than 19 significant
// digits or an exponent beyond what the integer arithmetic here handles, or when
// the value overflows. A negative zero comes back as +0.
constexpr std::optional<double> ParseDecimal(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  std::uint64_t digits = 0;
  int significant = 0, exponent = 0;
  bool any_digit = false, point = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      any_digit = true;
      if (digits == 0 && c == '0') {
        if (point) --exponent;
        continue;
      }
      if (++significant > 19) return std::nullopt;
      digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
      if (point) --exponent;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != 'e' && text[i] != 'E') return std::nullopt;
    ++i;
    bool exponent_negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) exponent_negative = text[i++] == '-';
    int written = 0, count = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++count) {
      written = written * 10 + (text[i] - '0');
      if (written > 999) return std::nullopt;
    }
    if (count == 0 || i != text.size()) return std::nullopt;
    exponent += exponent_negative ? -written : written;
  }
  if (digits == 0) return 0.0;

  // Strip what keeps the exact value inside the integer arithmetic below.
  while (exponent < 0 && digits % 10 == 0) {
    digits /= 10;
    ++exponent;
  }
  Head head{};
  if (exponent >= 0) {
    if (exponent > 38 || BitLength(digits) + BitLength(Pow10(exponent)) > 128) return std::nullopt;
    head = HeadOfInteger(U128{digits} * Pow10(exponent));
  } else {
    if (exponent < -19) return std::nullopt;
    head = HeadOfRatio(digits, static_cast<std::uint64_t>(Pow10(-exponent)));
  }
  const double rounded = RoundTo40(head.hi, head.tail_sign);
  if (rounded == kOverflow) return std::nullopt;
  return negative ? 0.0 - rounded : rounded;  // 0 - 0 is +0
}

}  // namespace lab::real48_detail
