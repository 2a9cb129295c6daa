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
  // Not owned, so neither Close nor the destructor does anything to standard output.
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
  // This path does not go through WriteParts, so it has to flush the streams itself to keep the
  // screen in order.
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
  // Given up before the commit, so that the destructor does not discard a file that has just been
  // put in place.
  owned_ = false;
  if (const int error = os::CommitReplacement(fd_); error != 0) OsRunError(error, IoDirection::kWrite, where);
}

namespace {

// What stdin holds of the last byte any of its readers took: the byte, or
// kNothingRead when no read has begun, or kUnknown where the C library does
// not tell (a buffer just refilled, a byte pushed back at its start, a C
// library whose FILE is opaque).
constexpr int kNothingRead = -1;
constexpr int kUnknown = -2;
int StdinLastTaken() {
  FILE* const in = stdin;
#if defined(__GLIBC__)
  if (in->_IO_read_base == nullptr) return kNothingRead;
  constexpr int kInBackup = 0x100;  // a pushed-back byte's own area is read
  if ((in->_flags & kInBackup) != 0 || in->_IO_read_ptr <= in->_IO_read_base) return kUnknown;
  return static_cast<unsigned char>(in->_IO_read_ptr[-1]);
#elif defined(_WIN32) && !defined(_UCRT)
  if (in->_base == nullptr) return kNothingRead;
  if (in->_ptr <= in->_base) return kUnknown;
  return static_cast<unsigned char>(in->_ptr[-1]);
#else
  (void)in;
  return kUnknown;
#endif
}

// Whether stdin holds bytes already read from its descriptor.
bool StdinHoldsBytes() {
#if defined(__GLIBC__)
  return stdin->_IO_read_ptr < stdin->_IO_read_end;
#elif defined(_WIN32) && !defined(_UCRT)
  return stdin->_cnt > 0;
#else
  return false;
#endif
}

}  // namespace

LineReader::LineReader(int fd) : LineReader(fd, CodingOf(fd)) {}

LineReader::LineReader(int fd, ConsoleCoding coding)
    : fd_(fd), coding_(coding), through_stdio_(fd == os::kStandardInput && coding != ConsoleCoding::kUtf16) {}

int LineReader::Fetch(const SourcePlace& where) {
  if (at_end_) return kEnd;
  // A console's characters come after what stdin holds of it, read by scanf
  // or std::cin, which is taken first.
  if (through_stdio_ || (fd_ == os::kStandardInput && position_ == filled_ && StdinHoldsBytes())) {
    for (;;) {
      os::ClearStreamError();
      const int c = std::getc(stdin);
      if (c != EOF) {
        std::ungetc(c, stdin);
        return c;
      }
      if (std::feof(stdin)) break;
      // Interrupted, or a non-blocking input not ready: wait, and read again.
      const int error = os::WaitForInput(fd_, os::StreamError());
      if (error != 0) OsRunError(error, IoDirection::kRead, where);
      std::clearerr(stdin);
    }
    at_end_ = true;
    return kEnd;
  }
  if (position_ == filled_) {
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

void LineReader::Pass(const SourcePlace& where) {
  if (position_ < filled_) {
    ++position_;
  } else if (std::getc(stdin) == EOF) {
    // The byte was there a moment ago: it was pushed back.
    OsRunError(os::StreamError(), IoDirection::kRead, where);
  }
}

int LineReader::Peek(const SourcePlace& where) {
  int c = Fetch(where);
  if (lf_may_follow_) {
    lf_may_follow_ = false;
    if (c == '\n') {
      Pass(where);
      c = Fetch(where);
    }
  }
  if (c == kCtrlZ) {
    at_end_ = true;
    return kEnd;
  }
  if (c == '\r' || c == '\n') return kLineEnd;
  return c;
}

void LineReader::Take(const SourcePlace& where) {
  const int c = Peek(where);
  if (c == kEnd) return;
  // The raw byte Peek looked at is still the next.
  lf_may_follow_ = c == kLineEnd && Fetch(where) == '\r';
  inside_line_ = c != kLineEnd;
  Pass(where);
}

bool LineReader::InsideLine() const {
  // A console's line read into this reader's own buffer is this reader's to
  // tell; stdio's, what scanf or std::cin took of it first.
  if (!through_stdio_ && (inside_line_ || fd_ != os::kStandardInput)) return inside_line_;
  const int last = StdinLastTaken();
  if (last == kUnknown) return inside_line_;
  return last != kNothingRead && last != '\r' && last != '\n';
}

bool LineReader::AtEnd(SourcePlace where) { return Peek(where) == kEnd; }

std::size_t LineReader::TakeText(std::span<char> dest, const SourcePlace& where) {
  if (coding_ != ConsoleCoding::kUtf8) {
    std::size_t taken = 0;
    for (int c; taken < dest.size() && (c = Peek(where)) >= 0; Take(where)) dest[taken++] = static_cast<char>(c);
    return taken;
  }
  // In UTF-8 a character's bytes are gathered whole, a byte that continues
  // none beginning the next one, and then decoded.
  std::array<char, kMaxUtf8Size * 256> typed;
  const std::size_t room = std::min(typed.size(), kMaxUtf8Size * dest.size());
  std::size_t bytes = 0, characters = 0;
  for (int c; (c = Peek(where)) >= 0 && bytes < room; Take(where)) {
    const bool continues = (c & 0xC0) == 0x80;
    if (!continues && characters == dest.size()) break;
    if (!continues) ++characters;
    typed[bytes++] = static_cast<char>(c);
  }
  return DecodeTypedLine(std::span(typed).first(bytes), dest);
}

std::size_t LineReader::ReadLine(std::span<char> dest, SourcePlace where) {
  const std::size_t kept = TakeText(dest, where);
  while (Peek(where) >= 0) Take(where);
  Take(where);
  return kept;
}

}  // namespace lab
