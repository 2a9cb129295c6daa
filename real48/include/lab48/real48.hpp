// Real48: the six-byte binary real number of the whole system.
//
// Six bytes, least significant first: byte 0 is the exponent e (bias 129, 0 means
// zero), bytes 1..5 hold a 39-bit fraction below an implied leading 1, and bit 7 of
// byte 5 is the sign. So a value has 40 significant bits and a magnitude from
// 2^-128 to (2 - 2^-39) * 2^126; there are no infinities, NaNs or denormals.
//
// Every such value is a double, so a Real48 holds its value as one. Each
// operation computes the double nearest to the exact result, together with the
// sign of what that double misses, and hands both to RoundTo40, the one routine
// that rounds to 40 bits (ties away from zero), flushes results below 2^-128 to
// zero and reports overflow.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include <lab48/detail/real48_platform.hpp>
#include <lab48/run_time.hpp>

namespace lab {

class Real48;

namespace real48_detail {

inline constexpr int kDroppedBits = 13;  // 53 - 40
inline constexpr std::uint64_t kSignBit = std::uint64_t{1} << 63;
inline constexpr std::uint64_t kDroppedMask = (std::uint64_t{1} << kDroppedBits) - 1;
inline constexpr std::uint64_t kHalf = std::uint64_t{1} << (kDroppedBits - 1);
inline constexpr std::uint64_t kMinBits = std::uint64_t{1023 - 128} << 52;  // 2^-128
inline constexpr std::uint64_t kLimitBits = std::uint64_t{1023 + 127} << 52;  // 2^127
inline constexpr double kOverflow = std::numeric_limits<double>::infinity();

// Rounds the exact value x = hi + tail to a Real48 value, where hi is a double and
// tail_sign is the sign (-1, 0, +1) of the remainder x - hi, whose magnitude is
// below one unit in the last place of hi. Only that sign matters: hi already
// fixes the 13 bits below the kept 40 except on an exact half-way pattern.
// Returns kOverflow when the rounded magnitude is 2^127 or more.
constexpr double RoundTo40(double hi, int tail_sign) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(hi);
  const std::uint64_t sign = bits & kSignBit;
  std::uint64_t magnitude = bits & ~kSignBit;
  if (magnitude >= (std::uint64_t{0x7FF} << 52)) return kOverflow;  // not finite
  const bool tail_shrinks = tail_sign != 0 && ((tail_sign < 0) == (sign == 0));
  // The magnitude is tested before rounding: anything below 2^-128 is zero.
  if (magnitude < kMinBits || (magnitude == kMinBits && tail_shrinks)) return 0.0;
  const std::uint64_t dropped = magnitude & kDroppedMask;
  magnitude &= ~kDroppedMask;
  if (dropped > kHalf || (dropped == kHalf && !tail_shrinks)) {
    magnitude += kDroppedMask + 1;  // a carry into the exponent gives M = 1, u + 1
  }
  if (magnitude >= kLimitBits) return kOverflow;
  return std::bit_cast<double>(magnitude | sign);
}

// --- The common path of + - * / ----------------------------------------------------
//
// hi, the double nearest to the exact result, rounds as the exact result does
// unless its dropped bits are exactly the half-way pattern and hi is not exact:
// ties away from zero need only the first dropped bit, and hi has the exact
// result's first dropped bit whenever it is not half-way. So the common path
// adds half a unit and cuts, with one test that is almost never taken: hi near
// either end of the range, or half-way and possibly inexact. Everything else
// goes to a cold routine that computes the remainder's sign and calls RoundTo40.

#define LAB_REAL48_HOT inline __attribute__((always_inline))

LAB_REAL48_HOT std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Above 2^-128 and below the half-way point under 2^127: no rounding of a value
// here leaves the range.
LAB_REAL48_HOT bool InsideRange(std::uint64_t bits) {
  constexpr std::uint64_t kFastSpan = kLimitBits - kHalf - kMinBits - 1;
  return (bits & ~kSignBit) - kMinBits - 1 < kFastSpan;
}

LAB_REAL48_HOT bool IsHalfWay(std::uint64_t bits) { return (bits & kDroppedMask) == kHalf; }

// Half a unit added to the magnitude carries into the kept bits exactly when the
// dropped ones are half or more; a carry out of the significand steps the exponent.
// On x86-64 the integer steps run in the floating-point register itself, so that
// a chain of operations never moves its value to a general register and back.
LAB_REAL48_HOT double RoundAway(double hi) {
#if defined(__SSE2__) && defined(__GNUC__)
  // In assembly, so that the unused upper half of the register is left alone.
  alignas(16) static constexpr std::uint64_t kAdd[2] = {kHalf, 0}, kKeep[2] = {~kDroppedMask, 0};
  asm("paddq %[add], %[v]\n\tpand %[keep], %[v]" : [v] "+x"(hi) : [add] "m"(kAdd), [keep] "m"(kKeep));
  return hi;
#else
  return std::bit_cast<double>((Bits(hi) + kHalf) & ~kDroppedMask);
#endif
}

// Whether the common path takes s = fl(x + y), or p or q, the double product or
// quotient. A half-way s is taken unless the exact sum lies below it in
// magnitude: TwoSum's remainder, with a sign opposite to s. Its few additions
// decide only the branch, so a chain of sums does not wait for them. (Products
// and quotients are rarely half-way: only short significands make exact ones.)
LAB_REAL48_HOT bool SumIsQuick(double x, double y, double s) {
  const double y_part = s - x;
  const double x_part = s - y_part;
  const double rest = (x - x_part) + (y - y_part);
  const std::uint64_t bits = Bits(s);
  // Both tests made and joined without a branch: half-way sums are common.
  const int shrinking_tie = int{IsHalfWay(bits)} & int{rest * s < 0};
  return InsideRange(bits) && shrinking_tie == 0;
}
//
// With a margin, for results known only to within `margin` units (the
// functions'): every value that near hi rounds as hi does, its dropped bits
// being farther than that from the half-way pattern.
template <std::uint64_t margin = 0>
LAB_REAL48_HOT bool IsQuick(double hi) {
  const std::uint64_t bits = Bits(hi);
  return InsideRange(bits) && (bits & kDroppedMask) - (kHalf - margin) > 2 * margin;
}

// The cold side: the rounded result with the remainder's sign (kOverflow above
// the range), and the same as a Real48 that stops the program on overflow.
[[gnu::cold]] double SlowSum(double x, double y);
[[gnu::cold]] double SlowProduct(double x, double y);
[[gnu::cold]] double SlowQuotient(double x, double y);
[[gnu::cold, gnu::noinline]] Real48 SlowSum(double x, double y, const char* file, unsigned line);
[[gnu::cold, gnu::noinline]] Real48 SlowProduct(double x, double y, const char* file, unsigned line);
[[gnu::cold, gnu::noinline]] Real48 SlowQuotient(double x, double y, const char* file, unsigned line);

constexpr int SignOf(double x) { return (x > 0) - (x < 0); }

struct Access;

}  // namespace real48_detail

// The right operand of an arithmetic operator. Converting to it records where the
// expression stands, so that a failing operation names its caller's statement.
struct Real48Operand;

class Real48 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real48() = default;

  // Exact for every 32-bit integer (and so for every 16-bit one).
  constexpr explicit Real48(std::int32_t n) : value_(static_cast<double>(n)) {}

  static constexpr Real48 FromBytes(const Bytes& b) {
    if (b[0] == 0) return Real48();
    const std::uint64_t fraction = std::uint64_t{b[1]} | std::uint64_t{b[2]} << 8 |
                                   std::uint64_t{b[3]} << 16 | std::uint64_t{b[4]} << 24 |
                                   std::uint64_t{b[5] & 0x7Fu} << 32;
    const std::uint64_t sign = std::uint64_t{b[5]} >> 7 << 63;
    const std::uint64_t exponent = std::uint64_t{b[0]} - 129 + 1023;
    return Real48(std::bit_cast<double>(sign | exponent << 52 |
                                        fraction << real48_detail::kDroppedBits));
  }

  constexpr Bytes ToBytes() const {
    Bytes b{};
    if (value_ == 0) return b;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value_);
    const std::uint64_t fraction = (bits >> real48_detail::kDroppedBits) & ((std::uint64_t{1} << 39) - 1);
    b[0] = static_cast<std::uint8_t>(((bits >> 52) & 0x7FF) - 1023 + 129);
    for (std::size_t i = 1; i <= 5; ++i) b[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    b[5] = static_cast<std::uint8_t>(b[5] | (bits >> 63) << 7);
    return b;
  }

  // Rounds x to a Real48; a non-finite x or a rounded magnitude of 2^127 or more
  // is run-time error 205.
  static Real48 FromDouble(double x, SourcePlace where = SourcePlace::Here());

  // Rounds a value computed in extended precision (at least 64 significant bits),
  // as a value stored from a wider format is rounded: once.
  static Real48 FromExtended(long double x, SourcePlace where = SourcePlace::Here());

  // The Real48 nearest to a decimal such as "-0.013624355" or "1e6", computed
  // exactly (no double in between). Empty when the text is not such a decimal, has
  // more than 19 significant digits or an exponent beyond what the conversion
  // handles, or when the value overflows.
  static constexpr std::optional<Real48> FromDecimal(std::string_view text);

  constexpr double ToDouble() const { return value_; }

  friend constexpr bool operator==(const Real48&, const Real48&) = default;
  friend constexpr auto operator<=>(const Real48&, const Real48&) = default;

  constexpr Real48 operator-() const { return Real48(value_ == 0 ? 0.0 : -value_); }
  friend constexpr Real48 Abs(Real48 x) { return Real48(x.value_ < 0 ? -x.value_ : x.value_); }

  friend Real48 operator+(Real48 a, Real48Operand b);
  friend Real48 operator-(Real48 a, Real48Operand b);
  friend Real48 operator*(Real48 a, Real48Operand b);
  friend Real48 operator/(Real48 a, Real48Operand b);

 private:
  friend struct real48_detail::Access;
  constexpr explicit Real48(double rounded) : value_(rounded) {}

  double value_ = 0.0;  // always a Real48 value; zero is +0
};

struct Real48Operand {
  // Implicit on purpose: this is the conversion that captures the caller's place.
  constexpr Real48Operand(Real48 v,  // NOLINT(google-explicit-constructor)
                          SourcePlace at = SourcePlace::Here())
      : value(v), where(at) {}
  Real48 value;
  SourcePlace where;
};

namespace real48_detail {

struct Access {
  static constexpr Real48 Make(double rounded) { return Real48(rounded); }
  static constexpr double Value(Real48 x) { return x.value_; }
};

// Finishes an operation on a rounded result: stops the program on overflow.
inline Real48 Pack(double rounded, const SourcePlace& where) {
  if (rounded == kOverflow) [[unlikely]] RunError(kFloatOverflow, where);
  return Access::Make(rounded);
}

// Sign of (a + b) - s for s = fl(a + b): Knuth's TwoSum, exact for any doubles.
inline int SumTail(double a, double b, double s) {
  const double b_part = s - a;
  const double a_part = s - b_part;
  return SignOf((a - a_part) + (b - b_part));
}

int ProductTail(double a, double b, double p);   // sign of a*b - p
int QuotientTail(double a, double b, double q);  // sign of a/b - q

// The four operations as bare rounded doubles (kOverflow above the range), on
// the same two paths as the operators below; for the tests.
inline double RoundedSum(double x, double y) {
  const double s = x + y;
  return SumIsQuick(x, y, s) ? RoundAway(s) : SlowSum(x, y);
}
inline double RoundedProduct(double x, double y) {
  const double p = x * y;
  return IsQuick(p) ? RoundAway(p) : SlowProduct(x, y);
}
inline double RoundedQuotient(double x, double y) {  // y != 0
  const double q = x / y;
  return IsQuick(q) ? RoundAway(q) : SlowQuotient(x, y);
}
double RoundedSqrt(double x);  // x > 0

}  // namespace real48_detail

LAB_REAL48_HOT Real48 operator+(Real48 a, Real48Operand b) {
  const double x = a.value_, y = b.value.value_, s = x + y;
  if (real48_detail::SumIsQuick(x, y, s)) [[likely]] return Real48(real48_detail::RoundAway(s));
  return real48_detail::SlowSum(x, y, b.where.file, b.where.line);
}

LAB_REAL48_HOT Real48 operator-(Real48 a, Real48Operand b) {
  const double x = a.value_, y = -b.value.value_, s = x + y;
  if (real48_detail::SumIsQuick(x, y, s)) [[likely]] return Real48(real48_detail::RoundAway(s));
  return real48_detail::SlowSum(x, y, b.where.file, b.where.line);
}

LAB_REAL48_HOT Real48 operator*(Real48 a, Real48Operand b) {
  const double x = a.value_, y = b.value.value_, p = x * y;
  if (real48_detail::IsQuick(p)) [[likely]] return Real48(real48_detail::RoundAway(p));
  return real48_detail::SlowProduct(x, y, b.where.file, b.where.line);
}

LAB_REAL48_HOT Real48 operator/(Real48 a, Real48Operand b) {
  const double x = a.value_, y = b.value.value_;
  if (y == 0) [[unlikely]] RunError(kDivisionByZero, b.where);
  const double q = x / y;
  if (real48_detail::IsQuick(q)) [[likely]] return Real48(real48_detail::RoundAway(q));
  return real48_detail::SlowQuotient(x, y, b.where.file, b.where.line);
}

inline Real48 Sqr(Real48 x, SourcePlace where = SourcePlace::Here()) {
  return operator*(x, Real48Operand(x, where));
}

// The standard functions, each the Real48 nearest to the true value.
Real48 Sqrt(Real48 x, SourcePlace where = SourcePlace::Here());  // 207 if x < 0
Real48 Sin(Real48 x);                                             // radians
Real48 Cos(Real48 x);                                             // radians
Real48 Ln(Real48 x, SourcePlace where = SourcePlace::Here());     // 207 if x <= 0
// 205 when |x| >= 127 ln 2, whatever the sign of x.
Real48 Exp(Real48 x, SourcePlace where = SourcePlace::Here());

namespace real48_detail {

// The functions' common path, inline: the double function of the C library, whose
// result lies within kFunctionUlps units of the true value where the platform's
// library is trusted to (kTrusted), gives the rounding
// when every value that near rounds alike. All else, the run-time errors, the
// trivial arguments and the wider stages, is out of line.
enum class Function { kSin, kCos, kLn, kExp };
inline constexpr std::uint64_t kFunctionUlps = 4;

[[gnu::cold, gnu::noinline]] Real48 SlowFunction(Function f, double x, const char* file, unsigned line);
[[gnu::cold, gnu::noinline]] Real48 SlowSqrt(double x, const char* file, unsigned line);

// The smallest Real48 not below 127 ln 2 (88.0296919311...): the exponential of
// an argument of this magnitude or more overflows.
inline constexpr double kExpLimit = Real48::FromBytes({0x87, 0xE3, 0xC7, 0x33, 0x0F, 0x30}).ToDouble();

}  // namespace real48_detail

LAB_REAL48_HOT Real48 Sqrt(Real48 x, SourcePlace where) {
  const double v = real48_detail::Access::Value(x);
  if constexpr (real48_detail::kTrusted.sqrt) {
    if (v > 0) [[likely]] {
      const double s = std::sqrt(v);
      // No square root of a Real48 is an exact half-way case, and none is near the range's ends.
      if (real48_detail::IsQuick(s)) [[likely]] return real48_detail::Access::Make(real48_detail::RoundAway(s));
    }
  }
  return real48_detail::SlowSqrt(v, where.file, where.line);
}

// Where the C library's function is not trusted, everything is on the cold side.
LAB_REAL48_HOT Real48 Sin(Real48 x) {
  const double v = real48_detail::Access::Value(x);
  if constexpr (real48_detail::kTrusted.sin) {
    const double y = std::sin(v);
    if (real48_detail::IsQuick<real48_detail::kFunctionUlps>(y)) [[likely]] return real48_detail::Access::Make(real48_detail::RoundAway(y));
  }
  return real48_detail::SlowFunction(real48_detail::Function::kSin, v, __builtin_FILE(), __builtin_LINE());
}

LAB_REAL48_HOT Real48 Cos(Real48 x) {
  const double v = real48_detail::Access::Value(x);
  if constexpr (real48_detail::kTrusted.cos) {
    const double y = std::cos(v);
    if (real48_detail::IsQuick<real48_detail::kFunctionUlps>(y)) [[likely]] return real48_detail::Access::Make(real48_detail::RoundAway(y));
  }
  return real48_detail::SlowFunction(real48_detail::Function::kCos, v, __builtin_FILE(), __builtin_LINE());
}

LAB_REAL48_HOT Real48 Ln(Real48 x, SourcePlace where) {
  const double v = real48_detail::Access::Value(x);
  if constexpr (real48_detail::kTrusted.log) {
    if (v > 0) [[likely]] {
      // ln 1 = 0 is left to the cold side: zero is outside the quick range.
      const double y = std::log(v);
      if (real48_detail::IsQuick<real48_detail::kFunctionUlps>(y)) [[likely]] return real48_detail::Access::Make(real48_detail::RoundAway(y));
    }
  }
  return real48_detail::SlowFunction(real48_detail::Function::kLn, v, where.file, where.line);
}

LAB_REAL48_HOT Real48 Exp(Real48 x, SourcePlace where) {
  const double v = real48_detail::Access::Value(x);
  if constexpr (real48_detail::kTrusted.exp) {
    if (std::fabs(v) < real48_detail::kExpLimit) [[likely]] {
      const double y = std::exp(v);
      if (real48_detail::IsQuick<real48_detail::kFunctionUlps>(y)) [[likely]] return real48_detail::Access::Make(real48_detail::RoundAway(y));
    }
  }
  return real48_detail::SlowFunction(real48_detail::Function::kExp, v, where.file, where.line);
}

// Integer part and fractional part (both exact, with the sign of x), and
// truncation toward zero, run-time error 207 when |x| >= 2^31.
Real48 Int(Real48 x);
Real48 Frac(Real48 x);
std::int32_t Trunc(Real48 x, SourcePlace where = SourcePlace::Here());

// --- Exact decimal conversion ---------------------------------------------------

namespace real48_detail {

// 2^n as a double, for the exponents of the normal range.
constexpr double Pow2(int n) { return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52); }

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

}  // namespace real48_detail

constexpr std::optional<Real48> Real48::FromDecimal(std::string_view text) {
  using namespace real48_detail;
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
  if (digits == 0) return Real48();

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
  const Real48 magnitude(rounded);
  return negative ? -magnitude : magnitude;
}

inline namespace literals {

// 0.013624355_r48 is the Real48 nearest to 0.013624355, fixed at compile time.
consteval Real48 operator""_r48(const char* text) {
  const std::optional<Real48> value = Real48::FromDecimal(text);
  if (!value) throw "not a decimal that a Real48 constant can be made of";
  return *value;
}

}  // namespace literals

}  // namespace lab
