// Checked text output and the console line reader.
//
// Every write goes straight to the operating system and is tested at once; a
// failure ends the program with the run-time error of the failing statement.
// Lines end with CR LF. Texts are code page 866; on a UTF-8 terminal the
// console shows and reads them as UTF-8. Before anything goes to standard
// output, what the C and C++ streams of the program still hold is written out,
// so that their output and this keep their order.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include <lab48/run_time.hpp>
#include <lab48/text_form.hpp>

namespace lab {

// How the console's texts reach a terminal (lab48/console_coding.hpp).
enum class ConsoleCoding;
namespace os {
struct IoPart;  // a piece of a gathered write (lab48/os.hpp)
}  // namespace os

// One line put together from texts and numbers, before it is written whole.
// It holds at most kCapacity characters: what goes beyond is cut, as the
// course's strings cut what does not fit them, and never written past the end.
class LineText {
 public:
  static constexpr std::size_t kCapacity = 256;

  LineText& operator<<(std::string_view text) {
    const std::size_t kept = std::min(text.size(), kCapacity - size_);
    for (std::size_t i = 0; i < kept; ++i) chars_[size_++] = text[i];
    return *this;
  }
  LineText& operator<<(const FieldText& field) {
    const std::size_t blanks = std::min(field.Padding(), kCapacity - size_);
    for (std::size_t i = 0; i < blanks; ++i) chars_[size_++] = ' ';
    return *this << field.Number();
  }
  std::string_view View() const { return {chars_.data(), size_}; }

 private:
  std::array<char, kCapacity> chars_{};
  std::size_t size_ = 0;
};

// Standard output, or a text file that replaces any earlier file of its name.
class TextOutput {
 public:
  static TextOutput StandardOutput();
  // Creates the file, which takes the place of an earlier one of its name at
  // Close, whole (see os::CreateReplacement): until then the earlier file
  // stays as it was, and a run that ends first, by a run-time error or a
  // signal, leaves it so. Runs that overlap never mix their texts: the last
  // to close leaves its own. The failures of an open for writing come here.
  static TextOutput Create(const char* name, SourcePlace where = SourcePlace::Here());
  // Ends the program with the error Create would end it with, without
  // creating or opening anything: so a program that asks first may find the
  // file refused before it asks, and create it only once it has its answer.
  static void CheckCreatable(const char* name, SourcePlace where = SourcePlace::Here());

  TextOutput(TextOutput&& other) noexcept : fd_(other.fd_), owned_(other.owned_), coding_(other.coding_) {
    other.owned_ = false;
  }
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  TextOutput& operator=(TextOutput&&) = delete;
  ~TextOutput();  // a file not closed is discarded, the earlier one kept; call Close

  void Write(std::string_view bytes, SourcePlace where = SourcePlace::Here());
  void WriteLine(std::string_view bytes, SourcePlace where = SourcePlace::Here());
  // The name of a file as the system names it (os::NamesAreUtf8), shown as
  // the file system has it: on a console and a UTF-8 terminal every character
  // as it is, in code page 866 elsewhere ('?' for a character it lacks).
  // Where names have no coding that can be told, the bytes are code page 866.
  void WriteName(std::string_view name, SourcePlace where = SourcePlace::Here());
  // Several lines at once, in one system call where it can: the first
  // `count` of `lines` (all by default). At most kMaxLines, which the
  // compiler checks from the array's size.
  static constexpr std::size_t kMaxLines = 32;
  template <std::size_t N>
  void WriteLines(const std::array<std::string_view, N>& lines, SourcePlace where = SourcePlace::Here()) {
    WriteLines(lines, N, where);
  }
  template <std::size_t N>
  void WriteLines(const std::array<std::string_view, N>& lines, std::size_t count,
                  SourcePlace where = SourcePlace::Here()) {
    static_assert(N <= kMaxLines, "at most kMaxLines lines in one write");
    WriteLinesOf(std::span(lines).first(std::min(count, N)), where);
  }
  // Lines as WriteLines writes them, the last followed on its line by a file's
  // name as WriteName shows it: in one system call where it can.
  template <std::size_t N>
  void WriteLinesEndingInName(const std::array<std::string_view, N>& lines, std::string_view name,
                              SourcePlace where = SourcePlace::Here()) {
    static_assert(N >= 1 && N <= kMaxLines, "one to kMaxLines lines in one write");
    WriteLinesEndingInNameOf(lines, name, where);
  }
  void Close(SourcePlace where = SourcePlace::Here());

 private:
  TextOutput(int fd, bool owned, ConsoleCoding coding) : fd_(fd), owned_(owned), coding_(coding) {}
  void WriteLinesOf(std::span<const std::string_view> lines, const SourcePlace& where);  // at most kMaxLines
  void WriteParts(std::span<os::IoPart> parts, const SourcePlace& where);
  void WriteLinesEndingInNameOf(std::span<const std::string_view> lines, std::string_view name,
                                const SourcePlace& where);  // one to kMaxLines lines
  void FlushStreamsFirst(const SourcePlace& where);
  int fd_;
  bool owned_;  // a file of its own, written under its temporary name
  ConsoleCoding coding_;
};

// Reads lines of standard input (or any descriptor) the console's way.
//
// Standard input is read through the C library's stdin, the one buffer that
// scanf, getchar and std::cin (synchronised with it, as it is by default)
// read through too, so that what one reader has taken ahead is never lost to
// another; nothing is taken from it that the caller does not take. Only a
// Windows console is read in characters of its own (ReadConsoleW), after
// whatever stdin still holds of it. Any other descriptor is read directly.
class LineReader {
 public:
  explicit LineReader(int fd = 0);  // standard input by default
  LineReader(int fd, ConsoleCoding coding);

  // Takes up to dest.size() characters of the next line and skips the rest of it;
  // a line ends at CR, at LF, at Ctrl-Z or at the end of the input. Ctrl-Z marks
  // the end of the input for good. At the end of the input this reads nothing,
  // which is not an error. Returns the count taken. In UTF-8 a character is a
  // code page 866 byte, '?' where code page 866 has none.
  //
  // Nothing is read that the line does not need: a CR ends it at once, and an
  // LF right after it, read now or later, belongs to the same line end.
  std::size_t ReadLine(std::span<char> dest, SourcePlace where = SourcePlace::Here());

  // Whether the input has ended: no line is left, not even an empty one.
  // Waits, on a terminal, for what comes next.
  bool AtEnd(SourcePlace where = SourcePlace::Here());

  // The next byte of the line, not yet taken: kLineEnd at its CR or LF, kEnd at
  // the end of the input (Ctrl-Z included).
  static constexpr int kEnd = -1;
  static constexpr int kLineEnd = -2;
  int Peek(const SourcePlace& where);
  // Takes what Peek gave: a byte, or the line end with its LF after a CR.
  void Take(const SourcePlace& where);
  // Up to dest.size() characters from here to the line's end, which is left;
  // in UTF-8 decoded into code page 866. Returns the count kept.
  std::size_t TakeText(std::span<char> dest, const SourcePlace& where);
  // Whether the last byte taken from this input, by this reader or by any
  // other reader of stdin, stood inside a line: true where something of the
  // line has been read and its end not yet.
  bool InsideLine() const;

 private:
  int Fetch(const SourcePlace& where);  // the next raw byte, not taken, or kEnd
  void Pass(const SourcePlace& where);  // takes the byte Fetch gave

  int fd_;
  ConsoleCoding coding_;
  bool through_stdio_;  // standard input, but a console's characters
  bool at_end_ = false;
  bool lf_may_follow_ = false;
  bool inside_line_ = false;  // this reader's own last byte taken stood inside a line
  std::array<char, 512> buffer_{};
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

// The keyboard: standard input read as the course's Read and ReadLn read it,
// by the kit's ReadLn and Read and by CheckResults alike. There is one, for the
// process has one standard input, read through stdin (see LineReader), so
// that nothing typed is lost between them or to the C and C++ streams.
class Keyboard {
 public:
  static Keyboard& Standard();
  explicit Keyboard(LineReader reader) : reader_(reader) {}

  // The course's strings hold at most 255 characters; a longer line is cut.
  static constexpr std::size_t kLineLength = 255;

  // Up to dest.size() characters of the current line from where reading
  // stopped; the rest of the line and its end are left. At the end of the
  // input nothing, which is no error.
  std::size_t ReadText(std::span<char> dest, SourcePlace where);
  // The next number's text: blanks, tabs and line ends skipped, then up to the
  // next blank, tab or line end, which is left. The end of the input is
  // run-time error 100.
  std::string_view NumberText(SourcePlace where);
  // Ends the current line, or skips the next one when none is begun.
  void EndLine(SourcePlace where);
  // A line of its own, such as the surname, and its end: where a read (this
  // keyboard's, scanf's, std::cin's) stopped inside a line whose rest holds
  // only blanks, that rest is passed and the line is the next one; a rest
  // that holds more is the line, its blanks kept.
  std::size_t ReadOwnLine(std::span<char> dest, SourcePlace where);

 private:
  LineReader reader_;
  std::array<char, kLineLength> number_{};
};

}  // namespace lab
