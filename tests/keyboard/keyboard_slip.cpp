// A solution that reads its own input before the check, the way a student
// writes it, each way named by its argument: "cin" (std::cin >> n >> h),
// "scanf", "read" (Read without ReadLn) or "none". The check reads the surname
// after it, through the same keyboard.
#include <cstdio>
#include <iostream>
#include <string_view>

#include <lab48/lab48.hpp>

using namespace lab;

namespace {

constexpr auto MyItems = Items(1, {11});
AnswerList MyAnswers;

}  // namespace

int main(int argc, char** argv) {
  StartProgram();
  const std::string_view how = argc > 1 ? argv[1] : "none";
  int n = 0;
  double h = 0;
  if (how == "cin") {
    std::cin >> n >> h;
  } else if (how == "scanf") {
    if (std::scanf("%d %lf", &n, &h) != 2) return 3;
  } else if (how == "read") {
    Real48 x;
    Read(n, x);
    h = x.ToDouble();
  }
  std::printf("n=%d h=%g\n", n, h);
  CheckResults(MyItems, MyAnswers, Edition::kFileOnly);
  return 0;
}
