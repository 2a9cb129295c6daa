// The slices of the data table that lab_b reads, each from the data file that
// Fillgen writes when run with the same two numbers. Each is written here only:
// the tasks, the tests and the scripts (scripts/lab_b_slices.sh) take them from
// here.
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

// Named after the task and the array each fills, in the order the tasks read them.
inline constexpr DataSlice kTask2A{10, 8};
inline constexpr DataSlice kTask2B{15, 8};
inline constexpr DataSlice kTask3A{6, 50};
inline constexpr DataSlice kTask5A{7, 12};
inline constexpr DataSlice kTask6X{1, 10};
inline constexpr DataSlice kTask6Y{11, 15};
inline constexpr DataSlice kTask7A{11, 24};
inline constexpr DataSlice kTask8A{6, 49};

inline constexpr std::array kDataSlices = {kTask2A, kTask2B, kTask3A, kTask5A, kTask6X, kTask6Y, kTask7A, kTask8A};

inline void LoadDataFile(DataSlice slice, DataArray& dest, SourcePlace where = SourcePlace::Here()) {
  lab::LoadDataFile(slice.nc, slice.kc, dest, where);
}

}  // namespace lab::lab_b
