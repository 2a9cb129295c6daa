#include <lab48/data_table.hpp>

#include <algorithm>

namespace lab {

void FillArray(std::int16_t nc, std::int16_t kc, SliceArray& dest, SourcePlace where) {
  if (kc <= 0) return;
  if (!IsValidSlice(nc, kc)) RunError(RunErrorCode::kRangeCheck, where);
  // The slice is within both arrays, so its elements are copied unchecked, in
  // increasing order, each as its bytes.
  std::copy_n(DataTable.items_.begin() + (nc - 1), kc, dest.items_.begin());
}

}  // namespace lab
