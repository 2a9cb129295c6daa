#include <lab48/console_coding.hpp>

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <random>
#include <string>

#include "iconv_cp866.hpp"
#include "typed_line_reference.hpp"

namespace lab {
namespace {

std::string Decoded(const std::string& typed, std::size_t limit = 20) {
  std::array<char, 64> dest{};
  return std::string(dest.data(), DecodeTypedLine(typed, std::span(dest).first(limit)));
}

TEST(ConsoleCoding, EveryByteShowsAsItsCharacterInUtf8) {
  for (int b = 0; b < 256; ++b) {
    const Utf8Form form = Utf8FormOf(static_cast<unsigned char>(b));
    EXPECT_EQ(std::string(form.bytes, form.size), testing::Utf8(std::string(1, static_cast<char>(b)))) << b;
  }
}

TEST(ConsoleCoding, ATypedLineKeepsItsFirstCharactersInCp866) {
  const struct {
    const char* typed;
    std::string kept;
  } cases[] = {
      {"Иванов", testing::Cp866("Иванов")},
      {"Ivanov-Петров ёЁ №", testing::Cp866("Ivanov-Петров ёЁ №")},
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШ", testing::Cp866("АБВГДЕЖЗИЙКЛМНОПРСТУ")},  // 25 letters keep 20
      {"Ив😀н中", testing::Cp866("Ив") + "?" + testing::Cp866("н") + "?"},       // not in code page 866
      {"\xFF" "a\x80" "b", "?a?b"},                                              // bytes that start nothing
      {"\xE2\x94" "x", "?x"},            // a sequence broken off: its maximal subpart is one '?'
      {"\xE0\x80\x80", "???"},           // overlong: E0 needs A0..BF next
      {"\xED\xA0\x80", "???"},           // a surrogate
      {"\xF4\x90\x80\x80", "????"},      // beyond U+10FFFF
      {"\xF0\x9F\x98", "?"},             // cut off at the end
      {"\xC3\xA9\xC2\xA0", "?\xFF"},     // é is not in code page 866; the no-break space is
  };
  for (const auto& c : cases) EXPECT_EQ(Decoded(c.typed), c.kept) << c.typed;
}

// What WriteConsoleParts gives a pipe, and in how many writes (reads of a
// pipe that never holds more than one of them).
struct Written {
  std::string bytes;
  int writes = 0;
};
Written WrittenParts(ConsoleCoding coding, std::span<const ConsolePart> parts) {
  std::array<int, 2> ends{};
  EXPECT_EQ(::pipe(ends.data()), 0);
  Written out;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    ::_exit(WriteConsoleParts(ends[1], coding, parts) == 0 ? 0 : 1);
  }
  ::close(ends[1]);
  std::array<char, 65536> got{};
  for (ssize_t n; (n = ::read(ends[0], got.data(), got.size())) > 0; ++out.writes) {
    out.bytes.append(got.data(), static_cast<std::size_t>(n));
  }
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

TEST(ConsoleCoding, TextsAndANameGoInOneWriteEachInItsCoding) {
  const std::string text = testing::Cp866("Файл "), name = "дата😀\xFF.isx", end = "\r\n";
  const std::array parts{ConsolePart{text}, ConsolePart{name, true}, ConsolePart{end}};
  // To a UTF-8 terminal the name's bytes as they are; elsewhere in code page
  // 866, '?' for what it lacks and for an ill-formed byte.
  const Written utf8 = WrittenParts(ConsoleCoding::kUtf8, parts);
  EXPECT_EQ(utf8.bytes, "Файл " + name + end);
  EXPECT_EQ(utf8.writes, 1);
  const Written cp866 = WrittenParts(ConsoleCoding::kCp866, parts);
  EXPECT_EQ(cp866.bytes, text + testing::Cp866("дата") + "??.isx" + end);
  EXPECT_EQ(cp866.writes, 1);
  // More than a chunk holds: in chunks, nothing lost at their edges.
  const std::string long_text(5000, static_cast<char>(0xA0));  // 'а', two bytes of UTF-8 each
  const std::array long_parts{ConsolePart{long_text}, ConsolePart{name, true}};
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += "а";
  EXPECT_EQ(WrittenParts(ConsoleCoding::kUtf8, long_parts).bytes, expected + name);
}

TEST(ConsoleCoding, RandomLinesAgreeWithTheReference) {
  std::mt19937 random(866);
  // Bytes weighted toward the interesting ones: leads, continuations, ASCII.
  const std::string pool =
      "aZ \x7F\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1\xC2\xD0\xD1\xDF\xE0\xE1\xE2\xED\xEE\xEF\xF0\xF1\xF4\xF5\xFF";
  for (int n = 0; n < 50000; ++n) {
    std::string typed(random() % 40, '\0');
    for (char& c : typed) c = random() % 2 ? pool[random() % pool.size()] : static_cast<char>(random());
    const std::size_t limit = random() % 25;
    ASSERT_EQ(Decoded(typed, limit), testing::TypedLineReference(typed, limit)) << typed;
  }
}

TEST(ConsoleCoding, OnlyATerminalIsEverUtf8) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  EXPECT_EQ(CodingOf(fds[0]), ConsoleCoding::kCp866);
  EXPECT_EQ(CodingOf(fds[1]), ConsoleCoding::kCp866);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(CodingOf(-1), ConsoleCoding::kCp866);
}

// The locale's name, as setlocale finds it, decides: LC_ALL, then LC_CTYPE,
// then LANG, the first that is set and not empty.
TEST(ConsoleCoding, ATerminalIsUtf8WhereTheLocaleSaysSo) {
  int terminal = -1, other_side = -1;
  ASSERT_EQ(::openpty(&terminal, &other_side, nullptr, nullptr, nullptr), 0);
  const struct {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    ConsoleCoding coding;
  } cases[] = {
      {"C.UTF-8", "", "", ConsoleCoding::kUtf8},
      {"", "", "ru_RU.utf8", ConsoleCoding::kUtf8},
      {"", "en_US.UTF-8@euro", "C", ConsoleCoding::kUtf8},
      {"C", "", "ru_RU.UTF-8", ConsoleCoding::kCp866},
      {"", "ru_RU.KOI8-R", "ru_RU.UTF-8", ConsoleCoding::kCp866},
      {"", "", "ru_RU", ConsoleCoding::kCp866},
      {"", "", "", ConsoleCoding::kCp866},
  };
  for (const auto& c : cases) {
    ::setenv("LC_ALL", c.lc_all, 1);
    ::setenv("LC_CTYPE", c.lc_ctype, 1);
    ::setenv("LANG", c.lang, 1);
    EXPECT_EQ(CodingOf(terminal), c.coding) << c.lc_all << " " << c.lc_ctype << " " << c.lang;
  }
  ::close(terminal);
  ::close(other_side);
}

}  // namespace
}  // namespace lab
