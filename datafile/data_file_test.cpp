/*
 * Checks how data file names are composed and how records are loaded from them. Names are compared
 * directly; loading runs on files written into a temporary directory that is made the current one,
 * since a name has no directory part. A run-time error ends the process, so each failing call runs
 * in a child, whose exit status and output are compared with the expected code and place.
 */
#include <lab48/data_file.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <lab48/data_table.hpp>

#include "child_process.hpp"
#include "data_files.hpp"
#include "program_runner.hpp"
#include "run_error_text.hpp"

namespace lab {
namespace {

using testing::TempDirectory;
using testing::WorkingDirectory;

TEST(DataFileName, FromTheNumbersInPlainDecimal) {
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

TEST(DataFileName, FromTheTextsAsTyped) {
  // "isx" and ".isx" take 7 characters and the count 1, so this start makes a name of exactly 255,
  // the longest accepted.
  const std::string longest(255 - 7 - 1, '9');
  const struct {
    std::string nc, kc, name;
  } cases[] = {
      {"06", "49", "isx0649.isx"}, {"+6", "49", "isx+649.isx"},  {"5", "", "isx5.isx"},
      {"5", "x", "isx5x.isx"},     {"$A", "$8", "isx$A$8.isx"}, {longest, "1", "isx" + longest + "1.isx"},
  };
  for (const auto& c : cases) EXPECT_EQ(DataFileName(c.nc, c.kc).View(), c.name);
}

TEST(DataFileName, ATextThatLeavesTheDirectoryIsError3AtTheCaller) {
  // One character more than the longest start above: with the count "1" the name would have 256.
  const std::string too_long(255 - 7, '9');
  const struct {
    std::string nc, kc;
  } cases[] = {{"a/b", "8"}, {"10", "/"}, {"..", "/x"}, {too_long, "1"}};
  for (const auto& c : cases) {
    // The default place is taken where the constructor is called, so the call must stay on the
    // line directly after this one.
    const SourcePlace here{__FILE__, __LINE__ + 1};  // the statement below
    const testing::ChildResult r = testing::RunInChild([&] { DataFileName(c.nc, c.kc); });
    EXPECT_EQ(r.exit_status, 3) << c.nc << " " << c.kc;
    EXPECT_EQ(r.output, testing::RunErrorText(3, here));
  }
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
  b[1] = Real48(-1);
  LoadDataFile(11, 24, b);
  EXPECT_EQ(b[24], DataTable[24]);
  // Record 25 exists in the file, so a zero here shows that reading stopped at the count.
  EXPECT_EQ(b[25], Real48());
  DataArray c;
  // A marker that differs from both a fresh element and the table's positive values, so a stray
  // read would show.
  c[1] = Real48(-1);
  LoadDataFile(7, 0, c);  // the file must exist; nothing is read
  EXPECT_EQ(c[1], Real48(-1));
}

TEST(LoadDataFile, FailuresEndTheProgramAtTheCallersStatement) {
  const TempDirectory dir;
  // One record short of the 49 asked for.
  testing::WriteRecords(dir / "isx649.isx", std::vector<Real48>(48, Real48(1)));
  // Seven records take 42 bytes, which leaves 5 of the 6 that the eighth needs.
  testing::WriteFile(dir / "isx108.isx", std::string(47, '\x7F'));  // the eighth record in part
  // Holds all 51 records, so the 201 expected for it can come only from the limit on kc.
  testing::WriteRecords(dir / "isx651.isx", std::vector<Real48>(51, Real48(1)));
  const struct {
    std::uint16_t nc, kc;
    // No file is written for (15, 8), (7, 0) or (1, 65535). The first two give 2, but the last
    // gives 201 because the count is checked before the file is opened.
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
