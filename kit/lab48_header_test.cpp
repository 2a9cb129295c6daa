// The one include of a solution: it names everything a solution uses, and no
// header of the operating system comes with it. Compiling this is the test.
#include <lab48/lab48.hpp>

// (MinGW's own <stdio.h> defines STDIN_FILENO.)
#if defined(_UNISTD_H) || defined(_SYS_UIO_H) || defined(_FCNTL_H) || defined(_SYS_STAT_H) || \
    defined(_POLL_H) || defined(_SYS_FILE_H) || defined(_SYS_WAIT_H) || defined(_WINDOWS_) ||  \
    (defined(STDIN_FILENO) && !defined(__MINGW32__)) || defined(O_WRONLY)
#error "a header of the operating system reached the solution through <lab48/lab48.hpp>"
#endif

namespace {

using namespace lab::literals;

constexpr auto kItems = lab::Items(3, {13, 23, 33, 43, 53, 63, 73, 83});
static_assert(kItems[1] == 3 && kItems[2] == 13 && kItems[9] == 83 && kItems[10] == 0);

[[maybe_unused]] void EveryName() {
  lab::StartProgram();
  lab::SliceArray x;
  lab::FillArray(1, 10, x);
  lab::DataArray z;
  lab::LoadDataFile(10, 8, z);
  lab::OneBased<lab::Real48, 3> y;
  y[1] = lab::Sqrt(x[1]) + lab::Sqr(x[2]) - lab::Sin(x[3]) * lab::Cos(x[4]) / lab::Exp(x[5]);
  y[2] = lab::Ln(Abs(y[1])) + lab::Int(x[6]) + lab::Frac(x[7]) + lab::DataTable[200] + z[8] + 0.5_r48;
  y[3] = lab::ArcTan(y[2]) * 180 / lab::Pi + lab::Round(y[1]);
  y[3] += 1;
  lab::AnswerList answers;
  answers[1] = y[1];
  lab::WriteLn("Ответ #1 = ", lab::FixedText(y[1], 10, 4), " ", lab::IntegerText(7, 3), " ", lab::Trunc(y[2]),
               " ", y[2], " ", "текст"_cp866);
  lab::Write();
  lab::CheckResults(kItems, answers, lab::Edition::kFileAndScreen);
}

}  // namespace
