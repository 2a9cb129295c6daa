// The two text forms through which numbers reach users: a Real48 in fixed-point
// form with a number of decimals, and an integer, each right-aligned in a field
// of a given width and never cut when longer.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <string>
#include <string_view>

#include <lab48/real48.hpp>

namespace lab {

class FieldText;

namespace text_form_detail {
FieldText IntegerDigits(bool negative, std::uint64_t magnitude, int width);
}  // namespace text_form_detail

// A number's text (at most 52 characters: 39 integer digits, sign, point and 11
// decimals) and the width of the field it is written in.
class FieldText {
 public:
  static constexpr std::size_t kCapacity = 56;

  std::string_view Number() const { return {chars_.data(), size_}; }
  // Blanks that go in front of the number to fill the field.
  std::size_t Padding() const { return width_ > size_ ? width_ - size_ : 0; }
  // The whole field, for tests and tools.
  std::string ToString() const { return std::string(Padding(), ' ').append(Number()); }

  friend FieldText FixedText(Real48 x, int width, int decimals);
  friend FieldText text_form_detail::IntegerDigits(bool negative, std::uint64_t magnitude, int width);

 private:
  void Push(char c) {
    assert(size_ < kCapacity);
    chars_[size_++] = c;
  }
  void SetWidth(int width) { width_ = width > 0 ? static_cast<std::size_t>(width) : 0; }

  std::array<char, kCapacity> chars_{};
  std::size_t size_ = 0;
  std::size_t width_ = 0;
};

// Fixed-point form of x: at most 11 decimals (a larger `decimals` gives 11), from
// the first twelve significant digits of x's exact value, rounded half up at the
// last printed place; at most 11 significant digits are printed, the rest as 0.
FieldText FixedText(Real48 x, int width, int decimals);

// Decimal form of n, with "-" for a negative n: any integer of up to 64 bits,
// signed or not, printed whole (the integers that mix with a Real48).
template <real48_detail::Integer I>
FieldText IntegerText(I n, int width) {
  const bool negative = n < 0;
  auto magnitude = static_cast<std::uint64_t>(n);
  if (negative) magnitude = std::uint64_t{0} - magnitude;  // whole for the most negative one too
  return text_form_detail::IntegerDigits(negative, magnitude, width);
}

}  // namespace lab
