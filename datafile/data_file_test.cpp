/*
 * Tests how data file names are formed, how parameter texts become numbers, and how the files are
 * written and loaded. The tests that touch files work in a temporary directory made current, with
 * records taken from DataTable as the expected values. A failure ends the program, so each failing
 * call runs in a child process, whose exit status and output are compared with the run-time error
 * expected at the calling statement. That place is computed from __LINE__, so the distance in
 * lines between it and the call must be kept.
 */
#include <lab48/data_file.hpp>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <lab48/data_table.hpp>
#include <lab48/slice_file.hpp>

#include "child_process.hpp"
#include "data_files.hpp"
#include "program_runner.hpp"
#include "run_error_text.hpp"

namespace lab {
namespace {

using testing::TempDirectory;
using testing::WorkingDirectory;

TEST(DataFileName, FromTheNumbersInPlainDecimal) {
  // The digits are joined with nothing between them, so different pairs can share a name: 11 and
  // 15 give isx1115.isx, and so do 1 and 115.
  const struct {
    std::uint16_t nc, kc;
    const char* name;
  } cases[] = {
      {10, 8, "isx108.isx"},   {6, 50, "isx650.isx"},   {11, 24, "isx1124.isx"},
      {11, 15, "isx1115.isx"}, {1, 115, "isx1115.isx"}, {0, 0, "isx00.isx"},
      {65535, 65535, "isx6553565535.isx"},
  };
  for (const auto& c : cases) {
    const DataFileName name(c.nc, c.kc);
    EXPECT_EQ(name.View(), c.name);
    EXPECT_EQ(std::string(name.c_str()), c.name);
  }
}

TEST(ParameterValue, ReadsDecimalAndHexadecimalAndCountsAnythingElseAsZero) {
  // The value is read in 32 bits and its low 16 are kept as a signed number: 32768 becomes -32768
  // and 65537 becomes 1. What does not fit in 32 bits, such as $100000000, counts as 0, though
  // leading zeros do no harm. A sign may stand before the $ but not after it.
  const struct {
    std::string_view text;
    std::int16_t value;
  } cases[] = {
      {"10", 10},          {"+6", 6},           {"-6", -6},          {"06", 6},
      {"$A", 10},          {"$ff", 255},        {"-$10", -16},       {"$FFFF", -1},
      {"32767", 32767},    {"32768", -32768},   {"65537", 1},        {"2147483647", -1},
      {"2147483648", 0},   {"-2147483648", 0},  {"$FFFFFFFF", -1},   {"$100000000", 0},
      {"$00000000012", 18}, {"", 0},            {"+", 0},            {"-", 0},
      {"$", 0},            {"x", 0},            {"1x", 0},           {"1.5", 0},
      {"+-1", 0},          {"$-1", 0},          {"0x10", 0},         {"1e3", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ParameterValue(c.text), c.value) << c.text;
}

TEST(TypedDataFileName, FromTheTextsAsTyped) {
  // The longest name accepted: 3 + 247 + 1 + 4 = 255 characters, where the 7 taken off is "isx"
  // and ".isx" and the 1 is the second text.
  const std::string longest(255 - 7 - 1, '9');
  const struct {
    std::string nc, kc, name;
  } cases[] = {
      {"06", "49", "isx0649.isx"}, {"+6", "49", "isx+649.isx"},  {"5", "", "isx5.isx"},
      {"5", "x", "isx5x.isx"},     {"$A", "$8", "isx$A$8.isx"}, {longest, "1", "isx" + longest + "1.isx"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedDataFileName(c.nc, c.kc).View(), c.name);
}

TEST(TypedDataFileName, ATextThatLeavesTheDirectoryIsError3AtTheCaller) {
  // One character more than the longest that fits: 3 + 248 + 1 + 4 = 256.
  const std::string too_long(255 - 7, '9');
  const struct {
    std::string nc, kc;
  } cases[] = {{"a/b", "8"}, {"10", "/"}, {"..", "/x"}, {too_long, "1"}};
  for (const auto& c : cases) {
    const SourcePlace here{__FILE__, __LINE__ + 1};  // the statement below
    const testing::ChildResult r = testing::RunInChild([&] { TypedDataFileName(c.nc, c.kc); });
    EXPECT_EQ(r.exit_status, 3) << c.nc << " " << c.kc;
    EXPECT_EQ(r.output, testing::RunErrorText(3, here));
  }
}

TEST(WriteDataFile, WritesTheSliceInPlaceOfAnEarlierFile) {
  const TempDirectory dir;
  testing::WriteFile(dir / "isx108.isx", std::string(100, 'x'));
  const WorkingDirectory in(dir.path());
  WriteDataFile(DataFileName(10, 8), 10, 8);
  WriteDataFile(TypedDataFileName("+7", "0"), 7, 0);
  // The earlier file had 100 bytes; a size of 48 shows that none of its tail is left.
  EXPECT_EQ(std::filesystem::file_size(dir / "isx108.isx"), 8u * 6u);
  EXPECT_EQ(std::filesystem::file_size(dir / "isx+70.isx"), 0u);
  DataArray a;
  LoadDataFile(10, 8, a);
  // The slice starts at element nc of the table: with nc = 10, a[1] is DataTable[10] and a[8] is
  // DataTable[17].
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(a[i], DataTable[9 + i]) << i;
}

// A record that does not fit is run-time error 101 at the statement that
// called, and the earlier file stays as it was.
TEST(WriteDataFile, AFailedWriteIsAnErrorAtTheCallersStatement) {
  const TempDirectory dir;
  testing::WriteFile(dir / "isx108.isx", "earlier");
  const WorkingDirectory in(dir.path());
  // The eight records need 48 bytes and the limit allows 20. SIGXFSZ is ignored so that the write
  // fails with an error instead of the signal ending the child. The 4 counts the lines down to the
  // WriteDataFile call.
  const SourcePlace here{__FILE__, __LINE__ + 4};  // the statement below
  const testing::ChildResult r = testing::RunInChild([] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{20, 20};
    if (::setrlimit(RLIMIT_FSIZE, &limit) == 0) WriteDataFile(DataFileName(10, 8), 10, 8);
  });
  EXPECT_EQ(r.exit_status, 101);
  EXPECT_EQ(r.output, testing::RunErrorText(101, here));
  EXPECT_EQ(testing::ReadFile(dir / "isx108.isx"), "earlier");
}

TEST(LoadDataFile, ReadsTheFirstRecordsOfTheNamedFile) {
  const TempDirectory dir;
  std::vector<Real48> values;
  for (int i = 1; i <= 60; ++i) values.push_back(DataTable[i]);
  testing::WriteRecords(dir / "isx650.isx", values);  // more records than asked for
  testing::WriteRecords(dir / "isx1124.isx", values);
  testing::WriteRecords(dir / "isx70.isx", {});
  const WorkingDirectory in(dir.path());
  DataArray a;
  LoadDataFile(6, 50, a);
  for (int i = 1; i <= 50; ++i) EXPECT_EQ(a[i], DataTable[i]);
  DataArray b;
  // A value that the load must overwrite, where c[1] below must keep its own.
  b[1] = Real48(-1);
  LoadDataFile(11, 24, b);
  EXPECT_EQ(b[24], DataTable[24]);
  // The file holds 60 records, but the element after the 24th is still as constructed.
  EXPECT_EQ(b[25], Real48());
  DataArray c;
  c[1] = Real48(-1);
  LoadDataFile(7, 0, c);  // the file must exist; nothing is read
  EXPECT_EQ(c[1], Real48(-1));
}

TEST(LoadDataFile, FailuresEndTheProgramAtTheCallersStatement) {
  const TempDirectory dir;
  testing::WriteRecords(dir / "isx649.isx", std::vector<Real48>(48, Real48(1)));
  // Seven whole records take 42 bytes, which leaves 5 of the 6 that the eighth needs.
  testing::WriteFile(dir / "isx108.isx", std::string(47, '\x7F'));  // the eighth record in part
  testing::WriteRecords(dir / "isx651.isx", std::vector<Real48>(51, Real48(1)));
  const struct {
    std::uint16_t nc, kc;
    int code;
  } cases[] = {{6, 49, 100}, {10, 8, 100}, {15, 8, 2}, {7, 0, 2}, {6, 51, 201}, {1, 65535, 201}};
  for (const auto& c : cases) {
    const WorkingDirectory in(dir.path());
    const SourcePlace here{__FILE__, __LINE__ + 1};  // the statement below
    const testing::ChildResult r = testing::RunInChild([&] { DataArray a; LoadDataFile(c.nc, c.kc, a); });
    EXPECT_EQ(r.exit_status, c.code) << c.nc << "," << c.kc;
    EXPECT_EQ(r.output, testing::RunErrorText(c.code, here)) << c.nc << "," << c.kc;
  }
}

}  // namespace
}  // namespace lab
