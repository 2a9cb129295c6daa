// ReadLn and Read on standard input, as a solution calls them: what each takes
// from the lines typed, the run-time errors of a number that cannot be read,
// and the one keyboard that CheckResults reads the surname through too.
#include <lab48/keyboard.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include <lab48/text_io.hpp>

#include "child_process.hpp"
#include "run_error_text.hpp"

namespace lab {
namespace {

// What a child that runs `body` on `input` prints.
template <class Body>
testing::ChildResult Typed(const std::string& input, Body body) {
  return testing::RunInChild(
      [&] {
        body();
        std::fflush(stdout);
      },
      input);
}

TEST(ReadLn, TakesANumberAndSkipsTheRestOfItsLine) {
  const auto r = Typed("  42 and more\n2.5\r\nnext\n", [] {
    int n = 0;
    Real48 x;
    std::string text;
    ReadLn(n);
    ReadLn(x);
    ReadLn(text);
    std::printf("%d|%.17g|%s|", n, x.ToDouble(), text.c_str());
  });
  EXPECT_EQ(r.output, "42|2.5|next|");
  EXPECT_EQ(r.exit_status, 0);
}

TEST(Read, LeavesTheRestOfTheLineForTheNextRead) {
  const auto r = Typed("1 -2\t3 text\n\n  \n 7\nlast", [] {
    std::int16_t a = 0;
    long long b = 0;
    unsigned c = 0;
    std::string rest, empty;
    Real48 seven;
    std::string last;
    Read(a, b, c);
    ReadLn(rest);    // the rest of the first line, its blank too
    ReadLn(empty);   // an empty line is an empty text
    ReadLn(seven);   // a number is looked for past blank lines
    Read(last);      // a last line without its end
    std::printf("%d|%lld|%u|%s|%s|%g|%s|", a, b, c, rest.c_str(), empty.c_str(), seven.ToDouble(), last.c_str());
  });
  EXPECT_EQ(r.output, "1|-2|3| text||7|last|");
}

TEST(Read, ATextAfterAReadNumberIsTheRestOfItsLineAndThenEmpty) {
  const auto r = Typed("5 abc\ndef\n", [] {
    int n = 0;
    std::string first, second, third;
    Read(n, first);
    Read(second);  // at the line's end: nothing left of it
    ReadLn();      // passes that end
    ReadLn(third);
    std::printf("%d|%s|%s|%s|", n, first.c_str(), second.c_str(), third.c_str());
  });
  EXPECT_EQ(r.output, "5| abc||def|");
}

TEST(Read, IntegersOfEveryWidthToTheirLimits) {
  const auto r = Typed("-128 255 -32768 65535 -2147483648 4294967295 -9223372036854775808 18446744073709551615 +7\n",
                     [] {
                       std::int8_t a = 0;
                       std::uint8_t b = 0;
                       std::int16_t c = 0;
                       std::uint16_t d = 0;
                       std::int32_t e = 0;
                       std::uint32_t f = 0;
                       std::int64_t g = 0;
                       std::uint64_t h = 0;
                       int plus = 0;
                       ReadLn(a, b, c, d, e, f, g, h, plus);
                       std::printf("%d %u %d %u %d %u %lld %llu %d", a, b, c, d, e, f, static_cast<long long>(g),
                                   static_cast<unsigned long long>(h), plus);
                     });
  EXPECT_EQ(r.output, "-128 255 -32768 65535 -2147483648 4294967295 -9223372036854775808 18446744073709551615 7");
}

TEST(Read, ALongLineIsCutAt255Characters) {
  const std::string line(300, 'x');
  const auto r = Typed(line + "\nafter\n", [] {
    std::string text, after;
    ReadLn(text);
    ReadLn(after);
    std::printf("%zu|%s|", text.size(), after.c_str());
  });
  EXPECT_EQ(r.output, "255|after|");
}

// Each failure is a run-time error at the statement that read.
TEST(ReadLn, ANumberThatCannotBeReadIs106ATooLargeReal205AndTheEndOfTheInput100) {
  const struct {
    const char* input;
    int kind;  // 0 a Real48, 1 an int16, 2 an unsigned, 3 two ints
    int code;
  } cases[] = {
      {"abc\n", 0, 106},   {"1.5.2\n", 0, 106},     {"12x\n", 0, 106}, {"1e39\n", 0, 205},
      {"2.5\n", 1, 106},   {"32768\n", 1, 106},     {"-32769\n", 1, 106}, {"+\n", 1, 106},
      {"-1\n", 2, 106},    {"99999999999999999999\n", 2, 106},
      {"", 0, 100},        {"\n\n  \n", 1, 100},    {"5", 3, 100}, {"\x1a" "5\n", 1, 100},
  };
  for (const auto& c : cases) {
    const SourcePlace where = SourcePlace::Here();  // as ReadLn's default takes the caller's
    const auto r = Typed(c.input, [&] {
      Real48 x;
      std::int16_t n = 0;
      unsigned u = 0;
      int a = 0, b = 0;
      switch (c.kind) {
        case 0: ReadLn(x, {}, {}, {}, {}, {}, {}, {}, {}, {}, where); break;
        case 1: ReadLn(n, {}, {}, {}, {}, {}, {}, {}, {}, {}, where); break;
        case 2: ReadLn(u, {}, {}, {}, {}, {}, {}, {}, {}, {}, where); break;
        default: ReadLn(a, b, {}, {}, {}, {}, {}, {}, {}, {}, where); break;
      }
    });
    EXPECT_EQ(r.exit_status, c.code) << c.input;
    EXPECT_EQ(r.output, testing::RunErrorText(c.code, where)) << c.input;
  }
}

TEST(ReadLn, ATextAtTheEndOfTheInputIsEmptyAndNoError) {
  const auto r = Typed("", [] {
    std::string text = "unchanged";
    ReadLn(text);
    ReadLn();
    std::printf("[%s]", text.c_str());
  });
  EXPECT_EQ(r.output, "[]");
  EXPECT_EQ(r.exit_status, 0);
}

// The reader reads ahead from a pipe; the next reader of standard input is
// the same one, so what it took is not lost.
TEST(Keyboard, IsOneForTheProgram) {
  const auto r = Typed("9\n2.5\nPetrov\n", [] {
    int n = 0;
    Real48 x;
    ReadLn(n);
    ReadLn(x);
    std::array<char, 20> surname{};
    Keyboard& keyboard = Keyboard::Standard();
    const std::size_t size = keyboard.ReadText(surname, SourcePlace::Here());
    std::printf("%d|%g|%.*s|", n, x.ToDouble(), static_cast<int>(size), surname.data());
  });
  EXPECT_EQ(r.output, "9|2.5|Petrov|");
}

}  // namespace
}  // namespace lab
