// Fixed-size arrays numbered from 1, as every array of the system is.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>

#include <lab48/run_time.hpp>

namespace lab {

namespace one_based_detail {

// The index of a OneBased element. Converting to it records where the
// conversion happens, so that an index outside the array names the caller's
// statement. Any integer is an index, kept whole, so that one too large for an
// int is outside the array too; a real is not, as in the course's language.
struct OneBasedIndex {
  template <std::integral I>
    requires(!std::same_as<I, bool> && sizeof(I) <= sizeof(std::uint64_t))
  constexpr OneBasedIndex(I i, SourcePlace at = SourcePlace::Here())
      : value(static_cast<std::uint64_t>(i)), where(at) {}
  // Deleted, so that each real index is reported at its own line.
  template <std::floating_point F>
  OneBasedIndex(F) = delete;  // an index is an integer: write Trunc(x) or Round(x) for a real
  std::uint64_t value = 0;  // a negative index wraps far above every size
  SourcePlace where{};
};

}  // namespace one_based_detail

// An index outside 1 .. N is run-time error 201 (range check) at the statement
// that indexed, in every build.
template <class T, int N>
class OneBased {
 public:
  static constexpr int kSize = N;

  constexpr OneBased() = default;
  // The elements in order, so that a list is written as its values:
  //   constexpr ItemList kList = {{{4, 12, 26, 0}}};  // the rest 0
  constexpr OneBased(const std::array<T, static_cast<std::size_t>(N)>& items) : items_(items) {}

  constexpr T& operator[](one_based_detail::OneBasedIndex i) { return items_[Offset(i)]; }
  constexpr const T& operator[](one_based_detail::OneBasedIndex i) const { return items_[Offset(i)]; }

  // Elements 1 to N in order, so that `for (Real48 v : x)` reads every one.
  constexpr T* begin() { return items_.data(); }
  constexpr T* end() { return items_.data() + N; }
  constexpr const T* begin() const { return items_.data(); }
  constexpr const T* end() const { return items_.data() + N; }

  friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

 private:
  static constexpr std::size_t Offset(const one_based_detail::OneBasedIndex& i) {
    // One unsigned comparison covers both ends.
    const std::uint64_t offset = i.value - 1u;
    if (offset >= static_cast<std::uint64_t>(N)) [[unlikely]] RunError(RunErrorCode::kRangeCheck, i.where);
    return static_cast<std::size_t>(offset);
  }

  std::array<T, static_cast<std::size_t>(N)> items_{};
};

}  // namespace lab
