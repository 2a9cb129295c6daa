/*
 * Builds a file name from two numbers and copies that file's first kc records into dest, in order.
 */
#include "load_data_file.hpp"

#include <array>
#include <cassert>
#include <charconv>

#include <lab48/record_file.hpp>

namespace lab {

void LoadDataFile(std::uint16_t nc, std::uint16_t kc, DataArray& dest) {
  assert(kc <= DataArray::kSize);
  // "isx" + two numbers of at most 5 digits + ".isx" + NUL.
  std::array<char, 3 + 5 + 5 + 4 + 1> name{'i', 's', 'x'};
  char* end = std::to_chars(name.data() + 3, name.data() + 8, nc).ptr;
  // Continues where nc ended, with no padding or separator: 10 and 8 give isx108.isx.
  end = std::to_chars(end, end + 5, kc).ptr;
  for (const char c : {'.', 'i', 's', 'x', '\0'}) *end++ = c;

  RecordFile file = RecordFile::Open(name.data());
  for (int i = 1; i <= kc; ++i) dest[i] = file.Read();
  file.Close();
}

}  // namespace lab
