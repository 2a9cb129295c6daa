#include "tasks.hpp"

namespace lab::lab_a {

SliceArray VecX, VecY, VecZ, VecW;
Cube3 Cube;
OneBased<Real48, 20> EvenPart, OddPart;
Real48 RunMax, SwapTemp;
bool Swapped;
lab::AnswerList AnswerList;

namespace {

constexpr Real48 kTen = 10_r48;

}  // namespace

void Task1() {
  const Real48 s = CoefB * CoefB;
  // s to the power PowerN, through the logarithm: not exactly s, though PowerN is 1.
  AnswerList[1] = (s * Cos(ArgX)) + (Ln(CoefA) * Exp(Ln(s) * PowerN));
}

void Task2() {
  FillArray(91, 17, VecX);
  FillArray(112, 17, VecY);
  for (int i = 1; i <= 17; ++i) AnswerList[2] = ((VecX[i] + VecY[i]) * kTen) + AnswerList[2];
}

void FindLargestInVecZ() {
  RunMax = VecZ[1];
  for (int i = 2; i <= 33; ++i) {
    if (VecZ[i] > RunMax) {
      RunMax = VecZ[i];
      AnswerList[3] = Real48(i);
    }
  }
}

void Task3() {
  FillArray(17, 33, VecZ);
  FindLargestInVecZ();
}

void Task4() {
  AnswerList[4] = ((CoefA * Sin(ArgX)) + (CoefB * Cos(ArgX))) + (Sin(ArgX) / Cos(ArgX));
}

void SortAndLayOutVecW() {
  constexpr Real48 kThreshold = 0.5_r48;
  BubbleSort(VecW, 120, Order::kDescending);
  for (int i = 1; i <= 5; ++i) {
    for (int j = 1; j <= 4; ++j) {
      for (int k = 1; k <= 6; ++k) Cube[i][j][k] = VecW[24 * (i - 1) + 6 * (j - 1) + k];
    }
  }
  // Only the smallest value is tested; 15 is the sum of its indices.
  if (Cube[5][4][6] > kThreshold) AnswerList[5] = Real48(5 + 4 + 6);
}

void Task5() {
  FillArray(2, 120, VecW);
  SortAndLayOutVecW();
}

void Task6() {
  // The task's table of square roots and products of these two slices reaches
  // no answer: its answer is the 0 that the start-up step left, so the table is
  // not built. The slices are still taken, as the task takes them.
  FillArray(3, 8, VecZ);
  FillArray(12, 12, VecX);
}

void Task7() {
  constexpr Real48 kMillion = 1000000_r48, kTenThousand = 10000_r48;
  FillArray(5, 20, VecZ);
  BubbleSort(VecZ, 20, Order::kAscending);
  for (int i = 1; i <= 20; ++i) VecZ[i] = Frac(VecZ[i]);
  // Every value is now below 1, so each becomes 0.
  for (int i = 1; i <= 6; ++i) {
    const std::int32_t a = Trunc(VecZ[i] / kMillion);
    const std::int32_t b = Trunc(Real48(a) / kTenThousand);
    VecZ[i] = Frac(Real48(b) / kTen);
  }
  AnswerList[7] = ((((VecZ[1] + VecZ[2]) + VecZ[3]) + VecZ[4]) + VecZ[5]) + VecZ[6];
}

void Task8() {
  FillArray(1, 20, VecZ);
  for (int m = 1; m <= 10; ++m) EvenPart[m] = VecZ[2 * m];
  for (int m = 1; m <= 10; ++m) OddPart[m] = VecZ[2 * m - 1];
  BubbleSort(EvenPart, 10, Order::kDescending);
  BubbleSort(OddPart, 10, Order::kAscending);
  // Elements 15 and 20 were never set: they add their start value, 0.
  AnswerList[8] = ((((OddPart[1] + EvenPart[4]) + OddPart[10]) + EvenPart[15]) + OddPart[20]) + EvenPart[7];
}

}  // namespace lab::lab_a
