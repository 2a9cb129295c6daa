// Compiled with -mavx2 and disassembled, not run (see vex_forms_test.cmake):
// every inline path of the header, whose rounding must then be VEX code only.
#include <lab48/real48.hpp>

lab::Real48 Probe(lab::Real48 a, lab::Real48 b, int n) {
  a += b;
  a -= n;
  a = a * b - 3 * a;
  a /= n;
  return Sqrt(a) + Sin(a) + Cos(b) + ArcTan(a) + Ln(b) + Exp(a) + Sqr(b) + lab::Real48(n);
}
