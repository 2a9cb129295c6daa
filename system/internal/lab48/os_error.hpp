// Operating-system errors as run-time errors: the system's own, and not the
// kit's (a solution does no operating-system call of its own).
#pragma once

#include <lab48/run_time.hpp>

namespace lab {

// What a failed file or console operation was doing: a read, a write (a cut
// and a close count as writes), or anything else (an open).
enum class IoDirection { kRead, kWrite, kOther };

// The code the system reports for an operating-system error (an errno value;
// on Windows a system error code) of an operation in `direction`. An error
// that the table does not list keeps its own number.
int OsErrorCode(int error, IoDirection direction);

// Ends the program with the run-time error of an operating-system error `error`
// (nonzero) of the statement at `where`: RunError(OsErrorCode(error, direction), where).
[[noreturn]] void OsRunError(int error, IoDirection direction, SourcePlace where);

}  // namespace lab
