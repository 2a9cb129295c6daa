// A kit solution that reads the keyboard before the check, as lab48(3)'s
// ReadLn example does: a number, then the surname that CheckResults reads. Its
// rerun needs the number given with --input. Item 1 is right for 33.5238, its
// reference.
#include <lab48/lab48.hpp>

using namespace lab;

namespace {

constexpr auto MyItems = Items(1, {11, 12});
AnswerList MyAnswers;

}  // namespace

int main() {
  StartProgram();
  Real48 x;
  ReadLn(x);
  MyAnswers[1] = x;
  MyAnswers[2] = x / 2;
  WriteLn("x = ", FixedText(x, 10, 4));
  CheckResults(MyItems, MyAnswers, Edition::kFileAndScreen);
  return 0;
}
