// The machinery of the standard functions' three stages, shared by the files of
// the functions (exp.cpp, ln.cpp, arctan.cpp, sin_cos.cpp). Private to the
// library.
//
// Each function is correctly rounded from double operations and integer
// arithmetic alone, no function of the C library, in up to three stages:
//
// 1. The double core: y within kCoreUlps units of the true value, so that the
//    quick test (IsQuick) with that margin tells when y's 40-bit rounding is the
//    true value's. It cannot tell about once in a thousand calls.
// 2. The double-double stage: v = hi + lo to about 2^-98 and a bound E on
//    |v - f(x)|; DecidePair rounds when no 40-bit half-way point lies within E
//    of v. It leaves undecided about one call in 2^40 / 2^96 of those it sees
//    (more for logarithms very near 1, whose bound is absolute).
// 3. The last stage: f(x) again in 192-bit integer arithmetic (real48_big.hpp),
//    good to 2^-precision relatively (150 bits; 120 for the logarithm), and an
//    interval test on its bits.
//
// None of the five functions has an exact half-way result at a Real48 argument
// (their values are transcendental but for ln 1 = 0, cos 0 = 1 and the like,
// which are exact), so the last stage only has to see far enough past the 40th
// bit. How far: for N arguments in a binade, the true values fall, as far as
// anyone knows, like random numbers about the 40-bit boundaries, so the nearest
// one comes within about 2^-40 / N of a boundary, relatively. Over all 2^47
// Real48 arguments the hardest case is then expected near 2^-88; the hardest
// found by search, a sine, lies 2^-45.64 units of the 40th bit from one. The
// chance that any Real48 argument is left undecided by the last stage is about
// 2^47 * 2^-(120 - 41) = 2^-32; such a call is still given the rounding of the
// stage's own value, never anything else.
//
// Units: an error of e units means |y - f(x)| <= e ulp(y), ulp(y) = 2^(k - 52)
// for 2^k <= |y| < 2^(k+1). A relative error of at most 2^-51 is at most 4 units.
// Rounding errors of a double operation are written d (|d| <= 2^-53 relatively).
// A double-double operation (real48_double_double.hpp) errs by at most 2^-101
// of its operands' magnitudes (|a| + |b| for a sum, |a b| for a product), 2^3
// above the few units of 2^-104 that its steps add up to.
#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>

#include <lab48/real48.hpp>

#include <lab48/real48_big.hpp>
#include <lab48/real48_stages.hpp>
#include "real48_double_double.hpp"
#include "real48_tables.hpp"

namespace lab::real48_detail {

namespace t = tables;
using Pair = DoubleDouble;

inline constexpr std::uint64_t kCoreUlps = 4;

// Below 2^-20, sin x = x (1 - x^2/6 + ...) and arctan x = x (1 - x^2/3 + ...) lie
// within a relative 2^-42 of x on its side of zero, so they round to x (or to
// zero at |x| = 2^-128); cos x = 1 - x^2/2 + ... lies above 1 - 2^-41, the
// half-way point below 1, so it rounds to 1.
inline constexpr double kTiny = 0x1p-20;

// x rounded to an integer, as a double, for |x| < 2^51: the addition rounds.
[[gnu::always_inline]] inline double NearestInteger(double x) {
  constexpr double kShifter = 0x1.8p52;
  return (x + kShifter) - kShifter;
}

// In the floating-point register, one instruction (fabs is built in, never a
// call); the integer form moved the value out and back.
[[gnu::always_inline]] inline double Magnitude(double x) { return std::fabs(x); }

[[gnu::always_inline]] inline double WithSignOf(double y, double x) {
  return std::bit_cast<double>(std::bit_cast<std::uint64_t>(y) | (std::bit_cast<std::uint64_t>(x) & kSignBit));
}

// c[0] + z c[1] + ... + z^(N-1) c[N-1] by Estrin's scheme, unrolled: pairs
// c[2i] + z c[2i+1], then the same on the pairs with z^2, and so on, so that
// the latency grows with log N. The terms fall fast (z is small), so its
// rounding errors are those of Horner's order: a few units of the polynomial's
// last place.
template <std::size_t N, std::size_t... I>
[[gnu::always_inline]] inline std::array<double, (N + 1) / 2> EstrinPairs(const std::array<double, N>& c, double z,
                                                                         std::index_sequence<I...>) {
  return {(2 * I + 1 < N ? c[2 * I] + z * c[2 * I + 1 < N ? 2 * I + 1 : 0] : c[2 * I])...};
}
template <std::size_t N>
[[gnu::always_inline]] inline double Estrin(const std::array<double, N>& c, double z) {
  if constexpr (N == 1) {
    return c[0];
  } else {
    return Estrin(EstrinPairs(c, z, std::make_index_sequence<(N + 1) / 2>{}), z * z);
  }
}
template <std::size_t N>
[[gnu::always_inline]] inline double Polynomial(const double (&c)[N], double z) {
  return Estrin(std::to_array(c), z);
}

// The double-double stage's polynomial c[0] + z c[1] + ... to the term M - 1:
// the terms from InPairs on, each below 2^-47 of the polynomial's value, in
// double arithmetic (their rounding below 2^-99 of it), the others in pairs.
template <std::size_t InPairs, std::size_t M, std::size_t N>
Pair HornerPairs(const t::DoublePair (&c)[N], Pair z) {
  static_assert(InPairs < M && M <= N);
  double tail = c[M - 1].hi;
  for (std::size_t i = M - 1; i-- > InPairs;) tail = c[i].hi + z.hi * tail;
  Pair p{tail, 0};
  for (std::size_t i = InPairs; i-- > 0;) p = Add(Mul(p, z), Pair{c[i].hi, c[i].lo});
  return p;
}

// What each function's file defines for its function F:
//   static bool Trivial(double x, double& y)  the arguments whose result is
//       known at once (y, rounded), and for Exp those beyond its domain;
//   static double Core(double x, bool& declined)  the double core (declined:
//       it gave way before the quick test);
//   static Pair Second(double x, double& bound)  the double-double stage, v and
//       the bound on |v - f(x)|;
//   static Big Last(double x)  the last stage's value;
//   static constexpr int kLastPrecision  its relative precision in bits;
//   static constexpr bool kInsideRange  whether every core result lies inside
//       the range that InsideRange tests, so that the quick test needs only the
//       dropped bits.
// Each file holds the error analysis of its stages beside them.
template <Function F>
struct Stages;

// The parts one function's stages take from another's file.
Pair ExpPair(double x);                 // exp.cpp: e^x for |x| <= 90, within 2^-100.6 relatively
Big BigExp(const Big& x);               // exp.cpp: e^x for |x| <= 90, within 2^-170 relatively
Big BigSinOrCos(const Big& r, bool cosine);  // sin_cos.cpp: |r| <= 0.79, within 2^-180 relatively

// The rounding of a true value within `bound` of v, if no 40-bit half-way point
// lies that near (function_stages.cpp).
bool DecidePair(Pair v, double bound, double& rounded);

// The rounding of the true value, known to lie within 2^-precision relatively
// of v (1 < precision <= 193): by the interval test where it decides; where it
// does not, the rounding of v itself, and `decided` false.
double LastRounding(const Big& v, int precision, bool& decided);

template <Function F>
bool DoubleDoubleStage(double x, double& rounded) {
  double bound = 0;
  const Pair v = Stages<F>::Second(x, bound);
  return DecidePair(v, bound, rounded);
}

// The stages after the core, out of line.
template <Function F>
[[gnu::noinline]] double Refine(double x) {
  double rounded = 0;
  if (DoubleDoubleStage<F>(x, rounded)) return rounded;
  bool decided = false;
  return LastRounding(Stages<F>::Last(x), Stages<F>::kLastPrecision, decided);
}

// The quick test on a core result; IsQuick's range test is left out where it
// always holds.
template <Function F>
[[gnu::always_inline]] inline bool CoreIsQuick(double y) {
  if constexpr (Stages<F>::kInsideRange) {
    return (Bits(y) & kDroppedMask) - (kHalf - kCoreUlps) > 2 * kCoreUlps;
  } else {
    return IsQuick<kCoreUlps>(y);
  }
}

template <Function F>
double Evaluate(double x) {
  double y = 0;
  if (Stages<F>::Trivial(x, y)) return y;
  bool declined = false;
  y = Stages<F>::Core(x, declined);
  if (!declined && CoreIsQuick<F>(y)) [[likely]] return RoundAway(y);
  return Refine<F>(x);
}

template <Function F>
CoreResult StageSeam<F>::Core(double x) {
  bool declined = false;
  const double y = Stages<F>::Core(x, declined);
  return {y, declined};
}

template <Function F>
bool StageSeam<F>::CoreDecides(double x) {
  const CoreResult r = Core(x);
  return !r.declined && CoreIsQuick<F>(r.value);
}

template <Function F>
bool StageSeam<F>::SecondStage(double x, double& rounded) {
  return DoubleDoubleStage<F>(x, rounded);
}

template <Function F>
double StageSeam<F>::LastStage(double x, bool& decided, int precision) {
  return LastRounding(Stages<F>::Last(x), precision > 0 ? precision : Stages<F>::kLastPrecision, decided);
}

template <Function F>
double StageSeam<F>::EvaluateFrom(double x, int first_stage) {
  if (first_stage == 0) return Evaluate<F>(x);
  double rounded = 0;
  if (first_stage == 1 && DoubleDoubleStage<F>(x, rounded)) return rounded;
  bool decided = false;
  return LastStage(x, decided, 0);
}

}  // namespace lab::real48_detail
