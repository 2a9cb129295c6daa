// The global data of lab_a: all zero when the program starts, but for the
// start-up values.
#pragma once

#include <lab48/check_results.hpp>
#include <lab48/data_table.hpp>
#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>

namespace lab::lab_a {

inline constexpr Real48 CoefA = 3.215_r48;
inline constexpr Real48 CoefB = 2.427_r48;
inline constexpr Real48 ArgX = 1.42_r48;
inline constexpr Real48 PowerN = 1_r48;

// Variant 4: items 12, 26, 40, 50, 53, 62, 78, 90, and two codes beyond the
// eight tasks, answered by elements 9 and 10, which no task sets.
inline constexpr lab::ItemList ItemList = {{{4, 12, 26, 40, 50, 53, 62, 78, 90, 92, 107, 0, 0, 0, 0}}};

using Cube3 = OneBased<OneBased<OneBased<Real48, 6>, 4>, 5>;

extern SliceArray VecX, VecY, VecZ, VecW;
extern Cube3 Cube;
extern OneBased<Real48, 20> EvenPart, OddPart;
extern Real48 RunMax, SwapTemp;
extern bool Swapped;
extern lab::AnswerList AnswerList;

}  // namespace lab::lab_a
