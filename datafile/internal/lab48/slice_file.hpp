// A slice's data file as Fillgen makes it, for Fillgen and the teacher's tool,
// which writes the same files for a rerun: the slice's numbers and its file's
// name from the two texts as typed, and the writing of the file. A solution
// only reads data files, so none of this is installed.
#pragma once

#include <cstdint>
#include <string_view>

#include <lab48/data_file.hpp>
#include <lab48/run_time.hpp>

namespace lab {

// The number a typed text stands for: an optional "+" or "-", then decimal
// digits, or "$" and hexadecimal digits of either case. Any other text counts
// as 0, as do a decimal magnitude of 2^31 or more and more than 32 bits of
// hexadecimal. The result is the low 16 bits as a signed integer.
std::int16_t ParameterValue(std::string_view text);

// The name of a data file made of the texts as typed: ("06", "49") is
// isx0649.isx. A text holding a directory separator or another character a
// name cannot hold (on Windows also ':' and the like), or a name longer than a
// directory entry holds, is a path that cannot be found: run-time error 3 at
// `where`.
class TypedDataFileName : public DataFileName {
 public:
  TypedDataFileName(std::string_view nc_text, std::string_view kc_text, SourcePlace where = SourcePlace::Here());
};

// Writes DataTable[nc] .. DataTable[nc + kc - 1] as kc records to the data
// file `name`, which takes the place of one there only once it is whole. The
// slice must be valid (IsValidSlice); a count of 0 writes an empty file. A
// failure is a run-time error at
// `where`.
void WriteDataFile(const DataFileName& name, std::int16_t nc, std::int16_t kc, SourcePlace where = SourcePlace::Here());

}  // namespace lab
