// The solution of one variant: eight task functions, each returning its
// answer, and the check of the answers, which asks for the surname and writes
// the report rezr.pas.
//
// Every number is a Real48: write 0.45_r48 for a constant, and compute with
// + - * / and Sqr, Sqrt, Sin, Cos, Ln, Exp, Int, Frac, Trunc. Initial data come
// from the built-in table: FillArray(nc, kc, array) copies entries nc to
// nc + kc - 1 into array[1] .. array[kc].
#include <lab48/check_results.hpp>
#include <lab48/data_table.hpp>
#include <lab48/real48.hpp>
#include <lab48/run_time.hpp>

namespace {

using lab::Real48;
using namespace lab::literals;

// Element 1: your variant (1 to 10). Then the item code of each task you
// solved, 10 * task + sub-variant, in the order of the answers; a 0 ends the list.
constexpr lab::ItemList ItemList = {{{2, 11, 21, 31, 41, 51, 61, 71, 81, 0, 0, 0, 0, 0, 0}}};

lab::AnswerList AnswerList;

Real48 Task1() {
  lab::SliceArray x;
  lab::FillArray(1, 10, x);  // x[1] .. x[10]: table entries 1 to 10
  return 0_r48;              // your answer
}
Real48 Task2() { return 0_r48; }
Real48 Task3() { return 0_r48; }
Real48 Task4() { return 0_r48; }
Real48 Task5() { return 0_r48; }
Real48 Task6() { return 0_r48; }
Real48 Task7() { return 0_r48; }
Real48 Task8() { return 0_r48; }

}  // namespace

int main() {
  // Standard input and output reserved, file-size limits reported as errors.
  lab::StartProgram();
  AnswerList[1] = Task1();
  AnswerList[2] = Task2();
  AnswerList[3] = Task3();
  AnswerList[4] = Task4();
  AnswerList[5] = Task5();
  AnswerList[6] = Task6();
  AnswerList[7] = Task7();
  AnswerList[8] = Task8();
  // The report on the screen and in rezr.pas; then the check waits for Enter.
  lab::CheckResults(ItemList, AnswerList, lab::Edition::kFileAndScreen);
  return 0;
}
