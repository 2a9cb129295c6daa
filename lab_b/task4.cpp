/*
 * Picks one of three results by comparing a cube with a sum of squares.
 */
#include "tasks.hpp"

namespace lab::lab_b {

Real48 Task4() {
  constexpr Real48 kA = 13.4_r48, kB = 4.82_r48, kC = 2.1_r48, kD = 0.35_r48, kThree = 3_r48, kEqual = 35_r48;
  // 13.4 cubed, formed through the logarithm.
  const Real48 p = Exp(kThree * Ln(kA));
  const Real48 q = Sqr(kA) + Sqr(kB);
  if (p < q) return Sqrt(((Sqr(kA) + Sqr(kB)) - Sqr(kC)) - Sqr(kD));
  // Taken with these constants: about 2406.1 exceeds 202.79, giving the root of 207.32, about
  // 14.3988.
  if (p > q) return Sqrt(((Sqr(kA) + Sqr(kB)) + Sqr(kC)) + Sqr(kD));
  return kEqual;
}

}  // namespace lab::lab_b
