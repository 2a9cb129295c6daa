// The rerun of a student's program: a fresh folder with the data files it
// reads, what it is typed, its report kept and the folder removed; in a
// sandbox made with bubblewrap, or, when asked, without one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lab::report_tool {

struct Slice {
  std::string nc_text;  // as typed: the data file's name is made of the texts
  std::string kc_text;
  std::int16_t nc;
  std::int16_t kc;
};

// What a rerun gives the program and what bounds it.
struct RerunRequest {
  std::string program;
  std::vector<Slice> slices;
  std::string typed;          // its whole standard input
  int seconds = 10;           // wall-clock time
  bool sandbox = true;
  int memory_mib = 1024;      // address space; 0: not bounded
};

// The bounds inside the sandbox besides the time: CPU seconds are the
// wall-clock seconds.
inline constexpr int kMaxProcesses = 64;
inline constexpr long kFolderBytes = 32L << 20;   // the scratch folder, and so any file in it
inline constexpr std::size_t kKeptBytes = 1 << 16;  // of its screen (the last) and of its report

struct RerunOutcome {
  enum class End { kExited, kTimedOut, kSignalled, kInterrupted, kNotWaited, kNotStarted, kNoDataFiles };
  End end = End::kNotStarted;
  int status = 0;           // the exit status, the signal, or waitpid's error
  bool wrote_report = false;
  std::string report;       // its rezr.pas, when it wrote one
  std::string screen;       // the last kKeptBytes of what it showed
  std::string failure;      // what went wrong around the program, when it did
};

// Runs `request.program` in a fresh folder holding the data files of the
// slices, its standard input `request.typed`, stops it after the seconds
// with all it started, takes its rezr.pas and removes the folder.
RerunOutcome Rerun(const RerunRequest& request);

// Where bubblewrap is looked for: a fixed place, never the PATH.
inline constexpr const char* kBubblewrap = "/usr/bin/bwrap";

// The part of the tool that runs inside the sandbox as its first process:
// it starts the program under the bounds, waits for it, ends whatever it
// left, and hands its report out. `argv[0]` is kInitName.
inline constexpr std::string_view kInitName = "lab48-rerun-init";
int SandboxInit(int argc, char** argv);

}  // namespace lab::report_tool
