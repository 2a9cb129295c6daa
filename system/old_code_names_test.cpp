// A solution of version 1.1 names the run-time error codes bare: it still
// builds, and the compiler says what to write now.
#include <lab48/run_time.hpp>

void Check(int n) {
  using namespace lab;
  if (n > 50) RunError(kRangeCheck);
  if (n < 0) RunError(RunErrorCode::kRangeCheck);
}
