// Compiled, not run: more lines than one write takes stop the build, at the
// call, whatever the build's assertions.
#include <array>
#include <string_view>

#include <lab48/text_io.hpp>

void Show(lab::TextOutput& out) {
#ifdef LAB_TOO_MANY_LINES
  std::array<std::string_view, lab::TextOutput::kMaxLines + 1> lines{};
#else
  std::array<std::string_view, lab::TextOutput::kMaxLines> lines{};
#endif
  out.WriteLines(lines);
  out.WriteLines(lines, 3);
}
