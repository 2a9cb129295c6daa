// lab_b: the solution of variant 1. Reads its initial data from the data files
// that Fillgen writes, computes the eight answers and has them judged.
#include <cstdint>
#include <string_view>

#include <lab48/check_results.hpp>
#include <lab48/run_time.hpp>
#include <lab48/text_io.hpp>

#include "tasks.hpp"

namespace lab::lab_b {
namespace {

// Variant 1: items 11, 23, 36, 46, 54, 61, 77, 86.
constexpr lab::ItemList ItemList = {{{1, 11, 23, 36, 46, 54, 61, 77, 86, 0, 0, 0, 0, 0, 0}}};

// The program's global data: all zero at start.
lab::AnswerList AnswerList;

// Every x86-64 processor has SSE2, and the program's own arithmetic is built
// on it: asking would only cost each run the processor-model probe (CPUID,
// trapped by a virtual machine). A 32-bit x86 build asks.
bool HasFloatingPointHardware() {
#if defined(__i386__)
  return __builtin_cpu_supports("sse2");
#else
  return true;
#endif
}

void Run() {
  AnswerList[1] = Task1();
  AnswerList[2] = Task2();
  AnswerList[3] = Task3();
  AnswerList[4] = Task4();
  AnswerList[5] = Task5();
  AnswerList[6] = Task6();
  AnswerList[7] = Task7();
  AnswerList[8] = Task8();
  CheckResults(ItemList, AnswerList, Edition::kFileAndScreen);
}

}  // namespace
}  // namespace lab::lab_b

int main() {
  using namespace lab;
  StartProgram();
  if (!lab_b::HasFloatingPointHardware()) {
    TextOutput::StandardOutput().WriteLine("Numeric co-processor required");
    return 255;
  }
  lab_b::Run();
  return 0;
}
