#include <lab48/data_slices.hpp>
#include "tasks.hpp"

namespace lab::lab_b {

Real48 Task6() {
  constexpr Real48 kHalf = 0.5_r48, kLowBand = 0.2_r48, kHighBand = 0.8_r48;
  DataArray x, y;
  LoadDataFile(kTask6X, x);
  LoadDataFile(kTask6Y, y);
  OneBased<OneBased<Real48, 15>, 10> z;
  Real48 max;
  for (int i = 1; i <= 10; ++i) {
    for (int j = 1; j <= 15; ++j) {
      // The band of y(j) picks the rule; whether x(i) is above 0.5 picks its argument.
      const Real48 v = x[i] > kHalf ? x[i] : y[j];
      if (y[j] <= kLowBand) {
        z[i][j] = Ln(v);  // y(j) of 0 or below, with x(i) <= 0.5, is error 207
      } else if (y[j] <= kHighBand) {
        z[i][j] = Sin(v);
      } else {
        z[i][j] = v;
      }
      if (z[i][j] > max) max = z[i][j];
    }
  }
  return max;
}

}  // namespace lab::lab_b
