/*
 * Counts the values of one data file that fall inside an open interval.
 */
#include <lab48/data_slices.hpp>
#include "tasks.hpp"

namespace lab::lab_b {

Real48 Task3() {
  constexpr Real48 kLow = 0.25_r48, kHigh = 0.65_r48;
  DataArray a;
  LoadDataFile(kTask3A, a);
  std::uint16_t count = 0;
  for (int i = 1; i <= 50; ++i) {
    // A value equal to either bound is not counted.
    if (a[i] < kHigh && a[i] > kLow) ++count;
  }
  return Real48(count);
}

}  // namespace lab::lab_b
