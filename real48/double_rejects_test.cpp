// Compiled, not run: with one of the LAB_DOUBLE_* macros defined this file must
// not build, because a double never becomes a Real48 silently; the error says
// how to write it.
#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>

using namespace lab::literals;

bool Check(lab::Real48 x, double computed) {
#if defined(LAB_DOUBLE_LITERAL)
  return x < 0.65;
#elif defined(LAB_DOUBLE_INITIALISER)
  const lab::Real48 a = 4.82;
  return x < a;
#elif defined(LAB_REAL_INDEX)
  const lab::OneBased<lab::Real48, 3> a{};
  return a[computed] < x;
#elif defined(LAB_DOUBLE_OPERAND)
  x *= 2;
  return x * computed > 1;
#elif defined(LAB_DOUBLE_EVERY)
  // Each of these is reported in the same build, at its own line.
#line 1001
  const lab::Real48 a = 4.82;
  x *= 2.5;
  const lab::Real48 b = x + 0.3;
  return b < 0.65;
#else
  x *= 2;
  const lab::Real48 a = 4;
  const lab::OneBased<lab::Real48, 3> b{};
  return x < 0.65_r48 && x * lab::Real48::FromDouble(computed) > 1 && x < a && b[lab::Trunc(x)] < a;
#endif
}
