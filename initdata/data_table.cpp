
#include <lab48/data_table.hpp>

namespace lab {

void FillArray(std::int16_t nc, std::int16_t kc, SliceArray& dest, SourcePlace where) {
  if (kc <= 0) return;
  if (!IsValidSlice(nc, kc)) RunError(kRangeCheck, where);
  int j = 1;
  for (int i = nc; i < nc + kc; ++i) dest[j++] = DataTable[i];
}

}  // namespace lab
