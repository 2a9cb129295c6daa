// The operating system's files, at their lowest level: the one place where a
// descriptor is opened, read, written, cut and closed, and where an interrupted
// system call is retried. Nothing here ends the program: each call gives the
// error number of a failure (0 for none), and its callers decide.
//
// One file per platform implements it: descriptor_posix.cpp and
// descriptor_windows.cpp. On Windows a descriptor is the value of the file's
// HANDLE, and 0 to 2 stand for the standard handles; error numbers there are
// Windows system error codes.
#pragma once

#if !defined(_WIN32)
#include <sys/uio.h>
#endif

#include <cstddef>
#include <cstdint>
#include <span>

namespace lab::os {

// One piece of a gathered write: POSIX's iovec, and the same two fields on Windows.
#if defined(_WIN32)
struct IoPart {
  void* iov_base;
  std::size_t iov_len;
};
#else
using IoPart = ::iovec;
#endif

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

// open(2) with O_CLOEXEC added; new files get mode 0666 less the umask.
OpenResult Open(const char* name, int flags);

// Writes every byte of `parts`, in as few system calls as the system allows.
// A write that takes nothing more is a full device (ENOSPC). `parts` is used up.
IoResult WriteAll(int fd, std::span<IoPart> parts);
IoResult WriteAll(int fd, const void* data, std::size_t size);

// One read(2) of at most `size` bytes; 0 bytes is the end of the input.
IoResult ReadSome(int fd, void* data, std::size_t size);

// Cuts the file to `size` bytes.
int Truncate(int fd, std::uint64_t size);

// The descriptor is released even when close(2) reports a failure.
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
