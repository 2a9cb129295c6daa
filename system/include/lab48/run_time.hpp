// Run-time errors: how every program of the system stops on a failure.
#pragma once

#include <cstdint>

namespace lab {

// Where a statement stands in the sources. As a default argument, Here() gives
// the place of the call (std::source_location would, but not every compiler
// this builds with has it).
struct SourcePlace {
  const char* file;
  unsigned line;
  static constexpr SourcePlace Here(const char* file = __builtin_FILE(), unsigned line = __builtin_LINE()) {
    return {file, line};
  }
};

// Run-time error codes spoken by the programs (operating-system errors are
// mapped to the classic ones).
enum class RunErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kBadHandle = 9,  // a standard input or output that is not there
  kReadPastEnd = 100,
  kInvalidNumericFormat = 106,  // a number read from the keyboard that is not one
  kWriteFailed = 101,
  kDivisionByZero = 200,
  kRangeCheck = 201,  // an index outside an array, a slice outside its table
  kFloatOverflow = 205,
  kInvalidFloatOperation = 207,
};

// The codes' names of version 1.1, where they stood in lab itself. They are
// out of the reach of `using namespace lab`, so that they neither crowd a
// solution's own names nor clash with them. A solution of 1.1 reaches them
// bare with one line beside its `using namespace lab;`,
//   using namespace lab::v1_1;
// or as lab::v1_1::kRangeCheck; built with LAB48_NAMES_1_1 defined, it builds
// unchanged, lab::kRangeCheck and all. Either way the compiler says what to
// write now.
namespace v1_1 {
[[deprecated("write RunErrorCode::kFileNotFound")]]
inline constexpr RunErrorCode kFileNotFound = RunErrorCode::kFileNotFound;
[[deprecated("write RunErrorCode::kPathNotFound")]]
inline constexpr RunErrorCode kPathNotFound = RunErrorCode::kPathNotFound;
[[deprecated("write RunErrorCode::kTooManyOpenFiles")]]
inline constexpr RunErrorCode kTooManyOpenFiles = RunErrorCode::kTooManyOpenFiles;
[[deprecated("write RunErrorCode::kAccessDenied")]]
inline constexpr RunErrorCode kAccessDenied = RunErrorCode::kAccessDenied;
[[deprecated("write RunErrorCode::kBadHandle")]]
inline constexpr RunErrorCode kBadHandle = RunErrorCode::kBadHandle;
[[deprecated("write RunErrorCode::kReadPastEnd")]]
inline constexpr RunErrorCode kReadPastEnd = RunErrorCode::kReadPastEnd;
[[deprecated("write RunErrorCode::kWriteFailed")]]
inline constexpr RunErrorCode kWriteFailed = RunErrorCode::kWriteFailed;
[[deprecated("write RunErrorCode::kDivisionByZero")]]
inline constexpr RunErrorCode kDivisionByZero = RunErrorCode::kDivisionByZero;
[[deprecated("write RunErrorCode::kRangeCheck")]]
inline constexpr RunErrorCode kRangeCheck = RunErrorCode::kRangeCheck;
[[deprecated("write RunErrorCode::kFloatOverflow")]]
inline constexpr RunErrorCode kFloatOverflow = RunErrorCode::kFloatOverflow;
[[deprecated("write RunErrorCode::kInvalidFloatOperation")]]
inline constexpr RunErrorCode kInvalidFloatOperation = RunErrorCode::kInvalidFloatOperation;
}  // namespace v1_1
#ifdef LAB48_NAMES_1_1
using namespace v1_1;
#endif

// Ends the program: writes "Runtime error NNN at SSSS:OOOO." and CR LF to standard
// output and exits with status `code`. The location names the failing statement,
// taken from `where`: SSSS is a 16-bit checksum of its source file's name
// without the folder and OOOO its line number in hexadecimal. The system's
// console output is never buffered; what the program's own streams still hold
// is written out before the message (see FlushStreams).
[[noreturn]] void RunError(int code, SourcePlace where = SourcePlace::Here());
[[noreturn]] inline void RunError(RunErrorCode code, SourcePlace where = SourcePlace::Here()) {
  RunError(static_cast<int>(code), where);
}

// Writes out what the program's own streams hold for standard output: the C
// stream stdout (and std::cout with it, synchronised as it is by default), and
// in a program that includes <lab48/lab48.hpp> std::cout and std::clog however
// they are set. The system does it before it writes to the screen, so that
// their text and its keep their order. False when stdout's write failed, with
// errno telling why.
bool FlushStreams();

// What each program does first. Closed standard descriptors are reserved on
// /dev/null (see os::ReserveStandardDescriptors), so that no file of the program
// can take their place, and a write beyond the file-size limit fails with EFBIG,
// run-time error 101 at the statement that wrote, instead of killing the program.
void StartProgram(SourcePlace where = SourcePlace::Here());

}  // namespace lab
