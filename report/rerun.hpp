// The rerun of a student's program: a fresh folder with the data files it
// reads, the surname typed, its report kept and the folder removed.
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

struct RerunOutcome {
  enum class End { kExited, kTimedOut, kSignalled, kInterrupted, kNotStarted, kNoDataFiles };
  End end = End::kNotStarted;
  int status = 0;           // the exit status, or the signal
  bool wrote_report = false;
  std::string report;       // its rezr.pas, when it wrote one
  std::string last_screen_line;
  std::string failure;      // what went wrong around the program, when it did
};

// Runs `program` in a fresh temporary folder holding the data files of
// `slices`, types `surname` and one Enter more, and no other input, stops it
// after `seconds`, takes its rezr.pas and removes the folder.
RerunOutcome Rerun(const std::string& program, const std::vector<Slice>& slices, std::string_view surname,
                   int seconds);

}  // namespace lab::report_tool
