// A solution of version 1.1 names the run-time error codes bare. With
// `using namespace lab::v1_1;` it still builds, and the compiler says what to
// write now; `using namespace lab` alone no longer brings those names in, so
// that a solution's own name of the same spelling is its own.
#include <lab48/run_time.hpp>

constexpr int kBadHandle = 6;  // the solution's own name, not lab's code

void Check(int n) {
  using namespace lab;
#ifndef LAB_WITHOUT_1_1_NAMES
  using namespace lab::v1_1;
#endif
  if (n > 50) RunError(kRangeCheck);
  if (n < 0) RunError(RunErrorCode::kRangeCheck);
  if (n == 7) RunError(lab::v1_1::kWriteFailed);
}

int OwnName(int n) {
  using namespace lab;
  return n == kBadHandle ? static_cast<int>(RunErrorCode::kBadHandle) : n;
}
