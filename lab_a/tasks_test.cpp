// The task rules of lab_a that the built-in data cannot show, on crafted
// contents of the program's arrays.
#include "tasks.hpp"

#include <gtest/gtest.h>

#include <random>

namespace lab::lab_a {
namespace {

// Clears just the arrays and answers that the tests read before setting. An answer must start at 0
// because the functions under test write it only when their condition holds.
class LabATasks : public ::testing::Test {
 protected:
  void SetUp() override {
    // As at the start of the program.
    VecZ = VecW = SliceArray();
    AnswerList = lab::AnswerList();
  }
};

TEST_F(LabATasks, LargestValueAtItsFirstPositionFromTheSecondOn) {
  // These values run from 0 to 0.6, so the 0.9 at position 4 is the strict maximum when the scan
  // reaches it.
  for (int i = 1; i <= 33; ++i) VecZ[i] = Real48(i % 7) / Real48(10);
  VecZ[4] = 0.9_r48;
  VecZ[9] = 0.9_r48;  // equal to the largest: the first one stays
  FindLargestInVecZ();
  EXPECT_EQ(AnswerList[3], Real48(4));
  EXPECT_EQ(RunMax, 0.9_r48);
}

TEST_F(LabATasks, LargestValueFirstLeavesTheAnswerAtZero) {
  for (int i = 1; i <= 33; ++i) VecZ[i] = Real48(i % 7) / Real48(10);
  // The scan starts with element 1 as its maximum and writes a position only on a later, greater
  // value, so here it writes none.
  VecZ[1] = 0.95_r48;
  FindLargestInVecZ();
  EXPECT_EQ(AnswerList[3], Real48());
}

TEST_F(LabATasks, TheSmallestOfTheCubeAgainstOneHalf) {
  // Ascending values 0.501 to 0.62, which the descending sort has to reverse: 0.62 lands at (1, 1,
  // 1) and 0.501 at (5, 4, 6).
  for (int i = 1; i <= 120; ++i) VecW[i] = 0.5_r48 + Real48(i) / Real48(1000);
  SortAndLayOutVecW();
  EXPECT_EQ(AnswerList[5], Real48(15));
  EXPECT_EQ(Cube[1][1][1], 0.5_r48 + 0.12_r48);
  EXPECT_EQ(Cube[5][4][6], 0.5_r48 + Real48(1) / Real48(1000));
  EXPECT_EQ(Cube[2][3][4], VecW[24 + 12 + 4]);

  // The 15 from the first run would otherwise remain, since nothing is written when the test
  // fails.
  AnswerList = lab::AnswerList();
  VecW[77] = 0.5_r48;  // exactly one half is not above it
  SortAndLayOutVecW();
  EXPECT_EQ(Cube[5][4][6], 0.5_r48);
  EXPECT_EQ(AnswerList[5], Real48());
}

TEST_F(LabATasks, BubbleSortsInBothOrders) {
  std::mt19937_64 random(7);
  OneBased<Real48, 20> a;
  // The remainder by 9 gives values from 0 to 8, so 19 elements must contain duplicates; the fixed
  // seed repeats the same data.
  for (int i = 1; i <= 20; ++i) a[i] = Real48(static_cast<std::int32_t>(random() % 9));
  // Being smaller than the rest, it would move forward if an ascending pass reached it.
  a[20] = Real48(-1);  // beyond n: untouched
  BubbleSort(a, 19, Order::kAscending);
  for (int i = 1; i < 19; ++i) EXPECT_LE(a[i], a[i + 1]);
  EXPECT_EQ(a[20], Real48(-1));
  BubbleSort(a, 19, Order::kDescending);
  for (int i = 1; i < 19; ++i) EXPECT_GE(a[i], a[i + 1]);
  EXPECT_FALSE(Swapped);
}

// Passes over the whole range, as the course writes the sort: the shortened
// passes leave the same array and the same last exchanged value in SwapTemp.
TEST_F(LabATasks, BubbleSortEndsAsPassesOverTheWholeRange) {
  std::mt19937_64 random(11);
  for (int round = 0; round < 2000; ++round) {
    const int n = 1 + static_cast<int>(random() % 40);
    const Order order = round % 2 ? Order::kAscending : Order::kDescending;
    OneBased<Real48, 40> a, full;
    for (int i = 1; i <= 40; ++i) a[i] = Real48(static_cast<std::int32_t>(random() % (round % 3 ? 50 : 4)));
    full = a;
    SwapTemp = Real48(-7);
    Real48 full_swap = SwapTemp;
    bool exchanged = false;
    do {
      exchanged = false;
      for (int j = 1; j <= n - 1; ++j) {
        if (order == Order::kDescending ? full[j + 1] > full[j] : full[j + 1] < full[j]) {
          full_swap = full[j];
          full[j] = full[j + 1];
          full[j + 1] = full_swap;
          exchanged = true;
        }
      }
    } while (exchanged);
    BubbleSort(a, n, order);
    ASSERT_EQ(a, full) << round;
    ASSERT_EQ(SwapTemp, full_swap) << round;
  }
}

TEST_F(LabATasks, BubbleSortLeavesSortedAndEqualValuesAlone) {
  OneBased<Real48, 20> sorted, equal;
  for (int i = 1; i <= 10; ++i) {
    sorted[i] = Real48(i);
    equal[i] = 0.25_r48;
  }
  const auto sorted_before = sorted, equal_before = equal;
  BubbleSort(sorted, 10, Order::kAscending);
  EXPECT_EQ(sorted, sorted_before);
  EXPECT_FALSE(Swapped);
  BubbleSort(equal, 10, Order::kDescending);
  BubbleSort(equal, 10, Order::kAscending);
  EXPECT_EQ(equal, equal_before);
  EXPECT_FALSE(Swapped);
}

TEST_F(LabATasks, TaskSevenIsZeroWhateverTheSlice) {
  Task7();
  // Compares the stored bytes, which is stricter than comparing values.
  EXPECT_EQ(AnswerList[7].ToBytes(), Real48::Bytes{});
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(VecZ[i], Real48()) << i;
}

}  // namespace
}  // namespace lab::lab_a
