#include <lab48/check_results.hpp>

#include <array>
#include <span>
#include <string_view>

#include <lab48/cp866.hpp>
#include <lab48/text_form.hpp>
#include <lab48/text_io.hpp>

#include "reference_table.hpp"

namespace lab {

namespace {

constexpr const char* kReportName = "rezr.pas";
constexpr std::size_t kSurnameLength = 20;

// The texts. In the item lines and the summary, every capital with a Latin
// twin of the same shape (A B C E H K M O P T X), and the final N, is the Latin
// letter; in the header lines on the course and the language every lowercase
// p is Latin. The screen and the report have always shown them so.
constexpr std::string_view kRule38 = "--------------------------------------";
constexpr auto kAsk = " укажите, пожалуйста, свою фамилию    "_cp866;

constexpr std::string_view kEquals53 = "      ============================================   ";
constexpr std::string_view kEquals54 = "      ============================================    ";
constexpr auto kTitle = "                Р Е З У Л Ь Т А Т Ы                    "_cp866;
constexpr auto kCourse = "       выполнения лаб. pаботы по пpогpамиpованию      "_cp866;
constexpr auto kLanguage = "            на алгоpитмическом языке PASCAL           "_cp866;
constexpr auto kStudent = "            студ.  "_cp866;
constexpr std::string_view kNoSurname = "Zorb";

constexpr auto kWrongLine1 = "       O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N"_cp866;
constexpr auto kWrongLine2 = "*      O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N"_cp866;
constexpr auto kRightHead = "       ЗHAЧEHИE X ПO ПУHKTУ "_cp866;
constexpr auto kRightTail = " PACCЧИTAHO BEPHO"_cp866;

constexpr std::string_view kBlanks49 = "                                                 ";
constexpr std::string_view kBlanks50 = "                                                  ";
constexpr std::string_view kHyphens54 = "------------------------------------------------------";
constexpr auto kAllRight = "  значения X ПO BCEM ПУHKTAM ЗAДAHИЯ рассчитаны верно"_cp866;
constexpr auto kDoneFully = "       ЗAДAHИE BЫПOЛHEHO ПOЛHOCTЬЮ"_cp866;
constexpr auto kPartlyHead = "   ЗAДAHИE BЫПOЛHEHO HE ПOЛHOCTЬЮ, ИЗ"_cp866;
constexpr auto kPartlyTail = " ПУHKTOB"_cp866;
constexpr auto kRightCount = "       ПPABИЛЬHO PEШEHЫ "_cp866;
constexpr std::string_view kIndentedHyphens52 = "  ----------------------------------------------------";
constexpr std::string_view kIndentedHyphens47 = "   -----------------------------------------------";
constexpr auto kNotDone = "       З A Д A H И E   H E   B Ы П O Л H E H O."_cp866;
constexpr std::string_view kIndentedHyphens48 = "  ------------------------------------------------";

static_assert(kRule38.size() == 38 && kAsk.View().size() == 38);
static_assert(kEquals53.size() == 53 && kEquals54.size() == 54 && kTitle.View().size() == 55);
static_assert(kCourse.View().size() == 54 && kLanguage.View().size() == 54 && kStudent.View().size() == 19);
static_assert(kWrongLine1.View().size() == 53 && kWrongLine2.View().size() == 53);
static_assert(kRightHead.View().size() == 28 && kRightTail.View().size() == 17);
static_assert(kBlanks49.size() == 49 && kBlanks50.size() == 50 && kHyphens54.size() == 54);
static_assert(kAllRight.View().size() == 53 && kDoneFully.View().size() == 34);
static_assert(kPartlyHead.View().size() == 37 && kPartlyTail.View().size() == 8 && kRightCount.View().size() == 24);
static_assert(kIndentedHyphens52.size() == 54 && kIndentedHyphens47.size() == 50);
static_assert(kNotDone.View().size() == 47 && kIndentedHyphens48.size() == 50);

// Where the lines of the report go: always to the file, and in edition 2 to
// the screen too.
class Report {
 public:
  Report(TextOutput& file, TextOutput& screen, Edition edition)
      : file_(file), screen_(screen), on_screen_(edition == Edition::kFileAndScreen) {}

  // A block of lines: all to the file first, then the lines shown on the screen.
  template <std::size_t N>
  void Block(const std::array<std::string_view, N>& lines, std::array<bool, N> shown) {
    file_.WriteLines(lines);
    if (!on_screen_) return;
    std::array<std::string_view, N> on_screen{};
    std::size_t n = 0;
    for (std::size_t i = 0; i < N; ++i) {
      if (shown[i]) on_screen[n++] = lines[i];
    }
    screen_.WriteLines(std::span(on_screen.data(), n));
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
};

// Codes 11 to 110 address slots 1 to 100 of the variant's block.
constexpr bool AddressesSlot(int code) { return code >= 11 && code <= 10 + kBlockSize; }

}  // namespace

void CheckResults(const ItemList& items, AnswerList answers, Edition edition) {
  TextOutput file = TextOutput::Create(kReportName);
  TextOutput screen = TextOutput::StandardOutput();
  // A variant outside the table has no block: every item of it is judged wrong,
  // as is an item whose code addresses no slot.
  const int variant = items[1];
  const bool variant_known = variant >= 1 && variant <= kVariants;
  const VariantBlock block = variant_known ? TakeVariantBlock(BuildReferenceTable(), variant) : VariantBlock();
  std::int16_t judged = 0, right = 0;

  screen.WriteLines(std::array{kRule38, kAsk.View(), kRule38});

  LineReader console;
  std::array<char, kSurnameLength> typed{};
  std::string_view surname(typed.data(), console.ReadLine(typed));
  if (surname.empty() && edition == Edition::kFileAndScreen) surname = kNoSurname;

  Report report(file, screen, edition);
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
        variant_known && AddressesSlot(code) && !(Abs(block[code - 10] - answers[p]) > Tolerance);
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
  file.Close();

  if (edition == Edition::kFileAndScreen) console.ReadLine({});
}

}  // namespace lab
