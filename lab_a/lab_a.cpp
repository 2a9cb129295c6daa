// lab_a: the solution of variant 4. Takes its initial data from the built-in
// table, shows each answer's two lines and has the answers judged.
#include <array>
#include <string_view>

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

// The screen's lines of the eight answers: answer k's label, then its value,
// whose 15 decimals are capped at 11 (the value is never shorter than its
// field). Each pair is put together as soon as its task has the answer, and
// all sixteen go to the screen in one write before the check: the tasks make
// no system call and, on their built-in data, cannot fail, so the screen
// shows the same lines in the same order, and a screen that fails still
// stops the run before the check.
class AnswerLines {
 public:
  void Add(int k, std::string_view label) {
    labels_[k] = label;
    values_[k] << FixedText(AnswerList[k], 5, 15);
  }
  void Show(TextOutput& screen) const {
    std::array<std::string_view, 2 * kAnswers> lines;
    for (int k = 1; k <= kAnswers; ++k) {
      lines[static_cast<std::size_t>(2 * k - 2)] = labels_[k];
      lines[static_cast<std::size_t>(2 * k - 1)] = values_[k].View();
    }
    screen.WriteLines(lines);
  }

 private:
  static constexpr int kAnswers = 8;
  OneBased<std::string_view, kAnswers> labels_;
  OneBased<LineText, kAnswers> values_;
};

void Run() {
  // The start-up values are constants; AnswerList[1..8] start at 0 as all data does.
  AnswerLines answers;
  Task1();
  answers.Add(1, kLabel1);
  Task2();
  answers.Add(2, kLabel2);
  Task3();
  answers.Add(3, kLabel3);
  Task4();
  answers.Add(4, kLabel4);
  Task5();
  answers.Add(5, kLabel5);
  Task6();
  answers.Add(6, kLabel6);
  Task7();
  answers.Add(7, kLabel7);
  Task8();
  answers.Add(8, kLabel8);
  TextOutput screen = TextOutput::StandardOutput();
  answers.Show(screen);
  CheckResults(ItemList, AnswerList, Edition::kFileOnly);
}

}  // namespace
}  // namespace lab::lab_a

int main() {
  lab::StartProgram();
  lab::lab_a::Run();
  return 0;
}
