/*
 * Cuts the arguments into parameters in one pass, counting them all and keeping the first two as
 * views into argv, whose text must outlive the result.
 */
#include "parameters.hpp"

namespace lab {

namespace {

// Without the cast, bytes above 127 would be negative where char is signed, and would separate.
constexpr bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= 32; }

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
      // Only separators were left; going on would count an empty parameter.
      if (i == start) break;
      const std::string_view parameter = argument.substr(start, i - start);
      if (p.count == 0) p.first = parameter;
      if (p.count == 1) p.second = parameter;
      ++p.count;
    }
  }
  return p;
}

}  // namespace lab
