#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include <lab48/cp866.hpp>

namespace lab {
namespace {

std::string Bytes(std::initializer_list<unsigned char> b) { return std::string(b.begin(), b.end()); }

TEST(Cp866, TextsBecomeTheirBytes) {
  EXPECT_EQ(std::string("Ответ #4 ="_cp866), Bytes({0x8E, 0xE2, 0xA2, 0xA5, 0xE2, ' ', '#', '4', ' ', '='}));
  EXPECT_EQ(std::string("масивов"_cp866), Bytes({0xAC, 0xA0, 0xE1, 0xA8, 0xA2, 0xAE, 0xA2}));
  EXPECT_EQ(std::string("Ёё№"_cp866), Bytes({0xF0, 0xF1, 0xFC}));
  EXPECT_EQ(std::string("ASCII\r\n"_cp866), "ASCII\r\n");
  EXPECT_EQ(""_cp866.View().size(), 0u);
}

TEST(Cp866, LatinLookAlikesStayLatin) {
  // "O Ш И Б K A" as the report writes it: O, K and A are Latin, Ш, И, Б Cyrillic.
  EXPECT_EQ(std::string("O Ш И Б K A"_cp866), Bytes({'O', ' ', 0x98, ' ', 0x88, ' ', 0x81, ' ', 'K', ' ', 'A'}));
  // The same word spelled with Cyrillic О, К, А gives other bytes.
  EXPECT_EQ(std::string("О К А"_cp866), Bytes({0x8E, ' ', 0x8A, ' ', 0x80}));
  // "pаботы" with a Latin p, as in the report's header.
  EXPECT_EQ(std::string("pаботы"_cp866), Bytes({'p', 0xA0, 0xA1, 0xAE, 0xE2, 0xEB}));
}

// The table against the C library's own code page 866 converter.
TEST(Cp866, UpperHalfMatchesTheSystemConverter) {
  const iconv_t to_utf8 = iconv_open("UTF-8", "CP866");
  ASSERT_NE(to_utf8, reinterpret_cast<iconv_t>(-1));
  for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte);
    char out[8] = {};
    char* in_p = &in;
    char* out_p = out;
    std::size_t in_left = 1, out_left = sizeof out;
    ASSERT_NE(iconv(to_utf8, &in_p, &in_left, &out_p, &out_left), static_cast<std::size_t>(-1)) << byte;
    std::size_t i = 0;
    const char32_t code_point = cp866_detail::NextCodePoint(out, sizeof out - out_left, i);
    EXPECT_EQ(cp866_detail::Encode(code_point), byte) << std::hex << byte;
  }
  iconv_close(to_utf8);
}

}  // namespace
}  // namespace lab
