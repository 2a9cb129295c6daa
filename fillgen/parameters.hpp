// Fillgen's command line: its parameters and their numbers.
#pragma once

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

// The number a parameter stands for is ParameterValue's (lab48/slice_file.hpp),
// which the teacher's tool shares.

}  // namespace lab
