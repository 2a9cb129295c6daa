// The kit of the assignment in one include: everything the solution of a
// variant uses. See lab48(3).
//
//   Real48, its functions, Pi, the literals 0.65_r48 ...... lab48/real48.hpp
//   FixedText, IntegerText ................................ lab48/text_form.hpp
//   OneBased arrays ....................................... lab48/one_based.hpp
//   DataTable, SliceArray, FillArray ...................... lab48/data_table.hpp
//   DataArray, LoadDataFile, DataFileName ................. lab48/data_file.hpp
//   Write, WriteLn ........................................ lab48/screen.hpp
//   Read, ReadLn .......................................... lab48/keyboard.hpp
//   ItemList, Items, AnswerList, CheckResults ............. lab48/check_results.hpp
//   StartProgram, RunError ................................ lab48/run_time.hpp
#pragma once

// Below C++20 the kit's headers cannot be read: one message says why, and the
// build stops there (a missing include ends it), before the solution's own
// lines give an error for every name of the kit.
#if __cplusplus < 202002L
#error "the lab48 kit is C++20: compile with -std=c++20 (CMake: set(CMAKE_CXX_STANDARD 20))"
#include "lab48 stops here: compile with -std=c++20"
#else

#include <concepts>
#include <iosfwd>
#include <type_traits>

#include <lab48/check_results.hpp>
#include <lab48/cp866.hpp>
#include <lab48/data_file.hpp>
#include <lab48/data_table.hpp>
#include <lab48/keyboard.hpp>
#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>
#include <lab48/run_time.hpp>
#include <lab48/screen.hpp>
#include <lab48/text_form.hpp>

namespace lab {

// A Real48 on a C++ stream (std::cout << x), in the form Write gives a Real48
// alone: the scientific form, 17 characters wide, 11 significant digits
// (" 3.3523800000E+01"). The stream's width and fill apply to it as to a text.
std::ostream& operator<<(std::ostream& out, Real48 x);

// The C library's names of the functions, called on a Real48, and a Real48
// added into a double or an integer: each refused at its own line, the
// compilers showing the declaration's line and so its comment, which names
// what to write. (std::sqrt(x), std::sin(x) ... named in full find only the C
// library's own, and are refused with their list.)
Real48 sqrt(Real48) = delete;   // a Real48's square root is Sqrt(x), its square Sqr(x)
Real48 sin(Real48) = delete;    // a Real48's sine is Sin(x)
Real48 cos(Real48) = delete;    // a Real48's cosine is Cos(x)
Real48 atan(Real48) = delete;   // a Real48's arc tangent is ArcTan(x)
Real48 log(Real48) = delete;    // a Real48's natural logarithm is Ln(x)
Real48 exp(Real48) = delete;    // a Real48's exponential is Exp(x)
Real48 fabs(Real48) = delete;   // a Real48's magnitude is Abs(x)
Real48 abs(Real48) = delete;    // a Real48's magnitude is Abs(x)
Real48 trunc(Real48) = delete;  // a Real48 without its fraction: Trunc(x) as an integer, Int(x) as a Real48
Real48 round(Real48) = delete;  // a Real48 rounded to an integer: Round(x)
template <class T>
Real48 pow(Real48, T) = delete;  // no power of a Real48: Sqr(x) for the square, Exp(y * Ln(x)) for x to the y
template <class T>
  requires std::is_arithmetic_v<T>
T& operator+=(T&, Real48) = delete;  // a Real48 does not add into a double or an int: keep the sum a Real48 (Real48 s = 0; s += x[i];)
template <class T>
  requires std::is_arithmetic_v<T>
T& operator-=(T&, Real48) = delete;  // a Real48 does not subtract from a double or an int: keep the result a Real48 (Real48 s = 0; s -= x[i];)
template <class T>
  requires std::is_arithmetic_v<T>
T& operator*=(T&, Real48) = delete;  // a Real48 does not multiply into a double or an int: keep the product a Real48 (Real48 p = 1; p *= x[i];)
template <class T>
  requires std::is_arithmetic_v<T>
T& operator/=(T&, Real48) = delete;  // a Real48 does not divide a double or an int: keep the quotient a Real48 (Real48 q = 1; q /= x[i];)

}  // namespace lab

namespace lab::kit_detail {

// Each file of a solution refers to this, so that the kit's flush of the C++
// streams (before the screen and before a run-time error) is linked in.
extern const bool kCxxStreamsLinked;
[[gnu::used]] inline const bool* const kLinkCxxStreams = &kCxxStreamsLinked;

}  // namespace lab::kit_detail

#endif  // C++20
