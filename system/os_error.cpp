// The operating system's error numbers (errno) as the programs report them.
// A Windows build supplies its own table, of Windows system error codes.
#include <cerrno>
#include <iterator>

#include <lab48/run_time.hpp>

namespace lab {

namespace {

struct OsErrorRow {
  int error;
  int read;   // the code of a failed read
  int write;  // of a failed write, cut or close
  int other;  // of a failed open
};

constexpr OsErrorRow AnyDirection(int error, int code) { return {error, code, code, code}; }

// Every error listed on purpose; one that is not keeps its own number.
constexpr OsErrorRow kOsErrors[] = {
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

int OsErrorCode(int error, IoDirection direction) {
  for (const OsErrorRow& row : kOsErrors) {
    if (row.error != error) continue;
    switch (direction) {
      case IoDirection::kRead:
        return row.read;
      case IoDirection::kWrite:
        return row.write;
      case IoDirection::kOther:
        return row.other;
    }
  }
  return error;
}

}  // namespace lab
