// Windows system error codes (GetLastError) as the programs report them: in
// the code space of the POSIX table, so that a code means one thing on both
// systems (a loop of links is 3, a file that may not be used now 5, a broken
// pipe 32), and every code fits the byte an exit status holds and the three
// digits of the message. An error the table does not list is 31, the system's
// own "general failure": never its own number, which may need four digits.
#include <windows.h>

#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

#include "os_error_table.hpp"

namespace lab {

namespace {

using os_error::AnyDirection;
using enum RunErrorCode;

constexpr int kOutOfMemory = 12;  // ENOMEM's code
constexpr int kBrokenPipe = 32;   // EPIPE's code
constexpr int kOtherError = ERROR_GEN_FAILURE;

// Every error the programs can meet, listed on purpose.
constexpr os_error::Row kOsErrors[] = {
    AnyDirection(ERROR_FILE_NOT_FOUND, kFileNotFound),
    AnyDirection(ERROR_PATH_NOT_FOUND, kPathNotFound),
    AnyDirection(ERROR_BAD_PATHNAME, kPathNotFound),
    AnyDirection(ERROR_INVALID_NAME, kPathNotFound),
    AnyDirection(ERROR_FILENAME_EXCED_RANGE, kPathNotFound),
    AnyDirection(ERROR_DIRECTORY, kPathNotFound),
    // A loop of symbolic links, as ELOOP is.
    AnyDirection(ERROR_CANT_RESOLVE_FILENAME, kPathNotFound),
    AnyDirection(ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles),
    AnyDirection(ERROR_ACCESS_DENIED, kAccessDenied),
    AnyDirection(ERROR_WRITE_PROTECT, kAccessDenied),
    // A file that another program holds so that it may not be used now: opened
    // without sharing, locked, or mapped into its memory (which a cut refuses).
    AnyDirection(ERROR_SHARING_VIOLATION, kAccessDenied),
    AnyDirection(ERROR_LOCK_VIOLATION, kAccessDenied),
    AnyDirection(ERROR_USER_MAPPED_FILE, kAccessDenied),
    // A standard handle the process was started without, or one that cannot be
    // read or written at all (wine's for a closed descriptor).
    AnyDirection(ERROR_INVALID_HANDLE, kBadHandle),
    {ERROR_INVALID_FUNCTION, kBadHandle, kBadHandle, kOtherError},
    AnyDirection(ERROR_NOT_ENOUGH_MEMORY, kOutOfMemory),
    AnyDirection(ERROR_OUTOFMEMORY, kOutOfMemory),
    // A pipe whose reader has gone: closing (ERROR_NO_DATA), or gone.
    AnyDirection(ERROR_BROKEN_PIPE, kBrokenPipe),
    AnyDirection(ERROR_NO_DATA, kBrokenPipe),
    AnyDirection(ERROR_PIPE_NOT_CONNECTED, kBrokenPipe),
    AnyDirection(ERROR_DISK_FULL, kWriteFailed),
    AnyDirection(ERROR_HANDLE_DISK_FULL, kWriteFailed),
    // A device error: a record that cannot be read or written, a file that
    // cannot be used at all.
    {ERROR_READ_FAULT, kReadPastEnd, kWriteFailed, kAccessDenied},
    {ERROR_WRITE_FAULT, kReadPastEnd, kWriteFailed, kAccessDenied},
    {ERROR_CRC, kReadPastEnd, kWriteFailed, kAccessDenied},
    {ERROR_IO_DEVICE, kReadPastEnd, kWriteFailed, kAccessDenied},
};
static_assert(os_error::CodesFit(kOsErrors) && kOtherError <= os_error::kMaxCode);

}  // namespace

int OsErrorCode(int error, IoDirection direction) {
  return os_error::Lookup(kOsErrors, error, direction).value_or(kOtherError);
}

}  // namespace lab
