#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <lab48/text_io.hpp>

#include "child_process.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;

class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("text_io_test." + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string PathOf(const char* name) const { return (dir_ / name).string(); }
  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST_F(TextOutputTest, WritesLinesEndedByCrLfAndReplacesAnOldFile) {
  const std::string path = PathOf("out.txt");
  std::ofstream(path) << "an older and longer content\n";
  TextOutput out = TextOutput::Create(path.c_str());
  out.WriteLine("first");
  LineText line;
  line << "n=" << IntegerText(7, 3) << "|" << FixedText(0.5_r48, 6, 2);
  out.WriteLines(std::array{line.View(), std::string_view("last")});
  out.Close();
  EXPECT_EQ(Contents(path), "first\r\nn=  7|  0.50\r\nlast\r\n");
}

TEST_F(TextOutputTest, FailuresEndTheProgramWithTheirCodes) {
  fs::create_directories(dir_ / "a_directory");
  const struct {
    std::string path;
    int code;
  } cases[] = {
      {PathOf("missing/out.txt"), 2},
      {PathOf("a_directory"), 5},
      {PathOf("a_directory/../missing/x"), 2},
      {std::string(PathOf("")) + std::string(300, 'n'), 3},
  };
  for (const auto& c : cases) {
    const testing::ChildResult result = testing::RunInChild([&] { (void)TextOutput::Create(c.path.c_str()); });
    EXPECT_EQ(result.exit_status, c.code) << c.path;
    EXPECT_TRUE(result.output.starts_with("Runtime error ")) << result.output;
  }
}

TEST(TextOutput, AWriteToAFullDeviceIsError101) {
  const testing::ChildResult to_file = testing::RunInChild([] {
    TextOutput out = TextOutput::Create("/dev/full");
    out.WriteLine("x");
  });
  EXPECT_EQ(to_file.exit_status, 101);
  const testing::ChildResult to_console = testing::RunInChild([] {
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, STDOUT_FILENO);
    TextOutput::StandardOutput().WriteLine("x");
  });
  EXPECT_EQ(to_console.exit_status, 101);
}

// The lines a reader with room for 5 characters takes from `input`.
std::vector<std::string> ReadLines(std::string_view input, int count) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  LineReader reader(fds[0]);
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    char line[5];
    lines.emplace_back(line, reader.ReadLine(line));
  }
  ::close(fds[0]);
  return lines;
}

TEST(LineReader, ReadsLinesTheConsoleWay) {
  using Lines = std::vector<std::string>;
  const struct {
    std::string_view input;
    Lines lines;
  } cases[] = {
      {"abc\r\ndef\r\n", {"abc", "def", ""}},
      {"abc\ndef\n", {"abc", "def", ""}},
      {"abc\rdef\r", {"abc", "def", ""}},           // CR alone ends a line too
      {"\r\n\r\nx", {"", "", "x"}},
      {"abcdefgh\r\nnext\r\n", {"abcde", "next", ""}},  // the rest of a long line is skipped
      {"abcde\r\nz", {"abcde", "z", ""}},           // exactly full: the line end still goes
      {"  a  \r\n", {"  a  ", "", ""}},              // nothing trimmed
      {"ab\x1A" "cd\r\nef", {"ab", "", ""}},        // Ctrl-Z ends the input
      {"", {"", "", ""}},                            // no input: empty lines, no error
      {"tail", {"tail", ""}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadLines(c.input, static_cast<int>(c.lines.size())), c.lines) << c.input;
  }
}

TEST(LineReader, AReadErrorEndsTheProgram) {
  const testing::ChildResult result = testing::RunInChild([] {
    LineReader reader(-1);  // EBADF keeps its own number
    char line[5];
    (void)reader.ReadLine(line);
  });
  EXPECT_EQ(result.exit_status, EBADF);
}

}  // namespace
}  // namespace lab
