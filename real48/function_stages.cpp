// The decisions of the standard functions' second and last stages, the same
// for every function, and the run-time errors of their domains.
#include "function_stages.hpp"

namespace lab::real48_detail {

// v's distance to the 40-bit half-way point nearest hi is (d - 2^12) ulp(hi) +
// lo for hi's dropped bits d, exact but for one rounding (the factor 1 + 2^-40
// covers it). Near a power of two the nearest half-way point is farther still.
bool DecidePair(Pair v, double bound, double& rounded) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v.hi);
  const std::uint64_t magnitude = bits & ~kSignBit;
  if (magnitude < kMinBits || magnitude >= kLimitBits) return false;
  const double ulp = Pow2(static_cast<int>(magnitude >> 52) - 1023 - 52);
  const auto dropped = static_cast<std::int64_t>(bits & kDroppedMask);
  const double distance = static_cast<double>(dropped - static_cast<std::int64_t>(kHalf)) * ulp + v.lo;
  if (!(Magnitude(distance) > bound * (1 + 0x1p-40))) return false;
  rounded = RoundTo40(v.hi, SignOf(v.lo));
  return true;
}

namespace {

// The 40 bits of a 192-bit significand, from its top limb (the kept bits are its
// upper 40, the rounding bit its 23rd), rounded half away: 2^40 when it carries.
std::uint64_t RoundTop(std::uint64_t top) { return (top >> 24) + ((top >> 23) & 1); }

// The bit-level interval test. v's significand M (192 bits, M >= 2^191) is off
// by less than 2^(193 - precision) units; M - K and M + K, K that bound, round
// alike to 40 bits when their bits from the 152nd up, rounded at the 151st, are
// the same. Where the interval reaches a power of two, that power is the
// rounding: the 40-bit values' half-way points lie 2^-41 away from it,
// relatively. Gives the rounded magnitude, or false.
bool Decide(const Big& v, int precision, double& magnitude) {
  const int shift = 193 - precision;  // 0 .. 191
  std::uint64_t lo[kBigLimbs], hi[kBigLimbs];
  std::uint64_t carry = 0, borrow = 0;
  for (int i = 0; i < kBigLimbs; ++i) {
    const std::uint64_t k = (i == shift / 64) ? std::uint64_t{1} << (shift % 64) : 0;
    const std::uint64_t s = v.m[i] + k;
    const std::uint64_t c1 = s < k;
    hi[i] = s + carry;
    carry = c1 | (hi[i] < s);
    const std::uint64_t d = v.m[i] - k;
    const std::uint64_t b1 = v.m[i] < k;
    lo[i] = d - borrow;
    borrow = b1 | (d < borrow);
  }
  if (carry != 0) {
    magnitude = Pow2(v.exponent);
  } else if ((lo[kBigLimbs - 1] >> 63) == 0) {
    magnitude = Pow2(v.exponent - 1);
  } else {
    const std::uint64_t kept = RoundTop(hi[kBigLimbs - 1]);
    if (kept != RoundTop(lo[kBigLimbs - 1])) return false;
    magnitude = static_cast<double>(kept) * Pow2(v.exponent - 40);
  }
  return true;
}

}  // namespace

double LastRounding(const Big& v, int precision, bool& decided) {
  double magnitude = 0;
  decided = Decide(v, precision, magnitude);
  if (!decided) magnitude = static_cast<double>(RoundTop(v.m[kBigLimbs - 1])) * Pow2(v.exponent - 40);
  return RoundTo40(v.negative ? -magnitude : magnitude, 0);
}

[[noreturn]] void FunctionError(Function f, const char* file, unsigned line) {
  RunError(f == Function::kLn ? RunErrorCode::kInvalidFloatOperation : RunErrorCode::kFloatOverflow, {file, line});
}

}  // namespace lab::real48_detail
