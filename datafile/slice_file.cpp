/*
 * Turns the two texts typed for Fillgen into a slice's numbers and its file's name, and writes
 * that file. The name is composed from the texts but the numbers come from ParameterValue, so 06
 * and 6 are one number and two names. WriteDataFile takes its values from the table through
 * FillArray.
 */
#include <lab48/slice_file.hpp>

#include <cstdint>

#include <lab48/data_table.hpp>
#include <lab48/record_file.hpp>

namespace lab {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::int16_t ParameterValue(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const bool hexadecimal = !text.empty() && text[0] == '$';
  if (hexadecimal) text.remove_prefix(1);
  if (text.empty()) return 0;
  // Tested after each digit, the limit keeps the 64-bit magnitude from overflowing, however long
  // the text.
  const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    const int digit = hexadecimal ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return 0;
    magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<std::uint64_t>(digit);
    if (magnitude > limit) return 0;
  }
  const std::uint64_t value = negative ? 0 - magnitude : magnitude;  // modulo 2^64, so its low bits are right
  // 40000 gives -25536, and $FFFF gives -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

TypedDataFileName::TypedDataFileName(std::string_view nc_text, std::string_view kc_text, SourcePlace where) {
  if (!Compose(nc_text, kc_text)) RunError(RunErrorCode::kPathNotFound, where);
}

void WriteDataFile(const DataFileName& name, std::int16_t nc, std::int16_t kc, SourcePlace where) {
  SliceArray buffer;
  // The buffer is filled first, so a slice out of range fails before Create is called.
  FillArray(nc, kc, buffer, where);
  RecordFile file = RecordFile::Create(name.c_str(), where);
  for (int k = 1; k <= kc; ++k) file.Write(buffer[k], where);
  file.Close(where);
}

}  // namespace lab
