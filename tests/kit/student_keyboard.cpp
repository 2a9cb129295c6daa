// Variant 1 as a student writes it with the habits of C++: using namespace
// lab, a count, a real and a text read from the keyboard before the check,
// std::cout beside WriteLn. Built without CMake, with pkg-config's line, and
// run on a pipe: the surname that follows the three lines must reach the
// report whole. Item 1 comes out right (33.5238 is its reference), item 2
// wrong.
#include <iostream>
#include <string>

#include <lab48/lab48.hpp>

using namespace lab;

namespace {

constexpr auto MyItems = Items(1, {11, 12});
AnswerList MyAnswers;

}  // namespace

int main() {
  StartProgram();
  int n = 0;
  Real48 x;
  std::string group;
  ReadLn(n);
  ReadLn(x);
  ReadLn(group);
  MyAnswers[1] = x;
  MyAnswers[2] = Real48(n) / 2;  // not n / 2, which is 4
  WriteLn("n = ", n, ", x = ", FixedText(x, 10, 4), ", Sqr(3) = ", Sqr(3));
  std::cout << "group " << group << ", n / 2 =" << MyAnswers[2] << '\n';
  CheckResults(MyItems, MyAnswers, Edition::kFileAndScreen);
  return 0;
}
