#include <lab48/text_io.hpp>

#include <algorithm>
#include <array>
#include <cstdio>

#include <lab48/console_coding.hpp>
#include <lab48/os.hpp>
#include <lab48/os_error.hpp>
#include <lab48/run_time.hpp>

namespace lab {

namespace {

constexpr char kCtrlZ = 0x1A;

}  // namespace

TextOutput TextOutput::StandardOutput() {
  return TextOutput(os::kStandardOutput, false, CodingOf(os::kStandardOutput));
}

TextOutput TextOutput::Create(const char* name, SourcePlace where) {
  const os::OpenResult file = os::CreateReplacement(name);
  if (file.error != 0) OsRunError(file.error, IoDirection::kOther, where);
  return TextOutput(file.fd, true, ConsoleCoding::kCp866);
}

void TextOutput::CheckCreatable(const char* name, SourcePlace where) {
  if (const int error = os::CheckReplacement(name); error != 0) OsRunError(error, IoDirection::kOther, where);
}

TextOutput::~TextOutput() {
  if (owned_) os::DiscardReplacement(fd_);
}

void TextOutput::Write(std::string_view bytes, SourcePlace where) {
  std::array parts{os::IoPart{const_cast<char*>(bytes.data()), bytes.size()}};
  WriteParts(parts, where);
}

void TextOutput::WriteLine(std::string_view bytes, SourcePlace where) { WriteLines(std::array{bytes}, where); }

void TextOutput::WriteLinesOf(std::span<const std::string_view> lines, const SourcePlace& where) {
  static constexpr std::string_view kLineEnd = "\r\n";
  std::array<os::IoPart, 2 * kMaxLines> parts;
  // The templates that call pass at most kMaxLines; this keeps to the array whatever comes.
  lines = lines.first(std::min(lines.size(), kMaxLines));
  std::size_t n = 0;
  for (const std::string_view line : lines) {
    parts[n++] = {const_cast<char*>(line.data()), line.size()};
    parts[n++] = {const_cast<char*>(kLineEnd.data()), kLineEnd.size()};
  }
  WriteParts(std::span(parts).first(n), where);
}

void TextOutput::WriteName(std::string_view name, SourcePlace where) {
  if (!os::NamesAreUtf8()) return Write(name, where);
  FlushStreamsFirst(where);
  const int error = WriteUtf8Converted(fd_, coding_, name);
  if (error != 0) OsRunError(error, IoDirection::kWrite, where);
}

void TextOutput::WriteLinesEndingInNameOf(std::span<const std::string_view> lines, std::string_view name,
                                          const SourcePlace& where) {
  static constexpr std::string_view kLineEnd = "\r\n";
  std::array<ConsolePart, 2 * kMaxLines + 1> parts;
  lines = lines.first(std::min(lines.size(), kMaxLines));
  std::size_t n = 0;
  for (const std::string_view line : lines) {
    parts[n++] = {line};
    parts[n++] = {kLineEnd};
  }
  // The name goes before the last line's end.
  parts[n] = parts[n - 1];
  parts[n - 1] = {name, os::NamesAreUtf8()};
  ++n;
  FlushStreamsFirst(where);
  const int error = WriteConsoleParts(fd_, coding_, std::span(parts).first(n));
  if (error != 0) OsRunError(error, IoDirection::kWrite, where);
}

// What the program's own streams hold for the screen was written before this,
// and goes first.
void TextOutput::FlushStreamsFirst(const SourcePlace& where) {
  if (fd_ != os::kStandardOutput) return;
  if (const int error = FlushStreamsError(); error != 0) OsRunError(error, IoDirection::kWrite, where);
}

void TextOutput::WriteParts(std::span<os::IoPart> parts, const SourcePlace& where) {
  FlushStreamsFirst(where);
  const int error = coding_ == ConsoleCoding::kCp866 ? os::WriteAll(fd_, parts).error
                                                     : WriteConverted(fd_, coding_, parts);
  if (error != 0) OsRunError(error, IoDirection::kWrite, where);
}

void TextOutput::Close(SourcePlace where) {
  if (!owned_) return;
  owned_ = false;
  if (const int error = os::CommitReplacement(fd_); error != 0) OsRunError(error, IoDirection::kWrite, where);
}

LineReader::LineReader(int fd) : LineReader(fd, CodingOf(fd)) {}

int LineReader::Peek(const SourcePlace& where) {
  if (position_ == filled_) {
    if (at_end_) return kEnd;
    const os::IoResult got = ReadTyped(fd_, coding_, buffer_.data(), buffer_.size());
    if (got.error != 0) OsRunError(got.error, IoDirection::kRead, where);
    if (got.bytes == 0) {
      at_end_ = true;
      return kEnd;
    }
    position_ = 0;
    filled_ = got.bytes;
  }
  return static_cast<unsigned char>(buffer_[position_]);
}

int LineReader::Next(const SourcePlace& where) {
  int c = Peek(where);
  if (lf_may_follow_) {
    lf_may_follow_ = false;
    if (c == '\n') {
      ++position_;
      c = Peek(where);
    }
  }
  if (c != kEnd) ++position_;
  return c;
}

bool LineReader::AtEnd(SourcePlace where) {
  if (lf_may_follow_ && Peek(where) == '\n') {
    lf_may_follow_ = false;
    ++position_;
  }
  return Peek(where) == kEnd;
}

std::size_t LineReader::ReadLine(std::span<char> dest, SourcePlace where) {
  // In UTF-8 the line's first bytes are gathered and then decoded: its first
  // n characters lie in its first kMaxUtf8Size * n bytes.
  const bool utf8 = coding_ == ConsoleCoding::kUtf8;
  if (utf8) dest = dest.first(std::min(dest.size(), kMaxCharacters));
  std::array<char, kMaxUtf8Size * kMaxCharacters> typed;
  const std::span<char> into = utf8 ? std::span(typed).first(kMaxUtf8Size * dest.size()) : dest;
  std::size_t taken = 0;
  for (;;) {
    const int c = Next(where);
    if (c == kEnd || c == '\n') break;
    if (c == '\r') {
      lf_may_follow_ = true;
      break;
    }
    if (c == kCtrlZ) {
      at_end_ = true;
      position_ = filled_;
      break;
    }
    if (taken < into.size()) into[taken++] = static_cast<char>(c);
  }
  return utf8 ? DecodeTypedLine(into.first(taken), dest) : taken;
}

}  // namespace lab
