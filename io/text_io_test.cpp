#include <fcntl.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <lab48/console_coding.hpp>
#include <lab48/text_io.hpp>

#include "child_process.hpp"
#include "program_runner.hpp"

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

// A line longer than LineText holds is cut at kCapacity, whatever puts it
// together; the sanitizers see any write past the buffer.
TEST(LineText, ALongerLineIsCutAtItsCapacity) {
  static_assert(LineText::kCapacity == 256);
  for (const std::size_t length : {std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{100000}}) {
    const std::string text(length, 'x');
    const std::string_view expected = std::string_view(text).substr(0, std::min(length, LineText::kCapacity));
    LineText whole;
    whole << text;
    EXPECT_EQ(whole.View(), expected) << length;
    LineText in_two;
    in_two << std::string_view(text).substr(0, length / 2) << std::string_view(text).substr(length / 2);
    EXPECT_EQ(in_two.View(), expected) << length;
    // A field as wide as the line: its blanks count, then the number.
    LineText field;
    field << IntegerText(7, static_cast<int>(length));
    const std::string padded = std::string(length - 1, ' ') + "7";
    EXPECT_EQ(field.View(), std::string_view(padded).substr(0, std::min(length, LineText::kCapacity))) << length;
    LineText after;
    after << text << "tail" << FixedText(0.5_r48, 6, 2);
    EXPECT_EQ(after.View(), std::string_view(text + "tail  0.50").substr(0, LineText::kCapacity)) << length;
  }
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

// A full disk is a file-size limit here: the file's write fails, and the
// file is never put in place.
TEST(TextOutput, AWriteToAFullDeviceIsError101) {
  const testing::TempDirectory dir;
  const std::string path = (dir / "full.txt").string();
  const testing::ChildResult to_file = testing::RunInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1, 1};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TextOutput out = TextOutput::Create(path.c_str());
    out.WriteLine("x");
    out.Close();
  });
  EXPECT_EQ(to_file.exit_status, 101);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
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

// The writer keeps the pipe open between lines, as a person at a keyboard
// does: each line must come back as soon as its CR is in, and an LF sent later
// still belongs to that line's end.
TEST(LineReader, ALineEndsAtItsCrWithoutWaitingForMore) {
  int in[2], out[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(20);  // a reader that stalls must not outlive the test
    ::close(in[1]);
    ::close(out[0]);
    LineReader reader(in[0], ConsoleCoding::kCp866);
    for (int i = 0; i < 6; ++i) {
      char line[8];
      const std::size_t n = reader.ReadLine(line);
      if (::write(out[1], line, n) != static_cast<ssize_t>(n) || ::write(out[1], "|", 1) != 1) std::_Exit(1);
    }
    std::_Exit(0);
  }
  ::close(in[0]);
  ::close(out[1]);
  // What the reader gives back of `sent`, waiting at most 5 s for `expected`.
  const auto exchange = [&](std::string_view sent, std::string_view expected) {
    EXPECT_EQ(::write(in[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    std::string got;
    pollfd p{out[0], POLLIN, 0};
    char buffer[64];
    while (got.size() < expected.size() && ::poll(&p, 1, 5000) == 1) {
      const ssize_t n = ::read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  };
  EXPECT_EQ(exchange("Ivanov\r", "Ivanov|"), "Ivanov|");
  EXPECT_EQ(exchange("\nB\r", "B|"), "B|");  // the LF of the first line's end, then a line
  EXPECT_EQ(exchange("\r\nC\r\nD\r", "|C|D|"), "|C|D|");  // an empty line; LFs skipped within one read
  ::close(in[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ::close(out[0]);
}

// In UTF-8 the limit counts characters, and what is kept is code page 866.
TEST(LineReader, Utf8LinesAreKeptInCp866) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string input = "Иванова-Петровская Анна\r\nЁж\xFF\n";
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  LineReader reader(fds[0], ConsoleCoding::kUtf8);
  char line[20];
  EXPECT_EQ(std::string(line, reader.ReadLine(line)),
            "\x88\xA2\xA0\xAD\xAE\xA2\xA0-\x8F\xA5\xE2\xE0\xAE\xA2\xE1\xAA\xA0\xEF \x80");
  EXPECT_EQ(std::string(line, reader.ReadLine(line)), "\xF0\xA6?");
  EXPECT_EQ(reader.ReadLine(line), 0u);
  ::close(fds[0]);
}

// A string of the course holds 255 characters, typed in UTF-8 as elsewhere:
// two-byte letters, and a line of 100, are kept whole up to that.
TEST(LineReader, Utf8LinesHold255Characters) {
  std::string letters;
  for (int i = 0; i < 300; ++i) letters += "Ж";
  const std::string hundred(100, 'a');
  const std::string input = letters + "\n" + hundred + "\r\nnext\n";
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
  ::close(fds[1]);
  LineReader reader(fds[0], ConsoleCoding::kUtf8);
  char line[255];
  EXPECT_EQ(std::string(line, reader.ReadLine(line)), std::string(255, '\x86'));
  EXPECT_EQ(std::string(line, reader.ReadLine(line)), hundred);
  EXPECT_EQ(std::string(line, reader.ReadLine(line)), "next");
  ::close(fds[0]);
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
