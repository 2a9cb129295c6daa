// Operating-system errors as run-time errors: the system's own, and not the
// kit's (a solution does no operating-system call of its own).
#pragma once

#include <string_view>

#include <lab48/run_time.hpp>

namespace lab {

// What a failed file or console operation was doing: a read, a write (a cut
// and a close count as writes), or anything else (an open).
enum class IoDirection { kRead, kWrite, kOther };

// The code the system reports for an operating-system error (an errno value;
// on Windows a system error code) of an operation in `direction`, at most 255.
// An error that the table does not list keeps its own number on POSIX, and is
// 31 (general failure) on Windows, whose own numbers go far beyond a byte.
int OsErrorCode(int error, IoDirection direction);

// FlushStreams, giving the operating-system error (as os.hpp's calls give
// theirs) of the write that failed, 0 for none.
int FlushStreamsError();

// Ends the program with the run-time error of an operating-system error `error`
// (nonzero) of the statement at `where`: RunError(OsErrorCode(error, direction), where).
[[noreturn]] void OsRunError(int error, IoDirection direction, SourcePlace where);

// The same, and then `note`, a line that tells the user what to do, on
// standard error: standard output and the exit status stay as they are.
[[noreturn]] void OsRunError(int error, IoDirection direction, SourcePlace where, std::string_view note);
[[noreturn]] void RunError(int code, SourcePlace where, std::string_view note);

}  // namespace lab
