
#include <cassert>

#include <lab48/data_table.hpp>

namespace lab {

void FillArray(std::int16_t nc, std::int16_t kc, SliceArray& dest) {
  if (kc <= 0) return;
  const int last = nc + kc - 1;
  const bool valid = nc >= 1 && kc <= SliceArray::kSize && last <= kDataTableSize;
  assert(valid && "FillArray called outside the data table");
  if (!valid) return;
  int j = 1;
  for (int i = nc; i <= last; ++i) dest[j++] = DataTable[i];
}

}  // namespace lab
