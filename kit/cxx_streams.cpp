// The C++ streams' part of what the system writes out before the screen and
// before a run-time error. Only a program built on the kit's one target links
// it, and with it the C++ streams' start-up: the system's own programs do
// without both.
#include <iostream>

namespace lab {

namespace run_time_detail {

void FlushCxxStreams() {
  // A run-time error or a WriteLn in the initialiser of a global may come before
  // any ios_base::Init of the program has built the streams: this one builds them.
  static const std::ios_base::Init kStreamsBuilt;
  std::cout.flush();
  std::clog.flush();
}

}  // namespace run_time_detail

namespace kit_detail {

extern const bool kCxxStreamsLinked;
const bool kCxxStreamsLinked = true;

}  // namespace kit_detail

}  // namespace lab
