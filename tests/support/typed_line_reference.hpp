// What a typed UTF-8 line keeps in code page 866, by the definitions alone:
// Unicode's table of well-formed byte sequences, its maximal subparts of
// ill-formed ones (one '?' each), and the C library's converter for the
// characters that code page 866 has.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "iconv_cp866.hpp"

namespace lab::testing {

inline std::string TypedLineReference(const std::string& typed, std::size_t limit) {
  struct Range {
    unsigned char low, high;
  };
  static const std::vector<std::vector<Range>> kWellFormed = {
      {{0x00, 0x7F}},
      {{0xC2, 0xDF}, {0x80, 0xBF}},
      {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}},
      {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}},
      {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}},
      {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}},
  };
  std::string kept;
  for (std::size_t i = 0; i < typed.size() && kept.size() < limit;) {
    // The longest prefix of some well-formed sequence that starts here.
    std::size_t longest = 0;
    bool whole = false;
    for (const auto& row : kWellFormed) {
      std::size_t n = 0;
      while (n < row.size() && i + n < typed.size() && static_cast<unsigned char>(typed[i + n]) >= row[n].low &&
             static_cast<unsigned char>(typed[i + n]) <= row[n].high) {
        ++n;
      }
      if (n > longest) {
        longest = n;
        whole = n == row.size();
      }
    }
    if (longest == 0) {
      kept += '?';
      ++i;
      continue;
    }
    const std::optional<std::string> c = whole ? Convert("CP866", "UTF-8", typed.substr(i, longest)) : std::nullopt;
    kept += c && c->size() == 1 ? *c : "?";
    i += longest;
  }
  return kept;
}

}  // namespace lab::testing
