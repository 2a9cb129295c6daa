// Fillgen as a user runs it, in a fresh directory each time: its files and its
// screen, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <lab48/data_file.hpp>
#include <lab48/data_table.hpp>
#include <lab48/slice_file.hpp>

#include "iconv_cp866.hpp"
#include "program_runner.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
using testing::ProgramResult;
using testing::ReadFile;
using testing::RunProgram;
using testing::TempDirectory;

const std::string kBanner = testing::Cp866("Fillgen заполнитель масивов (lab48)") + "\r\n";
const std::string kUsage = "Fillgen <nc> <kc>\r\n";

ProgramResult Fillgen(const TempDirectory& dir, const std::vector<std::string>& arguments,
                      const testing::RunOptions& options = {}) {
  return RunProgram(FILLGEN_PATH, arguments, dir.path(), options);
}

// The records of DataTable[nc] .. DataTable[nc + kc - 1].
std::string Records(int nc, int kc) {
  std::string bytes;
  for (int i = nc; i < nc + kc; ++i) {
    for (const std::uint8_t b : DataTable[i].ToBytes()) bytes += static_cast<char>(b);
  }
  return bytes;
}

std::vector<std::string> FilesIn(const TempDirectory& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    names.push_back(fs::relative(entry.path(), dir.path()).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Fillgen, WithoutParametersShowsItsUsageAndWritesNoFile) {
  const TempDirectory dir;
  const ProgramResult r = Fillgen(dir, {});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output, kBanner + kUsage);
  EXPECT_TRUE(FilesIn(dir).empty());
}

TEST(Fillgen, WritesTheSliceUnderTheNameAsTyped) {
  const struct {
    std::vector<std::string> arguments;
    std::string name;
    int nc, kc;
  } cases[] = {
      {{"10", "8"}, "isx108.isx", 10, 8},
      {{"41", "160"}, "isx41160.isx", 41, 160},     // the largest file
      {{"1", "1"}, "isx11.isx", 1, 1},
      {{"200", "1"}, "isx2001.isx", 200, 1},
      {{"5"}, "isx5.isx", 5, 0},                    // no count: an empty file
      {{"5", "x"}, "isx5x.isx", 5, 0},
      {{"0", "0"}, "isx00.isx", 0, 0},
      {{"06", "49"}, "isx0649.isx", 6, 49},
      {{"+6", "49"}, "isx+649.isx", 6, 49},
      {{"$A", "$8"}, "isx$A$8.isx", 10, 8},
      {{"10", "8", "7"}, "isx108.isx", 10, 8},      // a third parameter plays no part
      {{"10 8"}, "isx108.isx", 10, 8},              // one argument holding both
      {{"6", "50"}, "isx650.isx", 6, 50},
  };
  for (const auto& c : cases) {
    const TempDirectory dir;
    const TempDirectory errors;
    testing::RunOptions options;
    options.errors_to = errors / "stderr";
    const ProgramResult r = Fillgen(dir, c.arguments, options);
    EXPECT_EQ(r.exit_status, 0) << c.name;
    EXPECT_EQ(r.output, kBanner + "File Name=> " + c.name + "\r\n");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{c.name});
    EXPECT_EQ(ReadFile(dir / c.name), Records(c.nc, c.kc)) << c.name;
    // One parameter alone is told, beside the screen, to be a count of 0.
    const std::string note = c.arguments.size() == 1 && c.arguments[0].find(' ') == std::string::npos
                                 ? "Fillgen: one parameter: the count kc is 0, and " + c.name +
                                       " is empty; give the start and the count apart: Fillgen <nc> <kc>\r\n"
                                 : "";
    EXPECT_EQ(ReadFile(errors / "stderr"), note) << c.name;
  }
}

TEST(Fillgen, FirstRecordOfTheExampleFile) {
  const TempDirectory dir;
  ASSERT_EQ(Fillgen(dir, {"10", "8"}).exit_status, 0);
  const std::string file = ReadFile(dir / "isx108.isx");
  ASSERT_EQ(file.size(), 48u);
  EXPECT_EQ(file.substr(0, 6), "\x7F\xC7\xFE\x68\xEE\x30");
}

TEST(Fillgen, SlicesSharingANameReplaceEachOther) {
  const TempDirectory dir;
  ASSERT_EQ(Fillgen(dir, {"1", "115"}).exit_status, 0);
  EXPECT_EQ(ReadFile(dir / "isx1115.isx"), Records(1, 115));
  ASSERT_EQ(Fillgen(dir, {"11", "15"}).exit_status, 0);
  EXPECT_EQ(ReadFile(dir / "isx1115.isx"), Records(11, 15));
  ASSERT_EQ(Fillgen(dir, {"11", "15"}).exit_status, 0);
  EXPECT_EQ(ReadFile(dir / "isx1115.isx"), Records(11, 15));  // the same run twice: the same bytes
}

TEST(Fillgen, OutOfRangeCreatesNothingAndLeavesAnOldFileAlone) {
  const std::vector<std::vector<std::string>> cases = {
      {"0", "5"}, {"-1", "5"}, {"x", "5"}, {"1", "161"}, {"195", "10"}, {"41", "161"}, {"5", "-1"}, {"1", "$FFFF"},
  };
  for (const auto& arguments : cases) {
    const TempDirectory dir;
    const std::string name = TypedDataFileName(arguments[0], arguments[1]).c_str();
    testing::WriteFile(dir / name, "earlier");
    const ProgramResult r = Fillgen(dir, arguments);
    EXPECT_EQ(r.exit_status, 1) << name;
    EXPECT_EQ(r.output, kBanner + kUsage) << name;
    EXPECT_EQ(ReadFile(dir / name), "earlier") << name;
    EXPECT_EQ(FilesIn(dir).size(), 1u) << name;
  }
}

TEST(Fillgen, ADirectorySeparatorIsAPathThatCannotBeFound) {
  // Whatever the numbers, and even where the directory exists: no file anywhere.
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"sub/x", "5"}, {"10", "/8"}, {"0", "../5"}, {"10", "8/"}}) {
    const TempDirectory dir;
    fs::create_directory(dir / "isxsub");
    fs::create_directory(dir / "isx10");
    fs::create_directory(dir / "isx0..");
    const ProgramResult r = Fillgen(dir, arguments);
    EXPECT_EQ(r.exit_status, 3) << arguments[0] << " " << arguments[1];
    EXPECT_TRUE(testing::IsRunErrorMessage(r.output, 3)) << r.output;
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"isx0..", "isx10", "isxsub"}));
  }
  const TempDirectory dir;
  const ProgramResult long_name = Fillgen(dir, {std::string(250, '1'), "5"});
  EXPECT_EQ(long_name.exit_status, 3);
  EXPECT_TRUE(testing::IsRunErrorMessage(long_name.output, 3)) << long_name.output;
}

// What a name may hold is the platform's. On Windows \\ separates directories
// too, ':' names a stream of a file, and * ? " < > | cannot stand in a name: a
// path that cannot be found, and no file. On POSIX they are characters like others.
TEST(Fillgen, CharactersOnlyWindowsRefusesInANameAreItsAlone) {
  const bool windows = testing::ProgramsAreWindows();
  for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
           {"sub\\x", "x"}, {"10", "\\8"}, {"10", ":8"}, {"10:", "x"}, {"1*", "x"}, {"10", "8?"},
           {"\"10", "x"}, {"<10", "x"}, {"10", "8>"}, {"10|", "x"}}) {
    // Each count is not a number, so 0: a valid slice, an empty file where names may hold it.
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    const TempDirectory dir;
    fs::create_directory(dir / "isxsub");
    fs::create_directory(dir / "isx10");
    const ProgramResult r = Fillgen(dir, arguments);
    const std::string name = "isx" + arguments[0] + arguments[1] + ".isx";
    if (windows) {
      EXPECT_EQ(r.exit_status, 3);
      EXPECT_TRUE(testing::IsRunErrorMessage(r.output, 3)) << r.output;
      EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"isx10", "isxsub"}));
    } else {
      EXPECT_EQ(r.exit_status, 0) << r.output;
      EXPECT_TRUE(fs::is_regular_file(dir / name));
    }
  }
}

// A parameter beyond ASCII names the file as it was typed, in the system's
// coding of names (UTF-8 here; on Windows the UTF-16 command line), and the
// screen, a pipe here, gets the name in code page 866, '?' for a character
// that code page 866 lacks. Where the locale gives names no coding (POSIX's
// C locale), the bytes are taken as code page 866 and pass as they are.
TEST(Fillgen, ANameBeyondAsciiIsTheFilesAndShownInCp866) {
  const struct {
    const char* locale;
    std::string first;
    std::string shown;  // what the screen gets for `first`
  } cases[] = {
      {"C.UTF-8", "Жук", testing::Cp866("Жук")},
      {"C.UTF-8", "ä№", testing::Cp866("?№")},  // ä is not in code page 866
      {"C", "Жук", "Жук"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.first);
    if (testing::ProgramsAreWindows() && std::string_view(c.locale) == "C") continue;  // names are UTF-16 there
    const TempDirectory dir;
    testing::RunOptions options;
    options.in_child = [&c] { ::setenv("LC_ALL", c.locale, 1); };
    const ProgramResult r = Fillgen(dir, {c.first, "0"}, options);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, kBanner + "File Name=> isx" + c.shown + "0.isx\r\n");
    EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"isx" + c.first + "0.isx"});
  }
}

TEST(Fillgen, ADirectoryThatMayNotBeWrittenIsAccessDenied) {
  const TempDirectory dir;
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const ProgramResult r = Fillgen(dir, {"10", "8"}, testing::RunOptions::Unprivileged());
  EXPECT_EQ(r.exit_status, 5);
  EXPECT_TRUE(testing::IsRunErrorMessage(r.output, 5)) << r.output;
  EXPECT_TRUE(FilesIn(dir).empty());
}

TEST(Fillgen, AScreenThatCannotBeWrittenIsError101AfterTheFileIsComplete) {
  const TempDirectory dir;
  const ProgramResult r = Fillgen(dir, {"10", "8"}, testing::RunOptions::OutputToFull());
  EXPECT_EQ(r.exit_status, 101);
  EXPECT_EQ(ReadFile(dir / "isx108.isx"), Records(10, 8));
  const TempDirectory other;
  EXPECT_EQ(Fillgen(other, {}, testing::RunOptions::OutputToFull()).exit_status, 101);
}

}  // namespace
}  // namespace lab
