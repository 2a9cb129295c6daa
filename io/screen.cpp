/*
 * Turns values into short pieces of text and puts up to ten of them on standard output, with or
 * without a line end. A ScreenItem holds its characters and, apart from them, a count of leading
 * blanks; PutItems joins the items in one block and hands it to TextOutput.
 */
#include <lab48/screen.hpp>

#include <algorithm>
#include <cstdint>

#include <lab48/leading_digits.hpp>
#include <lab48/text_io.hpp>

namespace lab {

namespace {

constexpr std::size_t kScientificWidth = 17;

void PutItems(std::span<const ScreenItem* const> items, bool line_end, const SourcePlace& where) {
  // The items gathered in one block, so that a line goes out in one write when
  // it fits; a longer one goes in as many blocks as it takes.
  TextOutput screen = TextOutput::StandardOutput();
  std::array<char, 1024> block;
  std::size_t used = 0;
  const auto put = [&](char c) {
    // The block goes out only when one more character comes, so a line of exactly 1024 bytes is
    // still a single write.
    if (used == block.size()) {
      screen.Write(std::string_view(block.data(), used), where);
      used = 0;
    }
    block[used++] = c;
  };
  for (const ScreenItem* item : items) {
    for (std::size_t k = 0; k < item->Padding(); ++k) put(' ');
    for (const char c : item->Text()) put(c);
  }
  if (line_end) {
    put('\r');
    put('\n');
  }
  if (used > 0) screen.Write(std::string_view(block.data(), used), where);
}

}  // namespace

// The blanks stay a count, so a very wide field needs no more room in chars_ than its number does.
ScreenItem::ScreenItem(const FieldText& field) : padding_(field.Padding()), size_(field.Number().size()) {
  std::copy(field.Number().begin(), field.Number().end(), chars_.begin());
}

// [-]D.DDDDDDDDDDE±XX: the first twelve digits rounded half up to eleven.
ScreenItem::ScreenItem(Real48 x) {
  const LeadingDigits leading = TwelveDigits(x);
  std::uint64_t digits = (leading.digits + 5) / 10;  // 10^10 <= digits <= 10^11, or 0
  int exponent = leading.exponent;
  // Rounding can carry into a twelfth digit: 999999999998 + 5 over 10 gives 100000000000. Dividing
  // by ten again and raising the exponent brings back one digit before the point.
  if (digits == 100'000'000'000u) {
    digits /= 10;
    ++exponent;
  }
  if (x < Real48()) chars_[size_++] = '-';
  std::array<char, 11> text{};
  // Filled from the last digit back, which keeps leading zeros, so zero gives eleven of them.
  for (std::size_t k = text.size(); k-- > 0; digits /= 10) text[k] = static_cast<char>('0' + digits % 10);
  chars_[size_++] = text[0];
  chars_[size_++] = '.';
  for (std::size_t k = 1; k < text.size(); ++k) chars_[size_++] = text[k];
  chars_[size_++] = 'E';
  chars_[size_++] = exponent < 0 ? '-' : '+';
  const int magnitude = exponent < 0 ? -exponent : exponent;  // at most 39
  chars_[size_++] = static_cast<char>('0' + magnitude / 10);
  chars_[size_++] = static_cast<char>('0' + magnitude % 10);
  // Without a minus sign the text has 16 characters and gets one blank; with it, 17 and none. Both
  // line up in a column.
  padding_ = kScientificWidth - size_;
}

void Write(const ScreenItem& a, const ScreenItem& b, const ScreenItem& c, const ScreenItem& d,
           const ScreenItem& e, const ScreenItem& f, const ScreenItem& g, const ScreenItem& h,
           const ScreenItem& i, const ScreenItem& j, SourcePlace where) {
  const std::array items{&a, &b, &c, &d, &e, &f, &g, &h, &i, &j};
  PutItems(items, false, where);
}

void WriteLn(const ScreenItem& a, const ScreenItem& b, const ScreenItem& c, const ScreenItem& d,
             const ScreenItem& e, const ScreenItem& f, const ScreenItem& g, const ScreenItem& h,
             const ScreenItem& i, const ScreenItem& j, SourcePlace where) {
  const std::array items{&a, &b, &c, &d, &e, &f, &g, &h, &i, &j};
  PutItems(items, true, where);
}

}  // namespace lab
