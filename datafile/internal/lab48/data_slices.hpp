// The slices of the data table that lab_b reads, each from the data file that
// Fillgen writes when run with the same two numbers. They are written once, in
// data_slices.txt, which the scripts read as it is and the build makes into
// the constants that the tasks and the tests take: kTask2A (task 2's array A)
// to kTask8A, and kDataSlices, all of them in the order the tasks read them.
#pragma once

#include <array>
#include <cstdint>

#include <lab48/data_file.hpp>
#include <lab48/run_time.hpp>

namespace lab::lab_b {

struct DataSlice {
  std::uint16_t nc;
  std::uint16_t kc;
};

}  // namespace lab::lab_b

#include "data_slice_list.hpp"

namespace lab::lab_b {

inline void LoadDataFile(DataSlice slice, DataArray& dest, SourcePlace where = SourcePlace::Here()) {
  lab::LoadDataFile(slice.nc, slice.kc, dest, where);
}

}  // namespace lab::lab_b
