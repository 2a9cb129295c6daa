// Processes, for the teacher's tool that runs other programs: its own room, so
// that nothing a solution links carries fork or exec. Built on the
// operating-system layer's descriptors and error numbers (lab48/os.hpp). On
// Windows, where the tool starts nothing, only OpenRegularFile, ResetSignals
// and ErrorText.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include <lab48/os.hpp>

namespace lab::os {

// A folder of its own, made afresh in `parent` as `prefix` and six letters,
// open to its owner only: its name in `path`.
int MakeScratchFolder(const std::string& parent, std::string_view prefix, std::string& path);

// Removes `path` and everything in it, also folders that were made
// unwritable (they are opened up to their owner first); a link is removed,
// never followed. Gives 0 once nothing of it is left.
int RemoveTree(const std::string& path);

// Opens an existing regular file for reading, never through a symbolic link
// and never waiting: a FIFO, a device, a socket, a folder or a link is
// refused, EACCES, before it is opened, and `kind`, when given, names it
// ("a FIFO", ...). A device is never opened, since opening one can act.
OpenResult OpenRegularFile(const char* name, std::string_view* kind = nullptr);

// The text of one of the layer's error numbers (errno, or a Windows error).
std::string ErrorText(int error);

// Every signal at its default action and none blocked: what a program is
// started with, whatever its parent left ignored (SIGCHLD above all, which
// would make the end of a child unknowable).
void ResetSignals();

// 0 when `program` names a file that this process may run.
int CheckRunnable(const char* program);

// True when this process runs as root (its effective user).
bool RunsAsRoot();

// A new pipe, both ends close-on-exec; `error` when none was made.
struct PipeEnds {
  int read = -1;
  int write = -1;
  int error = 0;
};
PipeEnds MakePipe();

// Writes to `fd` from now on never wait: what a full pipe cannot take is
// refused, EAGAIN.
void SetNonBlocking(int fd);

// Opens for reading the program the teacher names, to be copied into the
// sandbox: a link to it is followed, but it must be a regular file (anything
// else is refused, EACCES), and the open never waits.
OpenResult OpenProgramToCopy(const char* name);

// Opens for reading this very program, whatever its path, to be copied.
OpenResult OpenOwnProgram();

struct StartResult {
  int process = -1;  // the process, leader of its own group
  int input = -1;    // the writing end of its standard input (StartProgram only)
  int error = 0;
};

struct WaitResult {
  enum class End { kExited, kSignalled, kTimedOut, kInterrupted, kNotWaited };
  End end = End::kExited;
  // The exit status; the signal that ended it, or that came (kInterrupted);
  // the error of waitpid (kNotWaited), whose end is unknown.
  int status = 0;
};

struct Drain;

// Hang-up, Ctrl-C and a termination request held back while this object
// lives, so that WaitProcess takes them in turn and what was started is
// stopped and cleared away before they end this process. On destruction the
// signals are let through again, and one that WaitProcess took is raised
// anew: it ends the process as it would have. Programs started meanwhile
// get the signals as they were before.
class SignalsHeld {
 public:
  SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld();

  // The signal WaitProcess took, 0 for none.
  int Taken() const { return taken_; }

 private:
  friend StartResult StartProgram(const char*, const char*, int, const SignalsHeld&);
  friend StartResult StartRoutine(void (*)(void*), void*, const char*, int, const SignalsHeld&);
  friend WaitResult WaitProcess(int, double, SignalsHeld&);
  friend WaitResult WaitDraining(int, double, SignalsHeld&, std::span<Drain>);
  unsigned previous_ = 0;  // which of the held signals were held before
  int taken_ = 0;
};

// Starts `program` with no argument in folder `folder`, in a process group of
// its own, its standard input a pipe whose writing end the caller gets, and
// its standard output and error `output`, or discarded when `output` is -1.
// When the program cannot be run, it ends with status 127 and its reason on
// `output`.
StartResult StartProgram(const char* program, const char* folder, int output, const SignalsHeld& held);

// Runs `routine(context)` in a copy of this process in folder `folder`, in a
// group of its own, its standard output and error `output` (-1: discarded),
// its standard input this one's: the copy ends with status 0 once the routine
// returns, or with the status the routine ends it with. A run-time error there
// ends the copy, not this process.
StartResult StartRoutine(void (*routine)(void*), void* context, const char* folder, int output,
                         const SignalsHeld& held);

// Writes all of `data` to a started program's input; one that has closed it
// gives EPIPE, with no signal.
IoResult WriteInput(int input, const void* data, std::size_t size);

// Waits at most `seconds` for a started process to end, taking meanwhile the
// signals `held` holds back (the one that came is then held.Taken()). Where
// time runs out or a signal comes, its group is stopped and the process
// waited for.
WaitResult WaitProcess(int process, double seconds, SignalsHeld& held);

// Kills whatever is left of a started process's group.
void StopProcessGroup(int process);

// Every descriptor from `first` on made close-on-exec: a program started next
// gets none of them. Safe between fork and exec.
void CloseOnExecFrom(int first);

// A program started with arguments and chosen descriptors, and nothing else
// of this process: no other descriptor, the signals at their defaults.
struct Spawn {
  const char* program = nullptr;          // a path, never looked up on PATH
  std::span<const char* const> argv;      // ending in nullptr
  std::span<const char* const> env;       // ending in nullptr
  const char* folder = nullptr;
  int input = -1;                         // its standard input; -1: /dev/null
  int output = -1;                        // its standard output and error; -1: /dev/null
  static constexpr std::size_t kMaxPassed = 16;
  std::span<const int> pass;              // descriptors given as 3, 4, ... in this order; at most kMaxPassed
  bool as_nobody = false;                 // drop to the user and group nobody (65534), no others
  // Started while `held` holds the signals back, with them all at their
  // defaults and none blocked. A program that cannot be started is its error,
  // not a status.
  StartResult Start(const SignalsHeld& held) const;
};

// What WaitDraining reads from a descriptor while it waits: at most `cap`
// bytes kept, the first ones or (`keep_last`) the last ones; the rest read and
// dropped, so that a writer is never held up.
struct Drain {
  int fd = -1;
  std::string* kept = nullptr;
  std::size_t cap = 0;
  bool keep_last = false;
  std::size_t seen = 0;  // all bytes read
};

// WaitProcess that also empties `drains` meanwhile, and after the end until
// each is at its end or holds nothing more for now.
WaitResult WaitDraining(int process, double seconds, SignalsHeld& held, std::span<Drain> drains);

// The steps of the sandbox's first process, which runs the program for the
// tool inside the sandbox and tells it how the program ended.

// Neither traced nor read through /proc by the programs this process starts.
void ForbidTracing();

// True when `fd` is an open descriptor.
bool IsOpen(int fd);

// The bounds a program is run under, each its soft and hard limit: CPU
// seconds, processes of its user, bytes of a file it writes, bytes of its
// address space (0: not bounded); and no core file.
struct RunLimits {
  long cpu_seconds = 0;
  long processes = 0;
  long file_bytes = 0;
  long memory_bytes = 0;
};

// How RunBounded's program ended, and the step that failed, if one did.
struct BoundedEnd {
  // kStart: no copy of this process was made; kLimits: the copy could not
  // set the limits, kRun: it could not run the program (the copy then ends
  // with status 127, which `status` holds); kWait: the end is unknown.
  enum class Failed { kNone, kStart, kLimits, kRun, kWait };
  Failed failed = Failed::kNone;
  int error = 0;           // the failed step's error
  bool signalled = false;  // ended by a signal, `status`; otherwise it exited with `status`
  int status = 0;
};

// Runs `program`, with no argument and with this process's environment,
// descriptors and folder, in a copy of this process under `limits`, and
// waits for its end.
BoundedEnd RunBounded(const char* program, const RunLimits& limits);

// Kills every other process this one may signal: in the sandbox's own PID
// namespace, whatever the program left running there.
void EndEveryOtherProcess();
}  // namespace lab::os
