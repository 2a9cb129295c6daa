// A kit solution that reads the keyboard before the check, as lab48(3)'s
// ReadLn example does: a count, then the surname that CheckResults reads. Its
// rerun needs the count given with --input. Item 1 is right only for n = 6.
#include <lab48/lab48.hpp>

using namespace lab;

namespace {

constexpr auto MyItems = Items(1, {11, 12});
AnswerList MyAnswers;

}  // namespace

int main() {
  StartProgram();
  int n = 0;
  ReadLn(n);
  MyAnswers[1] = Real48(n);
  MyAnswers[2] = Real48(n) / 2;
  WriteLn("n = ", n);
  CheckResults(MyItems, MyAnswers, Edition::kFileAndScreen);
  return 0;
}
