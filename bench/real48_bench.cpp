// Each Real48 operation beside its double counterpart, in the same run: as a
// dependent chain (latency) and over independent operands (throughput).
// Names are <operation>/<type>/<latency|throughput>; bench/ratios prints the
// Real48 : double ratio of each pair.
#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <lab48/real48.hpp>
#include <lab48/real48_stages.hpp>
#include <lab48/text_form.hpp>

namespace lab {
namespace {

constexpr std::size_t kOperands = 1024;

// Keeps a chain from being folded: its value must be in a register of its own
// kind at each step, with nothing in between. (benchmark::DoNotOptimize lets
// GCC 12 start a double chain from a stack slot that was never written.)
inline void Opaque(double& x) { asm volatile("" : "+x"(x)); }
inline void Opaque(Real48& x) {
  double v = std::bit_cast<double>(x);
  asm volatile("" : "+x"(v));
  x = std::bit_cast<Real48>(v);
}

// Arguments in [lo, hi), as Real48 values, the same for both types.
std::array<double, kOperands> Arguments(double lo, double hi, unsigned seed) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> pick(lo, hi);
  std::array<double, kOperands> out{};
  for (double& v : out) v = Real48::FromDouble(pick(random)).ToDouble();
  return out;
}

template <class T>
T As(double v) {
  if constexpr (std::is_same_v<T, Real48>) {
    return Real48::FromDouble(v);
  } else {
    return v;
  }
}

// The operations in the two types, written once.
struct Add {
  template <class T> static T Apply(T x, T y) { return x + y; }
};
struct Subtract {
  template <class T> static T Apply(T x, T y) { return x - y; }
};
struct Multiply {
  template <class T> static T Apply(T x, T y) { return x * y; }
};
struct Divide {
  template <class T> static T Apply(T x, T y) { return x / y; }
};

// The floor of the design: the double operation and the rounding of the common
// path (half a unit added, the dropped bits cut, in the floating-point
// register), without the test that sends the rare results to the cold side.
// What Real48's + - * cost beyond it is that test's.
template <class T, class Double>
T Floor(T x, T y, Double op) {
  if constexpr (std::is_same_v<T, Real48>) {
    return real48_detail::Access::Make(real48_detail::RoundAway(op(x.ToDouble(), y.ToDouble())));
  } else {
    return op(x, y);
  }
}
struct AddFloor {
  template <class T> static T Apply(T x, T y) { return Floor(x, y, [](double a, double b) { return a + b; }); }
};
struct MultiplyFloor {
  template <class T> static T Apply(T x, T y) { return Floor(x, y, [](double a, double b) { return a * b; }); }
};
// The same for ÷, whose own target lies below it where the rounding's two steps
// cost more than a fifth of a division.
struct DivideFloor {
  template <class T> static T Apply(T x, T y) { return Floor(x, y, [](double a, double b) { return a / b; }); }
};

// x := x op c, with c rounding every step; x drifts by about 2^-20 a step and
// starts again after 2^20 steps, well inside the range.
template <class T, class Op>
void Latency(benchmark::State& state) {
  constexpr bool kMultiplicative =
      std::is_same_v<Op, Multiply> || std::is_same_v<Op, Divide> || std::is_same_v<Op, MultiplyFloor> ||
                                 std::is_same_v<Op, DivideFloor>;
  const T c = As<T>(kMultiplicative ? 1 + 0x1.3579bdfp-21 : 0x1.3579bdf0246p-21);
  T x = As<T>(1.5);
  std::size_t n = 0;
  for (auto _ : state) {
    x = Op::Apply(x, c);
    if (++n == (1u << 20)) {
      x = As<T>(1.5);
      n = 0;
    }
    Opaque(x);
  }
}

// The operands and results of a throughput run. Arrays 8 KiB apart would meet in
// the same place of every 4 KiB page, and their loads would wait for the
// stores of the other ("4K aliasing"), by chance of where the stack lies; the
// gaps keep them apart.
template <class T>
struct Lanes {
  alignas(64) std::array<T, kOperands> x{};
  std::array<T, 8> gap1{};
  std::array<T, kOperands> y{};
  std::array<T, 16> gap2{};
  std::array<T, kOperands> r{};
};

template <class T, class Op>
void Throughput(benchmark::State& state) {
  const auto a = Arguments(0.5, 2, 1), b = Arguments(0.5, 2, 2);
  Lanes<T> lanes;
  auto& [x, gap1, y, gap2, r] = lanes;
  for (std::size_t i = 0; i < kOperands; ++i) {
    x[i] = As<T>(a[i]);
    y[i] = As<T>(b[i]);
  }
  for (auto _ : state) {
    for (std::size_t i = 0; i < kOperands; ++i) r[i] = Op::Apply(x[i], y[i]);
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kOperands));
}

// The standard functions, over 65,536 arguments drawn from each function's
// range, so that neither the branch predictor nor the caches learn the paths of
// either side. Throughput: each argument in turn, independently. Latency: the
// next argument is chosen by the last result, through an index that depends on
// its bits (an opaque zero mask keeps it from being computed ahead), so that
// calls follow one another with nothing but an integer and, an add and a load
// between them, the same for both types, and the chain never settles.
constexpr std::size_t kArguments = 65536;

struct SinF {
  static double Of(double x) { return std::sin(x); }
  static Real48 Of(Real48 x) { return Sin(x); }
  static constexpr double kLo = -10, kHi = 10;
};
struct CosF {
  static double Of(double x) { return std::cos(x); }
  static Real48 Of(Real48 x) { return Cos(x); }
  static constexpr double kLo = -10, kHi = 10;
};
struct ArcTanF {
  static double Of(double x) { return std::atan(x); }
  static Real48 Of(Real48 x) { return ArcTan(x); }
  static constexpr double kLo = -8, kHi = 8;
};
struct LnF {
  static double Of(double x) { return std::log(x); }
  static Real48 Of(Real48 x) { return Ln(x); }
  static constexpr double kLo = 0.001, kHi = 1000;
};
struct ExpF {
  static double Of(double x) { return std::exp(x); }
  static Real48 Of(Real48 x) { return Exp(x); }
  static constexpr double kLo = -20, kHi = 20;
};
struct SqrtF {
  static double Of(double x) { return std::sqrt(x); }
  static Real48 Of(Real48 x) { return Sqrt(x); }
  static constexpr double kLo = 0.001, kHi = 1000;
};

template <class T>
std::vector<T> FunctionArguments(double lo, double hi) {
  std::mt19937_64 random(5);
  std::uniform_real_distribution<double> pick(lo, hi);
  std::vector<T> out(kArguments);
  for (T& v : out) v = As<T>(Real48::FromDouble(pick(random)).ToDouble());
  return out;
}

std::uint64_t BitsOf(double x) { return std::bit_cast<std::uint64_t>(x); }
std::uint64_t BitsOf(Real48 x) { return std::bit_cast<std::uint64_t>(x.ToDouble()); }

template <class T, class F>
void FunctionLatency(benchmark::State& state) {
  const std::vector<T> a = FunctionArguments<T>(F::kLo, F::kHi);
  std::uint64_t zero = 0;
  asm volatile("" : "+r"(zero));
  std::size_t i = 0;
  T x = a[0];
  for (auto _ : state) {
    const T y = F::Of(x);
    i = (i + 1 + static_cast<std::size_t>(BitsOf(y) & zero)) & (kArguments - 1);
    x = a[i];
  }
  benchmark::DoNotOptimize(x);
}

template <class T, class F>
void FunctionThroughput(benchmark::State& state) {
  const std::vector<T> a = FunctionArguments<T>(F::kLo, F::kHi);
  std::vector<T> r(kArguments);
  for (auto _ : state) {
    for (std::size_t i = 0; i < kArguments; ++i) r[i] = F::Of(a[i]);
    benchmark::DoNotOptimize(r.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kArguments));
}

// A call whose double core cannot decide: the stages after it, over arguments
// found so, one after another.
template <class F, real48_detail::Function kF>
void LeavingTheCore(benchmark::State& state) {
  std::mt19937_64 random(6);
  std::uniform_real_distribution<double> pick(F::kLo, F::kHi);
  std::vector<Real48> a;
  while (a.size() < 4096) {
    const double x = Real48::FromDouble(pick(random)).ToDouble();
    if (!real48_detail::CoreDecides(kF, x)) a.push_back(Real48::FromDouble(x));
  }
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(F::Of(a[i]));
    i = (i + 1) & 4095;
  }
}

// The fixed-point form with 11 decimals, as lab_a prints answers, against
// snprintf's "%.11f" of the same values.
void FixedTextReal48(benchmark::State& state) {
  const auto a = Arguments(0.001, 500, 4);
  std::size_t i = 0, total = 0;
  for (auto _ : state) {
    const FieldText text = FixedText(Real48::FromDouble(a[i]), 5, 15);
    total += text.Number().size();
    i = (i + 1) % kOperands;
  }
  benchmark::DoNotOptimize(total);
}

void FixedTextSnprintf(benchmark::State& state) {
  const auto a = Arguments(0.001, 500, 4);
  std::size_t i = 0, total = 0;
  char buffer[64];
  for (auto _ : state) {
    total += static_cast<std::size_t>(std::snprintf(buffer, sizeof buffer, "%.11f", a[i]));
    i = (i + 1) % kOperands;
  }
  benchmark::DoNotOptimize(total);
}

#define LAB_OPERATION(Op, name)                                                  \
  BENCHMARK(Latency<Real48, Op>)->Name(name "/real48/latency");                \
  BENCHMARK(Latency<double, Op>)->Name(name "/double/latency");                \
  BENCHMARK(Throughput<Real48, Op>)->Name(name "/real48/throughput");          \
  BENCHMARK(Throughput<double, Op>)->Name(name "/double/throughput")

#define LAB_FUNCTION(F, name)                                                    \
  BENCHMARK(FunctionLatency<Real48, F>)->Name(name "/real48/latency");         \
  BENCHMARK(FunctionLatency<double, F>)->Name(name "/double/latency");         \
  BENCHMARK(FunctionThroughput<Real48, F>)->Name(name "/real48/throughput");   \
  BENCHMARK(FunctionThroughput<double, F>)->Name(name "/double/throughput")

LAB_OPERATION(Add, "add");
LAB_OPERATION(Subtract, "subtract");
LAB_OPERATION(Multiply, "multiply");
LAB_OPERATION(Divide, "divide");
LAB_OPERATION(AddFloor, "add_floor");
LAB_OPERATION(MultiplyFloor, "multiply_floor");
LAB_OPERATION(DivideFloor, "divide_floor");
LAB_FUNCTION(SqrtF, "sqrt");
BENCHMARK(LeavingTheCore<SinF, real48_detail::Function::kSin>)->Name("sin/real48/leaving_core");
BENCHMARK(LeavingTheCore<CosF, real48_detail::Function::kCos>)->Name("cos/real48/leaving_core");
BENCHMARK(LeavingTheCore<ArcTanF, real48_detail::Function::kArcTan>)->Name("arctan/real48/leaving_core");
BENCHMARK(LeavingTheCore<LnF, real48_detail::Function::kLn>)->Name("ln/real48/leaving_core");
BENCHMARK(LeavingTheCore<ExpF, real48_detail::Function::kExp>)->Name("exp/real48/leaving_core");
LAB_FUNCTION(SinF, "sin");
LAB_FUNCTION(CosF, "cos");
LAB_FUNCTION(ArcTanF, "arctan");
LAB_FUNCTION(LnF, "ln");
LAB_FUNCTION(ExpF, "exp");
BENCHMARK(FixedTextReal48)->Name("fixed_text/real48/single");
BENCHMARK(FixedTextSnprintf)->Name("fixed_text/double/single");

}  // namespace
}  // namespace lab

BENCHMARK_MAIN();
