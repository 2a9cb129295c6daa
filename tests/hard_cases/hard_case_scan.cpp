// The scan for the hardest arguments of Sin, Cos, ArcTan, Ln and Exp: those whose
// double core result lies nearest a 40-bit rounding boundary. Each function's
// core is evaluated over `cases` arguments of its classes, across threads; the
// ones its quick test leaves to the later stages (within kCoreUlps units of a
// half-way point, about one in 900) are measured again with MPFR, and the `keep`
// nearest to a half-way point, relatively to the Real48 unit, are written as a
// header the MPFR differential reads. Each candidate's public result is also
// held to MPFR's on the way, and the stage that decides it is counted; the
// exit status is 1 if any differs.
//
//   hard_case_scan <cases per function> <threads> <keep> <header>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <lab48/real48.hpp>
#include <lab48/real48_stages.hpp>

#include "mpfr_real48.hpp"
#include "real48_cases.hpp"

namespace lab {
namespace {

using real48_detail::Function;
using testing::Real48Cases;

constexpr std::uint64_t kMargin = 4;  // the cores' quick test: kCoreUlps

struct Named {
  Function f;
  const char* name;
  const char* table;  // kScan<table>, and with the worst-case search's kWorst<table>, kHard<table>
  int (*mpfr)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
};
constexpr Named kFunctions[] = {{Function::kSin, "sin", "Sin", mpfr_sin},
                                {Function::kCos, "cos", "Cos", mpfr_cos},
                                {Function::kArcTan, "arctan", "ArcTan", mpfr_atan},
                                {Function::kLn, "ln", "Ln", mpfr_log},
                                {Function::kExp, "exp", "Exp", mpfr_exp}};

// The argument classes: random 40-bit significands over the exponents that
// reach the core (half of all), and the structured classes where rounding is
// hardest. Trivial arguments (those the wrapper answers) are drawn again.
double Draw(Real48Cases& c, Function f, std::uint64_t i) {
  const int k = static_cast<int>(i % 10);
  switch (f) {
    case Function::kSin:
    case Function::kCos:
      if (k < 4) return c.Make(c.Between(109, 149));              // 2^-20 to 2^20: Cody and Waite
      if (k < 5) return c.Make(c.Between(150, 255));              // to 2^127: the exact reduction
      if (k < 7) return c.Make(c.Between(129, 135));              // 1 to 64
      if (k < 9) return c.NearHalfPiMultiple(c.Between(1, 60));   // results near 0 and +-1
      return c.Short(109, 255, 20);                               // short significands
    case Function::kArcTan:
      if (k < 5) return c.Make(c.Between(109, 170));              // 2^-20 to 2^41
      if (k < 7) return c.Make(c.Between(122, 133));              // the table's range, 2^-7 to 16
      if (k < 9) return Real48Cases::Neighbour(c.Coin() ? 1.0 : -1.0, c.Between(-(1 << 24), 1 << 24));
      return c.Short(109, 170, 20);
    case Function::kLn:
      if (k < 5) return c.Make(c.Between(1, 255), 39, true);
      if (k < 7) return c.Make(c.Between(128, 130), 39, true);    // 0.5 to 4
      if (k < 9) return Real48Cases::Neighbour(1.0, c.Between(-(1 << 26), 1 << 26));  // near 1
      return c.Short(1, 255, 20, true);
    case Function::kExp: {
      double x;
      if (k < 5) {
        x = c.Make(c.Between(90, 135));                           // 2^-39 to 128
      } else if (k < 7) {
        x = c.Make(c.Between(128, 133));                          // 0.5 to 32
      } else if (k < 9) {
        const double below = real48_detail::kExpLimit - std::ldexp(c.Between(1, 1 << 26), -33);
        x = c.Coin() ? below : -below;                            // both ends of the range
      } else {
        x = c.Short(90, 135, 20);
      }
      return x;
    }
  }
  return 1;
}

bool Trivial(Function f, double x) {
  const double a = std::fabs(x);
  if (f == Function::kLn) return x <= 0 || x == 1;
  if (f == Function::kExp) return a >= real48_detail::kExpLimit || x < -88.72;  // results outside the range
  return a < 0x1p-20;
}

// The core result's distance to the nearest half-way point, in units of its
// last place; -1 where the core gave way.
long CoreDistance(Function f, double x) {
  const real48_detail::CoreResult r = real48_detail::Core(f, x);
  if (r.declined) return -1;
  const std::uint64_t dropped = std::bit_cast<std::uint64_t>(r.value) & real48_detail::kDroppedMask;
  return std::labs(static_cast<long>(dropped) - static_cast<long>(real48_detail::kHalf));
}

struct Candidate {
  double x;
  long core;        // the core's distance, in units of the double
  double distance;  // the true value's, in units of the Real48 (0.5 at most)
  int stage;        // 1: the second stage decided, 2: the last stage
  bool wrong;
};

// f(x) to 300 bits: its distance to the nearest 40-bit half-way point, relatively.
double TrueDistance(const Named& fn, double x) {
  testing::Mpfr a(x, 53), y(300), frac(300);
  fn.mpfr(y.get(), a.get(), MPFR_RNDN);
  mpfr_abs(y.get(), y.get(), MPFR_RNDN);
  mpfr_mul_2si(y.get(), y.get(), 40 - mpfr_get_exp(y.get()), MPFR_RNDN);  // [2^39, 2^40)
  mpfr_frac(frac.get(), y.get(), MPFR_RNDN);
  mpfr_sub_d(frac.get(), frac.get(), 0.5, MPFR_RNDN);
  return std::fabs(mpfr_get_d(frac.get(), MPFR_RNDN));
}

double Public(Function f, double x) {
  const Real48 r = Real48::FromDouble(x);
  switch (f) {
    case Function::kSin: return Sin(r).ToDouble();
    case Function::kCos: return Cos(r).ToDouble();
    case Function::kArcTan: return ArcTan(r).ToDouble();
    case Function::kLn: return Ln(r).ToDouble();
    case Function::kExp: return Exp(r).ToDouble();
  }
  return 0;
}

template <typename Work>
void InThreads(int threads, Work work) {
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work, t);
  for (std::thread& thread : pool) thread.join();
}

struct Scanned {
  std::vector<Candidate> hardest;
  std::uint64_t evaluated = 0, candidates = 0, second = 0, last = 0, wrong = 0;
  double seconds = 0;
};

Scanned Scan(const Named& fn, std::uint64_t cases, int threads, std::size_t keep) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::vector<double>> found(static_cast<std::size_t>(threads));
  // Fixed blocks, each from its own seed, taken by whichever thread is free:
  // the arguments do not depend on the number of threads.
  constexpr std::uint64_t kBlocks = 1000;
  std::atomic<std::uint64_t> next_block{0};
  InThreads(threads, [&](int t) {
    std::vector<double>& mine = found[static_cast<std::size_t>(t)];
    for (std::uint64_t b; (b = next_block++) < kBlocks;) {
      Real48Cases c(0x5CA4'0000u + static_cast<std::uint64_t>(fn.f) * kBlocks + b);
      const std::uint64_t share = cases / kBlocks + (b < cases % kBlocks ? 1 : 0);
      for (std::uint64_t i = 0; i < share; ++i) {
        double x = Draw(c, fn.f, i);
        while (Trivial(fn.f, x)) x = Draw(c, fn.f, i);
        if (CoreDistance(fn.f, x) <= static_cast<long>(kMargin)) mine.push_back(x);
      }
    }
  });
  std::vector<double> all;
  for (const auto& v : found) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());

  std::vector<Candidate> measured(all.size());
  std::atomic<std::size_t> next{0};
  InThreads(threads, [&](int) {
    for (std::size_t i; (i = next++) < all.size();) {
      const double x = all[i];
      Candidate& c = measured[i];
      c.x = x;
      c.core = CoreDistance(fn.f, x);
      c.distance = TrueDistance(fn, x);
      double rounded = 0;
      c.stage = real48_detail::CoreDecides(fn.f, x) ? 0 : real48_detail::SecondStage(fn.f, x, rounded) ? 1 : 2;
      c.wrong = Public(fn.f, x) != testing::mpfr48::Unary(fn.mpfr, x);
    }
  });
  Scanned s;
  s.evaluated = cases;
  s.candidates = measured.size();
  for (const Candidate& c : measured) {
    s.second += c.stage == 1;
    s.last += c.stage == 2;
    if (c.wrong) {
      ++s.wrong;
      std::fprintf(stderr, "%s(%a): WRONG, the public function differs from MPFR\n", fn.name, c.x);
    }
  }
  const std::size_t n = std::min(keep, measured.size());
  std::partial_sort(measured.begin(), measured.begin() + static_cast<std::ptrdiff_t>(n), measured.end(),
                    [](const Candidate& a, const Candidate& b) { return a.distance < b.distance; });
  measured.resize(n);
  s.hardest = std::move(measured);
  s.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return s;
}

std::string BytesOf(double x) {
  const Real48::Bytes b = Real48::FromDouble(x).ToBytes();
  char text[64];
  std::snprintf(text, sizeof text, "{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  return text;
}

int Run(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: hard_case_scan <cases per function> <threads> <keep> <header>\n");
    return 2;
  }
  const std::uint64_t cases = std::strtoull(argv[1], nullptr, 10);
  const int threads = std::atoi(argv[2]);
  const auto keep = static_cast<std::size_t>(std::strtoull(argv[3], nullptr, 10));
  if (cases == 0 || threads <= 0 || keep == 0) {
    std::fprintf(stderr, "hard_case_scan: the counts must be positive\n");
    return 2;
  }
  std::string body;
  std::uint64_t wrong = 0;
  for (const Named& fn : kFunctions) {
    const Scanned s = Scan(fn, cases, threads, keep);
    wrong += s.wrong;
    const Candidate& top = s.hardest.front();
    std::printf("%s: %llu arguments in %.1f s, %llu left the core "
                "(%llu decided by the second stage, %llu by the last), "
                "%llu wrong; hardest %s (%a): 2^%.2f of a unit from a half-way point, the core %ld units\n",
                fn.name, static_cast<unsigned long long>(s.evaluated), s.seconds,
                static_cast<unsigned long long>(s.candidates), static_cast<unsigned long long>(s.second),
                static_cast<unsigned long long>(s.last), static_cast<unsigned long long>(s.wrong),
                BytesOf(top.x).c_str(), top.x, std::log2(top.distance), top.core);
    std::fflush(stdout);
    char line[160];
    std::snprintf(line, sizeof line, "\n// %s: %llu arguments, %llu left the core; the %zu nearest.\n", fn.name,
                  static_cast<unsigned long long>(s.evaluated), static_cast<unsigned long long>(s.candidates),
                  s.hardest.size());
    body += line;
    body += std::string("inline constexpr Real48::Bytes kScan") + fn.table + "[] = {\n";
    for (const Candidate& c : s.hardest) {
      std::snprintf(line, sizeof line, "    %s,  // 2^%.2f, core %ld\n", BytesOf(c.x).c_str(), std::log2(c.distance),
                    c.core);
      body += line;
    }
    body += "};\n";
  }
  body += "\n// The scan's arguments after the worst-case search's.\n";
  for (const Named& fn : kFunctions) {
    body += std::string("inline constexpr auto kHard") + fn.table + " = Joined(kWorst" + fn.table + ", kScan" + fn.table +
            ");\n";
  }
  std::FILE* out = std::fopen(argv[4], "w");
  if (out == nullptr) {
    std::perror(argv[4]);
    return 1;
  }
  const std::string head =
      "// Generated by bash scripts/hard_cases.sh " + std::string(argv[1]) + " (hard_case_scan " + argv[1] +
      " <threads> " + argv[3] + " <this file>); do not edit.\n"
      "// The hardest arguments of the functions' double cores: the Real48 arguments\n"
      "// whose value lies nearest a 40-bit half-way point, each with its distance\n"
      "// from it in units of the result's Real48 unit, and the core result's in\n"
      "// units of its double (-1: the core gave way). kHard<function> holds them\n"
      "// after the worst-case search's hardest (real48_worst_cases.hpp).\n"
      "#pragma once\n\n#include <array>\n#include <cstddef>\n\n#include <lab48/real48.hpp>\n\n"
      "#include \"real48_worst_cases.hpp\"\n\nnamespace lab::testing {\n\n"
      "template <std::size_t A, std::size_t B>\n"
      "constexpr std::array<Real48::Bytes, A + B> Joined(const Real48::Bytes (&a)[A], const Real48::Bytes (&b)[B]) {\n"
      "  std::array<Real48::Bytes, A + B> all{};\n"
      "  for (std::size_t i = 0; i < A; ++i) all[i] = a[i];\n"
      "  for (std::size_t i = 0; i < B; ++i) all[A + i] = b[i];\n"
      "  return all;\n"
      "}\n";
  const std::string tail = "\n}  // namespace lab::testing\n";
  const bool written = std::fputs(head.c_str(), out) >= 0 && std::fputs(body.c_str(), out) >= 0 &&
                       std::fputs(tail.c_str(), out) >= 0;
  if (std::fclose(out) != 0 || !written) {
    std::perror(argv[4]);
    return 1;
  }
  return wrong == 0 ? 0 : 1;
}

}  // namespace
}  // namespace lab

int main(int argc, char** argv) { return lab::Run(argc, argv); }
