#include <lab48/data_slices.hpp>
#include "tasks.hpp"

namespace lab::lab_b {

namespace {

using Matrix = OneBased<OneBased<Real48, 7>, 7>;

void Exchange(Real48& a, Real48& b) {
  const Real48 t = a;
  a = b;
  b = t;
}

// Ascending bubble sorts of one row or one column of the task's matrix; all
// seven passes run, each one pair shorter, and only a strictly smaller later
// value moves.
void SortRow(Matrix& m, int r) {
  int last = 7;
  for (int pass = 1; pass <= 7; ++pass) {
    --last;
    for (int k = 1; k <= last; ++k) {
      if (m[r][k + 1] < m[r][k]) Exchange(m[r][k], m[r][k + 1]);
    }
  }
}

void SortColumn(Matrix& m, int q) {
  int last = 7;
  for (int pass = 1; pass <= 7; ++pass) {
    --last;
    for (int k = 1; k <= last; ++k) {
      if (m[k + 1][q] < m[k][q]) Exchange(m[k][q], m[k + 1][q]);
    }
  }
}

}  // namespace

Real48 Task8() {
  DataArray a;
  LoadDataFile(kTask8A, a);
  Matrix m;
  int n = 1;
  for (int i = 1; i <= 7; ++i) {
    for (int j = 1; j <= 7; ++j) m[i][j] = a[n++];
    SortRow(m, i);  // before the next row is filled
  }
  for (int j = 1; j <= 7; ++j) SortColumn(m, j);
  // The trace in extended precision, rounded to a Real48 once, when stored.
  Extended trace = 0;
  for (int i = 1; i <= 7; ++i) trace += m[i][i];
  return Real48::FromExtended(trace);
}

}  // namespace lab::lab_b
