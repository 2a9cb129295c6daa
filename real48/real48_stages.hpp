// The staged evaluation behind Sin, Cos, ArcTan, Ln and Exp, open to the tests so that
// each wider stage can be checked on its own.
#pragma once

#include <lab48/real48.hpp>

namespace lab::real48_detail {

// Where the platform's long double functions are trusted (kTrusted), their
// results lie within this many units of the true value.
inline constexpr int kLongDoubleUlps = 8;

// The Real48 value nearest to f(x), starting at stage 0 (the public function
// itself: the double function, then the wider ones), 1 (long double) or 2
// (__float128). x is a Real48 value inside the function's domain; for the
// exponential also beyond Exp's limit (kOverflow above the range, zero below
// it); from stage 1 on, not a trivial argument.
double EvaluateFrom(Function f, double x, int first_stage);

}  // namespace lab::real48_detail
