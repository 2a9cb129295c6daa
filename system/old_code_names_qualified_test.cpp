// A solution of version 1.1 as it was written, every name of the kit after
// lab::, built with LAB48_NAMES_1_1 defined: unchanged, it builds.
#include <lab48/run_time.hpp>

void Check(int n) {
  if (n > 50) lab::RunError(lab::kRangeCheck);
  if (n < 0) lab::RunError(lab::kInvalidFloatOperation);
}
