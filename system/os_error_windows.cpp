// Windows system error codes (GetLastError) as the programs report them. The
// classic codes (2 file not found, 3 path not found, 5 access denied ...) are
// the system's own, and stay as they are.
#include <windows.h>


#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

#include "os_error_table.hpp"

namespace lab {

namespace {

using os_error::AnyDirection;
using enum RunErrorCode;

// Every error listed on purpose; one that is not keeps its own number.
constexpr os_error::Row kOsErrors[] = {
    AnyDirection(ERROR_FILE_NOT_FOUND, kFileNotFound),
    AnyDirection(ERROR_PATH_NOT_FOUND, kPathNotFound),
    AnyDirection(ERROR_BAD_PATHNAME, kPathNotFound),
    AnyDirection(ERROR_FILENAME_EXCED_RANGE, kPathNotFound),
    AnyDirection(ERROR_DIRECTORY, kPathNotFound),
    AnyDirection(ERROR_TOO_MANY_OPEN_FILES, kTooManyOpenFiles),
    AnyDirection(ERROR_ACCESS_DENIED, kAccessDenied),
    AnyDirection(ERROR_WRITE_PROTECT, kAccessDenied),
    // A standard handle the process was started without, or one that cannot be
    // read or written at all (wine's for a closed descriptor).
    AnyDirection(ERROR_INVALID_HANDLE, kBadHandle),
    {ERROR_INVALID_FUNCTION, kBadHandle, kBadHandle, ERROR_INVALID_FUNCTION},
    AnyDirection(ERROR_DISK_FULL, kWriteFailed),
    AnyDirection(ERROR_HANDLE_DISK_FULL, kWriteFailed),
    // A device error: a record that cannot be read or written, a file that
    // cannot be used at all.
    {ERROR_READ_FAULT, kReadPastEnd, kWriteFailed, kAccessDenied},
    {ERROR_WRITE_FAULT, kReadPastEnd, kWriteFailed, kAccessDenied},
    {ERROR_CRC, kReadPastEnd, kWriteFailed, kAccessDenied},
    {ERROR_IO_DEVICE, kReadPastEnd, kWriteFailed, kAccessDenied},
};

}  // namespace

int OsErrorCode(int error, IoDirection direction) { return os_error::Lookup(kOsErrors, error, direction); }

}  // namespace lab
