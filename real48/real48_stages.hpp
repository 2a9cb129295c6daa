// The staged evaluation behind Sin, Cos, Ln and Exp, open to the tests so that
// each wider stage can be checked on its own.
#pragma once

namespace lab::real48_detail {

enum class Function { kSin, kCos, kLn, kExp };

// The Real48 value nearest to f(x) (kOverflow above the range), starting at stage
// 0 (double), 1 (long double) or 2 (__float128). x is a Real48 value other than
// the trivial arguments that the public functions answer themselves.
double EvaluateFrom(Function f, double x, int first_stage);

}  // namespace lab::real48_detail
