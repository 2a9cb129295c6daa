// The built-in initial data: 200 Real48 values, and FillArray, which copies a
// slice of them into a SliceArray.
#pragma once

#include <cstdint>

#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>
#include <lab48/run_time.hpp>

namespace lab {

inline constexpr int kDataTableSize = 200;

// The destination of every FillArray call: 160 values, numbered from 1.
using SliceArray = OneBased<Real48, 160>;

// DataTable[1] .. DataTable[200]; every value is positive and below 1.
extern const OneBased<Real48, kDataTableSize> DataTable;

// A slice of kc values from DataTable[nc] lies within the table and a
// SliceArray: 1 <= nc, kc <= 160 and nc + kc - 1 <= 200. A count of 0 is a
// slice with any start; a negative count is none.
constexpr bool IsValidSlice(int nc, int kc) {
  if (kc == 0) return true;
  return kc >= 1 && nc >= 1 && kc <= SliceArray::kSize && nc + kc - 1 <= kDataTableSize;
}

// Copies DataTable[nc] .. DataTable[nc + kc - 1] into dest[1] .. dest[kc] and
// leaves the rest of dest as it was. kc <= 0 copies nothing, whatever nc is. A
// call with kc >= 1 that is not a valid slice copies nothing: it is run-time
// error 201 at the statement that called.
void FillArray(std::int16_t nc, std::int16_t kc, SliceArray& dest, SourcePlace where = SourcePlace::Here());

}  // namespace lab
