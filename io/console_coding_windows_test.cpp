// The Windows console's conversion, held to the system's own code page 866
// (MultiByteToWideChar), which is the console's when it has that code page.
#include <lab48/console_coding.hpp>

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <string>

namespace lab {
namespace {

TEST(WindowsConsole, EveryByteIsTheCharacterOfCodePage866) {
  for (int b = 0; b < 256; ++b) {
    const char byte = static_cast<char>(b);
    wchar_t expected = 0;
    ASSERT_EQ(::MultiByteToWideChar(866, MB_ERR_INVALID_CHARS, &byte, 1, &expected, 1), 1) << b;
    EXPECT_EQ(Utf16Of(static_cast<unsigned char>(b)), static_cast<char16_t>(expected)) << b;
    // And typed, it is that byte again.
    const char16_t unit = static_cast<char16_t>(expected);
    char back = 0;
    EXPECT_EQ(Cp866FromUtf16(std::span(&unit, 1), std::span(&back, 1)), 1u);
    EXPECT_EQ(back, byte) << b;
  }
}

TEST(WindowsConsole, ATypedLineKeepsItsFirstCharactersInCp866) {
  const struct {
    std::u16string typed;
    std::size_t room;
    std::string kept;
  } cases[] = {
      {u"Иванов Ёжик", 20, "\x88\xA2\xA0\xAD\xAE\xA2 \xF0\xA6\xA8\xAA"},
      {u"Иванов", 3, "\x88\xA2\xA0"},                     // what fits
      {u"é中a", 20, "??a"},                               // not in code page 866
      {u"x\U0001F600y", 20, "x?y"},                       // a pair is one character
      {std::u16string{u'a', 0xD800, u'b', 0xDC00}, 20, "a?b?"},  // lone surrogates
      {u"\r\n\x1A", 20, "\r\n\x1A"},                      // line ends and Ctrl-Z stay
  };
  for (const auto& c : cases) {
    std::array<char, 32> dest{};
    const std::size_t kept = Cp866FromUtf16(c.typed, std::span(dest).first(c.room));
    EXPECT_EQ(std::string(dest.data(), kept), c.kept);
  }
}

}  // namespace
}  // namespace lab
