// lab_a: the solution of variant 4. Takes its initial data from the built-in
// table, prints each answer as soon as it has it and has the answers judged.
#include <array>

#include <lab48/cp866.hpp>
#include <lab48/text_form.hpp>
#include <lab48/run_time.hpp>
#include <lab48/text_io.hpp>

#include "tasks.hpp"

namespace lab::lab_a {
namespace {

// Labels 4, 5 and 7 have no blank after the equals sign.
constexpr auto kLabel1 = "Ответ #1 = "_cp866;
constexpr auto kLabel2 = "Ответ #2 = "_cp866;
constexpr auto kLabel3 = "Ответ #3 = "_cp866;
constexpr auto kLabel4 = "Ответ #4 ="_cp866;
constexpr auto kLabel5 = "Ответ #5 ="_cp866;
constexpr auto kLabel6 = "Ответ #6 = "_cp866;
constexpr auto kLabel7 = "Ответ #7 ="_cp866;
constexpr auto kLabel8 = "Ответ #8 = "_cp866;

// The two answer lines of answer k. 15 decimals are capped at 11: the value is
// never shorter than its field.
void WriteAnswer(TextOutput& screen, std::string_view label, int k) {
  LineText value;
  value << FixedText(AnswerList[k], 5, 15);
  screen.WriteLines(std::array{label, value.View()});
}

void Run() {
  TextOutput screen = TextOutput::StandardOutput();
  // The start-up values are constants; AnswerList[1..8] start at 0 as all data does.
  Task1();
  WriteAnswer(screen, kLabel1, 1);
  Task2();
  WriteAnswer(screen, kLabel2, 2);
  Task3();
  WriteAnswer(screen, kLabel3, 3);
  Task4();
  WriteAnswer(screen, kLabel4, 4);
  Task5();
  WriteAnswer(screen, kLabel5, 5);
  Task6();
  WriteAnswer(screen, kLabel6, 6);
  Task7();
  WriteAnswer(screen, kLabel7, 7);
  Task8();
  WriteAnswer(screen, kLabel8, 8);
  CheckResults(ItemList, AnswerList, Edition::kFileOnly);
}

}  // namespace
}  // namespace lab::lab_a

int main() {
  lab::StartProgram();
  lab::lab_a::Run();
  return 0;
}
