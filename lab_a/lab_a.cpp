// lab_a: the solution of variant 4. Takes its initial data from the built-in
// table, prints each answer as soon as it has it and has the answers judged.
#include <array>

#include "cp866.hpp"
#include "tasks.hpp"
#include "text_form.hpp"
#include "text_io.hpp"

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

constexpr std::string_view kLabels[] = {kLabel1, kLabel2, kLabel3, kLabel4, kLabel5, kLabel6, kLabel7, kLabel8};
constexpr void (*kTasks[])() = {Task1, Task2, Task3, Task4, Task5, Task6, Task7, Task8};

void Run() {
  TextOutput screen = TextOutput::StandardOutput();
  // The start-up values are constants; AnswerList[1..8] start at 0 as all data does.
  for (int k = 1; k <= 8; ++k) {
    kTasks[k - 1]();
    // 15 decimals are capped at 11: the value is never shorter than its field.
    LineText value;
    value << FixedText(AnswerList[k], 5, 15);
    screen.WriteLines(std::array{kLabels[k - 1], value.View()});
  }
  CheckResults(ItemList, AnswerList, Edition::kFileOnly);
}

}  // namespace
}  // namespace lab::lab_a

int main() {
  lab::lab_a::Run();
  return 0;
}
