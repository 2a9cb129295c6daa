// The programs on a real pseudo-terminal, as a person at a terminal meets
// them. With a UTF-8 locale the screen is UTF-8 and a typed surname reaches
// the report in code page 866; with any other locale, and on pipes and files,
// every byte is as it always was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "iconv_cp866.hpp"
#include "lab_b_data_files.hpp"
#include "program_runner.hpp"
#include "report_texts.hpp"
#include "running_program.hpp"

namespace lab {
namespace {

namespace fs = std::filesystem;
namespace report = testing::report;
using testing::Console;
using testing::Cp866;
using testing::ReadFile;
using testing::RunningProgram;
using testing::RunOptions;
using testing::RunProgram;
using testing::TempDirectory;
using testing::Utf8;

const std::vector<std::string> kUtf8Terminal = {"LC_ALL=C.UTF-8"};
const std::vector<std::string> kPlainTerminal = {"LC_ALL=C"};

void Prepare(const TempDirectory& dir) { ASSERT_TRUE(testing::WriteLabBDataFiles(FILLGEN_PATH, dir.path())); }

TEST(Terminal, FillgensBannerIsReadableUtf8) {
  const TempDirectory dir;
  RunningProgram fillgen(FILLGEN_PATH, {"10", "8"}, dir.path(), Console::kTerminal, kUtf8Terminal);
  EXPECT_EQ(fillgen.Finish(), 0);
  EXPECT_EQ(fillgen.output(), "Fillgen заполнитель масивов (lab48)\r\nFile Name=> isx108.isx\r\n");
  EXPECT_EQ(ReadFile(dir / "isx108.isx").size(), 48u);
  // A parameter beyond code page 866 too: the name shown is the file's.
  RunningProgram named(FILLGEN_PATH, {"Жä", "0"}, dir.path(), Console::kTerminal, kUtf8Terminal);
  EXPECT_EQ(named.Finish(), 0);
  EXPECT_EQ(named.output(), "Fillgen заполнитель масивов (lab48)\r\nFile Name=> isxЖä0.isx\r\n");
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "isxЖä0.isx"));
}

// lab_b typed to on a UTF-8 terminal: what the report keeps of each surname,
// and the whole dialogue in UTF-8.
TEST(Terminal, ATypedSurnameReachesTheReportInCp866) {
  const struct {
    std::string typed;
    std::string kept;
  } cases[] = {
      {"Иванов", Cp866("Иванов")},
      {"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШ", Cp866("АБВГДЕЖЗИЙКЛМНОПРСТУ")},  // 25 letters keep 20
      {"Ив😀н中", Cp866("Ив") + "?" + Cp866("н") + "?"},               // outside code page 866
      {"Ив\xFF" "ан", Cp866("Ив") + "?" + Cp866("ан")},               // a malformed byte
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    const TempDirectory dir;
    Prepare(dir);
    RunningProgram lab_b(LAB_B_PATH, {}, dir.path(), Console::kTerminal, kUtf8Terminal);
    ASSERT_TRUE(lab_b.WaitFor(Utf8(report::Prompt())));
    lab_b.Send(c.typed + "\r");
    ASSERT_TRUE(lab_b.WaitFor(Utf8(report::LabB(c.kept))));
    lab_b.Send("\r");
    EXPECT_EQ(lab_b.Finish(), 0);
    EXPECT_EQ(lab_b.output(), Utf8(report::Prompt() + report::LabB(c.kept)));
    EXPECT_EQ(ReadFile(dir / "rezr.pas"), report::LabB(c.kept));
  }
}

TEST(Terminal, LabAShowsItsAnswersInUtf8AndKeepsTheSurnameInCp866) {
  const TempDirectory dir;
  RunningProgram lab_a(LAB_A_PATH, {}, dir.path(), Console::kTerminal, kUtf8Terminal);
  ASSERT_TRUE(lab_a.WaitFor(Utf8(report::Prompt())));
  lab_a.Send("Петров\r");
  EXPECT_EQ(lab_a.Finish(), 0);
  EXPECT_TRUE(lab_a.output().starts_with("Ответ #1 = \r\n7.76376")) << lab_a.output();
  EXPECT_NE(ReadFile(dir / "rezr.pas").find(Cp866("            студ.  Петров\r\n")), std::string::npos);
}

// A terminal whose locale is not UTF-8 gets exactly what a pipe gets.
TEST(Terminal, WithoutUtf8TheTerminalGetsCp866Bytes) {
  for (const char* program : {LAB_A_PATH, LAB_B_PATH}) {
    SCOPED_TRACE(program);
    const TempDirectory piped, typed;
    Prepare(piped);
    Prepare(typed);
    const testing::ProgramResult by_pipe = RunProgram(program, {}, piped.path(), RunOptions::Input("Ivanov\r\r"));
    RunningProgram run(program, {}, typed.path(), Console::kTerminal, kPlainTerminal);
    ASSERT_TRUE(run.WaitFor(report::Prompt()));
    run.Send("Ivanov\r\r");
    EXPECT_EQ(run.Finish(), 0);
    EXPECT_EQ(run.output(), by_pipe.output);
    EXPECT_EQ(ReadFile(typed / "rezr.pas"), ReadFile(piped / "rezr.pas"));
  }
}

// Standard input and output are judged each on its own.
TEST(Terminal, EachStreamIsJudgedOnItsOwn) {
  {
    // Typed on the terminal, shown into a file.
    const TempDirectory dir;
    Prepare(dir);
    RunOptions options;
    options.output_to = dir / "screen";
    RunningProgram lab_b(LAB_B_PATH, {}, dir.path(), Console::kTerminal, kUtf8Terminal, options);
    lab_b.Send("Иванов\r\r");
    EXPECT_EQ(lab_b.Finish(), 0);
    EXPECT_EQ(ReadFile(dir / "screen"), report::Prompt() + report::LabB(Cp866("Иванов")));
  }
  {
    // Code page 866 from a file, shown on the terminal.
    const TempDirectory dir;
    Prepare(dir);
    testing::WriteFile(dir / "typed", Cp866("Иванов") + "\r\n\r\n");
    RunOptions options;
    options.input_from = dir / "typed";
    RunningProgram lab_b(LAB_B_PATH, {}, dir.path(), Console::kTerminal, kUtf8Terminal, options);
    EXPECT_EQ(lab_b.Finish(), 0);
    EXPECT_EQ(lab_b.output(), Utf8(report::Prompt() + report::LabB(Cp866("Иванов"))));
  }
}

// A driver that sends a surname ended by a lone CR and keeps the pipe open
// gets the whole report at once, and the run ends at the next CR.
TEST(Console, ALoneCrEndsTheSurnameAtOnce) {
  const TempDirectory dir;
  Prepare(dir);
  RunningProgram lab_b(LAB_B_PATH, {}, dir.path(), Console::kPipes);
  ASSERT_TRUE(lab_b.WaitFor(report::Prompt()));
  lab_b.Send("Ivanov\r");
  EXPECT_TRUE(lab_b.WaitFor(report::LabB("Ivanov"), std::chrono::seconds(5)));
  lab_b.Send("\r");
  EXPECT_EQ(lab_b.Finish(), 0);
  EXPECT_EQ(ReadFile(dir / "rezr.pas"), report::LabB("Ivanov"));
}

}  // namespace
}  // namespace lab
