// Fixed-size arrays numbered from 1, as every array of the system is.
#pragma once

#include <array>
#include <cstddef>

#include <lab48/run_time.hpp>

namespace lab {

// The index of a OneBased element. Converting to it records where the
// conversion happens, so that an index outside the array names the caller's
// statement.
struct OneBasedIndex {
  constexpr OneBasedIndex(int i,  // NOLINT(google-explicit-constructor)
                          SourcePlace at = SourcePlace::Here())
      : value(i), where(at) {}
  int value;
  SourcePlace where;
};

// An index outside 1 .. N is run-time error 201 (range check) at the statement
// that indexed, in every build.
template <class T, int N>
class OneBased {
 public:
  static constexpr int kSize = N;

  constexpr T& operator[](OneBasedIndex i) { return items_[Offset(i)]; }
  constexpr const T& operator[](OneBasedIndex i) const { return items_[Offset(i)]; }

  friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

  std::array<T, static_cast<std::size_t>(N)> items_{};  // public so that lists can be aggregates

 private:
  static constexpr std::size_t Offset(const OneBasedIndex& i) {
    // One unsigned comparison covers both ends.
    const auto offset = static_cast<unsigned>(i.value) - 1u;
    if (offset >= static_cast<unsigned>(N)) [[unlikely]] RunError(kRangeCheck, i.where);
    return offset;
  }
};

}  // namespace lab
