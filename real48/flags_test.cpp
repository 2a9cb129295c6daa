// Real48's inline arithmetic built with a compiler flag that changes double
// arithmetic (the test's build gives it): every result must be the library's,
// whose own code is built without such flags. Exits 0 when all agree; with the
// argument "overflow", ends with run-time error 205 from an overflowing sum.
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <lab48/real48.hpp>

namespace {

using lab::Real48;
namespace detail = lab::real48_detail;

std::uint64_t state = 0x9E3779B97F4A7C15u;

std::uint64_t Next() {  // splitmix64
  std::uint64_t z = (state += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// A Real48 of random sign and fraction, with exponent byte e.
Real48 Random(int e) {
  const std::uint64_t r = Next();
  Real48::Bytes b{};
  b[0] = static_cast<std::uint8_t>(e);
  for (int i = 1; i < 6; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(r >> (8 * i));
  return Real48::FromBytes(b);
}

// 2^(k-40) (1 - 2^-j) of random sign for the exponent k of x (2^k <= |x| < 2^(k+1)),
// 13 <= j <= 40: half a unit of x's last place, less a little, so that the
// double sum x + y is half-way and only its remainder tells which way to round.
Real48 NearHalfUnit(Real48 x) {
  const std::uint64_t r = Next();
  const int j = 13 + static_cast<int>(r % 28);
  const std::uint64_t f = (std::uint64_t{1} << 39) - (std::uint64_t{1} << (40 - j));
  Real48::Bytes b{};
  b[0] = static_cast<std::uint8_t>(x.ToBytes()[0] - 41);
  for (int i = 1; i < 6; ++i) b[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(f >> (8 * (i - 1)));
  b[5] = static_cast<std::uint8_t>(b[5] | ((r >> 32) & 0x80));
  return Real48::FromBytes(b);
}

// Keeps the compiler from folding a value it knows.
Real48 Opaque(Real48 x) {
  asm volatile("" : "+m"(x));
  return x;
}

int failures = 0;

void Check(const char* what, Real48 got, double want, double x, double y) {
  // As bits: a comparison of doubles is itself open to the flags.
  if (std::bit_cast<std::uint64_t>(got.ToDouble()) == std::bit_cast<std::uint64_t>(want)) return;
  if (++failures <= 10) std::printf("%s(%a, %a): %a, not %a\n", what, x, y, got.ToDouble(), want);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace lab::literals;
  if (argc > 1 && std::strcmp(argv[1], "overflow") == 0) {
    const Real48 big = Opaque(Real48::FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
    std::printf("%a\n", (big + big).ToDouble());  // 205 here
    return 0;
  }

  // The sum just below the half-way point above 1: a reassociated remainder
  // (TwoSum's, folded to zero) rounds it up.
  const Real48 one = Opaque(Real48(1));
  const Real48 below = Opaque(Real48::FromDouble(0x1p-40 - 0x1p-80));
  Check("sum", one + below, 1, 1, below.ToDouble());
  Check("difference", one - (-below), 1, 1, -below.ToDouble());

  // Random operands, the second's exponent near the first's, so that
  // cancellation is common; every other one makes a half-way double sum.
  constexpr int kCases = 200000;
  for (int i = 0; i < kCases; ++i) {
    const int e = 70 + static_cast<int>(Next() % 121);  // products stay in range
    const Real48 a = Opaque(Random(e));
    const Real48 b = Opaque(i % 2 == 0 ? Random(e - static_cast<int>(Next() % 56)) : NearHalfUnit(a));
    const double x = a.ToDouble(), y = b.ToDouble();
    Check("sum", a + b, detail::SlowSum(x, y), x, y);
    Check("difference", a - b, detail::SlowSum(x, -y), x, -y);
    Check("product", a * b, detail::SlowProduct(x, y), x, y);
    Check("quotient", a / b, detail::SlowQuotient(x, y), x, y);
    const Real48 m = Abs(a);
    Check("sqrt", Sqrt(m), detail::RoundedSqrt(m.ToDouble()), m.ToDouble(), 0);
    Real48 acc = a;
    acc += b;
    acc *= b;
    Check("chain", acc, detail::SlowProduct(detail::SlowSum(x, y), y), x, y);
  }
  if (failures != 0) {
    std::printf("%d of %d wrong\n", failures, 6 * kCases + 2);
    return 1;
  }
  std::printf("all %d agree\n", 6 * kCases + 2);
  return 0;
}
