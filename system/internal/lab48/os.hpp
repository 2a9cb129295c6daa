// The operating system, at its lowest level: the one place where a descriptor
// is opened, read, written and closed, where a file takes the place of
// another, where a console is told apart and spoken to, where an interrupted
// system call is retried, where a descriptor that is not ready (a
// non-blocking console) is waited for, and where the process is set up.
// Nothing here ends the program: each call gives the error number of a
// failure (0 for none), and its callers decide. What a
// console's texts mean (code page 866 and its conversions) is io's, not this.
//
// One file per platform implements it, os_posix.cpp and os_windows.cpp, and
// each primitive behaves the same on both; the declarations name no type of
// either system. On Windows a descriptor is the value of the file's HANDLE,
// and 0 to 2 stand for the standard handles; error numbers there are Windows
// system error codes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lab::os {

// One piece of a gathered write (the fields of POSIX's iovec).
struct IoPart {
  void* iov_base;
  std::size_t iov_len;
};

// The exit status of a program ended by Ctrl-C: 128 + SIGINT.
inline constexpr int kInterruptedStatus = 130;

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
  kReadWrite,  // an existing file, for reading and writing; one that is not a
               // regular file (a FIFO, a device, a socket) is refused (EACCES),
               // never opened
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

// `error`, of a read of `fd` through the C library, where the read need only
// be made again: 0 after an interrupted read, or once a non-blocking input
// that was not ready may be (waited for as if it blocked); else `error`.
int WaitForInput(int fd, int error);

// The descriptor is released even when the close reports a failure.
int Close(int fd);

// A file written whole under a temporary name beside `name`, and put in its
// place only when it is complete: a reader of `name` finds the earlier file
// or the new one, never a part of either, and the last to finish wins. No
// lock is taken, nor needed.
//
// CheckReplacement tells, without creating or opening anything, whether
// CreateReplacement would be refused: it fails where an open for writing
// would. The folder must be one the user may write; an existing file at
// `name` that may not be written, or that is a folder, is refused (EACCES,
// EISDIR) and left as it was, neither followed nor emptied; a FIFO, a device
// or a socket is refused (EACCES) and never opened; in a folder with the
// sticky bit another user's file is refused (EACCES); a symbolic link at
// `name` is a file to be replaced, and what it points to is never touched.
//
// CreateReplacement checks so too, then creates the temporary file
// exclusively, under a name no other run takes. On POSIX an earlier regular
// file of the user's own lends it its permission bits, its group and its ACL
// (system.posix_acl_access); where the user may not give that group, the
// group's bits and the ACL are left out. It is created with those bits less
// the group's, which come once the group is set, and the umask only narrows it. Any other earlier file lends nothing:
// the new one has 0666 less the umask. So the temporary file is at no moment
// open to anyone the final file is not open to. At most kMaxReplacements are
// written at once (EMFILE).
//
// CommitReplacement writes it out to the disk, closes it, checks the name
// again as above and puts it in place. Windows refuses to replace a file that
// another program has open without delete sharing, or to open one in a way
// its holder does not share: there the check and the move are tried again for
// at most 427 ms, long enough for an overlapping run of ours to let go, and
// a holder that keeps the file longer gets its refusal (access denied, a
// sharing violation). DiscardReplacement closes and removes it. Either
// releases the descriptor, and a failure of either leaves `name` as it was,
// with no temporary file.
//
// DiscardReplacements removes every temporary file still being written, and
// is safe in a signal handler: the run-time error report calls it, and on
// POSIX so does every signal whose default ends the program, but SIGKILL,
// which nothing can catch. A signal the process ignores or handles itself
// stays so; a fault signal (SIGSEGV, SIGBUS, SIGILL, SIGTRAP, SIGABRT,
// SIGSYS, SIGFPE) that the program raised itself keeps its default action
// untouched, while one that another process sends removes the files first.
// The program still ends by the signal, and a run ended early leaves no file
// of its own.
inline constexpr int kMaxReplacements = 4;
int CheckReplacement(const char* name);
OpenResult CreateReplacement(const char* name);
int CommitReplacement(int fd);
void DiscardReplacement(int fd);
void DiscardReplacements();

// A console of the system's own that is written and read in characters
// (UTF-16) rather than bytes: a Windows console on a standard descriptor.
// POSIX has none, its terminals taking bytes.
bool IsConsole(int fd);

// A terminal that takes and gives bytes in UTF-8: on POSIX a terminal whose
// locale (named by LC_ALL, LC_CTYPE or LANG) uses UTF-8. Never a Windows
// console, which IsConsole tells.
bool IsUtf8Terminal(int fd);

// Writes every character of `text` to a console (IsConsole). Elsewhere it fails.
int WriteConsole(int fd, std::span<const char16_t> text);

// One read of at most text.size() characters typed on a console (IsConsole);
// `bytes` is the count of characters, never 0 where one was asked for: a read
// that Ctrl-C or Ctrl-Break ended ends the program with kInterruptedStatus.
// Elsewhere it fails.
IoResult ReadConsole(int fd, std::span<char16_t> text);

// The C library's streams (stdout, a solution's own): StreamError is the
// error of the last failed stream operation since ClearStreamError, as this
// layer's other calls give theirs: errno on POSIX; on Windows the system's
// error that the C library met (_doserrno), or errno through a table of its
// own where it met none, never an errno value taken for a Windows code.
void ClearStreamError();
int StreamError();

// Opens /dev/null on each of descriptors 0 to 2 that is closed, in a mode in
// which every use of it fails (write-only for input, read-only for output), so
// that no file of the program ever becomes standard input or output.
int ReserveStandardDescriptors();

// What the process needs before anything else: the standard descriptors
// reserved as above; on POSIX a write beyond the file-size limit made to fail
// with EFBIG instead of killing the process; on Windows the C library's
// standard streams switched to binary, so that bytes pass as they are. And the
// processor's trap of an integer division by zero (SIGFPE raised by the
// instruction on POSIX, EXCEPTION_INT_DIVIDE_BY_ZERO on Windows) caught, to
// call IntegerDivisionByZero; a SIGFPE sent by another process still ends the
// program as the signal does. And on Windows Ctrl-C and Ctrl-Break handled as
// below.
//
// On Windows Ctrl-C and Ctrl-Break end the program with kInterruptedStatus,
// what a POSIX shell shows after SIGINT, and never while the report is being
// written: at a console prompt the read ends the program itself (ReadConsole),
// on the main thread; before any line has been typed the program ends at once,
// for nothing of a report can have been written; after one, the program goes
// on to its next prompt, which ends it, or to its end.
int PrepareProcess();

// Called from the trap's handler with the faulting instruction's offset in
// the program's image; it does not return. The run-time error report defines it.
[[noreturn]] void IntegerDivisionByZero(std::uintptr_t offset);

// The coding of the names of files that this layer takes and that the
// program's arguments give: UTF-8 on Windows (the system's UTF-16 names,
// turned into UTF-8 and back here), and on POSIX where the locale uses UTF-8;
// elsewhere the bytes have no coding that can be told, and are taken as code
// page 866.
bool NamesAreUtf8();

// The program's arguments, argv[0] first, in the coding of names: on POSIX
// argv as it is; on Windows the command line in UTF-16, split as the C library
// splits it, in UTF-8, so that a name holds every character typed, whatever
// the process's code page. Error() is 0, or why the command line could not be
// had, with Count() 0.
class Arguments {
 public:
  Arguments(int argc, char** argv);
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;
  ~Arguments();

  int Count() const { return count_; }
  const char* const* Values() const { return values_; }
  int Error() const { return error_; }

 private:
  int count_ = 0;
  // On Windows one block of the process heap: these pointers, then the
  // arguments they point to.
  const char* const* values_ = nullptr;
  int error_ = 0;
};

// Whether `c` may stand in the name of a file in the current directory: not a
// directory separator nor anything else the platform's names cannot hold
// (on Windows \ / : * ? " < > | and control characters, ':' naming a stream).
bool IsNameCharacter(char c);

}  // namespace lab::os
