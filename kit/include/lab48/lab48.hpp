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

#include <iosfwd>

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

}  // namespace lab

namespace lab::kit_detail {

// Each file of a solution refers to this, so that the kit's flush of the C++
// streams (before the screen and before a run-time error) is linked in.
extern const bool kCxxStreamsLinked;
[[gnu::used]] inline const bool* const kLinkCxxStreams = &kCxxStreamsLinked;

}  // namespace lab::kit_detail
