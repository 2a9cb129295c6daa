/*
 * Checks the bytes that screen items turn into and how Write and WriteLn send them. Items are
 * compared in the test process itself; whatever really writes runs in a child, whose output or
 * exit status is then compared, since it may redirect standard output or end the program.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <limits>
#include <string>

#include <lab48/cp866.hpp>
#include <lab48/screen.hpp>

#include "child_process.hpp"

namespace lab {
namespace {

std::string Bytes(std::string_view text) { return std::string(text); }
// Leading blanks are a count apart from the characters, so the two are joined for comparing.
std::string Text(const ScreenItem& item) { return std::string(item.Padding(), ' ').append(item.Text()); }

// 3.1416 has six characters, so a width of 10 puts four blanks before it. Rounding can carry:
// 9.999999999996 to 11 digits becomes 10.000000000, which raises the exponent to 01.
TEST(ScreenItem, EachKindOfItemAsItIsShown) {
  const struct {
    ScreenItem item;
    std::string shown;
  } cases[] = {
      {"Ответ #1 = ", Bytes("Ответ #1 = "_cp866)},
      {"ЗHAЧEHИE", Bytes("ЗHAЧEHИE"_cp866)},  // Latin and Cyrillic capitals stay apart
      {"", ""},
      {"№ 5 ■", "\xFC 5 \xFE"},
      {"готово"_cp866, Bytes("готово"_cp866)},
      {FixedText(3.14159_r48, 10, 4), "    3.1416"},
      {FixedText(-2.5_r48, 2, 1), "-2.5"},  // never cut
      {IntegerText(-4, 3), " -4"},
      {0, "0"},
      {-17, "-17"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {std::int16_t{-32768}, "-32768"},
      // A Real48 alone: 17 characters, 11 significant digits, rounded half up.
      {33.5238_r48, " 3.3523800000E+01"},
      {-0.0025_r48, "-2.5000000000E-03"},
      {0_r48, " 0.0000000000E+00"},
      {9.999999999996_r48, " 1.0000000000E+01"},
      {1_r48, " 1.0000000000E+00"},
      {Real48::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), " 1.7014118346E+38"},
      {Real48::FromBytes({0x01, 0, 0, 0, 0, 0}), " 2.9387358771E-39"},
      {Real48::FromBytes({0x01, 0, 0, 0, 0, 0x80}), "-2.9387358771E-39"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.item), c.shown);
}

// A text made at run time, as ReadLn gives it, is code page 866 already: its
// bytes go out as they are, however long; so does a single character.
TEST(ScreenItem, ARunTimeTextOrACharacterIsShownAsItsBytes) {
  // 307 bytes, far past the 80 characters that bound a literal.
  const std::string read = "\x88\xA2\xA0\xAD\xAE\xA2 " + std::string(300, 'z');
  const std::string_view part = std::string_view(read).substr(0, 6);
  const char* const c_string = "abc";
  // Where char is signed this byte is negative, yet it must go out as a character, not as a
  // number.
  const char letter = read[0];
  EXPECT_EQ(Text(read), read);
  EXPECT_EQ(Text(part), "\x88\xA2\xA0\xAD\xAE\xA2");
  EXPECT_EQ(Text(std::string()), "");
  EXPECT_EQ(Text(c_string), "abc");
  EXPECT_EQ(Text('x'), "x");
  EXPECT_EQ(Text(letter), "\x88");
  const testing::ChildResult result = testing::RunInChild([&] { WriteLn(part, " = ", 5, ';', read.substr(7, 3)); });
  EXPECT_EQ(result.output, "\x88\xA2\xA0\xAD\xAE\xA2 = 5;zzz\r\n");
}

TEST(ScreenItem, ATextOfEightyCharactersIsOneItem) {
  // Each letter takes two bytes in UTF-8 and one in code page 866, so 160 source bytes still fit:
  // the limit counts characters.
  const ScreenItem item = "ЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮЮ";
  EXPECT_EQ(item.Text(), std::string(ScreenItem::kCapacity, '\x9E'));
}

TEST(WriteLn, PutsItsItemsAndTheLineEndInOneWrite) {
  const testing::ChildResult result = testing::RunInChild([] {
    Write("x = ", 5);
    WriteLn();
    WriteLn("Ответ #1 = ", FixedText(0.5_r48, 10, 4), "; ", IntegerText(12, 4), " ", -3, "|", "a", "b", "c");
    // Longer than the block the items are gathered in.
    WriteLn(FixedText(1_r48, 2000, 1), "|");
  });
  EXPECT_EQ(result.exit_status, 0);
  // The 1.0 takes three of the 2000 columns, which leaves 1997 blanks.
  EXPECT_EQ(result.output, "x = 5\r\n" + std::string("Ответ #1 = "_cp866) + "    0.5000;   12 -3|abc\r\n" +
                               std::string(1997, ' ') + "1.0|\r\n");
}

TEST(WriteLn, WhatTheCAndCxxStreamsHoldGoesOutFirst) {
  // Standard output is a pipe here: the C stream holds it all until flushed.
  const testing::ChildResult result = testing::RunInChild([] {
    std::printf("printf ");
    // By default cout passes through the C stream, so its text keeps its turn after printf's.
    std::cout << "cout ";
    WriteLn("WriteLn");
    std::printf("tail");
    // WriteLn sent only what came before it; the tail still waits in the C stream.
    std::fflush(stdout);
  });
  EXPECT_EQ(result.output, "printf cout WriteLn\r\ntail");
}

TEST(WriteLn, AFailedWriteEndsTheProgram) {
  const testing::ChildResult result = testing::RunInChild([] {
    // Linux fails every write to this device for lack of space, so WriteLn must meet an error.
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, STDOUT_FILENO);
    WriteLn("x");
  });
  EXPECT_EQ(result.exit_status, 101);
}

}  // namespace
}  // namespace lab
