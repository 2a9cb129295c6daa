#include "tasks.hpp"

namespace lab::lab_b {

// 4.82² sin 0.5 / 13.4 + 13.4² cos 0.5 / 4.82, every step rounded.
Real48 Task1() {
  constexpr Real48 kHalf = 0.5_r48, kA = 4.82_r48, kB = 13.4_r48;
  const Real48 first = Sqr(kA) * Sin(kHalf) / kB;
  const Real48 second = Sqr(kB) * Cos(kHalf) / kA;
  return second + first;
}

}  // namespace lab::lab_b
