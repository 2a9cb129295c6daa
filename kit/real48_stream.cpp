#include <array>
#include <ostream>
#include <string_view>

#include <lab48/lab48.hpp>

namespace lab {

std::ostream& operator<<(std::ostream& out, Real48 x) {
  // Whole, as one text, so that the stream's width and fill apply as to any other.
  const ScreenItem item(x);
  std::array<char, 2 * 17> field{};  // the form is 17 characters wide, blank included
  std::size_t size = 0;
  for (std::size_t i = 0; i < item.Padding() && size < field.size(); ++i) field[size++] = ' ';
  for (const char c : item.Text()) {
    if (size < field.size()) field[size++] = c;
  }
  return out << std::string_view(field.data(), size);
}

}  // namespace lab
