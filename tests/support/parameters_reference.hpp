// A second, plainer reading of Fillgen's command line, to hold the real one to:
// the arguments really joined into one text and split, and the numbers read
// with std::from_chars.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lab::testing {

inline std::vector<std::string> ReferenceSplit(const std::vector<std::string>& arguments) {
  std::string line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) line += ' ';
    line += arguments[i];
  }
  std::vector<std::string> parameters;
  std::string current;
  for (const char c : line) {
    if (static_cast<unsigned char>(c) <= 32) {
      if (!current.empty()) parameters.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) parameters.push_back(current);
  return parameters;
}

inline std::int16_t ReferenceValue(std::string_view text) {
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  std::uint64_t limit = (std::uint64_t{1} << 31) - 1;
  if (text.starts_with('$')) {
    base = 16;
    limit = 0xFFFFFFFF;
    text.remove_prefix(1);
  }
  // from_chars takes no sign of its own for an unsigned type, and no prefix.
  if (text.empty() || text[0] == '+' || text[0] == '-') return 0;
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (error != std::errc() || end != text.data() + text.size() || magnitude > limit) return 0;
  const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFF));
}

}  // namespace lab::testing
