// Compiled, not run: each LAB_REFUSE_* case must stop the build with its
// message; with none defined the file builds, so that each failure is known to
// be its own.
#include <lab48/screen.hpp>

void Show() {
  lab::WriteLn("цена 5 ", lab::FixedText(lab::Real48(5), 6, 2));
#if defined(LAB_REFUSE_OUTSIDE_CP866)
  lab::WriteLn("цена 5 €");
#elif defined(LAB_REFUSE_DOUBLE)
  lab::WriteLn("x = ", 0.65);
#elif defined(LAB_REFUSE_LONG_TEXT)
  lab::WriteLn("123456789 123456789 123456789 123456789 123456789 123456789 123456789 123456789 1");
#elif defined(LAB_REFUSE_TRUTH_VALUE)
  lab::Write(true);
#elif defined(LAB_REFUSE_ELEVEN_ITEMS)
  lab::WriteLn(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11);
#endif
}
