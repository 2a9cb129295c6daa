// The solution of one variant: eight task functions, each returning its
// answer, and the check of the answers, which asks for the surname and writes
// the report rezr.pas. See lab48(3) for every name of the kit.
//
// Every number is a Real48, and integers mix with it: write 0.45_r48 for a
// constant and compute with + - * / (and += -= *= /=), Sqr, Sqrt, Sin, Cos,
// ArcTan, Ln, Exp, Int, Frac, Trunc, Round, Abs and Pi. Between two integers
// / is C++'s integer division (7 / 2 is 3), not the course's real one: write
// Real48(k) / n. Initial data come from the built-in table: FillArray(nc, kc, x)
// copies entries nc to nc + kc - 1 into x[1] .. x[kc]; or from the data files
// that Fillgen writes: LoadDataFile(nc, kc, x) reads the same entries from the
// file of `Fillgen nc kc`. ReadLn and Read, std::cin and scanf share one
// keyboard: whichever reads first, nothing typed is lost.
#include <lab48/lab48.hpp>

using namespace lab;  // every name of the kit: Real48, Ln(2), Sqr(3), WriteLn ...

namespace {

// Your variant (1 to 10), then the item code of each task you solved,
// 10 * task + sub-variant, in the order of the answers. A wrong number stops
// the build and names the element. (Not named ItemList and AnswerList: those
// are the kit's types.)
constexpr auto MyItems = Items(2, {11, 21, 31, 41, 51, 61, 71, 81});

AnswerList MyAnswers;

Real48 Task1() {
  SliceArray x;
  FillArray(1, 10, x);  // x[1] .. x[10]: table entries 1 to 10
  return 0_r48;         // your answer
}

Real48 Task2() {
  const Real48 answer = 0_r48;  // your answer
  WriteLn("Ответ #2 = ", FixedText(answer, 10, 4));
  return answer;
}

Real48 Task3() { return 0_r48; }
Real48 Task4() { return 0_r48; }
Real48 Task5() { return 0_r48; }
Real48 Task6() { return 0_r48; }
Real48 Task7() { return 0_r48; }
Real48 Task8() {
  DataArray x;
  LoadDataFile(1, 10, x);  // x[1] .. x[10] from isx110.isx: run Fillgen 1 10 first
  return 0_r48;            // your answer
}

}  // namespace

int main() {
  // Standard input and output reserved, file-size limits reported as errors.
  StartProgram();
  MyAnswers[1] = Task1();
  MyAnswers[2] = Task2();
  MyAnswers[3] = Task3();
  MyAnswers[4] = Task4();
  MyAnswers[5] = Task5();
  MyAnswers[6] = Task6();
  MyAnswers[7] = Task7();
  MyAnswers[8] = Task8();
  // The report on the screen and in rezr.pas; then the check waits for Enter.
  CheckResults(MyItems, MyAnswers, Edition::kFileAndScreen);
  return 0;
}
