#include <lab48/text_form.hpp>

#include <cmath>

#include <lab48/leading_digits.hpp>

namespace lab {

namespace {

// An unsigned integer of up to 256 bits, enough for M * 10^50 (M < 2^40), the
// largest product the digit generation forms.
class WideInteger {
 public:
  explicit WideInteger(std::uint64_t v) {
    limbs_[0] = static_cast<std::uint32_t>(v);
    limbs_[1] = static_cast<std::uint32_t>(v >> 32);
    used_ = limbs_[1] != 0 ? 2 : 1;
  }

  void Multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t t = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(t);
      carry = t >> 32;
    }
    if (carry != 0) limbs_[used_++] = static_cast<std::uint32_t>(carry);
  }

  // Floor division; as floor(floor(a / b) / c) = floor(a / (b c)), a large
  // divisor can be applied in parts.
  void Divide(std::uint32_t divisor) {
    std::uint64_t rest = 0;
    for (std::size_t i = used_; i-- > 0;) {
      const std::uint64_t t = rest << 32 | limbs_[i];
      limbs_[i] = static_cast<std::uint32_t>(t / divisor);
      rest = t % divisor;
    }
    Trim();
  }

  void ShiftLeft(int bits) {
    const std::size_t whole = static_cast<std::size_t>(bits) / 32;
    const unsigned part = static_cast<unsigned>(bits) % 32;
    for (std::size_t i = used_ + whole + 1; i-- > 0;) {
      const std::uint64_t high = i >= whole && i - whole < used_ ? limbs_[i - whole] : 0;
      const std::uint64_t low = i >= whole + 1 && i - whole - 1 < used_ ? limbs_[i - whole - 1] : 0;
      limbs_[i] = static_cast<std::uint32_t>(((high << 32 | low) << part) >> 32);
    }
    used_ += whole + 1;
    Trim();
  }

  void ShiftRight(int bits) {
    const std::size_t whole = static_cast<std::size_t>(bits) / 32;
    const unsigned part = static_cast<unsigned>(bits) % 32;
    for (std::size_t i = 0; i < used_; ++i) {
      const std::uint64_t low = i + whole < used_ ? limbs_[i + whole] : 0;
      const std::uint64_t high = i + whole + 1 < used_ ? limbs_[i + whole + 1] : 0;
      limbs_[i] = static_cast<std::uint32_t>((high << 32 | low) >> part);
    }
    Trim();
  }

  // The value, which the caller knows to be below 2^64.
  std::uint64_t Low64() const { return std::uint64_t{limbs_[1]} << 32 | limbs_[0]; }

 private:
  void Trim() {
    while (used_ > 1 && limbs_[used_ - 1] == 0) --used_;
  }

  std::array<std::uint32_t, 9> limbs_{};
  std::size_t used_ = 1;
};

constexpr std::uint64_t kTenTo11 = 100'000'000'000;
constexpr std::uint64_t kTenTo12 = 1'000'000'000'000;

constexpr std::uint32_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};

// floor(M * 2^q * 10^p) for the 40-bit significand M.
std::uint64_t ScaledDigits(std::uint64_t m, int q, int p) {
  WideInteger n(m);
  for (int left = p; left > 0; left -= 9) n.Multiply(kPowersOfTen[left >= 9 ? 9 : left]);
  if (q > 0) n.ShiftLeft(q);
  // p < 0 only for |x| >= 10^12, where q >= 0: no value is both divided and
  // shifted right, and a chain of floor divisions floors the whole quotient once.
  for (int left = -p; left > 0; left -= 9) n.Divide(kPowersOfTen[left >= 9 ? 9 : left]);
  if (q < 0) n.ShiftRight(-q);
  return n.Low64();
}

}  // namespace

LeadingDigits TwelveDigits(Real48 x) {
  const Real48::Bytes b = x.ToBytes();
  if (b[0] == 0) return {0, 0};
  // |x| = M * 2^q with M = 2^39 + f.
  std::uint64_t m = std::uint64_t{1} << 39 | (std::uint64_t{b[5]} & 0x7F) << 32;
  for (std::size_t i = 1; i <= 4; ++i) m |= std::uint64_t{b[i]} << (8 * (i - 1));
  const int q = b[0] - 168;
  // floor((q + 39) log10 2), 78913 / 2^18 a little above log10 2, is the
  // decimal exponent or one below it; the digit count settles it.
  int e = ((q + 39) * 78913) >> 18;
  for (;;) {
    const std::uint64_t digits = ScaledDigits(m, q, 11 - e);
    if (digits >= kTenTo12) {
      ++e;
    } else if (digits < kTenTo11) {
      --e;
    } else {
      return {digits, e};
    }
  }
}

FieldText FixedText(Real48 x, int width, int decimals) {
  const int places = decimals < 0 ? 0 : decimals > 11 ? 11 : decimals;
  const LeadingDigits lead = TwelveDigits(x);
  std::array<int, 12> d{};  // d[0] is D1
  std::uint64_t rest = lead.digits;
  for (std::size_t i = 12; i-- > 0;) {
    d[i] = static_cast<int>(rest % 10);
    rest /= 10;
  }
  int e = lead.exponent;

  // k digits, D1 .. Dk, reach down to the last printed place.
  int k = places + e + 1;
  if (k < 0) {
    d.fill(0);
  } else {
    if (k > 11) k = 11;
    if (d[static_cast<std::size_t>(k)] >= 5) {
      int i = k - 1;
      for (; i >= 0; --i) {
        auto& digit = d[static_cast<std::size_t>(i)];
        if (++digit < 10) break;
        digit = 0;
      }
      if (i < 0) {  // the carry ran out of D1
        d.fill(0);
        d[0] = 1;
        ++e;
        k = 1;
      }
    }
    for (std::size_t i = static_cast<std::size_t>(k); i < 12; ++i) d[i] = 0;
  }

  // Digit n of the sequence (n = 0 is D1); past the twelfth everything is 0.
  const auto digit = [&d](int n) { return static_cast<char>('0' + (n < 12 ? d[static_cast<std::size_t>(n)] : 0)); };
  FieldText text;
  if (x < Real48()) text.Push('-');
  if (e < 0) {
    text.Push('0');
  } else {
    for (int n = 0; n <= e; ++n) text.Push(digit(n));
  }
  if (places > 0) {
    text.Push('.');
    for (int n = 0; n < places; ++n) {
      // Decimal place n + 1 holds digit e + 1 + n of the sequence, or 0 before D1.
      const int index = e + 1 + n;
      text.Push(index < 0 ? '0' : digit(index));
    }
  }
  text.SetWidth(width);
  return text;
}

FieldText text_form_detail::IntegerDigits(bool negative, std::uint64_t magnitude, int width) {
  std::array<char, 20> reversed{};
  std::size_t count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  FieldText text;
  if (negative) text.Push('-');
  while (count > 0) text.Push(reversed[--count]);
  text.SetWidth(width);
  return text;
}

}  // namespace lab
