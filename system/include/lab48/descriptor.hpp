// The operating system's files, at their lowest level: the one place where a
// descriptor is opened, read, written, cut and closed, and where an interrupted
// system call is retried. Nothing here ends the program: each call gives the
// error number of a failure (0 for none), and its callers decide.
#pragma once

#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace lab::os {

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
IoResult WriteAll(int fd, std::span<iovec> parts);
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

}  // namespace lab::os
