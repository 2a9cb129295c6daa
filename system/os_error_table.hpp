// The form of a platform's table of operating-system errors (os_error_posix.cpp,
// os_error_windows.cpp), and the look-up both use.
#pragma once

#include <optional>
#include <span>

#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

namespace lab::os_error {

// A code the table gives: a run-time error's, or the system's own number kept.
struct Code {
  constexpr Code(RunErrorCode code) : value(static_cast<int>(code)) {}
  constexpr Code(int own) : value(own) {}
  int value;
};

struct Row {
  int error;
  Code read;   // the code of a failed read
  Code write;  // of a failed write, cut or close
  Code other;  // of a failed open
};

constexpr Row AnyDirection(int error, Code code) { return {error, code, code, code}; }

// The largest code: an exit status is one byte, and the message has three digits.
inline constexpr int kMaxCode = 255;

constexpr bool CodesFit(std::span<const Row> table) {
  for (const Row& row : table) {
    for (const Code code : {row.read, row.write, row.other}) {
      if (code.value < 1 || code.value > kMaxCode) return false;
    }
  }
  return true;
}

// The code of `error` in `direction`; none for an error the table does not list.
constexpr std::optional<int> Lookup(std::span<const Row> table, int error, IoDirection direction) {
  for (const Row& row : table) {
    if (row.error != error) continue;
    switch (direction) {
      case IoDirection::kRead:
        return row.read.value;
      case IoDirection::kWrite:
        return row.write.value;
      case IoDirection::kOther:
        return row.other.value;
    }
  }
  return std::nullopt;
}

}  // namespace lab::os_error
