// Seeded decimal texts for the tests of the decimal conversion, the same on
// every platform (an integer generator and digit arithmetic only): random
// decimals of 1 to 40 digits written every way a decimal can be, with leading
// places over the whole range of Real48 and beyond it, and the exact half-way
// points between neighbouring Real48 values, with texts just above and below
// them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace lab::testing {

class DecimalTexts {
 public:
  explicit DecimalTexts(std::uint64_t seed) : state_(seed) {}

  // The i-th text: three of eight random, one beyond the range, two half-way
  // points and two of their neighbours.
  std::string Next(long i) {
    switch (i % 8) {
      case 0:
      case 1:
      case 2: return Random(Between(-42, 41));
      case 3: return Beyond();
      case 4:
      case 5: return HalfWay(0);
      default: return HalfWay(Coin() ? 1 : -1);
    }
  }

  // SplitMix64: fixed by its definition, unlike the standard distributions.
  std::uint64_t Next64() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  int Between(int lo, int hi) {
    return lo + static_cast<int>((Next64() >> 32) % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Coin() { return (Next64() >> 63) != 0; }

 private:
  // Digits d1 d2 ... (d1 not 0 unless all are) written with the value
  // 0.d1d2... * 10^(leading + 1), in one of the ways a decimal can be written.
  std::string Write(const std::string& digits, long leading) {
    std::string text;
    const int sign = Between(0, 3);
    if (sign == 1) text += '-';
    if (sign == 2) text += '+';
    const long size = static_cast<long>(digits.size());
    // The point after `point` digits, the exponent making up the rest.
    long point = 0;
    switch (Between(0, 3)) {
      case 0: point = 1; break;                                         // d.ddd e n
      case 1: point = Between(0, static_cast<int>(size)); break;        // dd.dd e n, .dddd e n, dddd e n
      default: point = std::clamp(leading + 1, -45L, size + 45);        // no exponent where it fits
    }
    const long exponent = leading + 1 - point;
    if (point <= 0) {
      text += Coin() ? "0." : ".";
      text.append(static_cast<std::size_t>(-point), '0');
      text += digits;
    } else if (point >= size) {
      text += digits;
      text.append(static_cast<std::size_t>(point - size), '0');
      if (Coin()) text += '.';
    } else {
      text += digits.substr(0, static_cast<std::size_t>(point)) + '.' + digits.substr(static_cast<std::size_t>(point));
    }
    if (exponent != 0 || Between(0, 7) == 0) {
      text += Coin() ? 'e' : 'E';
      if (exponent >= 0 && Coin()) text += '+';
      text += std::to_string(exponent);
    }
    return text;
  }

  std::string Random(long leading) {
    const int count = Between(1, 40);
    std::string digits;
    for (int d = 0; d < count; ++d) digits += static_cast<char>('0' + Between(d == 0 ? 1 : 0, 9));
    if (Between(0, 7) == 0) digits.insert(0, static_cast<std::size_t>(Between(1, 3)), '0');  // leading zeros
    const long zeros = static_cast<long>(digits.find_first_not_of('0'));
    return Write(digits, leading + zeros);
  }

  // Far above or below the range, or a long run of zeros, or a huge exponent.
  std::string Beyond() {
    switch (Between(0, 3)) {
      case 0: return Random(Between(39, 400));
      case 1: return Random(Between(-400, -40));
      case 2: return Random(Coin() ? Between(36, 41) : Between(-42, -37));  // both ends of the range
      default: {
        std::string text = Coin() ? "0." : "1";
        text.append(static_cast<std::size_t>(Between(0, 60)), '0');
        text += '1';
        // (Longer exponents are in the unit tests: MPFR reads an exponent
        // beyond its long's range wrongly.)
        text += Coin() ? "e999999999" : "e-999999999";
        return text;
      }
    }
  }

  // A half-way point m 2^k between two neighbouring Real48 values (m odd, of 41
  // bits), in a binade from just below 2^-128 to the top one, whose upper half-
  // way point is where overflow starts. side 0: exactly; 1: a little above
  // (digits added after it); -1: a little below (cut, or one less at its end).
  std::string HalfWay(int side) {
    const int binade = Coin() ? Between(-129, 126) : (Coin() ? Between(-129, -120) : Between(115, 126));
    const std::uint64_t m = (std::uint64_t{1} << 40) | (Next64() >> 24) | 1;
    const int k = binade - 40;
    // The exact digits of m 2^k: m 2^k itself, or m 5^-k with the point -k
    // places from its right.
    std::vector<int> value;  // least significant digit first
    for (std::uint64_t v = m; v != 0; v /= 10) value.push_back(static_cast<int>(v % 10));
    for (int n = 0; n < (k >= 0 ? k : -k); ++n) {
      int carry = 0;
      for (int& d : value) {
        const int t = d * (k >= 0 ? 2 : 5) + carry;
        d = t % 10;
        carry = t / 10;
      }
      for (; carry != 0; carry /= 10) value.push_back(carry % 10);
    }
    std::string digits;
    for (auto d = value.rbegin(); d != value.rend(); ++d) digits += static_cast<char>('0' + *d);
    const long leading = static_cast<long>(digits.size()) - 1 - (k >= 0 ? 0 : -k);
    digits.erase(digits.find_last_not_of('0') + 1);
    if (side > 0) {
      digits.append(static_cast<std::size_t>(Between(0, 30)), '0');
      digits += static_cast<char>('1' + Between(0, 8));
    } else if (side < 0) {
      if (Coin() && digits.size() > 1) {
        digits.resize(static_cast<std::size_t>(Between(1, static_cast<int>(digits.size()) - 1)));
      } else {
        // One less in the last place: ...d0 becomes ...(d-1)9... with nines after.
        digits.append(static_cast<std::size_t>(Between(0, 10)), '0');
        std::size_t at = digits.size() - 1;
        while (digits[at] == '0') digits[at--] = '9';
        --digits[at];
        digits += '9';
      }
      if (digits[0] == '0') return Write(digits.substr(1) + '1', leading - 1);
    }
    return Write(digits, leading);
  }

  std::uint64_t state_;
};

}  // namespace lab::testing
