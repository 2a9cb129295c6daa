// A worst-case search of the table maker's dilemma for Sin, Cos, ArcTan, Ln and
// Exp: the Real48 arguments whose exact value lies nearest a half-way point of
// the 40-bit results, found by Lefevre's method rather than by drawing
// arguments. Sqrt's hardest arguments follow from number theory and are listed
// in closed form.
//
// Each binade of arguments (and sign, where the function is neither odd nor
// even) is cut into kBlocks equal blocks; each block is searched from its start,
// `intervals` runs of consecutive arguments at most. On a run of N arguments x_j
// = x_0 + j h (h the Real48 unit) the value in units of the result's last place,
// Y(j) = |f(x_j)| 2^(40 - E), is Y0 + Y1 j + Y2 j^2 + Y3 j^3 + ..., the
// Taylor coefficients from MPFR at x_0; the linear part L(j) = Y0 + Y1 j
// differs from Y(j) by below eps = 1.25 (|Y2| N^2 + |Y3| N^3) + 2^-60 (the
// later terms fall by a factor N h / |x| or less, below 2^-10 here). N is the
// largest power of two with eps N <= 1/8, so that few j pass the linear test.
// The distance of L(j) to the half-way points, frac(L(j) - 1/2) taken from
// both sides, is a linear function modulo 1: its minimum over an interval of j
// and its argument come from an exact Euclid-like recursion on 96-bit fixed
// point (a = frac(Y1) 2^96 is off by 2^-96, times N <= 2^28). Each interval's
// minimum is taken; where it is below kThreshold + eps the interval is split at
// its argument and both parts searched again, so that every j whose linear
// distance is below kThreshold + eps is found: every argument of the run whose
// true distance is below kThreshold. Those are measured by MPFR at 256 bits,
// and the measure is held to the linear one within eps (the exit status is 1
// where it is not). Where N would be below 16 (sin and cos from 2^10 on,
// whose consecutive values are no longer smooth on the scale of the result's
// unit, so that no method short of evaluating each argument applies), 16
// arguments are measured one by one instead, a run that counts as 8. The
// logarithm, whose runs are shortest (2^14 arguments), is given 8 times as many.
//
//   worst_case_search <runs per block> <threads> <table> <header> [<function> <first> <last>]
//
// The table gives each binade's hardest argument found and the arguments
// searched; the header the hardest ones per function, for the MPFR-checked
// tests. Given a function and binades, only those are searched: their rows are
// those of the whole search.
#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <lab48/real48.hpp>

namespace lab {
namespace {

__extension__ using U128 = unsigned __int128;

constexpr int kQ = 96;  // bits of the fixed-point fractions
constexpr U128 kM = U128{1} << kQ;
constexpr int kBlocks = 64;
constexpr std::uint64_t kMaxRun = std::uint64_t{1} << 28;
constexpr double kThreshold = 0x1p-26;  // in units of the result's last place
constexpr std::size_t kKept = 48;       // the hardest per function in the header
constexpr mpfr_prec_t kPrec = 256;

// --- The minimum of (a x + b) mod m over 0 <= x < n, and its argument ---------
//
// Rising by a, the sequence's minimum is b or a value right after a wrap, and
// those values, (b - t m) mod a for the t-th wrap, fall modulo a; falling by c,
// its minimum is a value right before a wrap, (b + s m) mod c, and those rise
// modulo c. Each step at least halves the modulus (a step with a > m/2 turns to
// the other direction first), so the depth is below 2 kQ + 2. All products stay
// below n m <= 2^124.
struct MinAt {
  U128 value;
  std::uint64_t at;
};

MinAt MinDown(std::uint64_t n, U128 m, U128 c, U128 b);

MinAt MinUp(std::uint64_t n, U128 m, U128 a, U128 b) {
  if (a == 0) return {b, 0};
  if (2 * a > m) return MinDown(n, m, m - a, b);
  const U128 wraps = (a * (n - 1) + b) / m;
  if (wraps == 0) return {b, 0};
  const MinAt s = MinDown(static_cast<std::uint64_t>(wraps), a, m % a, (b + a - m % a) % a);
  const U128 t = U128{s.at} + 1;
  const auto x = static_cast<std::uint64_t>((t * m - b + a - 1) / a);
  return b <= s.value ? MinAt{b, 0} : MinAt{s.value, x};
}

MinAt MinDown(std::uint64_t n, U128 m, U128 c, U128 b) {
  if (c == 0) return {b, 0};
  if (2 * c > m) return MinUp(n, m, m - c, b);
  if (c * n <= b) return {b - c * (n - 1), n - 1};
  const U128 count = (c * n - b + m - 1) / m;
  const MinAt s = MinUp(static_cast<std::uint64_t>(count), c, m % c, b % c);
  return {s.value, static_cast<std::uint64_t>((b + U128{s.at} * m) / c)};
}

// Every x in [lo, hi) with (a x + b) mod 2^kQ below `limit`: the interval's
// minimum, then the parts on either side of it, held on a list of their own
// (a run can hold tens of thousands, one beside the other).
void Below(U128 a, U128 b, std::uint64_t lo, std::uint64_t hi, U128 limit, std::vector<std::uint64_t>& out) {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> parts{{lo, hi}};
  while (!parts.empty()) {
    const auto [from, to] = parts.back();
    parts.pop_back();
    if (from >= to) continue;
    const MinAt r = MinUp(to - from, kM, a, (b + a * from) % kM);
    if (r.value >= limit) continue;
    out.push_back(from + r.at);
    parts.emplace_back(from, from + r.at);
    parts.emplace_back(from + r.at + 1, to);
  }
}

// A plain scan of small cases against the recursion, before anything relies on it.
bool RecursionAgreesWithScan() {
  std::uint64_t state = 12345;
  const auto next = [&](std::uint64_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % bound;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t m = 1 + next(5000), a = next(m), b = next(m), n = 1 + next(400);
    std::uint64_t up = m, down = m;
    for (std::uint64_t x = 0; x < n; ++x) {
      up = std::min(up, (a * x + b) % m);
      down = std::min(down, (b + (m - a) * x) % m);
    }
    const MinAt u = MinUp(n, m, a, b), d = MinDown(n, m, a, b);
    if (u.value != up || d.value != down || (a * u.at + b) % m != up || (b + (m - a) * d.at) % m != down) return false;
  }
  return true;
}

// --- The functions ----------------------------------------------------------------

enum class Fn { kSin, kCos, kArcTan, kLn, kExp };

struct Function {
  Fn f;
  const char* name;
  const char* table;
  int first_binade, last_binade;  // arguments' binades [2^e, 2^(e+1))
  bool both_signs;                // neither odd nor even
  double limit_positive, limit_negative;  // |x| below these
  std::uint64_t runs;             // times the runs per block: the logarithm's are short
};

const Function kFunctions[] = {
    {Fn::kSin, "sin", "kWorstSin", -20, 126, false, 0x1p127, 0, 1},
    {Fn::kCos, "cos", "kWorstCos", -20, 126, false, 0x1p127, 0, 1},
    {Fn::kArcTan, "arctan", "kWorstArcTan", -20, 126, false, 0x1p127, 0, 1},
    {Fn::kLn, "ln", "kWorstLn", -128, 126, false, 0x1p127, 0, 8},
    // e^x is at least 2^-128 above -88.72 and below 2^127 up to the limit.
    {Fn::kExp, "exp", "kWorstExp", -48, 6, true, real48_detail::kExpLimit, 88.72, 1},
};

// f and its derivatives divided by k!, k = 0..3, at x.
void Taylor(Fn f, mpfr_srcptr x, mpfr_t* d) {
  mpfr_t t, u;
  mpfr_inits2(kPrec, t, u, static_cast<mpfr_ptr>(nullptr));
  switch (f) {
    case Fn::kSin:
    case Fn::kCos:
      mpfr_sin_cos(t, u, x, MPFR_RNDN);  // t = sin, u = cos
      if (f == Fn::kCos) {
        mpfr_swap(t, u);
        mpfr_neg(u, u, MPFR_RNDN);  // cos, -sin
      }
      mpfr_set(d[0], t, MPFR_RNDN);
      mpfr_set(d[1], u, MPFR_RNDN);
      mpfr_div_si(d[2], t, -2, MPFR_RNDN);
      mpfr_div_si(d[3], u, -6, MPFR_RNDN);
      break;
    case Fn::kArcTan:  // 1/(1+x^2), -x/(1+x^2)^2, (x^2 - 1/3)/(1+x^2)^3
      mpfr_atan(d[0], x, MPFR_RNDN);
      mpfr_sqr(t, x, MPFR_RNDN);
      mpfr_add_ui(u, t, 1, MPFR_RNDN);
      mpfr_ui_div(u, 1, u, MPFR_RNDN);
      mpfr_set(d[1], u, MPFR_RNDN);
      mpfr_sqr(d[2], u, MPFR_RNDN);
      mpfr_mul(d[3], d[2], u, MPFR_RNDN);
      mpfr_mul(d[2], d[2], x, MPFR_RNDN);
      mpfr_neg(d[2], d[2], MPFR_RNDN);
      mpfr_set_ui(u, 1, MPFR_RNDN);
      mpfr_div_ui(u, u, 3, MPFR_RNDN);
      mpfr_sub(t, t, u, MPFR_RNDN);
      mpfr_mul(d[3], d[3], t, MPFR_RNDN);
      break;
    case Fn::kLn:  // 1/x, -1/(2 x^2), 1/(3 x^3)
      mpfr_log(d[0], x, MPFR_RNDN);
      mpfr_ui_div(t, 1, x, MPFR_RNDN);
      mpfr_set(d[1], t, MPFR_RNDN);
      mpfr_sqr(d[2], t, MPFR_RNDN);
      mpfr_mul(d[3], d[2], t, MPFR_RNDN);
      mpfr_div_si(d[2], d[2], -2, MPFR_RNDN);
      mpfr_div_ui(d[3], d[3], 3, MPFR_RNDN);
      break;
    case Fn::kExp:
      mpfr_exp(d[0], x, MPFR_RNDN);
      mpfr_set(d[1], d[0], MPFR_RNDN);
      mpfr_div_ui(d[2], d[0], 2, MPFR_RNDN);
      mpfr_div_ui(d[3], d[0], 6, MPFR_RNDN);
      break;
  }
  mpfr_clears(t, u, static_cast<mpfr_ptr>(nullptr));
}

void Value(Fn f, mpfr_ptr y, mpfr_srcptr x) {
  switch (f) {
    case Fn::kSin: mpfr_sin(y, x, MPFR_RNDN); break;
    case Fn::kCos: mpfr_cos(y, x, MPFR_RNDN); break;
    case Fn::kArcTan: mpfr_atan(y, x, MPFR_RNDN); break;
    case Fn::kLn: mpfr_log(y, x, MPFR_RNDN); break;
    case Fn::kExp: mpfr_exp(y, x, MPFR_RNDN); break;
  }
}

// |y|'s distance to the nearest 40-bit half-way point, in units of its last
// place (0.5 at most).
double HalfWayDistance(mpfr_srcptr y) {
  mpfr_t v;
  mpfr_init2(v, kPrec);
  mpfr_abs(v, y, MPFR_RNDN);
  mpfr_mul_2si(v, v, 40 - mpfr_get_exp(v), MPFR_RNDN);  // [2^39, 2^40)
  mpfr_frac(v, v, MPFR_RNDN);
  mpfr_sub_d(v, v, 0.5, MPFR_RNDN);
  const double d = std::fabs(mpfr_get_d(v, MPFR_RNDN));
  mpfr_clear(v);
  return d;
}

// v's fraction, v - floor(v), times 2^kQ, truncated.
U128 Fraction(mpfr_srcptr v) {
  mpfr_t t;
  mpfr_init2(t, kPrec);
  mpfr_floor(t, v);
  mpfr_sub(t, v, t, MPFR_RNDN);  // exact
  mpfr_mul_2si(t, t, kQ, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, t, MPFR_RNDZ);
  const U128 hi = mpz_getlimbn(z, 1), lo = mpz_getlimbn(z, 0);
  static_assert(sizeof(mp_limb_t) == 8, "64-bit limbs");
  const U128 r = mpz_size(z) > 1 ? (hi << 64) | lo : lo;
  mpz_clear(z);
  mpfr_clear(t);
  return r % kM;
}

struct Found {
  double x;
  double distance;
};

struct BlockResult {
  std::vector<Found> found;   // distance below kThreshold
  std::uint64_t searched = 0;  // arguments
  std::uint64_t direct = 0;    // of them measured one by one
  std::uint64_t bound_misses = 0;
};

double ArgumentOf(int sign, std::uint64_t m, int e) { return sign * std::ldexp(static_cast<double>(m), e - 39); }

void Measure(Fn f, double x, BlockResult& out, double linear = -1, double eps = 0) {
  mpfr_t a, y;
  mpfr_init2(a, 53);
  mpfr_init2(y, kPrec);
  mpfr_set_d(a, x, MPFR_RNDN);
  Value(f, y, a);
  const double d = HalfWayDistance(y);
  if (linear >= 0 && std::fabs(d - linear) > eps) ++out.bound_misses;
  if (d < kThreshold) out.found.push_back({x, d});
  mpfr_clears(a, y, static_cast<mpfr_ptr>(nullptr));
}

// The block [m_lo, m_hi) of significands of the binade e, sign `sign`.
BlockResult SearchBlock(const Function& fn, int e, int sign, std::uint64_t m_lo, std::uint64_t m_hi,
                        std::uint64_t intervals) {
  BlockResult out;
  mpfr_t x, scale, d[4], y[4];
  mpfr_inits2(kPrec, x, scale, d[0], d[1], d[2], d[3], y[0], y[1], y[2], y[3], static_cast<mpfr_ptr>(nullptr));
  const double h = std::ldexp(1.0, e - 39) * sign;
  std::uint64_t m = m_lo;
  // A run measured one by one costs as much as kDirectCost of the others.
  constexpr std::uint64_t kDirectCost = 8;
  for (std::uint64_t run = 0; run < intervals * fn.runs && m < m_hi; ++run) {
    mpfr_set_d(x, ArgumentOf(sign, m, e), MPFR_RNDN);
    Taylor(fn.f, x, d);
    const int sign_y = mpfr_sgn(d[0]) < 0 ? -1 : 1;
    // Y_k = |f|^(k)/k! h^k 2^(40 - E)
    for (int k = 0; k < 4; ++k) {
      mpfr_mul_si(y[k], d[k], sign_y, MPFR_RNDN);
      mpfr_set_d(scale, std::pow(h, k), MPFR_RNDN);  // a power of two: exact
      mpfr_mul(y[k], y[k], scale, MPFR_RNDN);
      mpfr_mul_2si(y[k], y[k], 40 - mpfr_get_exp(d[0]), MPFR_RNDN);
    }
    const double y0 = mpfr_get_d(y[0], MPFR_RNDN), y1 = mpfr_get_d(y[1], MPFR_RNDN);
    const double y2 = std::fabs(mpfr_get_d(y[2], MPFR_RNDN)), y3 = std::fabs(mpfr_get_d(y[3], MPFR_RNDN));
    const auto bound = [&](double n) { return 1.25 * (y2 * n * n + y3 * n * n * n) + 0x1p-60; };
    std::uint64_t n = std::min<std::uint64_t>(kMaxRun, std::bit_floor(m_hi - m));
    // Few j to pass the linear test, and the run inside one binade of results.
    const auto fits = [&](std::uint64_t k) {
      const double eps = bound(static_cast<double>(k));
      const double end = y0 + y1 * static_cast<double>(k - 1);
      // (y0 and end as doubles are off by 2^-13 at most)
      return eps * static_cast<double>(k) <= 0.125 && std::min(y0, end) - eps - 0x1p-10 >= 0x1p39 &&
             std::max(y0, end) + eps + 0x1p-10 <= 0x1p40;
    };
    while (n >= 16 && !fits(n)) n /= 2;
    if (n < 16) {
      n = std::min<std::uint64_t>(16, m_hi - m);
      for (std::uint64_t j = 0; j < n; ++j) Measure(fn.f, ArgumentOf(sign, m + j, e), out);
      out.direct += n;
      run += kDirectCost - 1;
    } else {
      const double eps = bound(static_cast<double>(n));
      // Distance to the half-way points: L(j) - 1/2 against the integers, from above
      // (a j + b) and from below (-a j - b), modulo 2^kQ.
      mpfr_sub_d(y[0], y[0], 0.5, MPFR_RNDN);
      const U128 a = Fraction(y[1]), b = Fraction(y[0]);
      const auto limit = static_cast<U128>(std::ldexp(kThreshold + eps, kQ));
      std::vector<std::uint64_t> hits;
      Below(a, b, 0, n, limit, hits);
      Below((kM - a) % kM, (kM - b) % kM, 0, n, limit, hits);
      for (const std::uint64_t j : hits) {
        const U128 above = (a * j + b) % kM;
        const U128 nearest = std::min(above, kM - above);
        Measure(fn.f, ArgumentOf(sign, m + j, e), out, std::ldexp(static_cast<double>(nearest), -kQ), eps + 0x1p-50);
      }
    }
    out.searched += n;
    m += n;
  }
  mpfr_clears(x, scale, d[0], d[1], d[2], d[3], y[0], y[1], y[2], y[3], static_cast<mpfr_ptr>(nullptr));
  return out;
}

struct Work {
  const Function* fn;
  int e, sign, block;  // block kBlocks + k: the k-th part of the values nearest 1
  std::size_t row;
};

// Next to 1 the logarithm's values are small and far from linear on the scale
// of their last place: the kNearOne arguments on either side of 1 are all
// measured one by one, in kBlocks parts.
constexpr std::uint64_t kNearOne = std::uint64_t{1} << 20;

struct BinadeRow {
  const Function* fn;
  int e, sign;
  std::uint64_t searched = 0, direct = 0, total = 0, found = 0;
  Found hardest{0, 1};
};

std::string BytesOf(double x) {
  const Real48::Bytes b = Real48::FromDouble(x).ToBytes();
  char text[64];
  std::snprintf(text, sizeof text, "{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  return text;
}

// --- Sqrt ---------------------------------------------------------------------------
//
// For x = X 2^-39 in [1, 2) (X of 40 bits) and a half-way point s 2^-40 of its
// root's binade (s odd, 41 bits), x - (s 2^-40)^2 = (X 2^41 - s^2) 2^-80, an
// odd multiple of 2^-80: never 0, so no root is a tie, and the root lies
// |X 2^41 - s^2| 2^-80 / (sqrt x + s 2^-40) from it, at least 2^-43 units. The
// nearest ones have s^2 = X 2^41 - d for small odd d, so s is a square root of
// -d modulo 2^41 (for x in [2, 4), of 2^42); the same holds in every binade
// scaled by 4^k. Listed: those with |d| <= 63, and their images at both ends of
// the range.
std::vector<double> SqrtHardest() {
  std::vector<double> out;
  for (int power = 41; power <= 42; ++power) {
    const U128 mod = U128{1} << power;
    for (long d = -63; d <= 63; d += 2) {
      // X 2^power = s^2 + d: s^2 = -d modulo 2^power, 1 modulo 8 as every odd square.
      const U128 magnitude = static_cast<U128>(d < 0 ? -d : d);
      const U128 target = d < 0 ? magnitude : mod - magnitude;
      if ((target & 7) != 1) continue;
      U128 r = 1;  // Hensel: r^2 = target modulo 2^k, k = 3, 4, ...
      for (int k = 3; k < power; ++k) {
        if (((r * r - target) >> k & 1) != 0) r += U128{1} << (k - 1);
      }
      const U128 roots[] = {r, mod - r, (r + (mod >> 1)) % mod, (mod - r + (mod >> 1)) % mod};
      for (const U128 s : roots) {
        if (s < (U128{1} << 40) || s >= (U128{1} << 41)) continue;
        const U128 sum = d < 0 ? s * s - magnitude : s * s + magnitude;
        if ((sum & (mod - 1)) != 0) continue;
        const U128 big_x = sum >> power;
        if (big_x < (U128{1} << 39) || big_x >= (U128{1} << 40)) continue;
        const double x = std::ldexp(static_cast<double>(big_x), power == 41 ? -39 : -38);
        out.push_back(x);
        out.push_back(std::ldexp(x, -128));
        out.push_back(std::ldexp(x, 124));
      }
    }
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

double SqrtDistance(double x) {
  mpfr_t a, y;
  mpfr_init2(a, 53);
  mpfr_init2(y, kPrec);
  mpfr_set_d(a, x, MPFR_RNDN);
  mpfr_sqrt(y, a, MPFR_RNDN);
  const double d = HalfWayDistance(y);
  mpfr_clears(a, y, static_cast<mpfr_ptr>(nullptr));
  return d;
}

int Run(int argc, char** argv) {
  if (argc != 5 && argc != 8) {
    std::fprintf(stderr,
                 "usage: worst_case_search <runs per block> <threads> <table> <header> [<function> <first> <last>]\n");
    return 2;
  }
  const std::string only = argc == 8 ? argv[5] : "";
  const int first = argc == 8 ? std::atoi(argv[6]) : -1000, last = argc == 8 ? std::atoi(argv[7]) : 1000;
  const std::uint64_t intervals = std::strtoull(argv[1], nullptr, 10);
  const int threads = std::atoi(argv[2]);
  if (intervals == 0 || threads <= 0) {
    std::fprintf(stderr, "worst_case_search: the counts must be positive\n");
    return 2;
  }
  if (!RecursionAgreesWithScan()) {
    std::fprintf(stderr, "worst_case_search: the minimum's recursion disagrees with a plain scan\n");
    return 1;
  }
  std::vector<Work> work;
  std::vector<BinadeRow> rows;
  for (const Function& fn : kFunctions) {
    if (!only.empty() && only != fn.name) continue;
    for (int sign : {1, -1}) {
      if (sign < 0 && !fn.both_signs) continue;
      for (int e = std::max(fn.first_binade, first); e <= std::min(fn.last_binade, last); ++e) {
        rows.push_back({&fn, e, sign});
        for (int b = 0; b < kBlocks; ++b) work.push_back({&fn, e, sign, b, rows.size() - 1});
        if (fn.f == Fn::kLn && (e == 0 || e == -1)) {
          for (int b = 0; b < kBlocks; ++b) work.push_back({&fn, e, sign, kBlocks + b, rows.size() - 1});
        }
      }
    }
  }
  std::vector<BlockResult> results(work.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i; (i = next++) < work.size();) {
        const Work& w = work[i];
        if (w.block >= kBlocks) {
          const std::uint64_t part = kNearOne / kBlocks, k = static_cast<std::uint64_t>(w.block - kBlocks);
          // 1 + j 2^-39 and 1 - j 2^-40, j = 1 .. kNearOne
          const std::uint64_t lo = w.e == 0 ? (std::uint64_t{1} << 39) + 1 + k * part : (std::uint64_t{1} << 40) - (k + 1) * part;
          for (std::uint64_t m = lo; m < lo + part; ++m) Measure(w.fn->f, ArgumentOf(1, m, w.e), results[i]);
          results[i].searched = results[i].direct = part;
          continue;
        }
        // The binade's significands below the function's limit.
        const double limit = w.sign > 0 ? w.fn->limit_positive : w.fn->limit_negative;
        std::uint64_t top = std::uint64_t{1} << 40;
        const double top_value = std::ldexp(static_cast<double>(top), w.e - 39);
        if (top_value > limit) top = static_cast<std::uint64_t>(std::ceil(std::ldexp(limit, 39 - w.e)));
        const std::uint64_t bottom = std::uint64_t{1} << 39;
        if (top <= bottom) continue;
        const std::uint64_t size = (top - bottom + kBlocks - 1) / kBlocks;
        std::uint64_t lo = bottom + size * static_cast<std::uint64_t>(w.block);
        if (w.fn->f == Fn::kLn && w.e == 0 && lo == bottom) ++lo;  // ln 1 = 0 exactly
        const std::uint64_t hi = std::min(top, lo + size);
        if (lo < hi) results[i] = SearchBlock(*w.fn, w.e, w.sign, lo, hi, intervals);
      }
      mpfr_free_cache();  // the thread's constants (pi and others)
    });
  }
  for (std::thread& t : pool) t.join();

  std::uint64_t misses = 0;
  std::vector<std::vector<Found>> per_function(std::size(kFunctions));
  for (std::size_t i = 0; i < work.size(); ++i) {
    const Work& w = work[i];
    const BlockResult& r = results[i];
    BinadeRow& row = rows[w.row];
    row.searched += r.searched;
    row.direct += r.direct;
    row.found += r.found.size();
    misses += r.bound_misses;
    for (const Found& f : r.found) {
      // The same whatever the order found: the nearer, then the smaller.
      if (f.distance < row.hardest.distance || (f.distance == row.hardest.distance && f.x < row.hardest.x)) {
        row.hardest = f;
      }
    }
    std::vector<Found>& all = per_function[static_cast<std::size_t>(w.fn - kFunctions)];
    all.insert(all.end(), r.found.begin(), r.found.end());
  }

  std::string table =
      "# The hardest Real48 arguments found, per binade [2^e, 2^(e+1)) of |x|, by\n"
      "# bash scripts/worst_cases.sh (worst_case_search " + std::string(argv[1]) + "): the function, x's sign, e,\n"
      "# the arguments searched (log2, and how many of them one by one), those found\n"
      "# within 2^-26 units of a half-way point, and the hardest: log2 of its distance\n"
      "# in units of the result's last place, and x.\n";
  char line[256];
  for (const BinadeRow& row : rows) {
    if (row.searched == 0) continue;
    if (row.found == 0) {
      std::snprintf(line, sizeof line, "%-6s %c %4d %6.2f %6.2f %7llu       -\n", row.fn->name, row.sign > 0 ? '+' : '-',
                    row.e, std::log2(static_cast<double>(row.searched)),
                    row.direct == 0 ? 0.0 : std::log2(static_cast<double>(row.direct)),
                    static_cast<unsigned long long>(row.found));
    } else {
      std::snprintf(line, sizeof line, "%-6s %c %4d %6.2f %6.2f %7llu %7.2f %a\n", row.fn->name, row.sign > 0 ? '+' : '-',
                    row.e, std::log2(static_cast<double>(row.searched)),
                    row.direct == 0 ? 0.0 : std::log2(static_cast<double>(row.direct)),
                    static_cast<unsigned long long>(row.found), std::log2(row.hardest.distance), row.hardest.x);
    }
    table += line;
  }

  std::string header =
      "// Generated by bash scripts/worst_cases.sh (worst_case_search " + std::string(argv[1]) +
      " <threads> <table> <this file>); do not edit.\n"
      "// The hardest Real48 arguments a worst-case search found for each function:\n"
      "// those whose exact value lies nearest a 40-bit half-way point, with the\n"
      "// distance in units of the result's last place (log2).\n"
      "#pragma once\n\n#include <lab48/real48.hpp>\n\nnamespace lab::testing {\n";
  table += "# The hardest per function:\n";
  for (std::size_t f = 0; f < std::size(kFunctions); ++f) {
    std::vector<Found>& all = per_function[f];
    std::sort(all.begin(), all.end(), [](const Found& a, const Found& b) {
      return a.distance != b.distance ? a.distance < b.distance : a.x < b.x;
    });
    std::uint64_t searched = 0;
    for (const BinadeRow& row : rows) searched += row.fn == &kFunctions[f] ? row.searched : 0;
    std::snprintf(line, sizeof line, "\n// %s: 2^%.2f arguments searched, %zu within 2^-26; the %zu nearest.\n",
                  kFunctions[f].name, std::log2(static_cast<double>(searched)), all.size(), std::min(kKept, all.size()));
    header += line;
    header += std::string("inline constexpr Real48::Bytes ") + kFunctions[f].table + "[] = {\n";
    for (std::size_t i = 0; i < std::min(kKept, all.size()); ++i) {
      std::snprintf(line, sizeof line, "    %s,  // %a: 2^%.2f\n", BytesOf(all[i].x).c_str(), all[i].x,
                    std::log2(all[i].distance));
      header += line;
    }
    header += "};\n";
    if (!all.empty()) {
      std::snprintf(line, sizeof line, "# %-6s %a 2^%.2f (of 2^%.2f arguments searched)\n", kFunctions[f].name, all[0].x,
                    std::log2(all[0].distance), std::log2(static_cast<double>(searched)));
      table += line;
    }
  }
  std::vector<double> roots = SqrtHardest();
  std::sort(roots.begin(), roots.end(), [](double a, double b) {
    const double da = SqrtDistance(a), db = SqrtDistance(b);
    return da != db ? da < db : a < b;
  });
  header += "\n// sqrt: no result is a tie; the nearest, in closed form (x = (s^2 + d) 2^-80 for odd s, small d).\n";
  header += "inline constexpr Real48::Bytes kWorstSqrt[] = {\n";
  for (const double x : roots) {
    std::snprintf(line, sizeof line, "    %s,  // %a: 2^%.2f\n", BytesOf(x).c_str(), x, std::log2(SqrtDistance(x)));
    header += line;
  }
  header += "};\n\n}  // namespace lab::testing\n";
  std::snprintf(line, sizeof line, "# %-6s %a 2^%.2f (in closed form)\n", "sqrt", roots[0], std::log2(SqrtDistance(roots[0])));
  table += line;

  for (int i = 3; i <= 4; ++i) {
    const std::string& text = i == 3 ? table : header;
    std::FILE* out = std::fopen(argv[i], "w");
    if (out == nullptr) {
      std::perror(argv[i]);
      return 1;
    }
    const bool written = std::fputs(text.c_str(), out) >= 0;
    if (std::fclose(out) != 0 || !written) {
      std::perror(argv[i]);
      return 1;
    }
  }
  std::fputs(table.c_str(), stdout);
  mpfr_free_cache();
  if (misses != 0) {
    std::fprintf(stderr, "worst_case_search: %llu measured distances lie farther from the linear ones than the bound\n",
                 static_cast<unsigned long long>(misses));
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace lab

int main(int argc, char** argv) { return lab::Run(argc, argv); }
