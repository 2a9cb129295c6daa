// The cross-platform differential of Real48: a seeded run of every operation and
// function, whose results must be the same bits on every platform.
//
//   real48_cross [seed [cases]]        one line per operation: name, cases, digest
//   real48_cross --dump NAME [seed [cases]]
//                                      one line per case of NAME: its index, the
//                                      arguments and the result, in hexadecimal
//
// The digest is FNV-1a over the results' bytes in order; where two platforms'
// digests differ, the dumps of that operation show the first case that does.
// No case makes a run-time error: operands are kept inside each domain.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <lab48/real48.hpp>
#include <lab48/text_form.hpp>

#include "decimal_texts.hpp"
#include "real48_cases.hpp"

namespace lab::cross {
namespace {

// One case after another: their results go into the digest, and in a dump each
// case becomes a line.
class Record {
 public:
  explicit Record(bool dump) : dump_(dump) {}

  void Start(long index) {
    size_ = 0;
    if (dump_) Hex(static_cast<std::uint64_t>(index), 8, false);
  }
  void Argument(double x) {
    if (dump_) Hex(std::bit_cast<std::uint64_t>(x), 16);
  }
  void Argument(std::int64_t n) {
    if (dump_) Hex(static_cast<std::uint64_t>(n), 16);
  }
  void Argument(std::string_view text) {
    if (!dump_) return;
    Put(' ');
    for (char c : text) Put(c);
  }

  void Result(Real48 x) {
    const Real48::Bytes b = x.ToBytes();
    Mark();
    for (std::uint8_t byte : b) {
      Digest(byte);
      if (dump_) Hex(byte, 2, false);
    }
    End();
  }
  void Result(std::int32_t n) {
    Mark();
    for (int i = 0; i < 4; ++i) Digest(static_cast<std::uint8_t>(static_cast<std::uint32_t>(n) >> (8 * i)));
    if (dump_) Hex(static_cast<std::uint32_t>(n), 8, false);
    End();
  }
  void Result(std::string_view text) {
    Mark();
    for (char c : text) {
      Digest(static_cast<std::uint8_t>(c));
      if (dump_) Put(c);
    }
    Digest(0);
    if (dump_) Put('|');
    End();
  }
  void NoResult() {
    Mark();
    Digest(0xFF);
    if (dump_) Put('-');
    End();
  }

  std::uint64_t digest() const { return digest_; }

 private:
  void Digest(std::uint8_t byte) { digest_ = (digest_ ^ byte) * 0x100000001B3u; }
  void Put(char c) {
    if (size_ < line_.size()) line_[size_++] = c;
  }
  void Hex(std::uint64_t v, int digits, bool blank = true) {
    if (blank) Put(' ');
    for (int i = digits; i-- > 0;) Put("0123456789abcdef"[(v >> (4 * i)) & 0xF]);
  }
  void Mark() {
    if (dump_) Put(' '), Put('='), Put(' ');
  }
  void End() {
    if (!dump_) return;
    Put('\n');
    if (std::fwrite(line_.data(), 1, size_, stdout) != size_) {
      std::perror("real48_cross: stdout");
      std::exit(1);
    }
  }

  bool dump_;
  std::array<char, 256> line_{};
  std::size_t size_ = 0;
  std::uint64_t digest_ = 0xCBF29CE484222325u;
};

using testing::Real48Cases;
using real48_detail::Function;

Real48 R(double x) { return Real48::FromDouble(x); }

void RunCase(std::string_view op, Real48Cases& cases, testing::DecimalTexts& texts, long i, Record& record) {
  if (op == "add" || op == "sub") {
    const auto [x, y] = SumOperands(cases, i, true);
    record.Argument(x), record.Argument(y);
    record.Result(op == "add" ? R(x) + R(y) : R(x) - R(y));
  } else if (op == "mul" || op == "div") {
    const auto [x, y] = ProductOperands(cases, i, op == "div", true);
    record.Argument(x), record.Argument(y);
    record.Result(op == "mul" ? R(x) * R(y) : R(x) / R(y));
  } else if (op == "sqr") {
    const double x = i % 2 == 0 ? cases.Make(cases.Between(1, 190)) : cases.Short(1, 190, 21);
    record.Argument(x);
    record.Result(Sqr(R(x)));
  } else if (op == "sqrt") {
    double x = cases.Any(true);
    if (i % 2 != 0) {  // squares of short significands and their neighbours
      const double root = cases.Short(70, 190, 20, true);
      x = Real48Cases::Neighbour(R(root * root).ToDouble(), cases.Between(-2, 2));
    }
    if (i % 1000 == 0) x = 0;
    record.Argument(x);
    record.Result(Sqrt(R(x)));
  } else if (op == "sin" || op == "cos") {
    const double x = i % 1000 == 0 ? 0 : FunctionArgument(cases, Function::kSin, i);
    record.Argument(x);
    record.Result(op == "sin" ? Sin(R(x)) : Cos(R(x)));
  } else if (op == "ln") {
    const double x = FunctionArgument(cases, Function::kLn, i);
    record.Argument(x);
    record.Result(Ln(R(x)));
  } else if (op == "exp") {
    const double x = i % 1000 == 0 ? 0 : FunctionArgument(cases, Function::kExp, i);
    record.Argument(x);
    record.Result(Exp(R(x)));
  } else if (op == "int" || op == "frac") {
    const double x = IntegerPartArgument(cases, i, false);
    record.Argument(x);
    record.Result(op == "int" ? Int(R(x)) : Frac(R(x)));
  } else if (op == "trunc") {
    const double x = IntegerPartArgument(cases, i, true);
    record.Argument(x);
    record.Result(Trunc(R(x)));
  } else if (op == "round") {
    // Below 2^30, with halves: Round stops the program from 2^31 - 0.5 on.
    double x = IntegerPartArgument(cases, i, true);
    if (std::fabs(x) >= 0x1p30) x /= 2;
    record.Argument(x);
    record.Result(Round(R(x)));
  } else if (op == "atan") {
    const double x = i % 1000 == 0 ? 0 : FunctionArgument(cases, Function::kArcTan, i);
    record.Argument(x);
    record.Result(ArcTan(R(x)));
  } else if (op == "integer64") {
    // 64-bit integers of every length, converted as integers mix with reals.
    const int length = cases.Between(0, 63);
    const auto magnitude = static_cast<std::int64_t>(cases.Bits(length));
    const std::int64_t n = cases.Coin() ? magnitude : -magnitude;
    record.Argument(n);
    record.Result(Real48(n));
  } else if (op == "double") {
    const double x = DoubleArgument(cases, i);
    record.Argument(x);
    record.Result(R(x));
  } else if (op == "extended") {
    // Sums in extended precision of 2 to 8 terms, of every magnitude and of
    // close ones (ties and cancellation at the 64th bit), rounded once.
    const int terms = cases.Between(2, 8);
    const int e = cases.Between(20, 230);
    Extended sum;
    for (int t = 0; t < terms; ++t) {
      const int exponent = i % 2 == 0 ? cases.Between(1, 250) : cases.Between(std::max(1, e - 70), e + 24);
      const double x = cases.Make(exponent);
      record.Argument(x);
      sum += R(x);
    }
    record.Result(Real48::FromExtended(sum));
  } else if (op == "fixed") {
    const double x = i % 2 == 0 ? cases.Any() : cases.Short(100, 170, 39);
    const int width = cases.Between(0, 20), decimals = cases.Between(0, 15);
    record.Argument(x), record.Argument(std::int64_t{width}), record.Argument(std::int64_t{decimals});
    record.Result(FixedText(R(x), width, decimals).ToString());
  } else if (op == "integer") {
    const auto n = static_cast<std::int16_t>(cases.Bits(16));
    const int width = cases.Between(0, 8);
    record.Argument(std::int64_t{n}), record.Argument(std::int64_t{width});
    record.Result(IntegerText(n, width).ToString());
  } else if (op == "decimal") {
    // The decimal conversion's own status: a text too large, which FromDecimal
    // would stop the program for, gives no result.
    const std::string text = texts.Next(i);
    record.Argument(text);
    const real48_detail::Decimal d = real48_detail::ParseDecimal(text);
    if (d.status == real48_detail::DecimalStatus::kValue) {
      record.Result(real48_detail::Access::Make(d.value));
    } else {
      record.NoResult();
    }
  }
}

constexpr std::string_view kOperations[] = {
    "add",   "sub",   "mul",   "div",       "sqr",    "sqrt",     "sin",   "cos",     "atan",   "ln",
    "exp",   "int",   "frac",  "trunc",     "round",  "integer64", "double", "extended", "fixed", "integer",
    "decimal"};

std::uint64_t Run(std::string_view op, std::uint64_t seed, long count, bool dump) {
  // Each operation has its own sequence, so that adding one changes no other.
  std::uint64_t op_seed = seed;
  for (char c : op) op_seed = op_seed * 131 + static_cast<unsigned char>(c);
  Real48Cases cases(op_seed);
  testing::DecimalTexts decimals(op_seed);
  Record record(dump);
  for (long i = 0; i < count; ++i) {
    record.Start(i);
    RunCase(op, cases, decimals, i, record);
  }
  return record.digest();
}

int Usage() {
  std::fputs("usage: real48_cross [seed [cases]]\n       real48_cross --dump NAME [seed [cases]]\n", stderr);
  return 2;
}

}  // namespace
}  // namespace lab::cross

int main(int argc, char** argv) {
  using namespace lab::cross;
  int next = 1;
  std::string_view dump;
  if (argc > 1 && std::strcmp(argv[1], "--dump") == 0) {
    if (argc < 3) return Usage();
    dump = argv[2];
    bool known = false;
    for (std::string_view op : kOperations) known |= op == dump;
    if (!known) return Usage();
    next = 3;
  }
  char* end = nullptr;
  const std::uint64_t seed = argc > next ? std::strtoull(argv[next], &end, 10) : 48;
  if (argc > next && *end != '\0') return Usage();
  const long count = argc > next + 1 ? std::strtol(argv[next + 1], &end, 10) : 1000000;
  if (argc > next + 1 && (*end != '\0' || count <= 0)) return Usage();
  if (argc > next + 2) return Usage();

  if (!dump.empty()) {
    Run(dump, seed, count, true);
  } else {
    for (std::string_view op : kOperations) {
      const std::uint64_t digest = Run(op, seed, count, false);
      std::printf("%-8.*s %ld %016llx\n", static_cast<int>(op.size()), op.data(), count,
                  static_cast<unsigned long long>(digest));
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::perror("real48_cross: stdout");
    return 1;
  }
  return 0;
}
