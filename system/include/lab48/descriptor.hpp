// The operating system's files, at their lowest level: the one place where a
// descriptor is opened, read, written, cut, locked and closed, where an
// interrupted system call is retried, and where a descriptor that is not ready
// (a non-blocking console) is waited for. Nothing here ends the program: each
// call gives the error number of a failure (0 for none), and its callers decide.
//
// One file per platform implements it: descriptor_posix.cpp and
// descriptor_windows.cpp; the declarations name no type of either system. On
// Windows a descriptor is the value of the file's HANDLE, and 0 to 2 stand for
// the standard handles; error numbers there are Windows system error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lab::os {

// One piece of a gathered write (the fields of POSIX's iovec).
struct IoPart {
  void* iov_base;
  std::size_t iov_len;
};

// The standard descriptors, on every platform.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

struct OpenResult {
  int fd = -1;
  int error = 0;
};

struct IoResult {
  std::size_t bytes = 0;  // what was read, or what reached the file before a failure
  int error = 0;
};

enum class OpenMode {
  kRead,       // an existing file, for reading
  kReadWrite,  // an existing file, for reading and writing
  kWrite,      // for writing: created when missing, an existing file kept as it is
  kReplace,    // for writing: created when missing, an existing file emptied
};

// The descriptor is not inherited by programs started later; new files get
// mode 0666 less the umask.
OpenResult Open(const char* name, OpenMode mode);

// Writes every byte of `parts`, in as few system calls as the system allows.
// A write that takes nothing more is a full device (ENOSPC). `parts` is used up.
IoResult WriteAll(int fd, std::span<IoPart> parts);
IoResult WriteAll(int fd, const void* data, std::size_t size);

// One read of at most `size` bytes; 0 bytes is the end of the input.
IoResult ReadSome(int fd, void* data, std::size_t size);

// Cuts the file to `size` bytes.
int Truncate(int fd, std::uint64_t size);

// Waits until this descriptor holds the file's exclusive lock: one holder at a
// time among all descriptors that lock it, in this program or any other. The
// lock lasts until Unlock or Close. A file system that keeps no locks (ENOLCK,
// EOPNOTSUPP) is not a failure: the call gives 0 and the file is simply not locked.
int Lock(int fd);
int Unlock(int fd);

// The descriptor, and any lock it holds, is released even when the close
// reports a failure.
int Close(int fd);

// Opens /dev/null on each of descriptors 0 to 2 that is closed, in a mode in
// which every use of it fails (write-only for input, read-only for output), so
// that no file of the program ever becomes standard input or output.
int ReserveStandardDescriptors();

// What the process needs before anything else: the standard descriptors
// reserved as above; on POSIX a write beyond the file-size limit made to fail
// with EFBIG instead of killing the process; on Windows the C library's
// standard streams switched to binary, so that bytes pass as they are.
int PrepareProcess();

// Whether `c` may stand in the name of a file in the current directory: not a
// directory separator nor anything else the platform's names cannot hold
// (on Windows \ / : * ? " < > | and control characters, ':' naming a stream).
bool IsNameCharacter(char c);

}  // namespace lab::os
