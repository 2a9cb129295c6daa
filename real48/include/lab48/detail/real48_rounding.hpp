// The rounding kernels of Real48: how a double result becomes the 40-bit value
// of the exact result. Used by <lab48/real48.hpp>; not meant for solutions.
//
// Each operation computes the double nearest to the exact result, together with
// the sign of what that double misses, and hands both to RoundTo40, the one
// routine that rounds to 40 bits (ties away from zero), flushes results below
// 2^-128 to zero and reports overflow. The inline common path avoids even that.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>

#include <lab48/detail/real48_contract.hpp>

// Precise double arithmetic here whatever the file's flags (see the contract).
#if defined(__clang__)
#pragma float_control(precise, on, push)
#pragma clang fp contract(off)
#endif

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

constexpr int SignOf(double x) { return (x > 0) - (x < 0); }

// 2^n as a double, for the exponents of the normal range.
constexpr double Pow2(int n) { return std::bit_cast<double>(static_cast<std::uint64_t>(n + 1023) << 52); }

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

// The integers that convert to Real48: every signed and unsigned integer type of
// up to 64 bits, but not bool or the character types.
template <class T>
concept Integer = std::integral<T> && sizeof(T) <= 8 && !std::same_as<T, bool> && !std::same_as<T, char> &&
                  !std::same_as<T, wchar_t> && !std::same_as<T, char8_t> && !std::same_as<T, char16_t> &&
                  !std::same_as<T, char32_t>;

// The Real48 value of an integer, rounded once by RoundTo40 from its top 53 bits
// and whether any bit below them is set (a 64-bit one above 2^53 would be
// rounded twice through a double). Never out of the range.
template <Integer I>
constexpr double FromInteger(I n) {
  if constexpr (sizeof(I) <= 4) {
    return static_cast<double>(n);  // below 2^32: exact
  } else {
    bool negative = false;
    if constexpr (std::is_signed_v<I>) negative = n < 0;
    const std::uint64_t wide = static_cast<std::uint64_t>(n);
    const std::uint64_t magnitude = negative ? 0 - wide : wide;
    if (magnitude < std::uint64_t{1} << 40) return static_cast<double>(n);  // exact
    const int width = static_cast<int>(std::bit_width(magnitude));
    const int shift = width > 53 ? width - 53 : 0;
    const double top = static_cast<double>(magnitude >> shift) * Pow2(shift);  // exact
    const int rest = (magnitude & ((std::uint64_t{1} << shift) - 1)) != 0;
    return negative ? RoundTo40(-top, -rest) : RoundTo40(top, rest);
  }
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

[[gnu::always_inline]] inline std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Above 2^-128 and below the half-way point under 2^127: no rounding of a value
// here leaves the range. The magnitude's test is |bits| - kMinBits - 1 < span as
// unsigned. Made on the bits doubled, the shift drops the sign in the step that
// copies them, one instruction fewer beside every product and quotient (a
// quotient's throughput 2.08 to 2.03 of double's); below kMinBits + 1 the
// doubled difference still wraps far above twice the span (2^64 - 2^62.9
// against 2^61). A sum, whose own test has more steps, keeps the masked form:
// with the doubled one its chain was measured 3% slower; so does a square root,
// whose loop of independent roots was 4% slower with it (1.11 of double's
// throughput against 1.07).
inline constexpr std::uint64_t kFastSpan = kLimitBits - kHalf - kMinBits - 1;
[[gnu::always_inline]] inline bool InsideRange(std::uint64_t bits) {
  static_assert(kFastSpan < (std::uint64_t{1} << 61) && kMinBits + 1 < (std::uint64_t{1} << 62));
  return (bits << 1) - ((kMinBits + 1) << 1) < kFastSpan << 1;
}
[[gnu::always_inline]] inline bool InsideRangeMasked(std::uint64_t bits) {
  return (bits & ~kSignBit) - kMinBits - 1 < kFastSpan;
}

[[gnu::always_inline]] inline bool IsHalfWay(std::uint64_t bits) { return (bits & kDroppedMask) == kHalf; }

// Half a unit added to the magnitude carries into the kept bits exactly when the
// dropped ones are half or more; a carry out of the significand steps the exponent.
// On x86-64 the integer steps run in the floating-point register itself, so that
// a chain of operations never moves its value to a general register and back.
// Under AVX in their VEX forms: legacy SSE forms among VEX code cost a state
// transition on many cores.
[[gnu::always_inline]] inline double RoundAway(double hi) {
#if defined(__SSE2__) && defined(__GNUC__)
  // In assembly, so that the unused upper half of the register is left alone.
  alignas(16) static constexpr std::uint64_t kAdd[2] = {kHalf, 0}, kKeep[2] = {~kDroppedMask, 0};
#if defined(__AVX__)
  asm("vpaddq %[add], %[v], %[v]\n\tvpand %[keep], %[v], %[v]" : [v] "+x"(hi) : [add] "m"(kAdd), [keep] "m"(kKeep));
#else
  asm("paddq %[add], %[v]\n\tpand %[keep], %[v]" : [v] "+x"(hi) : [add] "m"(kAdd), [keep] "m"(kKeep));
#endif
  return hi;
#else
  return std::bit_cast<double>((Bits(hi) + kHalf) & ~kDroppedMask);
#endif
}

// (x + y) - s for s = fl(x + y): Knuth's TwoSum, exact for any doubles.
[[gnu::always_inline]] inline double SumRest(double x, double y, double s) {
  const double y_part = s - x;
  const double x_part = s - y_part;
  return (x - x_part) + (y - y_part);
}

// Whether the common path takes s = fl(x + y). A half-way s is taken unless the
// exact sum lies below it in magnitude: a remainder with a sign opposite to s.
// The remainder's few additions decide only the branch, so a chain of sums does
// not wait for them.
[[gnu::always_inline]] inline bool SumIsQuick(double x, double y, double s) {
  const std::uint64_t bits = Bits(s);
  // Both tests made and joined without a branch: half-way sums are common.
  const int shrinking_tie = int{IsHalfWay(bits)} & int{SumRest(x, y, s) * s < 0};
  return InsideRangeMasked(bits) && shrinking_tie == 0;
}

// Whether the common path takes hi, the double product or quotient (these are
// rarely half-way: only short significands make exact ones), or, with a margin,
// a result known only to within `margin` units (the functions' cores).
//
// The margin's unit is one unit in the last place of hi, 2^(k-52) for 2^k <=
// |hi| < 2^(k+1): the true value then lies in [hi - margin, hi + margin] units.
// Every value there rounds as hi does when hi's 13 dropped bits d are farther
// than the margin from the half-way pattern h = 2^12: |d - h| > margin. Binade
// edges cannot matter: an interval that crosses a power of two 2^k has d
// within the margin of 0 or of 2^13 (below 2^k), which is 2^12 units from h,
// and both sides of 2^k round to 2^k; nothing is near the range's ends, which
// InsideRange keeps out. The test is one comparison: d - (h - margin), taken as
// unsigned, is at most 2 margin exactly when d lies within the margin of h
// (below h - margin it wraps to a huge value).
template <std::uint64_t margin = 0, bool kDoubledRangeTest = true>
[[gnu::always_inline]] inline bool IsQuick(double hi) {
  const std::uint64_t bits = Bits(hi);
  const bool inside = kDoubledRangeTest ? InsideRange(bits) : InsideRangeMasked(bits);
  return inside && (bits & kDroppedMask) - (kHalf - margin) > 2 * margin;
}

// The cold side: the rounded result with the remainder's sign (kOverflow above
// the range), and the same that stops the program on overflow, or on a zero
// divisor, at the place given.
[[gnu::cold]] double SlowSum(double x, double y);
[[gnu::cold]] double SlowProduct(double x, double y);
[[gnu::cold]] double SlowQuotient(double x, double y);
[[gnu::cold, gnu::noinline]] double SlowSum(double x, double y, const char* file, unsigned line);
[[gnu::cold, gnu::noinline]] double SlowProduct(double x, double y, const char* file, unsigned line);
[[gnu::cold, gnu::noinline]] double SlowQuotient(double x, double y, const char* file, unsigned line);

int ProductTail(double a, double b, double p);   // sign of a*b - p
int QuotientTail(double a, double b, double q);  // sign of a/b - q

enum class Operation { kSum, kProduct, kQuotient };

// The one definition of each operation's two paths: the rounded double result
// of x op y (y != 0 for a quotient). Called with the caller's place (file,
// line), as the operators do, the cold side stops the program on overflow;
// without it, as the tests do, it returns kOverflow.
template <Operation op, class... Place>
[[gnu::always_inline]] inline double Rounded(double x, double y, Place... place) {
  if constexpr (op == Operation::kSum) {
    const double s = x + y;
    if (SumIsQuick(x, y, s)) [[likely]] return RoundAway(s);
    return SlowSum(x, y, place...);
  } else if constexpr (op == Operation::kProduct) {
    const double p = x * y;
    if (IsQuick(p)) [[likely]] return RoundAway(p);
    return SlowProduct(x, y, place...);
  } else {
    const double q = x / y;
    if (IsQuick(q)) [[likely]] return RoundAway(q);
    return SlowQuotient(x, y, place...);
  }
}

// The four operations as bare rounded doubles, for the tests.
inline double RoundedSum(double x, double y) { return Rounded<Operation::kSum>(x, y); }
inline double RoundedProduct(double x, double y) { return Rounded<Operation::kProduct>(x, y); }
inline double RoundedQuotient(double x, double y) { return Rounded<Operation::kQuotient>(x, y); }  // y != 0
double RoundedSqrt(double x);  // x > 0

// The standard functions, evaluated in the library (one file each).
enum class Function { kSin, kCos, kLn, kExp, kArcTan };

}  // namespace real48_detail

}  // namespace lab

#if defined(__clang__)
#pragma float_control(pop)
#endif
