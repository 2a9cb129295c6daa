// Keyboard input in one call, as a program of the course reads it:
//
//   Real48 x;
//   int n;
//   std::string name;
//   ReadLn(x);        // a number on a line of its own
//   Read(n);          // a number, the rest of its line left
//   ReadLn(name);     // ... which is this text
//
// Read takes its items from the current line of standard input, reading a new
// line when it needs one; ReadLn does the same and then passes the end of the
// line, skipping whatever is left of it. A number is looked for past blanks,
// tabs and line ends, and ends at the next blank, tab or line end: one that
// cannot be read into its variable (not a number, or an integer out of its
// range) is run-time error 106, a real too large for a Real48 205, and the end
// of the input before it run-time error 100, at the statement that read. A
// text takes the rest of the current line as code page 866 bytes, at most 255
// characters (a longer line is cut); at the end of the input it is empty,
// which is no error. On a UTF-8 terminal what is typed
// is read as UTF-8, elsewhere as code page 866, as the surname is.
//
// The kit reads standard input through C's stdin, as scanf, getchar and
// std::cin (synchronised with it, as by default) do, and CheckResults reads
// the surname the same way: whichever reads first, nothing is lost to the
// others. Where a read of a number stopped inside a line whose rest holds
// only blanks, CheckResults takes the next line for the surname.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

#include <lab48/real48.hpp>
#include <lab48/run_time.hpp>

namespace lab {

// One variable of a Read or ReadLn: a Real48, an integer (the ones that mix
// with a Real48) or a std::string.
class KeyboardItem {
 public:
  enum class Kind { kNone, kReal, kSigned, kUnsigned, kText };

  constexpr KeyboardItem() = default;
  KeyboardItem(Real48& x) : kind_(Kind::kReal), target_(&x) {}
  KeyboardItem(std::string& text) : kind_(Kind::kText), target_(&text) {}
  template <real48_detail::Integer I>
  KeyboardItem(I& n)
      : kind_(std::is_signed_v<I> ? Kind::kSigned : Kind::kUnsigned), size_(sizeof(I)), target_(&n) {}
  // Refused at its own line; the compilers show this line, and so its comment.
  template <std::floating_point F>
  KeyboardItem(F&) = delete;  // a double is not read: read a Real48 (Real48 x; ReadLn(x);), and write x.ToDouble() where a double is needed

  Kind Which() const { return kind_; }
  std::size_t Size() const { return size_; }  // of an integer, in bytes
  void* Target() const { return target_; }

 private:
  Kind kind_ = Kind::kNone;
  std::size_t size_ = 0;
  void* target_ = nullptr;
};

// Reads up to ten items from the current line.
void Read(KeyboardItem a, KeyboardItem b = {}, KeyboardItem c = {}, KeyboardItem d = {}, KeyboardItem e = {},
          KeyboardItem f = {}, KeyboardItem g = {}, KeyboardItem h = {}, KeyboardItem i = {}, KeyboardItem j = {},
          SourcePlace where = SourcePlace::Here());

// The same, then passes the end of the line. ReadLn() skips a line (the rest of
// the current one, if Read has begun it).
void ReadLn(KeyboardItem a = {}, KeyboardItem b = {}, KeyboardItem c = {}, KeyboardItem d = {},
            KeyboardItem e = {}, KeyboardItem f = {}, KeyboardItem g = {}, KeyboardItem h = {},
            KeyboardItem i = {}, KeyboardItem j = {}, SourcePlace where = SourcePlace::Here());

}  // namespace lab
