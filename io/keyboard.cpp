/*
 * Turns what is typed on standard input into the variables of a Read or ReadLn. Items go in
 * argument order: each takes its text from the one shared Keyboard, which is converted and stored
 * through the item's untyped pointer before the next is looked at, so an error in a later item
 * comes after earlier variables have changed. Keyboard looks at a byte with Peek and consumes it
 * with Take; that is how the blank or line end after a number stays for the next call.
 */
#include <lab48/keyboard.hpp>

#include <array>
#include <limits>
#include <optional>
#include <string_view>

#include <lab48/text_io.hpp>

namespace lab {

namespace {

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// An integer's digits, with an optional sign; empty when there are none, or
// when the magnitude is beyond 64 bits.
struct Whole {
  bool negative;
  std::uint64_t magnitude;
};
std::optional<Whole> ParseWhole(std::string_view text) {
  Whole n{false, 0};
  std::size_t i = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) n.negative = text[i++] == '-';
  // Refuses an empty text and a lone sign.
  if (i == text.size()) return std::nullopt;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(text[i] - '0');
    // Tested before multiplying, since unsigned overflow would wrap unnoticed: after
    // 1844674407370955161 a digit 5 still fits 64 bits, a 6 does not.
    if (n.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    n.magnitude = n.magnitude * 10 + digit;
  }
  return n;
}

// The target is written only when the value fits I; on false it keeps its old value.
template <class I>
bool Store(const Whole& n, void* target) {
  using Limits = std::numeric_limits<I>;
  I value = 0;
  if (n.negative) {
    if constexpr (!Limits::is_signed) {
      // "-0" is accepted for an unsigned variable and stores 0.
      if (n.magnitude != 0) return false;
    } else {
      // The most negative value's magnitude is one more than the largest.
      if (n.magnitude > static_cast<std::uint64_t>(Limits::max()) + 1) return false;
      // Negated as unsigned, because the most negative 64-bit value has no positive counterpart:
      // "-128" for one byte passes the test with magnitude 128 and becomes -128.
      value = static_cast<I>(0 - static_cast<std::make_unsigned_t<I>>(n.magnitude));
    }
  } else {
    if (n.magnitude > static_cast<std::uint64_t>(Limits::max())) return false;
    value = static_cast<I>(n.magnitude);
  }
  *static_cast<I*>(target) = value;
  return true;
}

// The item keeps only size and signedness, so these pick the fixed-width type to store through;
// the default branch writes 8 bytes.
bool StoreInteger(const KeyboardItem& item, const Whole& n) {
  const bool is_signed = item.Which() == KeyboardItem::Kind::kSigned;
  switch (item.Size()) {
    case 1:
      return is_signed ? Store<std::int8_t>(n, item.Target()) : Store<std::uint8_t>(n, item.Target());
    case 2:
      return is_signed ? Store<std::int16_t>(n, item.Target()) : Store<std::uint16_t>(n, item.Target());
    case 4:
      return is_signed ? Store<std::int32_t>(n, item.Target()) : Store<std::uint32_t>(n, item.Target());
    default:
      return is_signed ? Store<std::int64_t>(n, item.Target()) : Store<std::uint64_t>(n, item.Target());
  }
}

void ReadItem(Keyboard& keyboard, const KeyboardItem& item, const SourcePlace& where) {
  switch (item.Which()) {
    // Arguments left at their defaults end here, so ReadLn() only ends a line.
    case KeyboardItem::Kind::kNone:
      return;
    case KeyboardItem::Kind::kText: {
      std::array<char, Keyboard::kLineLength> text;
      const std::size_t size = keyboard.ReadText(text, where);
      static_cast<std::string*>(item.Target())->assign(text.data(), size);
      return;
    }
    case KeyboardItem::Kind::kReal: {
      const std::optional<Real48> x = Real48::FromDecimal(keyboard.NumberText(where), where);
      if (!x) RunError(RunErrorCode::kInvalidNumericFormat, where);
      *static_cast<Real48*>(item.Target()) = *x;
      return;
    }
    case KeyboardItem::Kind::kSigned:
    case KeyboardItem::Kind::kUnsigned: {
      const std::optional<Whole> n = ParseWhole(keyboard.NumberText(where));
      if (!n || !StoreInteger(item, *n)) RunError(RunErrorCode::kInvalidNumericFormat, where);
      return;
    }
  }
}

}  // namespace

Keyboard& Keyboard::Standard() {
  // Built at the first call and kept, so the reader's state carries over between statements.
  static Keyboard keyboard{LineReader()};
  return keyboard;
}

std::size_t Keyboard::ReadText(std::span<char> dest, SourcePlace where) { return reader_.TakeText(dest, where); }

// The view points into number_ or a literal; the next call overwrites number_, so convert it
// first.
std::string_view Keyboard::NumberText(SourcePlace where) {
  int c;
  while ((c = reader_.Peek(where)) != LineReader::kEnd && (c == LineReader::kLineEnd || IsBlank(static_cast<char>(c)))) {
    reader_.Take(where);
  }
  if (c == LineReader::kEnd) RunError(RunErrorCode::kReadPastEnd, where);
  std::size_t size = 0;
  bool cut = false;
  // An overlong text is still taken to its end, so that its tail is not read as another number.
  for (; (c = reader_.Peek(where)) >= 0 && !IsBlank(static_cast<char>(c)); reader_.Take(where)) {
    if (size == number_.size()) cut = true;
    else number_[size++] = static_cast<char>(c);
  }
  // A text too long to hold is no number that fits any variable.
  return cut ? std::string_view("?") : std::string_view(number_.data(), size);
}

void Keyboard::EndLine(SourcePlace where) {
  while (reader_.Peek(where) >= 0) reader_.Take(where);
  reader_.Take(where);
}

// With "  " left after a number and "abc" on the next line, dest gets "abc"; with "  abc" left, it
// gets "  abc".
std::size_t Keyboard::ReadOwnLine(std::span<char> dest, SourcePlace where) {
  std::size_t kept = 0;
  if (reader_.InsideLine()) {
    // The blanks are kept as they come, in case the rest holds more.
    int c;
    for (; (c = reader_.Peek(where)) >= 0 && IsBlank(static_cast<char>(c)); reader_.Take(where)) {
      if (kept < dest.size()) dest[kept++] = static_cast<char>(c);
    }
    if (c < 0) {  // the line's end, or the input's
      reader_.Take(where);
      kept = 0;
    }
  }
  kept += ReadText(dest.subspan(kept), where);
  EndLine(where);
  return kept;
}

void Read(KeyboardItem a, KeyboardItem b, KeyboardItem c, KeyboardItem d, KeyboardItem e, KeyboardItem f,
          KeyboardItem g, KeyboardItem h, KeyboardItem i, KeyboardItem j, SourcePlace where) {
  Keyboard& keyboard = Keyboard::Standard();
  for (const KeyboardItem& item : {a, b, c, d, e, f, g, h, i, j}) ReadItem(keyboard, item, where);
}

void ReadLn(KeyboardItem a, KeyboardItem b, KeyboardItem c, KeyboardItem d, KeyboardItem e, KeyboardItem f,
            KeyboardItem g, KeyboardItem h, KeyboardItem i, KeyboardItem j, SourcePlace where) {
  // Passing where on makes an error name the caller's ReadLn.
  Read(a, b, c, d, e, f, g, h, i, j, where);
  Keyboard::Standard().EndLine(where);
}

}  // namespace lab
