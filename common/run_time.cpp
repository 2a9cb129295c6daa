/*
 * Turns a failure into a numbered message on standard output and ends the process with that number
 * as its status. OsErrorCode maps an errno value to a code, which callers hand to RunError;
 * RunError adds the place from ErrorLocation.
 */
#include "run_time.hpp"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace lab {

std::uint32_t ErrorLocation(const std::source_location& where) {
  // Only the file's own name counts, so the location does not depend on the
  // directory the project was built in. FNV-1a, folded to 16 bits.
  std::string_view file = where.file_name();
  if (const auto slash = file.find_last_of('/'); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  std::uint32_t hash = 2166136261u;
  for (const char c : file) {
    hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  const std::uint32_t segment = (hash ^ (hash >> 16)) & 0xFFFFu;
  return (segment << 16) | (where.line() & 0xFFFFu);
}

void RunError(int code, std::source_location where) {
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::array<char, 32> text{};
  std::size_t n = 0;
  for (const char c : std::string_view("Runtime error ")) text[n++] = c;
  // Three digits are shown: 5 prints as 005, and 1002 would print as 002.
  const int shown = code % 1000;
  text[n++] = static_cast<char>('0' + shown / 100);
  text[n++] = static_cast<char>('0' + shown / 10 % 10);
  text[n++] = static_cast<char>('0' + shown % 10);
  for (const char c : std::string_view(" at ")) text[n++] = c;
  const std::uint32_t location = ErrorLocation(where);
  for (int shift = 28; shift >= 0; shift -= 4) {
    text[n++] = kHex[(location >> shift) & 0xFu];
    if (shift == 16) text[n++] = ':';
  }
  text[n++] = '.';
  text[n++] = '\r';
  text[n++] = '\n';
  // Best effort: when standard output itself has failed there is no one to tell.
  std::size_t done = 0;
  // A write may take only part of the text, so the loop goes on from done. An interrupted call is
  // repeated; another error or a zero count gives up, and the exit below still happens.
  while (done < n) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data() + done, n - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  // Runs no destructors or atexit handlers and need not flush stdio buffers.
  std::_Exit(code);
}

int OsErrorCode(int error_number, IoDirection direction) {
  switch (error_number) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
      return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kWriteFailed;
    case EIO:
      // An I/O error takes its code from the direction; for kOther it keeps its own number, as
      // unlisted errors do.
      if (direction == IoDirection::kWrite) return kWriteFailed;
      if (direction == IoDirection::kRead) return kReadPastEnd;
      return EIO;
    default:
      return error_number;
  }
}

}  // namespace lab
