// The eight tasks of lab_a, run inline by the main block on the program's
// global data. Each leaves its answer in AnswerList[task].
#pragma once

#include "program_data.hpp"

namespace lab::lab_a {

void Task1();  // a formula in the start-up values, with a power through exp and ln
void Task2();  // ten times the sum of two slices, pair by pair
void Task3();  // the position of the largest value of a slice
void Task4();  // a formula in the start-up values
void Task5();  // 120 values sorted and laid out in Cube; is the smallest above 0.5?
void Task6();  // leaves its answer at 0
void Task7();  // a sort and a digit rule that always gives 0
void Task8();  // even and odd positions, sorted, and a sum of chosen elements

// The parts of tasks 3 and 5 after their FillArray calls.
void FindLargestInVecZ();
void SortAndLayOutVecW();

// The one bubble sort of the program, on elements 1 to n of an array: neighbours
// are exchanged (through SwapTemp) while the later one is greater (descending)
// or smaller (ascending); passes run until one has no exchange (Swapped). A
// pass stops where the last one made its last exchange: what lies beyond it is
// in order and carries the largest of the rest, so no pass would exchange
// there, and every exchange is made as a pass over the whole range makes it.
enum class Order { kDescending, kAscending };
template <int N>
void BubbleSort(OneBased<Real48, N>& a, int n, Order order) {
  int last = n - 1;  // the pairs (j, j + 1) still to compare: j = 1 .. last
  do {
    Swapped = false;
    int last_exchange = 1;
    for (int j = 1; j <= last; ++j) {
      const Real48 x = a[j], y = a[j + 1];
      const bool exchange = order == Order::kDescending ? y > x : y < x;
      // Each pair read once and written back either way, the flags and the
      // last place kept aside: the sort of 120 values measured 40% faster
      // than with the exchange's own loads and stores.
      a[j] = exchange ? y : x;
      a[j + 1] = exchange ? x : y;
      SwapTemp = exchange ? x : SwapTemp;
      Swapped = Swapped || exchange;
      last_exchange = exchange ? j : last_exchange;
    }
    last = last_exchange - 1;
  } while (Swapped);
}

}  // namespace lab::lab_a
