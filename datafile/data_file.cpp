#include <lab48/data_file.hpp>

#include <algorithm>
#include <cassert>
#include <charconv>

#include <lab48/os.hpp>
#include <lab48/record_file.hpp>

namespace lab {

DataFileName::DataFileName(std::uint16_t nc, std::uint16_t kc) {
  std::array<char, 5> nc_digits{}, kc_digits{};
  const char* const nc_end = std::to_chars(nc_digits.begin(), nc_digits.end(), nc).ptr;
  const char* const kc_end = std::to_chars(kc_digits.begin(), kc_digits.end(), kc).ptr;
  [[maybe_unused]] const bool composed =
      Compose({nc_digits.data(), static_cast<std::size_t>(nc_end - nc_digits.data())},
              {kc_digits.data(), static_cast<std::size_t>(kc_end - kc_digits.data())});
  assert(composed);
}

// The one rule of the name. The file must lie in the current directory: no
// directory separator, nor any other character a name cannot hold.
bool DataFileName::Compose(std::string_view nc_text, std::string_view kc_text) {
  for (const std::string_view part : {std::string_view("isx"), nc_text, kc_text, std::string_view(".isx")}) {
    if (!std::all_of(part.begin(), part.end(), os::IsNameCharacter) || part.size() > kMaxLength - size_) return false;
    for (const char c : part) chars_[size_++] = c;
  }
  chars_[size_] = '\0';
  return true;
}

void LoadDataFile(std::uint16_t nc, std::uint16_t kc, DataArray& dest, SourcePlace where) {
  if (kc > DataArray::kSize) RunError(RunErrorCode::kRangeCheck, where);
  RecordFile file = RecordFile::Open(DataFileName(nc, kc).c_str(), where);
  for (int i = 1; i <= kc; ++i) dest[i] = file.Read(where);
  file.Close(where);
}

}  // namespace lab
