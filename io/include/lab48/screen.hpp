// Screen output in one call, as a program of the course writes it:
//
//   WriteLn("Ответ #1 = ", FixedText(x, 10, 4));
//
// Write puts its items on standard output one after another; WriteLn ends the
// line with CR LF. An item is a text, a Real48, an integer, or a number in a
// field (FixedText, IntegerText). A text stands in the source as UTF-8 and
// becomes code page 866 at compile time; a character that code page 866 lacks
// stops the build. A text made at run time (a std::string that ReadLn gave, a
// char) is code page 866 already, and goes out as it is. The output is checked like every console operation of the
// system: a failure ends the program with the run-time error of the call.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>

#include <lab48/cp866.hpp>
#include <lab48/real48.hpp>
#include <lab48/run_time.hpp>
#include <lab48/text_form.hpp>

namespace lab {

namespace screen_detail {
template <class...>
inline constexpr bool kNever = false;
}  // namespace screen_detail

// One item of a Write or WriteLn: its code page 866 text and the blanks in front.
class ScreenItem {
 public:
  // The longest text of one item, in characters; a longer one is two items.
  static constexpr std::size_t kCapacity = 80;

  constexpr ScreenItem() = default;

  // A text as it stands in the source (UTF-8), turned into code page 866 here,
  // at compile time.
  template <std::size_t N>
  consteval ScreenItem(const char (&utf8)[N]) {  // implicit: a text is an item
    const std::size_t size = N - 1;               // without the terminating NUL
    for (std::size_t i = 0; i < size;) {
      if (size_ == kCapacity) throw "a text of more than 80 characters: write it as two items";
      const char32_t c = cp866_detail::NextCodePoint(utf8, size, i);
      chars_[size_++] = static_cast<char>(cp866_detail::Encode(c));
    }
  }

  // A text already in code page 866, such as "текст"_cp866.
  template <std::size_t N>
  constexpr ScreenItem(const Cp866Text<N>& text) : size_(N) {
    static_assert(N <= kCapacity, "a text of more than 80 characters: write it as two items");
    for (std::size_t i = 0; i < N; ++i) chars_[i] = text.bytes[i];
  }

  // A number in its field: FixedText(x, width, decimals) or IntegerText(n, width).
  ScreenItem(const FieldText& field);

  // A Real48 written without a field: the scientific form, 17 characters wide,
  // with 11 significant digits (" 3.3523800000E+01", "-2.5000000000E-03").
  ScreenItem(Real48 x);

  // An integer in decimal, as wide as its digits: the integers that mix with a
  // Real48, the one-byte ones among them.
  template <real48_detail::Integer T>
  constexpr ScreenItem(T n) {
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned magnitude = static_cast<Unsigned>(n);
    if constexpr (std::is_signed_v<T>) {
      if (n < 0) magnitude = static_cast<Unsigned>(Unsigned{0} - magnitude);
    }
    std::array<char, 20> digits{};
    std::size_t count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude = static_cast<Unsigned>(magnitude / 10);
    } while (magnitude != 0);
    if (n < 0) chars_[size_++] = '-';
    while (count > 0) chars_[size_++] = digits[--count];
  }

  // What would otherwise print a wrong thing, refused with the way to write it.
  // Deleted, so that each double is reported at its own line.
  template <std::floating_point T>
  ScreenItem(T) = delete;  // a double is not a Real48: write a constant as 0.65_r48, or convert a computed double with Real48::FromDouble(d)
  template <std::integral T>
    requires(!real48_detail::Integer<T> && !std::is_same_v<T, char>)
  ScreenItem(T) {
    static_assert(screen_detail::kNever<T>, "write a truth value as a text: \"TRUE\", \"FALSE\"");
  }

  // A text made while the program runs, such as one ReadLn gave: a
  // std::string, a std::string_view or a C string holding code page 866 bytes,
  // written as they are, whatever their length. The item refers to the text,
  // which lives to the end of the call.
  template <class T>
    requires(std::is_convertible_v<const T&, std::string_view> && !std::is_array_v<T>)
  constexpr ScreenItem(const T& text) : borrowed_(true), runtime_(text) {}

  // A single character, a code page 866 byte: 'x', or a letter of a text.
  constexpr ScreenItem(char c) : size_(1) { chars_[0] = c; }

  constexpr std::size_t Padding() const { return padding_; }
  constexpr std::string_view Text() const { return borrowed_ ? runtime_ : std::string_view(chars_.data(), size_); }

 private:
  std::size_t padding_ = 0;
  std::size_t size_ = 0;
  std::array<char, kCapacity> chars_{};
  bool borrowed_ = false;
  std::string_view runtime_{};
};

// Puts up to ten items on the screen, one after another.
void Write(const ScreenItem& a = {}, const ScreenItem& b = {}, const ScreenItem& c = {},
           const ScreenItem& d = {}, const ScreenItem& e = {}, const ScreenItem& f = {},
           const ScreenItem& g = {}, const ScreenItem& h = {}, const ScreenItem& i = {},
           const ScreenItem& j = {}, SourcePlace where = SourcePlace::Here());

// The same, then ends the line (CR LF). WriteLn() writes an empty line.
void WriteLn(const ScreenItem& a = {}, const ScreenItem& b = {}, const ScreenItem& c = {},
             const ScreenItem& d = {}, const ScreenItem& e = {}, const ScreenItem& f = {},
             const ScreenItem& g = {}, const ScreenItem& h = {}, const ScreenItem& i = {},
             const ScreenItem& j = {}, SourcePlace where = SourcePlace::Here());

// More than ten items are refused with the way to write them.
template <class... Items>
  requires(sizeof...(Items) > 10)
void Write(const Items&...) {
  static_assert(screen_detail::kNever<Items...>, "at most ten items in one call: write the rest with another Write");
}
template <class... Items>
  requires(sizeof...(Items) > 10)
void WriteLn(const Items&...) {
  static_assert(screen_detail::kNever<Items...>, "at most ten items in one call: write the rest with another Write");
}

}  // namespace lab
