#include <lab48/check_results.hpp>

#include <array>
#include <string_view>

#include <lab48/run_time.hpp>
#include <lab48/text_form.hpp>
#include <lab48/text_io.hpp>

#include "reference_table.hpp"
#include "report_lines.hpp"

namespace lab {

namespace {

using namespace report_lines;

// The lines of the report, gathered in order: all go to the file, and in
// edition 2 those shown go to the screen too. Each goes out in one write, the
// file's first, so that a failing file stops the run before the screen shows
// what the file does not hold.
class Report {
 public:
  Report(Edition edition, const SourcePlace& where)
      : on_screen_(edition == Edition::kFileAndScreen), where_(where) {}

  template <std::size_t N>
  void Block(const std::array<std::string_view, N>& lines, std::array<bool, N> shown) {
    static_assert(N <= kMaxLines);
    // The steps of the check give at most kMaxLines; a line beyond would be
    // an index outside the array, and is stopped as one.
    if (file_lines_ + N > kMaxLines) RunError(RunErrorCode::kRangeCheck, where_);
    for (std::size_t i = 0; i < N; ++i) {
      file_[file_lines_++] = lines[i];
      if (on_screen_ && shown[i]) screen_[screen_lines_++] = lines[i];
    }
  }
  template <std::size_t N>
  void Block(const std::array<std::string_view, N>& lines) {
    std::array<bool, N> all;
    all.fill(true);
    Block(lines, all);
  }

  void Write(TextOutput& file, TextOutput& screen) const {
    file.WriteLines(file_, file_lines_, where_);
    if (on_screen_) screen.WriteLines(screen_, screen_lines_, where_);
  }

  // The header, an item line for each of at most 14 items, the summary.
  static constexpr std::size_t kMaxLines = 7 + 14 + 5;

 private:
  bool on_screen_;
  SourcePlace where_;
  std::array<std::string_view, kMaxLines> file_{}, screen_{};
  std::size_t file_lines_ = 0, screen_lines_ = 0;
};

// Codes 11 to 110 address slots 1 to 100 of the variant's block.
constexpr bool AddressesSlot(int code) { return code >= 11 && code <= 10 + kBlockSize; }

}  // namespace

void CheckResults(const ItemList& items, AnswerList answers, Edition edition, SourcePlace where) {
  // Every failure is reported at the caller's statement: the check is one
  // statement of the program.
  // Refused now, before the prompt, where the report could not be written;
  // created only once the surname is read, so that no file of the run lies
  // in the folder while the student types.
  TextOutput::CheckCreatable(kReportName, where);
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
  TextOutput file = TextOutput::Create(kReportName, where);

  Report report(edition, where);
  LineText student;
  student << kStudent << surname;
  report.Block(std::array{kEquals53, kTitle.View(), kCourse.View(), kLanguage.View(), kEquals54, student.View(),
                          kEquals54});

  const std::string_view wrong = edition == Edition::kFileAndScreen ? kWrongLine2.View() : kWrongLine1.View();
  std::array<LineText, 14> item_lines;
  for (int p = 1; p <= 14; ++p) {
    const auto item = static_cast<std::int16_t>(p);
    const int code = items[p + 1];
    if (code == 0) break;
    ++judged;
    // The difference is taken in Real48 arithmetic, and one equal to the
    // tolerance is still right.
    const bool is_right =
        variant_known && AddressesSlot(code) && !(Abs(block[code - 10] - Real48Operand(answers[p], where)) > Tolerance);
    LineText& line = item_lines[static_cast<std::size_t>(p - 1)];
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
  report.Write(file, screen);
  file.Close(where);

  if (edition == Edition::kFileAndScreen) keyboard.EndLine(where);
}

}  // namespace lab
