// A solution's integer division, checked by the compiler as the kit asks: by
// zero, and the one quotient no integer holds, error 200 at the statement's
// file and line on every processor; other signed results beyond their type wrap.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include <lab48/error_location.hpp>
#include <lab48/lab48.hpp>

#include "child_process.hpp"

namespace lab {
namespace {

// "Runtime error 200 at SSSS:OOOO.", the location of this file's `line`.
std::string Error200At(unsigned line) {
  char text[40];
  std::snprintf(text, sizeof text, "Runtime error 200 at %04X:%04X.\r\n",
                static_cast<unsigned>(ErrorLocation({__FILE__, line}) >> 16),
                static_cast<unsigned>(ErrorLocation({__FILE__, line}) & 0xFFFF));
  return text;
}

volatile int zero = 0;
volatile int minus_one = -1;
volatile int most_negative = INT_MIN;
volatile long long most_negative_long = LLONG_MIN;
volatile unsigned unsigned_zero = 0;

TEST(IntegerDivision, ByZeroOrBeyondItsTypeIsError200AtItsLine) {
  const struct {
    void (*body)();
    unsigned line;
  } cases[] = {
      {[] { std::printf("%d", 7 / zero); }, __LINE__},
      {[] { std::printf("%d", 7 % zero); }, __LINE__},
      {[] { std::printf("%u", 7u / unsigned_zero); }, __LINE__},
      {[] { std::printf("%d", most_negative / minus_one); }, __LINE__},
      {[] { std::printf("%d", most_negative % minus_one); }, __LINE__},
      {[] { std::printf("%lld", most_negative_long / minus_one); }, __LINE__},
  };
  for (const auto& c : cases) {
    const testing::ChildResult result = testing::RunInChild([&] {
      StartProgram();
      std::printf("k = ");
      c.body();
    });
    EXPECT_EQ(result.exit_status, 200) << c.line;
    EXPECT_EQ(result.output, "k = " + Error200At(c.line));
  }
}

TEST(IntegerDivision, OtherSignedResultsBeyondTheirTypeWrap) {
  const testing::ChildResult result = testing::RunInChild([] {
    volatile int largest = INT_MAX;
    std::printf("%d %d %d %d", largest + 1, most_negative - 1, largest * 2, -most_negative);
    std::fflush(stdout);
  });
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.output, "-2147483648 2147483647 -2 -2147483648");
}

}  // namespace
}  // namespace lab
