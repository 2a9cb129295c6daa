// The operating system's error numbers (errno) as the programs report them.
// os_error_windows.cpp is the table of Windows system error codes.
#include <cerrno>

#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

#include "os_error_table.hpp"

namespace lab {

namespace {

using os_error::AnyDirection;
using enum RunErrorCode;

// Every error listed on purpose; one that is not keeps its own number.
constexpr os_error::Row kOsErrors[] = {
    AnyDirection(ENOENT, kFileNotFound),
    AnyDirection(ENOTDIR, kPathNotFound),
    AnyDirection(ENAMETOOLONG, kPathNotFound),
    AnyDirection(ELOOP, kPathNotFound),
    AnyDirection(EMFILE, kTooManyOpenFiles),
    AnyDirection(ENFILE, kTooManyOpenFiles),
    AnyDirection(EACCES, kAccessDenied),
    AnyDirection(EPERM, kAccessDenied),
    AnyDirection(EROFS, kAccessDenied),
    AnyDirection(EISDIR, kAccessDenied),
    AnyDirection(ETXTBSY, kAccessDenied),
    // A standard descriptor that is closed, or reserved in the mode that fails.
    AnyDirection(EBADF, kBadHandle),
    AnyDirection(ENOSPC, kWriteFailed),
    AnyDirection(EDQUOT, kWriteFailed),
    AnyDirection(EFBIG, kWriteFailed),
    // A device error: a record that cannot be read or written, a file that
    // cannot be used at all.
    {EIO, kReadPastEnd, kWriteFailed, kAccessDenied},
};

}  // namespace

static_assert(os_error::CodesFit(kOsErrors));

// An errno value fits: Linux's are below 134.
int OsErrorCode(int error, IoDirection direction) {
  return os_error::Lookup(kOsErrors, error, direction).value_or(error);
}

}  // namespace lab
