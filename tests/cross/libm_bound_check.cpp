// Measures the C library's functions against quadruple precision over the
// arguments Real48 hands them, and fails when a function this build trusts
// (kTrusted) breaks the bound its fast path assumes: a double function within
// kFunctionUlps units of the true value, a long double one within
// kLongDoubleUlps, sqrt correctly rounded, fma exact. A function not trusted is
// measured and shown only: its results come from quadruple precision.
//
// libm_bound_check [cases]: cases per function (default 200000); prints one line
// per function; exit status 1 when a trusted function is out of its bound.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "cases.hpp"
#include "real48_stages.hpp"

// GCC's quadruple-precision library, declared here: clang has no quadmath.h.
extern "C" {
lab::cross::Quad sinq(lab::cross::Quad);
lab::cross::Quad cosq(lab::cross::Quad);
lab::cross::Quad logq(lab::cross::Quad);
lab::cross::Quad expq(lab::cross::Quad);
lab::cross::Quad atanq(lab::cross::Quad);
lab::cross::Quad sqrtq(lab::cross::Quad);
lab::cross::Quad fabsq(lab::cross::Quad);
lab::cross::Quad frexpq(lab::cross::Quad, int*);
lab::cross::Quad ldexpq(lab::cross::Quad, int);
}

namespace lab::cross {
namespace {

using real48_detail::kTrusted;

// The error of y against the true value t in units in the last place of a
// format of `digits` significant bits, at t's binade.
double Units(Quad y, Quad t, int digits) {
  if (t == 0) return y == 0 ? 0 : HUGE_VAL;
  int exponent = 0;
  frexpq(t, &exponent);
  return static_cast<double>(fabsq(y - t) / ldexpq(1, exponent - digits));
}

enum class Domain { kAll, kPositive, kExp };

struct Function {
  const char* name;
  bool trusted_double, trusted_long_double;
  double (*in_double)(double);
  long double (*in_long_double)(long double);
  Quad (*in_quad)(Quad);
  Domain domain;
};

double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Log(double x) { return std::log(x); }
double Exp(double x) { return std::exp(x); }
double Atan(double x) { return std::atan(x); }
double Sqrt(double x) { return std::sqrt(x); }
long double SinL(long double x) { return std::sin(x); }
long double CosL(long double x) { return std::cos(x); }
long double LogL(long double x) { return std::log(x); }
long double ExpL(long double x) { return std::exp(x); }
long double AtanL(long double x) { return std::atan(x); }

// The arguments the fast paths see: every Real48 magnitude, and the hard classes.
double Argument(Cases& cases, const Function& f, long i) {
  switch (f.domain) {
    case Domain::kAll:
      switch (i % 6) {
        case 0: return cases.Any();
        case 1: return cases.Make(cases.Between(129, 200));  // 1 to 2^71
        case 2: return cases.Make(cases.Between(132, 134));  // 8 to 64
        case 3: return cases.NearHalfPiMultiple(cases.Between(1, 30));
        case 4: return cases.NearHalfPiMultiple(cases.Between(31, 60));
        default: return cases.Make(cases.Between(1, 129));  // below 1
      }
    case Domain::kPositive:
      switch (i % 3) {
        case 0: return cases.Any(true);
        case 1: return cases.Make(cases.Between(128, 130), 39, true);  // 0.5 to 4
        default: return 1.0 + std::ldexp(cases.Between(-4000, 4000), -39);  // near 1
      }
    case Domain::kExp: {
      const double limit = real48_detail::kExpLimit;
      switch (i % 3) {
        case 0: return cases.Make(cases.Between(1, 134));  // |x| < 64
        case 1: {
          const double v = cases.Make(135);  // 64 to the limit, or 32 to 64
          return std::fabs(v) < limit ? v : v / 2;
        }
        default: {
          const double below = limit - std::ldexp(cases.Between(1, 1 << 20), -33);
          return cases.Coin() ? below : -below;
        }
      }
    }
  }
  return 0;
}

// The largest error seen, and the smallest argument at which it broke the bound.
struct Worst {
  double bound;
  double units = 0;
  double at = 0;
  double first_out = HUGE_VAL;
  void Take(double u, double x) {
    if (u > units) {
      units = u;
      at = x;
    }
    if (u >= bound && std::fabs(x) < first_out) first_out = std::fabs(x);
  }
};

bool Report(const char* name, bool trusted, const Worst& worst) {
  const bool kept = worst.units < worst.bound;
  std::printf("%-6s %-11s bound %4.2f  measured %-9.3g at %-20a", name, trusted ? "trusted" : "not trusted",
              worst.bound, worst.units, worst.at);
  if (!kept) std::printf(" out from |x| = %a", worst.first_out);
  std::printf("%s\n", trusted && !kept ? "  TRUSTED BUT OUT OF BOUND" : "");
  return kept || !trusted;
}

// The residuals of the operations' cold paths, each exact in quadruple precision.
bool CheckFma(long count) {
  Cases cases(7);
  long wrong = 0;
  double at = 0;
  for (long i = 0; i < count; ++i) {
    const double a = cases.Make(cases.Between(30, 230)), b = cases.Make(cases.Between(30, 230));
    const double p = a * b, q = a / b, s = std::sqrt(std::fabs(a));
    const auto exact = [](double x, double y, double z) {
      return static_cast<double>(static_cast<Quad>(x) - static_cast<Quad>(y) * static_cast<Quad>(z));
    };
    const bool same = std::bit_cast<std::uint64_t>(std::fma(-a, b, p)) == std::bit_cast<std::uint64_t>(exact(p, a, b)) &&
                      std::bit_cast<std::uint64_t>(std::fma(-q, b, a)) == std::bit_cast<std::uint64_t>(exact(a, q, b)) &&
                      std::bit_cast<std::uint64_t>(std::fma(-s, s, std::fabs(a))) ==
                          std::bit_cast<std::uint64_t>(exact(std::fabs(a), s, s));
    if (!same && wrong++ == 0) at = a;
  }
  std::printf("%-6s %-11s residuals of * / sqrt: %ld of %ld inexact", "fma", kTrusted.fma ? "trusted" : "not trusted",
              wrong, count);
  if (wrong != 0) std::printf(", the first at a = %a", at);
  std::printf("%s\n", kTrusted.fma && wrong != 0 ? "  TRUSTED BUT OUT OF BOUND" : "");
  return wrong == 0 || !kTrusted.fma;
}

int Run(long count) {
  const Function functions[] = {
      {"sin", kTrusted.sin, kTrusted.sinl, Sin, SinL, sinq, Domain::kAll},
      {"cos", kTrusted.cos, kTrusted.cosl, Cos, CosL, cosq, Domain::kAll},
      {"log", kTrusted.log, kTrusted.logl, Log, LogL, logq, Domain::kPositive},
      {"exp", kTrusted.exp, kTrusted.expl, Exp, ExpL, expq, Domain::kExp},
      {"atan", kTrusted.atan, kTrusted.atanl, Atan, AtanL, atanq, Domain::kAll},
      {"sqrt", kTrusted.sqrt, kTrusted.sqrt, Sqrt, nullptr, sqrtq, Domain::kPositive},
  };
  bool kept = true;
  std::uint64_t seed = 1;
  for (const Function& f : functions) {
    Cases cases(seed++);
    // sqrt is trusted to round correctly: half a unit, and the quadruple
    // root's own error, far below 2^-40 units.
    const bool root = f.in_quad == sqrtq;
    Worst in_double{root ? 0.5 + 0x1p-40 : static_cast<double>(real48_detail::kFunctionUlps)};
    Worst in_long_double{static_cast<double>(real48_detail::kLongDoubleUlps)};
    for (long i = 0; i < count; ++i) {
      const double x = Argument(cases, f, i);
      const Quad t = f.in_quad(static_cast<Quad>(x));
      in_double.Take(Units(static_cast<Quad>(f.in_double(x)), t, 53), x);
      if (!root) in_long_double.Take(Units(static_cast<Quad>(f.in_long_double(x)), t, 64), x);
    }
    kept &= Report(f.name, f.trusted_double, in_double);
    if (!root) {
      char name[16];
      std::snprintf(name, sizeof name, "%sl", f.name);
      kept &= Report(name, f.trusted_long_double, in_long_double);
    }
  }
  kept &= CheckFma(count);
  return kept ? 0 : 1;
}

}  // namespace
}  // namespace lab::cross

int main(int argc, char** argv) {
  const long count = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 200000;
  if (count <= 0) {
    std::fprintf(stderr, "usage: libm_bound_check [cases per function]\n");
    return 2;
  }
  return lab::cross::Run(count);
}
