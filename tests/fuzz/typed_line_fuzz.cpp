// libFuzzer target: the decoding of a typed UTF-8 line, on any bytes. What it
// keeps is at most 20 code page 866 bytes, the same as the reference keeps;
// AddressSanitizer sees any read past the input.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include <lab48/console_coding.hpp>

#include "typed_line_reference.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span typed(reinterpret_cast<const char*>(data), size);
  // A guard byte after the 20 that may be kept shows any write past them.
  std::array<char, 21> dest{};
  dest[20] = '#';
  const std::size_t kept = lab::DecodeTypedLine(typed, std::span(dest).first(20));
  if (kept > 20 || dest[20] != '#') std::abort();
  const std::string expected = lab::testing::TypedLineReference(std::string(typed.begin(), typed.end()), 20);
  if (std::string(dest.data(), kept) != expected) std::abort();
  return 0;
}
