/*
 * Reduces eight value pairs from two data files to one number, the scaled differences' sum less
 * the totals' sum.
 */
#include <lab48/data_slices.hpp>
#include "tasks.hpp"

namespace lab::lab_b {

Real48 Task2() {
  constexpr Real48 kTen = 10_r48;
  DataArray a, b;
  LoadDataFile(kTask2A, a);
  LoadDataFile(kTask2B, b);
  OneBased<Real48, 8> c, d;
  // Both sums rely on default construction giving zero.
  Real48 s1, s2;
  for (int i = 1; i <= 8; ++i) {
    c[i] = (a[i] - b[i]) * kTen;
    d[i] = b[i] + a[i];
    s1 = s1 + c[i];
    s2 = s2 + d[i];
  }
  return s1 - s2;
}

}  // namespace lab::lab_b
