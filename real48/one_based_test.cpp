/*
 * Checks a list indexed from 1: reads and writes through a mutable list and a const view,
 * iteration, and the run error for a bad index. The first two tests run in process, the first
 * partly at compile time. The last runs each bad access in a child process, since the error ends
 * the program, and compares exit status and message.
 */
#include <lab48/one_based.hpp>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "child_process.hpp"
#include "run_error_text.hpp"

namespace lab {
namespace {

TEST(OneBased, ElementsOneToNAreTheItemsInOrder) {
  OneBased<int, 5> a;
  for (int i = 1; i <= 5; ++i) a[i] = 10 * i;
  const OneBased<int, 5>& view = a;
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(view[i], 10 * i);
  EXPECT_EQ(*a.begin(), 10);
  EXPECT_EQ(*(a.end() - 1), 50);
  // 7 + 9 + 7 + 0 = 23; a constant expression also rejects reads of uninitialized elements.
  static_assert([] {
    OneBased<std::int16_t, 3> b{{{7, 8, 9}}};
    const OneBased<std::int16_t, 3> c = {{{7}}};  // the rest 0
    return b[1] + b[3] + c[1] + c[3];
  }() == 23);
}

TEST(OneBased, RangeForVisitsElementsOneToN) {
  OneBased<int, 4> a;
  int k = 0;
  for (int& v : a) v = ++k;
  EXPECT_EQ(k, 4);
  const OneBased<int, 4>& view = a;
  int sum = 0, weighted = 0, i = 0;
  for (const int v : view) {
    sum += v;
    weighted += ++i * v;
  }
  EXPECT_EQ(sum, 10);
  // The sum misses a wrong order; this catches it: 4, 3, 2, 1 would give 20, not 30.
  EXPECT_EQ(weighted, 1 + 4 + 9 + 16);  // in order: element i holds i
  EXPECT_EQ(a[4], 4);
}

TEST(OneBased, AnIndexOutsideIsError201AtTheCallersStatement) {
  // Indexes of every width: one beyond an int's range must not wrap into the array.
  for (const long long i : {0LL, -1LL, 6LL, 7LL, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX),
                            (1LL << 32) + 1, LLONG_MIN, LLONG_MAX}) {
    OneBased<int, 5> a;
    const OneBased<int, 5>& view = a;
    // Keep each access on the line right after its SourcePlace, or the expected line number is
    // wrong.
    const SourcePlace write_here{__FILE__, __LINE__ + 1};  // the statement below
    const testing::ChildResult write = testing::RunInChild([&] { a[i] = 1; });
    const SourcePlace read_here{__FILE__, __LINE__ + 1};  // the statement below
    const testing::ChildResult read = testing::RunInChild([&] { std::_Exit(view[i]); });
    EXPECT_EQ(write.exit_status, 201) << i;
    EXPECT_EQ(write.output, testing::RunErrorText(201, write_here)) << i;
    EXPECT_EQ(read.exit_status, 201) << i;
    EXPECT_EQ(read.output, testing::RunErrorText(201, read_here)) << i;
  }
}

}  // namespace
}  // namespace lab
