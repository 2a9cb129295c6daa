// A solution's own reads and the check's surname share one keyboard: whatever
// reads first, std::cin, scanf or the kit's Read, the surname is the line
// typed for it, on a pipe and on a terminal alike. A solution that reads
// nothing gets its first line as the surname: the check does not guess.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "program_runner.hpp"
#include "report_texts.hpp"
#include "running_program.hpp"

namespace lab {
namespace {

using testing::Console;
using testing::ReadFile;
using testing::RunningProgram;
using testing::RunProgram;
using testing::TempDirectory;

// The report's surname line: "студ." and the surname.
std::string SurnameLine(const std::string& report) {
  const std::size_t at = report.find("\xE1\xE2\xE3\xA4.  ");
  if (at == std::string::npos) return "(no surname line)";
  const std::size_t start = at + 7;
  return report.substr(start, report.find("\r\n", start) - start);
}

const struct {
  const char* how;
  const char* first_line;  // typed before the surname
  const char* surname;
} kSlips[] = {
    {"cin", "5 0.25", "Petrov"},
    {"scanf", "5 0.25", "Petrov"},
    {"read", "5 0.25", "Petrov"},
    {"read", "5 0.25   ", "Petrov"},      // a blank rest is no surname
    {"read", "5 0.25 Pe trov ", " Pe trov "},  // a rest that holds more is, blanks kept
    {"none", "5 0.25", "5 0.25"},
};

TEST(OneKeyboard, TheSurnameIsTheLineTypedForItOnAPipe) {
  for (const auto& c : kSlips) {
    SCOPED_TRACE(std::string(c.how) + ": " + c.first_line);
    const TempDirectory dir;
    const auto r = RunProgram(KEYBOARD_SLIP_PATH, {c.how}, dir.path(),
                              testing::RunOptions::Input(std::string(c.first_line) + "\nPetrov\n"));
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output.substr(0, r.output.find('\n')), c.how == std::string("none") ? "n=0 h=0" : "n=5 h=0.25");
    EXPECT_EQ(SurnameLine(ReadFile(dir / "rezr.pas")), c.surname);
  }
}

TEST(OneKeyboard, TheSurnameIsTheLineTypedForItOnATerminal) {
  for (const std::vector<std::string>& locale : {std::vector<std::string>{"LC_ALL=C"}, {"LC_ALL=C.UTF-8"}}) {
    for (const auto& c : kSlips) {
      SCOPED_TRACE(std::string(c.how) + ": " + c.first_line + ", " + locale[0]);
      const TempDirectory dir;
      RunningProgram slip(KEYBOARD_SLIP_PATH, {c.how}, dir.path(), Console::kTerminal, locale);
      const bool reads = c.how != std::string("none");
      if (reads) slip.Send(std::string(c.first_line) + "\r");
      ASSERT_TRUE(slip.WaitFor("------\r\n"));
      slip.Send(reads ? "Petrov\r" : std::string(c.first_line) + "\r");
      EXPECT_EQ(slip.Finish(), 0) << slip.output();
      EXPECT_EQ(SurnameLine(ReadFile(dir / "rezr.pas")), c.surname);
    }
  }
}

}  // namespace
}  // namespace lab
