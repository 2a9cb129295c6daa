#include <lab48/text_io.hpp>

#include <fcntl.h>
#include <sys/uio.h>

#include <array>
#include <cassert>
#include <cerrno>

#include <lab48/run_time.hpp>

namespace lab {

namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

TextOutput TextOutput::Create(const char* name, SourcePlace where) {
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) RunError(OsErrorCode(errno, IoDirection::kOther), where);
  return TextOutput(fd, true);
}

TextOutput::~TextOutput() {
  if (owned_) ::close(fd_);
}

void TextOutput::Write(std::string_view bytes, SourcePlace where) {
  iovec part{const_cast<char*>(bytes.data()), bytes.size()};
  WriteParts(std::span(&part, 1), where);
}

void TextOutput::WriteLine(std::string_view bytes, SourcePlace where) { WriteLines(std::span(&bytes, 1), where); }

void TextOutput::WriteLines(std::span<const std::string_view> lines, SourcePlace where) {
  static constexpr std::string_view kLineEnd = "\r\n";
  std::array<iovec, 2 * kMaxLines> parts{};
  assert(lines.size() <= kMaxLines);
  std::size_t n = 0;
  for (const std::string_view line : lines) {
    parts[n++] = {const_cast<char*>(line.data()), line.size()};
    parts[n++] = {const_cast<char*>(kLineEnd.data()), kLineEnd.size()};
  }
  WriteParts(std::span(parts.data(), n), where);
}

// One system call for all the parts, where the system takes them whole.
void TextOutput::WriteParts(std::span<iovec> parts, const SourcePlace& where) {
  while (!parts.empty()) {
    const ssize_t written = ::writev(fd_, parts.data(), static_cast<int>(parts.size()));
    if (written < 0) {
      if (errno == EINTR) continue;
      RunError(OsErrorCode(errno, IoDirection::kWrite), where);
    }
    if (written == 0 && parts.front().iov_len > 0) RunError(kWriteFailed, where);
    // Drop what was written, and go on with the rest.
    auto left = static_cast<std::size_t>(written);
    while (!parts.empty() && left >= parts.front().iov_len) {
      left -= parts.front().iov_len;
      parts = parts.subspan(1);
    }
    if (!parts.empty()) {
      parts.front().iov_base = static_cast<char*>(parts.front().iov_base) + left;
      parts.front().iov_len -= left;
    }
  }
}

void TextOutput::Close(SourcePlace where) {
  if (!owned_) return;
  owned_ = false;
  if (::close(fd_) != 0) RunError(OsErrorCode(errno, IoDirection::kWrite), where);
}

int LineReader::Peek(const SourcePlace& where) {
  if (position_ == filled_) {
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
      if (Peek(where) == '\n') Next(where);
      break;
    }
    if (c == kCtrlZ) {
      at_end_ = true;
      position_ = filled_;
      break;
    }
    if (taken < dest.size()) dest[taken++] = static_cast<char>(c);
  }
  return taken;
}

}  // namespace lab
