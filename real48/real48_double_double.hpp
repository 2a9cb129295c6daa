// Exact transformations and double-double arithmetic, for the rest of a
// product or a quotient and for the functions' second stage. Private to the
// library. Exact as long as nothing comes near double underflow or overflow,
// which no Real48 operand does.
#pragma once

#include <cmath>

namespace lab::real48_detail {

// b c - p exactly, for p = fl(b c): a fused multiply-add where the processor
// has one (the compiler says so), else Dekker's product of halves of 26 and 27
// bits, exact in double arithmetic. Both give the same bits.
inline double ProductError(double b, double c, double p) {
#if defined(__FMA__) || defined(__aarch64__) || defined(__ARM_FEATURE_FMA)
  return std::fma(b, c, -p);
#else
  constexpr double kSplit = 0x1p27 + 1;
  const auto split = [](double v, double& hi, double& lo) {
    const double scaled = kSplit * v;
    hi = scaled - (scaled - v);
    lo = v - hi;
  };
  double bh, bl, ch, cl;
  split(b, bh, bl);
  split(c, ch, cl);
  return ((bh * ch - p) + bh * cl + bl * ch) + bl * cl;
#endif
}

// hi + lo, |lo| <= ulp(hi)/2.
struct DoubleDouble {
  double hi, lo;
};

// a + b exactly as hi + lo, for |a| >= |b| (Dekker) and for any a, b (Knuth).
inline DoubleDouble FastTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}
inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double b_part = s - a;
  const double a_part = s - b_part;
  return {s, (a - a_part) + (b - b_part)};
}
inline DoubleDouble TwoProduct(double a, double b) {
  const double p = a * b;
  return {p, ProductError(a, b, p)};
}

// The sums and products below err by a few units of 2^-104 of their operands'
// magnitudes (|a| + |b| for a sum, |a b| for a product).
inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = TwoSum(a.hi, b.hi);
  return FastTwoSum(s.hi, s.lo + (a.lo + b.lo));
}
inline DoubleDouble Add(DoubleDouble a, double b) {
  const DoubleDouble s = TwoSum(a.hi, b);
  return FastTwoSum(s.hi, s.lo + a.lo);
}
inline DoubleDouble Mul(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = TwoProduct(a.hi, b.hi);
  return FastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}
inline DoubleDouble Mul(DoubleDouble a, double b) {
  const DoubleDouble p = TwoProduct(a.hi, b);
  return FastTwoSum(p.hi, p.lo + a.lo * b);
}
// a / b to a few units of 2^-104: two quotient digits.
inline DoubleDouble Div(DoubleDouble a, DoubleDouble b) {
  const double q1 = a.hi / b.hi;
  const DoubleDouble r = Add(a, Mul(b, -q1));
  const double q2 = r.hi / b.hi;
  return FastTwoSum(q1, q2);
}

}  // namespace lab::real48_detail
