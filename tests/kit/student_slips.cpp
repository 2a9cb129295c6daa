// A student's slips, one a run, named by the first argument; the ones that do
// not build, one a build, named by a macro.
#include <cstdio>
#include <iostream>
#include <string_view>

#include <lab48/lab48.hpp>

using lab::Real48;
using namespace lab::literals;

#if defined(SLIP_ITEM_LIST)
// Differs from the other list only in the fifth entry, 95 where that one has 53. Every other entry
// ends in 3, the first argument.
constexpr auto ItemList = lab::Items(3, {13, 23, 33, 43, 95, 63, 73, 83});
#else
constexpr auto ItemList = lab::Items(3, {13, 23, 33, 43, 53, 63, 73, 83});
#endif

int main(int argc, char** argv) {
  lab::StartProgram();
  // A name that matches no branch below runs none of them, and the program then returns 0.
  const std::string_view slip = argc > 1 ? argv[1] : "";
  lab::DataArray x;
  const Real48 zero = 0_r48;
#if defined(SLIP_DOUBLE)
  Real48 a = 4.82;
#endif
#if defined(SLIP_CP866)
  lab::WriteLn("цена 5 €");
#endif
#if defined(SLIP_STD_SQRT)
  using namespace std;
  const Real48 root = sqrt(zero);
#endif
#if defined(SLIP_SUM_IN_DOUBLE)
  double sum = 0;
  sum += x[1];
#endif
#if defined(SLIP_SUM_IN_AUTO)
  auto count = 0;
  count += x[1];
#endif
#if defined(SLIP_CAST_TO_INT)
  const int whole = static_cast<int>(zero);
#endif
#if defined(SLIP_READ_DOUBLE)
  double typed = 0;
  lab::ReadLn(typed);
#endif
  if (slip == "index") {
    for (int i = 0; i <= 50; ++i) x[i] = 1_r48;  // slip: index
  } else if (slip == "divide") {
    std::cout << "Variant 3, task 1:\n";
    // No newline or flush follows this text, so the line is still unfinished when the division
    // runs.
    std::cout << "the sum is ";
    x[1] = 1_r48 / zero;  // slip: divide
  } else if (slip == "unsynchronised") {
    // With synchronisation off, std::cout may hold text in a buffer of its own, apart from C's
    // stdout.
    std::ios::sync_with_stdio(false);
    std::cout << "the sum is ";
    x[1] = 1_r48 / zero;  // slip: unsynchronised
  } else if (slip == "integer_divide") {
    std::cout << "k = ";
    // volatile makes the compiler load n at run time, so the zero is not folded into the division
    // while building.
    volatile int n = 0;
    const int k = 7 / n;  // slip: integer_divide
    std::cout << k;
  } else if (slip == "read") {
    std::cout << "a number: ";
    int k = 0;
    lab::ReadLn(k);  // slip: read
  } else if (slip == "printf") {
    std::printf("Variant 3\n");
    // No item is assigned, so the check gets the list as it was constructed.
    lab::AnswerList answers;
    lab::CheckResults(ItemList, answers, lab::Edition::kFileOnly);
  }
  return 0;
}
