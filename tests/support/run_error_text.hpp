// The exact message of a run-time error at a statement, for tests that check
// which statement an error names.
#pragma once

#include <cstdio>
#include <string>

#include <lab48/error_location.hpp>
#include <lab48/run_time.hpp>

namespace lab::testing {

inline std::string RunErrorText(int code, const SourcePlace& where) {
  const std::uint32_t at = ErrorLocation(where);
  char text[40];
  std::snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code, at >> 16, at & 0xFFFF);
  return text;
}

}  // namespace lab::testing
