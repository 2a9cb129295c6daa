// Writes the test of the _r48 literals against MPFR: source files of
// static_asserts, one for each seeded decimal text that can be written as a
// literal, holding the literal, rounded at compile time, to MPFR's Real48 of the
// same text. A file that compiles has passed.
//
//   decimal_literal_cases <seed> <cases> <files> <output prefix>
//                          writes <prefix>0.cpp ... <prefix><files - 1>.cpp
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "decimal_texts.hpp"
#include "mpfr_real48.hpp"

namespace {

// Digits alone are an integer literal, which may not start with 0 (an octal
// one). A sign is an operator in front of the literal.
bool IsLiteral(const std::string& text) {
  const std::size_t first = text[0] == '-' || text[0] == '+' ? 1 : 0;
  return text.find_first_of(".eE") != std::string::npos || text[first] != '0' || text.size() == first + 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: decimal_literal_cases <seed> <cases> <files> <output prefix>\n", stderr);
    return 2;
  }
  const long count = std::strtol(argv[2], nullptr, 10);
  const long files = std::strtol(argv[3], nullptr, 10);
  if (count <= 0 || files <= 0) return 2;
  lab::testing::DecimalTexts texts(std::strtoull(argv[1], nullptr, 10));
  long written = 0;
  for (long f = 0; f < files; ++f) {
    const std::string name = argv[4] + std::to_string(f) + ".cpp";
    std::FILE* out = std::fopen(name.c_str(), "w");
    if (out == nullptr) {
      std::perror(name.c_str());
      return 1;
    }
    std::fputs("#include <bit>\n#include <cstdint>\n\n#include <lab48/real48.hpp>\n\nusing namespace lab::literals;\n\n"
               "constexpr std::uint64_t Bits(lab::Real48 x) { return std::bit_cast<std::uint64_t>(x.ToDouble()); }\n\n",
               out);
    for (long i = f * count / files; i < (f + 1) * count / files; ++i) {
      const std::string text = texts.Next(i);
      if (!IsLiteral(text)) continue;
      const double expected = lab::testing::mpfr48::Decimal(text);
      if (expected == lab::testing::kMpfrOverflow) continue;  // a literal that must not compile
      const char* literal = text.c_str() + (text[0] == '+' ? 1 : 0);
      std::fprintf(out, "static_assert(Bits(%s_r48) == 0x%016" PRIx64 "u);\n", literal,
                   std::bit_cast<std::uint64_t>(expected));
      ++written;
    }
    if (std::fclose(out) != 0) {
      std::perror(name.c_str());
      return 1;
    }
  }
  std::printf("%ld literals in %ld files\n", written, files);
  return written > 0 ? 0 : 1;
}
