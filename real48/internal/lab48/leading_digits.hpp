// The decimal digits beneath both text forms of a Real48: the fixed-point form
// (text_form.cpp) and the screen's exponent form (io's screen.cpp).
#pragma once

#include <cstdint>

#include <lab48/real48.hpp>

namespace lab {

// The first twelve significant decimal digits of |x| (truncated) as an integer
// D with 10^11 <= D < 10^12, and the exponent E with 10^E <= |x| < 10^(E+1).
// For zero, D = 0 and E = 0.
struct LeadingDigits {
  std::uint64_t digits;
  int exponent;
};
LeadingDigits TwelveDigits(Real48 x);

}  // namespace lab
