/*
 * Writes text straight to a descriptor and reads lines through a buffer. Each TextOutput write
 * ends in WriteAll, which repeats until the system has taken all bytes. In LineReader, ReadLine
 * draws on Next and Next on Peek, the one place that refills the buffer.
 */
#include "text_io.hpp"

#include <fcntl.h>
#include <sys/uio.h>

#include <cerrno>

#include "run_time.hpp"

namespace lab {

namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

TextOutput TextOutput::Create(const char* name, SourcePlace where) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RunError(OsErrorCode(errno, IoDirection::kOther), where);
  // The true marks the descriptor as owned; Close and the destructor leave one that is not owned
  // open.
  return TextOutput(fd, true);
}

TextOutput::~TextOutput() {
  if (owned_) ::close(fd_);
}

void TextOutput::Write(std::string_view bytes, SourcePlace where) { WriteAll(bytes, {}, where); }

void TextOutput::WriteLine(std::string_view bytes, SourcePlace where) { WriteAll(bytes, "\r\n", where); }

// One system call for both parts where the system takes them whole.
void TextOutput::WriteAll(std::string_view first, std::string_view second, const SourcePlace& where) {
  while (!first.empty() || !second.empty()) {
    iovec parts[2] = {{const_cast<char*>(first.data()), first.size()},
                      {const_cast<char*>(second.data()), second.size()}};
    const ssize_t written = ::writev(fd_, parts, 2);
    if (written < 0) {
      if (errno == EINTR) continue;
      RunError(OsErrorCode(errno, IoDirection::kWrite), where);
    }
    // Without this check a zero count would leave both parts unchanged and the loop would not end.
    if (written == 0) RunError(kWriteFailed, where);
    std::size_t n = static_cast<std::size_t>(written);
    // With "abc" and "\r\n", a count of 4 removes 3 bytes from first and 1 from second, leaving
    // "\n".
    const std::size_t from_first = n < first.size() ? n : first.size();
    first.remove_prefix(from_first);
    second.remove_prefix(n - from_first);
  }
}

void TextOutput::Write(const FieldText& field, SourcePlace where) {
  static constexpr std::string_view kBlanks = "                                ";
  for (std::size_t pad = field.Padding(); pad > 0;) {
    const std::size_t n = pad < kBlanks.size() ? pad : kBlanks.size();
    Write(kBlanks.substr(0, n), where);
    pad -= n;
  }
  Write(field.Number(), where);
}

void TextOutput::Close(SourcePlace where) {
  if (!owned_) return;
  owned_ = false;
  if (::close(fd_) != 0) RunError(OsErrorCode(errno, IoDirection::kWrite), where);
}

int LineReader::Peek(const SourcePlace& where) {
  if (position_ == filled_) {
    // The end is remembered, so no further read is tried after it.
    if (at_end_) return kEnd;
    ssize_t got = 0;
    do {
      got = ::read(fd_, buffer_.data(), buffer_.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) RunError(OsErrorCode(errno, IoDirection::kRead), where);
    if (got == 0) {
      at_end_ = true;
      return kEnd;
    }
    position_ = 0;
    filled_ = static_cast<std::size_t>(got);
  }
  // The cast makes byte 0xFF come back as 255, not as a negative number where char is signed.
  return static_cast<unsigned char>(buffer_[position_]);
}

int LineReader::Next(const SourcePlace& where) {
  const int c = Peek(where);
  if (c != kEnd) ++position_;
  return c;
}

std::size_t LineReader::ReadLine(std::span<char> dest, SourcePlace where) {
  std::size_t taken = 0;
  for (;;) {
    const int c = Next(where);
    if (c == kEnd || c == '\n') break;
    if (c == '\r') {
      // CR LF counts as one line end, and a lone CR also ends the line.
      if (Peek(where) == '\n') Next(where);
      break;
    }
    if (c == kCtrlZ) {
      // Ctrl-Z ends the input for good: the rest of the buffer is dropped and Peek then reports
      // kEnd.
      at_end_ = true;
      position_ = filled_;
      break;
    }
    // Characters beyond dest are read but dropped: with room for 3, "abcde" gives "abc" and the
    // next call starts on the following line.
    if (taken < dest.size()) dest[taken++] = static_cast<char>(c);
  }
  return taken;
}

}  // namespace lab
