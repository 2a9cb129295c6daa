/*
 * Builds a data file's name out of two numbers and reads that file's first records into an array.
 * The constructor writes the numbers in decimal and leaves joining and checking to Compose.
 * LoadDataFile checks the count, prepares the name and the error texts, then opens, reads and
 * closes the file, handing the caller's place to each of these steps.
 */
#include <lab48/data_file.hpp>

#include <algorithm>
#include <cassert>
#include <charconv>

#include <lab48/os.hpp>
#include <lab48/record_file.hpp>
#include <lab48/text_io.hpp>

namespace lab {

DataFileName::DataFileName(std::uint16_t nc, std::uint16_t kc) {
  // Five characters hold any 16-bit number (at most 65535), so to_chars cannot run out of room.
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
    // Each part is checked before it is copied; on false the parts already appended stay in
    // chars_.
    if (!std::all_of(part.begin(), part.end(), os::IsNameCharacter) || part.size() > kMaxLength - size_) return false;
    for (const char c : part) chars_[size_++] = c;
  }
  chars_[size_] = '\0';
  return true;
}

namespace {

// The view points into digits, so two numbers in one expression need a buffer each.
std::string_view Decimal(std::uint16_t n, std::array<char, 5>& digits) {
  return {digits.data(), static_cast<std::size_t>(std::to_chars(digits.begin(), digits.end(), n).ptr - digits.data())};
}

}  // namespace

void LoadDataFile(std::uint16_t nc, std::uint16_t kc, DataArray& dest, SourcePlace where) {
  // Comes before the open, so too large a count is a range error even where no file exists.
  if (kc > DataArray::kSize) RunError(RunErrorCode::kRangeCheck, where);
  const DataFileName name(nc, kc);
  // What makes the file is named beside the error, for the user to run.
  std::array<char, 5> nc_digits{}, kc_digits{};
  LineText fillgen;
  fillgen << "Fillgen " << Decimal(nc, nc_digits) << " " << Decimal(kc, kc_digits);
  LineText missing, short_of_records;
  missing << name.View() << ": no such data file in this folder; " << fillgen.View() << " writes it";
  short_of_records << name.View() << ": fewer than " << Decimal(kc, kc_digits) << " records in the data file; "
                   << fillgen.View() << " writes it whole";
  RecordFile file = RecordFile::Open(name.c_str(), where, {missing.View(), short_of_records.View()});
  // With kc = 0 nothing is read; elements past kc keep their values.
  for (int i = 1; i <= kc; ++i) dest[i] = file.Read(where);
  file.Close(where);
}

}  // namespace lab
