// The stages behind Sin, Cos, ArcTan, Ln and Exp, open to the tests so that each
// can be checked on its own.
#pragma once

#include <lab48/real48.hpp>

namespace lab::real48_detail {

// The double core's result, and whether it gave way before the quick test (a
// sine or cosine argument too near a multiple of pi/2 for its reduction).
struct CoreResult {
  double value;
  bool declined;
};

// x a Real48 value inside the function's domain, not a trivial argument (tiny
// for Sin, Cos and ArcTan, 1 for Ln); for Exp |x| <= 89.
CoreResult Core(Function f, double x);
bool CoreDecides(Function f, double x);  // whether the quick test takes the core's result

// The second stage alone: whether it decided, and then the rounded value.
bool SecondStage(Function f, double x, double& rounded);

// The last stage alone; `decided` tells whether its interval test decided.
double LastStage(Function f, double x, bool& decided);

// The Real48 nearest to f(x) from stage 0 (the public function: the double core,
// then the second and the last stage), 1 (the second stage, then the last) or 2
// (the last stage alone). x is a Real48 value inside
// the function's domain; for the exponential also beyond Exp's limit (kOverflow
// above the range, zero below it); from stage 1 on, not a trivial argument.
double EvaluateFrom(Function f, double x, int first_stage);

}  // namespace lab::real48_detail
