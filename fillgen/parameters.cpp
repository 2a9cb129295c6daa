/*
 * Splits a command line into parameters and turns a parameter's text into a 16-bit number.
 * SplitParameters scans each argument separately, keeps views of the first two parameters and
 * counts the rest; ParameterValue can then be applied to either view. The views point into the
 * argv strings, which must outlive them.
 */
#include "parameters.hpp"

namespace lab {

namespace {

// Without the cast, a byte above 127 would be negative where char is signed and would count as a
// separator.
constexpr bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Parameters SplitParameters(int argc, const char* const* argv) {
  Parameters p;
  for (int a = 1; a < argc; ++a) {
    const std::string_view argument = argv[a];
    std::size_t i = 0;
    while (i < argument.size()) {
      while (i < argument.size() && IsSeparator(argument[i])) ++i;
      const std::size_t start = i;
      while (i < argument.size() && !IsSeparator(argument[i])) ++i;
      // Only separators were left, as in "5 ", so there is no parameter to count.
      if (i == start) break;
      const std::string_view parameter = argument.substr(start, i - start);
      if (p.count == 0) p.first = parameter;
      if (p.count == 1) p.second = parameter;
      ++p.count;
    }
  }
  return p;
}

std::int16_t ParameterValue(std::string_view text) {
  bool negative = false;
  // The sign comes before the "$": "-$10" is -16, while "$-10" is 0 because "-" is no digit.
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const bool hexadecimal = !text.empty() && text[0] == '$';
  if (hexadecimal) text.remove_prefix(1);
  if (text.empty()) return 0;
  const std::uint64_t limit = hexadecimal ? 0xFFFFFFFFu : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (const char c : text) {
    const int digit = hexadecimal ? HexValue(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return 0;
    magnitude = magnitude * (hexadecimal ? 16 : 10) + static_cast<std::uint64_t>(digit);
    // Tested after each digit, so the next step starts from at most 32 bits and cannot overflow
    // 64. Leading zeros cost nothing.
    if (magnitude > limit) return 0;
  }
  const std::uint64_t value = negative ? 0 - magnitude : magnitude;  // modulo 2^64, so its low bits are right
  // The low 16 bits are reread as signed: 32768 is 0x8000 and becomes -32768.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFFu));
}

}  // namespace lab
