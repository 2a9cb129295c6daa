// What the bounds checks of OneBased cost: the array loops of the library and
// of the lab programs, each on OneBased (every index checked) beside the same
// loop on an array of the same layout whose indices are not checked, in the
// same run. Names are <loop>/<checked|unchecked>; bench/bounds_ratios prints
// the checked : unchecked ratio of each pair.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include <lab48/data_table.hpp>
#include <lab48/one_based.hpp>
#include <lab48/real48.hpp>

namespace lab {
namespace {

// OneBased without the check: the baseline.
template <class T, int N>
struct Unchecked {
  static constexpr int kSize = N;
  T& operator[](int i) { return items_[static_cast<std::size_t>(i - 1)]; }
  const T& operator[](int i) const { return items_[static_cast<std::size_t>(i - 1)]; }
  T* begin() { return items_.data(); }
  std::array<T, static_cast<std::size_t>(N)> items_{};
};

template <template <class, int> class Array>
Array<Real48, kDataTableSize> Table() {
  Array<Real48, kDataTableSize> table;
  std::copy(DataTable.begin(), DataTable.end(), table.begin());
  return table;
}

// FillArray's loop, at its largest slice. The checked side is FillArray itself;
// the unchecked one the same copy without the slice check, out of line as
// FillArray is.
[[gnu::noinline]] void UncheckedFill(std::int16_t nc, std::int16_t kc, Unchecked<Real48, 160>& dest,
                                     const Unchecked<Real48, kDataTableSize>& table) {
  if (kc <= 0) return;
  std::copy_n(table.items_.begin() + (nc - 1), kc, dest.items_.begin());
}

template <template <class, int> class Array>
void FillSlice(benchmark::State& state) {
  const auto table = Table<Array>();
  Array<Real48, 160> dest;
  for (auto _ : state) {
    if constexpr (std::is_same_v<Array<Real48, 160>, SliceArray>) {
      FillArray(41, 160, dest);
    } else {
      UncheckedFill(41, 160, dest, table);
    }
    benchmark::DoNotOptimize(&dest);
    benchmark::ClobberMemory();
  }
}

// lab_a's bubble sort of 120 values, descending, from the table's order.
template <template <class, int> class Array>
void BubbleSort120(benchmark::State& state) {
  const auto table = Table<Array>();
  Array<Real48, 160> a;
  for (auto _ : state) {
    for (int i = 1; i <= 120; ++i) a[i] = table[i];
    bool swapped;
    do {
      swapped = false;
      for (int j = 1; j <= 119; ++j) {
        if (a[j + 1] > a[j]) {
          const Real48 t = a[j];
          a[j] = a[j + 1];
          a[j + 1] = t;
          swapped = true;
        }
      }
    } while (swapped);
    benchmark::DoNotOptimize(a[1]);
  }
}

// lab_b's task 2: sums over paired values, in Real48 arithmetic.
template <template <class, int> class Array>
void PairedSums(benchmark::State& state) {
  const auto table = Table<Array>();
  const Real48 ten = 10_r48;
  for (auto _ : state) {
    Array<Real48, 50> a, b;
    for (int i = 1; i <= 8; ++i) {
      a[i] = table[9 + i];
      b[i] = table[14 + i];
    }
    Array<Real48, 8> c, d;
    Real48 s1, s2;
    for (int i = 1; i <= 8; ++i) {
      c[i] = (a[i] - b[i]) * ten;
      d[i] = b[i] + a[i];
      s1 = s1 + c[i];
      s2 = s2 + d[i];
    }
    benchmark::DoNotOptimize(s1 - s2);
  }
}

// lab_b's task 3: a count over 50 values.
template <template <class, int> class Array>
void CountInside(benchmark::State& state) {
  const auto table = Table<Array>();
  const Real48 low = 0.25_r48, high = 0.65_r48;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&table);
    int count = 0;
    for (int i = 6; i <= 55; ++i) {
      if (table[i] < high && table[i] > low) ++count;
    }
    benchmark::DoNotOptimize(count);
  }
}

// lab_b's task 8: a 7 x 7 matrix with its rows and then its columns sorted.
template <template <class, int> class Array>
void SortedMatrix(benchmark::State& state) {
  using Row = Array<Real48, 7>;
  const auto table = Table<Array>();
  for (auto _ : state) {
    Array<Row, 7> m;
    int n = 6;
    for (int i = 1; i <= 7; ++i) {
      for (int j = 1; j <= 7; ++j) m[i][j] = table[n++];
    }
    const auto exchange = [](Real48& x, Real48& y) {
      const Real48 t = x;
      x = y;
      y = t;
    };
    for (int r = 1; r <= 7; ++r) {
      for (int last = 6; last >= 1; --last) {
        for (int k = 1; k <= last; ++k) {
          if (m[r][k + 1] < m[r][k]) exchange(m[r][k], m[r][k + 1]);
        }
      }
    }
    for (int q = 1; q <= 7; ++q) {
      for (int last = 6; last >= 1; --last) {
        for (int k = 1; k <= last; ++k) {
          if (m[k + 1][q] < m[k][q]) exchange(m[k][q], m[k + 1][q]);
        }
      }
    }
    benchmark::DoNotOptimize(m[4][4]);
  }
}

#define LAB_BOUNDS_PAIR(loop)                                         \
  BENCHMARK_TEMPLATE(loop, OneBased)->Name(#loop "/checked");         \
  BENCHMARK_TEMPLATE(loop, Unchecked)->Name(#loop "/unchecked")

LAB_BOUNDS_PAIR(FillSlice);
LAB_BOUNDS_PAIR(BubbleSort120);
LAB_BOUNDS_PAIR(PairedSums);
LAB_BOUNDS_PAIR(CountInside);
LAB_BOUNDS_PAIR(SortedMatrix);

}  // namespace
}  // namespace lab

BENCHMARK_MAIN();
