// The form of a platform's table of operating-system errors (os_error_posix.cpp,
// os_error_windows.cpp), and the look-up both use.
#pragma once

#include <span>

#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

namespace lab::os_error {

struct Row {
  int error;
  int read;   // the code of a failed read
  int write;  // of a failed write, cut or close
  int other;  // of a failed open
};

constexpr Row AnyDirection(int error, int code) { return {error, code, code, code}; }

// The code of `error` in `direction`; an error the table does not list keeps
// its own number.
constexpr int Lookup(std::span<const Row> table, int error, IoDirection direction) {
  for (const Row& row : table) {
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

}  // namespace lab::os_error
