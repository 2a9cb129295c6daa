#include <lab48/data_slices.hpp>
#include "tasks.hpp"

namespace lab::lab_b {

namespace {

constexpr Real48 kTen = 10_r48;

}  // namespace

Real48 DigitSum13(Real48 v) {
  const Real48 t = Int(kTen * v);
  const Real48 w = (kTen * v - t) * kTen;  // 10 v formed again
  return Int((w - Int(w)) * kTen) + t;
}

Real48 Task7() {
  constexpr Real48 kHundred = 100_r48, kThousand = 1000_r48;
  DataArray a;
  LoadDataFile(kTask7A, a);
  // The values laid out as a 4 x 3 x 2 array, row-major.
  Real48 s;
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      for (int k = 1; k <= 2; ++k) {
        const int n = 6 * (i - 1) + 2 * (j - 1) + k;
        if (DigitSum13(a[n]) == Real48(n) && s == Real48()) {
          s = (Real48(i) / kTen + Real48(j) / kHundred) + Real48(k) / kThousand;
        }
      }
    }
  }
  return s;
}

}  // namespace lab::lab_b
