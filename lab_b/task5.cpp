#include <lab48/data_slices.hpp>
#include "tasks.hpp"

namespace lab::lab_b {

Real48 Task5() {
  constexpr Real48 kBound = 0.45_r48;
  DataArray a;
  LoadDataFile(kTask5A, a);
  // Descending bubble sort; all twelve passes run, each one pair shorter.
  int m = 12;
  for (int pass = 1; pass <= 12; ++pass) {
    --m;
    for (int j = 1; j <= m; ++j) {
      if (a[j + 1] > a[j]) {
        const Real48 t = a[j];
        a[j] = a[j + 1];
        a[j + 1] = t;
      }
    }
  }
  // The sorted values laid out as a 3 x 2 x 2 array, row-major.
  Real48 s;
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 2; ++j) {
      for (int k = 1; k <= 2; ++k) {
        const int n = 4 * (i - 1) + 2 * (j - 1) + k;
        if (a[n] < kBound && s == Real48()) s = Real48(i + j + k);
      }
    }
  }
  return s;
}

}  // namespace lab::lab_b
