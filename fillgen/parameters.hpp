// Fillgen's command line: its parameters and their numbers.
#pragma once

#include <cstdint>
#include <string_view>

namespace lab {

// The program sees one command line: its arguments joined by single blanks. A
// parameter is a run of characters between characters of code 32 or less.
struct Parameters {
  int count = 0;            // how many there are in all
  std::string_view first;   // the first two, or empty
  std::string_view second;
};

// Splits the arguments argv[1] .. argv[argc - 1]. The blank that joins two
// arguments separates as any other, so no text has to be joined.
Parameters SplitParameters(int argc, const char* const* argv);

// The number a parameter stands for: an optional "+" or "-", then decimal
// digits, or "$" and hexadecimal digits of either case. Any other text counts
// as 0, as do a decimal magnitude of 2^31 or more and more than 32 bits of
// hexadecimal. The result is the low 16 bits as a signed integer.
std::int16_t ParameterValue(std::string_view text);

}  // namespace lab
