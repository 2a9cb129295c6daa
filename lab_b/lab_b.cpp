// lab_b: the solution of variant 1. Reads its initial data from the data files
// that Fillgen writes, computes the eight answers and has them judged.
#include <cstdint>
#include <string_view>

#include "check_results.hpp"
#include "tasks.hpp"
#include "text_io.hpp"

namespace lab {
namespace {

constexpr ItemList TheItemList = {{{1, 11, 23, 36, 46, 54, 61, 77, 86, 0, 0, 0, 0, 0, 0}}};

// The program's global data: all zero at start.
AnswerList TheAnswerList;

bool HasFloatingPointHardware() {
#if defined(__x86_64__) || defined(__i386__)
  return __builtin_cpu_supports("sse2");
#else
  return true;
#endif
}

}  // namespace
}  // namespace lab

int main() {
  using namespace lab;
  if (!HasFloatingPointHardware()) {
    TextOutput::StandardOutput().WriteLine("Numeric co-processor required");
    return 255;
  }
  TheAnswerList[1] = Task1();
  TheAnswerList[2] = Task2();
  TheAnswerList[3] = Task3();
  TheAnswerList[4] = Task4();
  TheAnswerList[5] = Task5();
  TheAnswerList[6] = Task6();
  TheAnswerList[7] = Task7();
  TheAnswerList[8] = Task8();
  CheckResults(TheItemList, TheAnswerList, Edition::kFileAndScreen);
  return 0;
}
