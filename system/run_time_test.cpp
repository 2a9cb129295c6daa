#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <lab48/error_location.hpp>
#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

#include "child_process.hpp"

namespace lab {
namespace {

TEST(RunError, WritesTheMessageAndExitsWithTheCode) {
  for (const int code : {2, 5, 100, 101, 200, 205, 207}) {
    // Taken once in the parent and handed to the child, so that the message and the expected text
    // below speak of the same statement.
    const SourcePlace where = SourcePlace::Here();
    const testing::ChildResult result = testing::RunInChild([&] { RunError(code, where); });
    // The message is 33 characters, so it fits with its terminating null.
    char expected[48];
    // Code 2 must come out as 002. The second half is compared with the line itself, which holds
    // as long as this file has fewer than 65536 lines.
    std::snprintf(expected, sizeof expected, "Runtime error %03d at %04X:%04X.\r\n", code,
                  ErrorLocation(where) >> 16, where.line);
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.exit_status, code);
  }
}

TEST(RunError, WhatTheCStreamsHoldGoesOutFirst) {
  // Standard output is a pipe here, so the C stream holds all of it until flushed.
  const testing::ChildResult result = testing::RunInChild([] {
    std::printf("a line\n");
    std::fputs("and a part", stdout);
    // The text before has no line end, so the message must follow it directly. RunError ends in
    // _Exit, which need not flush C streams: the text arrives because RunErrorAt flushes them
    // first.
    RunError(200);
  });
  EXPECT_TRUE(result.output.starts_with("a line\nand a partRuntime error 200 at ")) << result.output;
  EXPECT_EQ(result.exit_status, 200);
}

// A division the compiler cannot see through, and that the sanitizers leave
// to the processor.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int Divide(int k, int n) { return k / n; }

// Supplied by the linker at the start of the image; only its address means anything.
extern "C" const char __executable_start;

TEST(IntegerDivision, ByZeroIsError200AtTheInstructionAfterPendingOutput) {
#if !defined(__x86_64__) && !defined(__i386__)
  // ARM's division instruction gives 0 (armhf's library routine raises SIGFPE itself).
  GTEST_SKIP() << "this processor does not trap an integer division by zero";
#endif
  // Volatile, so the compiler cannot work out the zero and fold the division away.
  volatile int zero = 0;
  const testing::ChildResult result = testing::RunInChild([&] {
    StartProgram();
    std::printf("before ");
    // If the division did not trap, the child would exit with the quotient and no message, and the
    // checks below would fail.
    std::exit(Divide(7, zero));
  });
  EXPECT_EQ(result.exit_status, 200);
  unsigned segment = 0, offset = 0;
  char end[4] = {};
  // %3c skips no white space and adds no null, so the full stop, CR and LF are all kept for the
  // comparison below.
  ASSERT_EQ(std::sscanf(result.output.c_str(), "before Runtime error 200 at %4X:%4X%3c", &segment, &offset, end), 3)
      << result.output;
  EXPECT_EQ(std::string_view(end, 3), ".\r\n");
  // The location is the dividing instruction's offset in the image: inside Divide.
  const auto divide = reinterpret_cast<std::uintptr_t>(&Divide) - reinterpret_cast<std::uintptr_t>(&__executable_start);
  // Joins the halves again: 0001:2345 is offset 0x12345.
  const std::uintptr_t location = std::uintptr_t{segment} << 16 | offset;
  EXPECT_GE(location, divide);
  EXPECT_LT(location, divide + 256);  // a few instructions, more with coverage instrumentation
}

TEST(IntegerDivision, ASignalSentIsNoDivision) {
  // raise() is a signal sent, not a trap: the program ends by it, as before.
  const testing::ChildResult result = testing::RunInChild([] {
    StartProgram();
    std::raise(SIGFPE);
  });
  EXPECT_EQ(result.exit_status, -1);
  // Empty output shows that the signal was not reported as error 200.
  EXPECT_EQ(result.output, "");
}

TEST(RunError, LocationDependsOnFileNameAndLineOnly) {
  const SourcePlace a = SourcePlace::Here();
  // Must stay on the line right after a's: the test expects their low halves to differ by exactly
  // 1.
  const SourcePlace b = SourcePlace::Here();
  EXPECT_EQ(ErrorLocation(a) >> 16, ErrorLocation(b) >> 16);
  EXPECT_EQ((ErrorLocation(b) & 0xFFFF) - (ErrorLocation(a) & 0xFFFF), 1u);
  // Whichever separator the compiler was given the path with.
  EXPECT_EQ(ErrorLocation({"/src/lab/x.cpp", 7}), ErrorLocation({"x.cpp", 7}));
  // Both separators in one path: the last of either kind ends the directory part.
  EXPECT_EQ(ErrorLocation({"C:\\lab\\src/x.cpp", 7}), ErrorLocation({"x.cpp", 7}));
  EXPECT_EQ(ErrorLocation({"src\\x.cpp", 7}), ErrorLocation({"x.cpp", 7}));
}

// Two locations worked out apart from ErrorLocation, from the documented form:
// SSSS is the 32-bit FNV-1a hash of the file's name without its folder (start
// 2166136261 = 0x811C9DC5; for each byte, exclusive or, then times 16777619
// modulo 2^32), its upper and lower halves combined by exclusive or; OOOO the
// line, both in hexadecimal.
//   "x.cpp", line 7:
//     'x' 0x811C9DC5 ^ 0x78 = 0x811C9DBD, * 16777619 = 0xFD0C5087
//     '.' 0xFD0C5087 ^ 0x2E = 0xFD0C50A9, * 16777619 = 0x0362FA0B
//     'c' 0x0362FA0B ^ 0x63 = 0x0362FA68, * 16777619 = 0xBCD031B8
//     'p' 0xBCD031B8 ^ 0x70 = 0xBCD031C8, * 16777619 = 0x03BE5DD8
//     'p' 0x03BE5DD8 ^ 0x70 = 0x03BE5DA8, * 16777619 = 0x8CAD6F78
//     0x8CAD ^ 0x6F78 = 0xE3D5; line 7 = 0x0007: E3D5:0007
//   "solution.cpp", line 47:
//     's' 0x811C9DC5 ^ 0x73 = 0x811C9DB6, * 16777619 = 0xF60C4582
//     'o' ^ 0x6F = 0xF60C45ED -> 0x42521417   'l' ^ 0x6C = 0x4252147B -> 0xE2363DA1
//     'u' ^ 0x75 = 0xE2363DD4 -> 0xEF6354BC   't' ^ 0x74 = 0xEF6354C8 -> 0xA15E76D8
//     'i' ^ 0x69 = 0xA15E76B1 -> 0xB8B4D8A3   'o' ^ 0x6F = 0xB8B4D8CC -> 0x90B14924
//     'n' ^ 0x6E = 0x90B1494A -> 0x11165F7E   '.' ^ 0x2E = 0x11165F50 -> 0x36380AF0
//     'c' ^ 0x63 = 0x36380A93 -> 0xED38A569   'p' ^ 0x70 = 0xED38A519 -> 0x892BE65B
//     'p' ^ 0x70 = 0x892BE62B -> 0x1B1B55B1
//     0x1B1B ^ 0x55B1 = 0x4EAA; line 47 = 0x002F: 4EAA:002F
TEST(RunError, LocationsWorkedOutByHand) {
  const struct {
    SourcePlace where;
    int code;
    const char* shown;
  } cases[] = {
      {{"C:\\lab\\x.cpp", 7}, 201, "Runtime error 201 at E3D5:0007.\r\n"},
      {{"/home/student/my-solution/solution.cpp", 47}, 2, "Runtime error 002 at 4EAA:002F.\r\n"},
  };
  EXPECT_EQ(ErrorLocation(cases[0].where), 0xE3D50007u);
  EXPECT_EQ(ErrorLocation(cases[1].where), 0x4EAA002Fu);
  for (const auto& c : cases) {
    const testing::ChildResult result = testing::RunInChild([&] { RunError(c.code, c.where); });
    EXPECT_EQ(result.output, c.shown);
    EXPECT_EQ(result.exit_status, c.code);
  }
}

TEST(OsErrorCode, MapsOperatingSystemErrorsToTheSystemsCodes) {
  // EIO shows why the direction matters: 100 when reading, 101 when writing, 5 otherwise. EINVAL
  // and EAGAIN are expected back unchanged.
  const struct {
    int error;
    IoDirection direction;
    int code;
  } cases[] = {
      {ENOENT, IoDirection::kOther, 2},    {ENOTDIR, IoDirection::kOther, 3},  {ENAMETOOLONG, IoDirection::kOther, 3},
      {ELOOP, IoDirection::kOther, 3},     {EMFILE, IoDirection::kOther, 4},   {ENFILE, IoDirection::kOther, 4},
      {EACCES, IoDirection::kOther, 5},    {EPERM, IoDirection::kOther, 5},    {EROFS, IoDirection::kOther, 5},
      {EISDIR, IoDirection::kOther, 5},    {ETXTBSY, IoDirection::kOther, 5},  {ENOSPC, IoDirection::kWrite, 101},
      {EDQUOT, IoDirection::kWrite, 101},  {EFBIG, IoDirection::kWrite, 101},  {EIO, IoDirection::kWrite, 101},
      {EIO, IoDirection::kRead, 100},      {EIO, IoDirection::kOther, 5},      {EBADF, IoDirection::kRead, 9},
      {EBADF, IoDirection::kWrite, 9},     {EBADF, IoDirection::kOther, 9},    {EINVAL, IoDirection::kWrite, EINVAL},
      {EAGAIN, IoDirection::kRead, EAGAIN},
  };
  for (const auto& c : cases) EXPECT_EQ(OsErrorCode(c.error, c.direction), c.code) << c.error;
}

TEST(OsRunError, ReportsTheMappedCodeAtTheCallersStatement) {
  const struct {
    int error;
    IoDirection direction;
    int code;
  } cases[] = {{ENOENT, IoDirection::kOther, 2}, {EIO, IoDirection::kRead, 100}, {EBADF, IoDirection::kWrite, 9}};
  for (const auto& c : cases) {
    const SourcePlace where = SourcePlace::Here();
    // The place is passed on explicitly, so the location is that of the line above, not of a call
    // inside OsRunError.
    const testing::ChildResult result = testing::RunInChild([&] { OsRunError(c.error, c.direction, where); });
    char expected[48];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at %04X:%04X.\r\n", c.code,
                  ErrorLocation(where) >> 16, where.line);
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.exit_status, c.code);
  }
}

}  // namespace
}  // namespace lab
