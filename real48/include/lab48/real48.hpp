// Real48: the six-byte binary real number of the whole system.
//
// Six bytes, least significant first: byte 0 is the exponent e (bias 129, 0 means
// zero), bytes 1..5 hold a 39-bit fraction below an implied leading 1, and bit 7 of
// byte 5 is the sign. So a value has 40 significant bits and a magnitude from
// 2^-128 to (2 - 2^-39) * 2^126; there are no infinities, NaNs or denormals.
//
// Every such value is a double, so a Real48 holds its value as one. Every
// operation gives the Real48 nearest to its exact result, ties away from zero;
// how is in <lab48/detail/real48_rounding.hpp>.
//
// Integers convert implicitly, so that `Real48 s = 0;`, `s * 10` and `x[i] > 0`
// read as they would with any real type. A double does not: a constant is
// written as 0.65_r48, a computed double goes through Real48::FromDouble.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include <lab48/detail/real48_contract.hpp>
#include <lab48/detail/real48_decimal.hpp>
#include <lab48/detail/real48_rounding.hpp>
#include <lab48/run_time.hpp>

// Precise double arithmetic here whatever the file's flags (see the contract).
#if defined(__clang__)
#pragma float_control(precise, on, push)
#pragma clang fp contract(off)
#endif

namespace lab {

namespace real48_detail {

struct Access;
struct Raw {};  // marks a double that is already a Real48 value

}  // namespace real48_detail

// The right operand of an arithmetic operator. Converting to it records where the
// expression stands, so that a failing operation names its caller's statement.
struct Real48Operand;
class Extended;

class Real48 {
 public:
  using Bytes = std::array<std::uint8_t, 6>;

  constexpr Real48() = default;

  // Every integer, rounded as any result is: exact below 2^40 in magnitude, so
  // for every 32-bit integer.
  template <real48_detail::Integer I>
  constexpr Real48(I n)  // implicit, as the course's reals
      : value_(real48_detail::FromInteger(n)) {}

  // Deleted, not refused by a static_assert, so that every double of a file is
  // reported in one build, each at its own line: a static_assert would fire once,
  // for the first. The compilers show the declaration's line, and so its comment.
  template <std::floating_point F>
  Real48(F) = delete;  // a double does not convert to Real48 implicitly: write a constant as 0.65_r48, and convert a computed double with Real48::FromDouble(x)

  static constexpr Real48 FromBytes(const Bytes& b) {
    if (b[0] == 0) return Real48();
    const std::uint64_t fraction = std::uint64_t{b[1]} | std::uint64_t{b[2]} << 8 |
                                   std::uint64_t{b[3]} << 16 | std::uint64_t{b[4]} << 24 |
                                   std::uint64_t{b[5] & 0x7Fu} << 32;
    const std::uint64_t sign = std::uint64_t{b[5]} >> 7 << 63;
    const std::uint64_t exponent = std::uint64_t{b[0]} - 129 + 1023;
    return Real48(real48_detail::Raw{}, std::bit_cast<double>(sign | exponent << 52 |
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

  // Rounds a value computed in extended precision (<lab48/extended.hpp>) as a
  // value stored from a wider format is rounded: once; error 205 as FromDouble.
  static Real48 FromExtended(Extended x, SourcePlace where = SourcePlace::Here());
#if defined(__LDBL_MANT_DIG__) && __LDBL_MANT_DIG__ == 64
  static Real48 FromExtended(long double x, SourcePlace where = SourcePlace::Here());
#endif

  // The Real48 nearest to a decimal such as "-0.013624355", "1e6" or
  // "2.71828182845904523536", computed exactly (no double in between), with any
  // number of digits and any exponent; below 2^-128 in magnitude it is zero.
  // Empty when the text is not such a decimal; a rounded magnitude of 2^127 or
  // more is run-time error 205.
  static constexpr std::optional<Real48> FromDecimal(std::string_view text, SourcePlace where = SourcePlace::Here()) {
    const real48_detail::Decimal d = real48_detail::ParseDecimal(text);
    if (d.status == real48_detail::DecimalStatus::kNotDecimal) return std::nullopt;
    if (d.status == real48_detail::DecimalStatus::kTooLarge) RunError(RunErrorCode::kFloatOverflow, where);
    return Real48(real48_detail::Raw{}, d.value);
  }

  constexpr double ToDouble() const { return value_; }

  // static_cast<int>(x), (double)x and the like: refused, each at its own line.
  template <class T>
    requires std::is_arithmetic_v<T>
  explicit operator T() const = delete;  // a Real48 is not cast to a number: Trunc(x) or Round(x) give an integer, x.ToDouble() a double

  friend constexpr bool operator==(const Real48&, const Real48&) = default;
  friend constexpr auto operator<=>(const Real48&, const Real48&) = default;

  constexpr Real48 operator-() const { return Real48(real48_detail::Raw{}, value_ == 0 ? 0.0 : -value_); }
  friend constexpr Real48 Abs(Real48 x) { return Real48(real48_detail::Raw{}, x.value_ < 0 ? -x.value_ : x.value_); }

  friend Real48 operator+(Real48 a, Real48Operand b);
  friend Real48 operator-(Real48 a, Real48Operand b);
  friend Real48 operator*(Real48 a, Real48Operand b);
  friend Real48 operator/(Real48 a, Real48Operand b);

  // Each one rounded operation, failing as the operator does.
  Real48& operator+=(Real48Operand b);
  Real48& operator-=(Real48Operand b);
  Real48& operator*=(Real48Operand b);
  Real48& operator/=(Real48Operand b);

 private:
  friend struct real48_detail::Access;
  constexpr Real48(real48_detail::Raw, double rounded) : value_(rounded) {}

  double value_ = 0.0;  // always a Real48 value; zero is +0
};

// Also at namespace scope, so that lab::Abs(x) and Abs(n) of an integer are found.
constexpr Real48 Abs(Real48 x);

struct Real48Operand {
  // Implicit on purpose: these are the conversions that capture the caller's place.
  constexpr Real48Operand(Real48 v, SourcePlace at = SourcePlace::Here())
      : value(v), where(at) {}
  template <real48_detail::Integer I>
  constexpr Real48Operand(I n, SourcePlace at = SourcePlace::Here())
      : value(n), where(at) {}
  // A double stops the build with Real48's message, at each one.
  template <std::floating_point F>
  Real48Operand(F, SourcePlace = SourcePlace::Here()) = delete;  // a double does not convert to Real48 implicitly: write a constant as 0.65_r48, and convert a computed double with Real48::FromDouble(x)

  Real48 value;
  SourcePlace where;
};

namespace real48_detail {

struct Access {
  static constexpr Real48 Make(double rounded) { return Real48(Raw{}, rounded); }
  static constexpr double Value(Real48 x) { return x.value_; }
};

// Finishes an operation on a rounded result: stops the program on overflow.
inline Real48 Pack(double rounded, const SourcePlace& where) {
  if (rounded == kOverflow) [[unlikely]] RunError(RunErrorCode::kFloatOverflow, where);
  return Access::Make(rounded);
}

}  // namespace real48_detail

[[gnu::always_inline]] inline Real48 operator+(Real48 a, Real48Operand b) {
  using real48_detail::Operation;
  return Real48(real48_detail::Raw{},
                real48_detail::Rounded<Operation::kSum>(a.value_, b.value.value_, b.where.file, b.where.line));
}

[[gnu::always_inline]] inline Real48 operator-(Real48 a, Real48Operand b) {
  using real48_detail::Operation;
  return Real48(real48_detail::Raw{},
                real48_detail::Rounded<Operation::kSum>(a.value_, -b.value.value_, b.where.file, b.where.line));
}

[[gnu::always_inline]] inline Real48 operator*(Real48 a, Real48Operand b) {
  using real48_detail::Operation;
  return Real48(real48_detail::Raw{},
                real48_detail::Rounded<Operation::kProduct>(a.value_, b.value.value_, b.where.file, b.where.line));
}

// A zero divisor needs no test of its own: the quotient is then infinite or not
// a number, which the common path's range test sends to the cold side, and the
// cold side reports the division by zero.
[[gnu::always_inline]] inline Real48 operator/(Real48 a, Real48Operand b) {
  using real48_detail::Operation;
  return Real48(real48_detail::Raw{},
                real48_detail::Rounded<Operation::kQuotient>(a.value_, b.value.value_, b.where.file, b.where.line));
}

[[gnu::always_inline]] inline Real48& Real48::operator+=(Real48Operand b) { return *this = *this + b; }
[[gnu::always_inline]] inline Real48& Real48::operator-=(Real48Operand b) { return *this = *this - b; }
[[gnu::always_inline]] inline Real48& Real48::operator*=(Real48Operand b) { return *this = *this * b; }
[[gnu::always_inline]] inline Real48& Real48::operator/=(Real48Operand b) { return *this = *this / b; }

inline Real48 Sqr(Real48 x, SourcePlace where = SourcePlace::Here()) {
  return operator*(x, Real48Operand(x, where));
}

// The standard functions, each the Real48 nearest to the true value.
Real48 Sqrt(Real48 x, SourcePlace where = SourcePlace::Here());  // 207 if x < 0
Real48 Sin(Real48 x);                                             // radians
Real48 Cos(Real48 x);                                             // radians
Real48 ArcTan(Real48 x);                                          // in radians, between -Pi/2 and Pi/2
Real48 Ln(Real48 x, SourcePlace where = SourcePlace::Here());     // 207 if x <= 0
// 205 when |x| >= 127 ln 2, whatever the sign of x.
Real48 Exp(Real48 x, SourcePlace where = SourcePlace::Here());

namespace real48_detail {

// The functions' rounded results, out of line: their cores are the library's
// own double and integer arithmetic, the same bits whatever flags a solution is
// built with. The argument is inside the function's domain.
template <Function F>
double Evaluate(double x);
extern template double Evaluate<Function::kSin>(double);
extern template double Evaluate<Function::kCos>(double);
extern template double Evaluate<Function::kArcTan>(double);
extern template double Evaluate<Function::kLn>(double);
extern template double Evaluate<Function::kExp>(double);

[[noreturn, gnu::cold, gnu::noinline]] void FunctionError(Function f, const char* file, unsigned line);
[[gnu::cold, gnu::noinline]] Real48 SlowSqrt(double x, const char* file, unsigned line);

// The smallest Real48 not below 127 ln 2 (88.0296919311...): the exponential of
// an argument of this magnitude or more overflows.
inline constexpr double kExpLimit = Real48::FromBytes({0x87, 0xE3, 0xC7, 0x33, 0x0F, 0x30}).ToDouble();

// The one wrapper of the five: the domain's run-time errors where the caller
// stands, then the rounded value.
template <Function F>
[[gnu::always_inline]] inline Real48 Standard(Real48 x, const char* file, unsigned line) {
  const double v = Access::Value(x);
  if constexpr (F == Function::kLn) {
    if (!(v > 0)) [[unlikely]] FunctionError(F, file, line);
  } else if constexpr (F == Function::kExp) {
    if (!(v < kExpLimit && v > -kExpLimit)) [[unlikely]] FunctionError(F, file, line);
  }
  return Access::Make(Evaluate<F>(v));
}

}  // namespace real48_detail

[[gnu::always_inline]] inline Real48 Sqrt(Real48 x, SourcePlace where) {
  const double v = real48_detail::Access::Value(x);
  // sqrt is correctly rounded by IEEE 754. No square root of a Real48 is an
  // exact half-way case, and none is near the range's ends.
  double s = std::sqrt(v);
  // The cold side's result is a Real48 value already, which RoundAway keeps:
  // both paths meet before it, so that the root stays in its register.
  if (!(v > 0 && real48_detail::IsQuick<0, false>(s))) [[unlikely]] {
    s = real48_detail::Access::Value(real48_detail::SlowSqrt(v, where.file, where.line));
  }
  return real48_detail::Access::Make(real48_detail::RoundAway(s));
}

[[gnu::always_inline]] inline Real48 Sin(Real48 x) {
  return real48_detail::Standard<real48_detail::Function::kSin>(x, __builtin_FILE(), __builtin_LINE());
}
[[gnu::always_inline]] inline Real48 Cos(Real48 x) {
  return real48_detail::Standard<real48_detail::Function::kCos>(x, __builtin_FILE(), __builtin_LINE());
}
[[gnu::always_inline]] inline Real48 ArcTan(Real48 x) {
  return real48_detail::Standard<real48_detail::Function::kArcTan>(x, __builtin_FILE(), __builtin_LINE());
}
[[gnu::always_inline]] inline Real48 Ln(Real48 x, SourcePlace where) {
  return real48_detail::Standard<real48_detail::Function::kLn>(x, where.file, where.line);
}
[[gnu::always_inline]] inline Real48 Exp(Real48 x, SourcePlace where) {
  return real48_detail::Standard<real48_detail::Function::kExp>(x, where.file, where.line);
}

// Integer part and fractional part (both exact, with the sign of x); truncation
// toward zero, and rounding to the nearest integer with halves away from zero.
// Both are run-time error 207 when the integer would be 2^31 or more in
// magnitude: for Trunc when |x| >= 2^31, for Round when |x| >= 2^31 - 0.5.
Real48 Int(Real48 x);
Real48 Frac(Real48 x);
std::int32_t Trunc(Real48 x, SourcePlace where = SourcePlace::Here());
std::int32_t Round(Real48 x, SourcePlace where = SourcePlace::Here());

inline namespace literals {

// 0.013624355_r48 is the Real48 nearest to 0.013624355, fixed at compile time;
// any number of digits, any exponent. The characters come as template
// arguments, so that a constant that cannot be one stops the build with a
// message of its own.
template <char... kText>
consteval Real48 operator""_r48() {
  constexpr char kChars[] = {kText...};
  constexpr real48_detail::Decimal kValue = real48_detail::ParseDecimal({kChars, sizeof kChars});
  static_assert(kValue.status != real48_detail::DecimalStatus::kNotDecimal,
                "a Real48 constant is a decimal: digits, at most one point, an optional exponent, "
                "such as 0.65_r48, 12_r48 or 1.5e-3_r48");
  static_assert(kValue.status != real48_detail::DecimalStatus::kTooLarge,
                "a Real48 constant must be below 2^127 (about 1.7e38) in magnitude");
  return real48_detail::Access::Make(kValue.value);
}

}  // namespace literals

// The Real48 nearest to pi.
inline constexpr Real48 Pi = 3.14159265358979323846_r48;

}  // namespace lab

#if defined(__clang__)
#pragma float_control(pop)
#endif

#include <lab48/extended.hpp>  // Extended, which FromExtended takes
