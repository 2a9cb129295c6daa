// The eight task functions of lab_b, one module each; each returns the answer
// to its item of variant 1.
#pragma once

#include <lab48/real48.hpp>

namespace lab::lab_b {

Real48 Task1();  // item 11: a trigonometric expression of two constants
Real48 Task2();  // item 23: the difference of two sums over paired values
Real48 Task3();  // item 36: how many values lie strictly between 0.25 and 0.65
Real48 Task4();  // item 46: a three-way choice between a cube and a sum of squares
Real48 Task5();  // item 54: the index sum of the first sorted value below 0.45
Real48 Task6();  // item 61: the largest element of a 10 x 15 table of bands
Real48 Task7();  // item 77: the position code of the first value whose digit sum is its number
Real48 Task8();  // item 86: the trace of a 7 x 7 matrix with sorted rows, then columns

// Task 7's digit rule: for 0 <= v < 1 with digits 0.d1 d2 d3 ..., d1 + d3, as the
// rounded products by 10 show the digits.
Real48 DigitSum13(Real48 v);

}  // namespace lab::lab_b
