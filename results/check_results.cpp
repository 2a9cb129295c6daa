#include <lab48/check_results.hpp>

#include <array>
#include <span>
#include <string_view>

#include <lab48/text_form.hpp>
#include <lab48/text_io.hpp>

#include "reference_table.hpp"
#include "report_lines.hpp"

namespace lab {

namespace {

using namespace report_lines;

// Where the lines of the report go: always to the file, and in edition 2 to
// the screen too.
class Report {
 public:
  Report(TextOutput& file, TextOutput& screen, Edition edition, const SourcePlace& where)
      : file_(file), screen_(screen), on_screen_(edition == Edition::kFileAndScreen), where_(where) {}

  // A block of lines: all to the file first, then the lines shown on the screen.
  template <std::size_t N>
  void Block(const std::array<std::string_view, N>& lines, std::array<bool, N> shown) {
    file_.WriteLines(lines, where_);
    if (!on_screen_) return;
    std::array<std::string_view, N> on_screen{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (shown[i]) on_screen[n++] = lines[i];
    }
    screen_.WriteLines(std::span(on_screen.data(), n), where_);
  }
  template <std::size_t N>
  void Block(const std::array<std::string_view, N>& lines) {
    std::array<bool, N> all;
    all.fill(true);
    Block(lines, all);
  }

 private:
  TextOutput& file_;
  TextOutput& screen_;
  bool on_screen_;
  SourcePlace where_;
};

// Codes 11 to 110 address slots 1 to 100 of the variant's block.
constexpr bool AddressesSlot(int code) { return code >= 11 && code <= 10 + kBlockSize; }

}  // namespace

void CheckResults(const ItemList& items, AnswerList answers, Edition edition, SourcePlace where) {
  // Every failure is reported at the caller's statement: the check is one
  // statement of the program.
  TextOutput file = TextOutput::Create(kReportName, where);
  TextOutput screen = TextOutput::StandardOutput();
  // A variant outside the table has no block: every item of it is judged wrong,
  // as is an item whose code addresses no slot.
  const int variant = items[1];
  const bool variant_known = variant >= 1 && variant <= kVariants;
  const VariantBlock block = variant_known ? TakeVariantBlock(BuildReferenceTable(), variant) : VariantBlock();
  std::int16_t judged = 0, right = 0;

  screen.WriteLines(std::array{kRule38, kAsk.View(), kRule38}, where);

  // Through the program's one keyboard, which scanf and std::cin share: a
  // blank rest of a line that a read of a number stopped in is not the surname.
  Keyboard& keyboard = Keyboard::Standard();
  std::array<char, kSurnameLength> typed{};
  std::string_view surname(typed.data(), keyboard.ReadOwnLine(typed, where));
  if (surname.empty() && edition == Edition::kFileAndScreen) surname = kNoSurname;

  Report report(file, screen, edition, where);
  LineText student;
  student << kStudent << surname;
  report.Block(std::array{kEquals53, kTitle.View(), kCourse.View(), kLanguage.View(), kEquals54, student.View(),
                          kEquals54});

  const std::string_view wrong = edition == Edition::kFileAndScreen ? kWrongLine2.View() : kWrongLine1.View();
  for (int p = 1; p <= 14; ++p) {
    const auto item = static_cast<std::int16_t>(p);
    const int code = items[p + 1];
    if (code == 0) break;
    ++judged;
    // The difference is taken in Real48 arithmetic, and one equal to the
    // tolerance is still right.
    const bool is_right =
        variant_known && AddressesSlot(code) && !(Abs(block[code - 10] - Real48Operand(answers[p], where)) > Tolerance);
    LineText line;
    if (is_right) {
      line << kRightHead << IntegerText(item, 2) << kRightTail;
      ++right;
    } else {
      line << wrong << IntegerText(item, 2);
    }
    report.Block(std::array{line.View()});
  }

  LineText first, second;
  if (right == judged) {
    report.Block(std::array{kBlanks49, kHyphens54, kAllRight.View(), kDoneFully.View(), kHyphens54});
  } else if (right > 0) {
    first << kPartlyHead << IntegerText(judged, 3) << kPartlyTail;
    second << kRightCount << IntegerText(right, 3);
    report.Block(std::array{kBlanks49, kHyphens54, first.View(), second.View(), kIndentedHyphens52});
  } else if (edition == Edition::kFileAndScreen) {
    report.Block(std::array{kBlanks50, kIndentedHyphens47, kNotDone.View(), kIndentedHyphens48, kBlanks50},
                 {false, true, true, true, false});
  } else {
    report.Block(std::array{kBlanks50, kIndentedHyphens47, kNotDone.View(), kIndentedHyphens48});
  }
  file.Close(where);

  if (edition == Edition::kFileAndScreen) keyboard.EndLine(where);
}

}  // namespace lab
