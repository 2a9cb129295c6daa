// Fixed-size arrays numbered from 1, as every array of the system is.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>

namespace lab {

template <class T, int N>
class OneBased {
 public:
  static constexpr int kSize = N;

  constexpr T& operator[](int i) {
    assert(i >= 1 && i <= N);
    return items_[static_cast<std::size_t>(i - 1)];
  }
  constexpr const T& operator[](int i) const {
    assert(i >= 1 && i <= N);
    return items_[static_cast<std::size_t>(i - 1)];
  }

  friend constexpr bool operator==(const OneBased&, const OneBased&) = default;

  std::array<T, static_cast<std::size_t>(N)> items_{};  // public so that lists can be aggregates
};

}  // namespace lab
