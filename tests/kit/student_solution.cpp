// Variant 3 as a student writes it: data files and the data table, integers
// among the reals, compound assignment, Round and ArcTan, the answers on the
// screen with WriteLn. Items 5 and 7 come out right, the others wrong.
#include <lab48/lab48.hpp>

namespace {

using lab::Real48;
using namespace lab::literals;

constexpr auto ItemList = lab::Items(3, {13, 23, 33, 43, 53, 63, 73, 83});

lab::AnswerList AnswerList;

// The sum of the data file of slice (10, 8).
Real48 Task1() {
  lab::DataArray x;
  lab::LoadDataFile(10, 8, x);
  Real48 s = 0;
  for (int i = 1; i <= 8; ++i) s += x[i];
  return s;
}

// The mean of table entries 1 to 10.
Real48 Task2() {
  lab::SliceArray x;
  lab::FillArray(1, 10, x);
  Real48 s = 0;
  for (int i = 1; i <= 10; ++i) s = s + x[i];
  return s / 10;
}

// The angle of the point (x[2], x[1]) in degrees.
Real48 Task3() {
  lab::DataArray x;
  lab::LoadDataFile(10, 8, x);
  return ArcTan(x[1] / x[2]) * 180 / lab::Pi;
}

// The sum of task 1 to two decimals.
Real48 Task4() { return Real48(Round(Task1() * 100)) / 100; }

// How many values of the data file of slice (11, 20) lie above one half.
Real48 Task5() {
  lab::DataArray x;
  lab::LoadDataFile(11, 20, x);
  Real48 n = 0;
  for (int i = 1; i <= 20; ++i) {
    if (x[i] > 0.5_r48) n += 1;
  }
  return n;
}

Real48 Task6() {
  lab::DataArray x;
  lab::LoadDataFile(10, 8, x);
  Real48 r = 100;
  r -= x[1];
  r /= 4;
  r *= x[2];
  r += 3;
  return r;
}

// How many of table entries 13 to 22 lie above one half, counted in an integer.
Real48 Task7() {
  lab::SliceArray x;
  lab::FillArray(13, 10, x);
  int n = 0;
  for (int i = 1; i <= 10; ++i) {
    if (x[i] > 0.5_r48) ++n;
  }
  return n;
}

Real48 Task8() { return 0; }

}  // namespace

int main() {
  lab::StartProgram();
  AnswerList[1] = Task1();
  AnswerList[2] = Task2();
  AnswerList[3] = Task3();
  AnswerList[4] = Task4();
  AnswerList[5] = Task5();
  AnswerList[6] = Task6();
  AnswerList[7] = Task7();
  AnswerList[8] = Task8();
  for (int k = 1; k <= 8; ++k) lab::WriteLn("Ответ #", k, " = ", lab::FixedText(AnswerList[k], 10, 4));
  lab::CheckResults(ItemList, AnswerList, lab::Edition::kFileAndScreen);
  return 0;
}
