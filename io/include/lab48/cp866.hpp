// Code page 866 at compile time: the system's texts stand in the sources as
// readable UTF-8 and are turned into the bytes the programs write by
// "текст"_cp866. A character that code page 866 lacks stops the build.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace lab {

namespace cp866_detail {

// Code points of bytes 0x80 to 0xFF.
inline constexpr std::array<char32_t, 128> kUpperHalf = {
    // 0x80: А .. Я
    0x410, 0x411, 0x412, 0x413, 0x414, 0x415, 0x416, 0x417, 0x418, 0x419, 0x41A, 0x41B, 0x41C, 0x41D, 0x41E,
    0x41F, 0x420, 0x421, 0x422, 0x423, 0x424, 0x425, 0x426, 0x427, 0x428, 0x429, 0x42A, 0x42B, 0x42C, 0x42D,
    0x42E, 0x42F,
    // 0xA0: а .. п
    0x430, 0x431, 0x432, 0x433, 0x434, 0x435, 0x436, 0x437, 0x438, 0x439, 0x43A, 0x43B, 0x43C, 0x43D, 0x43E,
    0x43F,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D,
    0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554,
    0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553,
    0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: р .. я
    0x440, 0x441, 0x442, 0x443, 0x444, 0x445, 0x446, 0x447, 0x448, 0x449, 0x44A, 0x44B, 0x44C, 0x44D, 0x44E,
    0x44F,
    // 0xF0: Ё ё Є є Ї ї Ў ў ° ∙ · √ № ¤ ■ and the no-break space
    0x401, 0x451, 0x404, 0x454, 0x407, 0x457, 0x40E, 0x45E, 0xB0, 0x2219, 0xB7, 0x221A, 0x2116, 0xA4, 0x25A0,
    0xA0};

// Decodes one UTF-8 sequence at text[i], advancing i. Malformed input throws,
// which at compile time is a build error.
constexpr char32_t NextCodePoint(const char* text, std::size_t size, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || i + length > size) throw "malformed UTF-8";
  char32_t c = lead & (0x7Fu >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) throw "malformed UTF-8";
    c = c << 6 | (byte(i + k) & 0x3Fu);
  }
  i += length;
  return c;
}

// A text of Write is a function argument, so its characters are values of a
// constant evaluation, which neither compiler prints in hexadecimal or as a
// text. Its refusal reads past the end of an array at the code point, which
// both print, in decimal (U+20AC, the euro sign, is 8364), with the line that
// reads.
struct CodePointIsNotInCodePage866 {
  bool refused;
};
inline constexpr CodePointIsNotInCodePage866 kCharacter[1] = {};
constexpr void RefuseCharacter(char32_t code_point) {
  if (!kCharacter[code_point].refused) throw "refused";  // a character outside code page 866: its code point is the number above, in decimal
}

// A "..."_cp866 text is a template argument, so a refused character can be
// spelled into the arguments of a deleted function, which both compilers print:
// CharacterOutsideCodePage866<'U', '+', '2', '0', 'A', 'C'>.
template <char... CodePoint>
void CharacterOutsideCodePage866() = delete;

constexpr std::size_t HexDigits(char32_t c) { return c > 0xFFFFF ? 6 : c > 0xFFFF ? 5 : 4; }

constexpr char Spelled(char32_t c, std::size_t i) {
  if (i < 2) return "U+"[i];
  return "0123456789ABCDEF"[(c >> 4 * (HexDigits(c) + 1 - i)) & 0xF];
}

constexpr bool InCodePage866(char32_t c) {
  return c < 0x80 || std::find(kUpperHalf.begin(), kUpperHalf.end(), c) != kUpperHalf.end();
}

constexpr unsigned char Encode(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  const auto* const found = std::find(kUpperHalf.begin(), kUpperHalf.end(), c);
  if (found == kUpperHalf.end()) RefuseCharacter(c);
  return static_cast<unsigned char>(0x80 + (found - kUpperHalf.begin()));
}

template <std::size_t N>
struct Utf8Literal {
  constexpr Utf8Literal(const char (&s)[N]) { std::copy_n(s, N, text); }  // implicit by design
  char text[N];
  static constexpr std::size_t kSize = N - 1;  // without the terminating NUL

  constexpr std::size_t CodePoints() const {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kSize; ++count) NextCodePoint(text, kSize, i);
    return count;
  }

  // The first character that code page 866 lacks, or 0.
  constexpr char32_t Refused() const {
    for (std::size_t i = 0; i < kSize;) {
      const char32_t c = NextCodePoint(text, kSize, i);
      if (!InCodePage866(c)) return c;
    }
    return 0;
  }
};

}  // namespace cp866_detail

// The code page 866 bytes of a text; converts to std::string_view.
template <std::size_t N>
struct Cp866Text {
  std::array<char, N> bytes;
  constexpr std::string_view View() const { return {bytes.data(), N}; }
  constexpr operator std::string_view() const { return View(); }  // used as a view throughout
};

inline namespace literals {

template <cp866_detail::Utf8Literal S>
consteval auto operator""_cp866() {
  if constexpr (constexpr char32_t kRefused = S.Refused(); kRefused != 0) {
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      cp866_detail::CharacterOutsideCodePage866<cp866_detail::Spelled(kRefused, I)...>();
    }(std::make_index_sequence<cp866_detail::HexDigits(kRefused) + 2>{});
    return Cp866Text<0>{};
  } else {
    Cp866Text<S.CodePoints()> out{};
    std::size_t i = 0;
    for (auto& b : out.bytes) {
      b = static_cast<char>(cp866_detail::Encode(cp866_detail::NextCodePoint(S.text, S.kSize, i)));
    }
    return out;
  }
}

}  // namespace literals

}  // namespace lab
