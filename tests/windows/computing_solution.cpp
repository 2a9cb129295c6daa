// A solution that computes for seconds before its check, for the console test
// under wine (tests/windows_console_test.sh): a Ctrl-C while it computes ends it
// at once, with no report. The lab programs are done in milliseconds.
//
// It shows "computing", sums a series in Real48 for 20 seconds, then checks its
// one answer as a solution does.
#include <lab48/lab48.hpp>

#include <chrono>

using namespace lab;

namespace {

constexpr auto MyItems = Items(1, {11});

AnswerList MyAnswers;

Real48 Compute() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  Real48 sum = 0_r48;
  while (std::chrono::steady_clock::now() < end) {
    for (int k = 1; k <= 1000; ++k) sum += Sqrt(Real48(k)) / (Real48(k) * k);
  }
  return sum;
}

}  // namespace

int main() {
  StartProgram();
  WriteLn("computing");
  MyAnswers[1] = Compute();
  CheckResults(MyItems, MyAnswers, Edition::kFileAndScreen);
  return 0;
}
