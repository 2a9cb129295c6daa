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

// Each function's stages, defined in its own file. x is a Real48 value inside
// the function's domain, not a trivial argument (tiny for Sin, Cos and ArcTan, 1
// for Ln); for Exp |x| <= 89.
template <Function F>
struct StageSeam {
  static CoreResult Core(double x);
  static bool CoreDecides(double x);  // whether the quick test takes the core's result
  // The second stage alone: whether it decided, and then the rounded value.
  static bool SecondStage(double x, double& rounded);
  // The last stage alone; `decided` tells whether its interval test decided.
  // precision: the relative precision in bits that the test trusts, 0 for the
  // stage's own; a precision too small for the test (42 or less) forces the
  // undecided path, which must still give the correct rounding.
  static double LastStage(double x, bool& decided, int precision);
  // The Real48 nearest to f(x) from stage 0 (the public function: the double
  // core, then the second and the last stage), 1 (the second stage, then the
  // last) or 2 (the last stage alone). At stage 0, x may also be a trivial
  // argument, and for the exponential lie beyond Exp's limit (kOverflow above
  // the range, zero below it).
  static double EvaluateFrom(double x, int first_stage);
};
extern template struct StageSeam<Function::kSin>;
extern template struct StageSeam<Function::kCos>;
extern template struct StageSeam<Function::kArcTan>;
extern template struct StageSeam<Function::kLn>;
extern template struct StageSeam<Function::kExp>;

// For the tests that go through the functions in turn: body.template
// operator()<F>() for the F of f.
template <class Body>
decltype(auto) ForFunction(Function f, Body body) {
  switch (f) {
    case Function::kSin: return body.template operator()<Function::kSin>();
    case Function::kCos: return body.template operator()<Function::kCos>();
    case Function::kArcTan: return body.template operator()<Function::kArcTan>();
    case Function::kLn: return body.template operator()<Function::kLn>();
    case Function::kExp: break;
  }
  return body.template operator()<Function::kExp>();
}

inline CoreResult Core(Function f, double x) {
  return ForFunction(f, [x]<Function F>() { return StageSeam<F>::Core(x); });
}
inline bool CoreDecides(Function f, double x) {
  return ForFunction(f, [x]<Function F>() { return StageSeam<F>::CoreDecides(x); });
}
inline bool SecondStage(Function f, double x, double& rounded) {
  return ForFunction(f, [x, &rounded]<Function F>() { return StageSeam<F>::SecondStage(x, rounded); });
}
inline double LastStage(Function f, double x, bool& decided, int precision = 0) {
  return ForFunction(f, [x, &decided, precision]<Function F>() { return StageSeam<F>::LastStage(x, decided, precision); });
}
inline double EvaluateFrom(Function f, double x, int first_stage) {
  return ForFunction(f, [x, first_stage]<Function F>() { return StageSeam<F>::EvaluateFrom(x, first_stage); });
}

}  // namespace lab::real48_detail
