// The lines of the results report and of its prompt, written once: the check
// writes them, and the reading of a report (report_reading.cpp) knows a report
// by them.
#pragma once

#include <cstddef>
#include <string_view>

#include <lab48/cp866.hpp>

namespace lab::report_lines {

inline constexpr const char* kReportName = "rezr.pas";
inline constexpr std::size_t kSurnameLength = 20;

// The texts. In the item lines and the summary, every capital with a Latin
// twin of the same shape (A B C E H K M O P T X), and the final N, is the Latin
// letter; in the header lines on the course and the language every lowercase
// p is Latin. The screen and the report have always shown them so.
inline constexpr std::string_view kRule38 = "--------------------------------------";
inline constexpr auto kAsk = " укажите, пожалуйста, свою фамилию    "_cp866;

inline constexpr std::string_view kEquals53 = "      ============================================   ";
inline constexpr std::string_view kEquals54 = "      ============================================    ";
inline constexpr auto kTitle = "                Р Е З У Л Ь Т А Т Ы                    "_cp866;
inline constexpr auto kCourse = "       выполнения лаб. pаботы по пpогpамиpованию      "_cp866;
inline constexpr auto kLanguage = "            на алгоpитмическом языке PASCAL           "_cp866;
inline constexpr auto kStudent = "            студ.  "_cp866;
inline constexpr std::string_view kNoSurname = "Zorb";

inline constexpr auto kWrongLine1 = "       O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N"_cp866;
inline constexpr auto kWrongLine2 = "*      O Ш И Б K A   B PACЧETE ЗHAЧEHИЯ X ПO ПУHKTУ N"_cp866;
inline constexpr auto kRightHead = "       ЗHAЧEHИE X ПO ПУHKTУ "_cp866;
inline constexpr auto kRightTail = " PACCЧИTAHO BEPHO"_cp866;

inline constexpr std::string_view kBlanks49 = "                                                 ";
inline constexpr std::string_view kBlanks50 = "                                                  ";
inline constexpr std::string_view kHyphens54 = "------------------------------------------------------";
inline constexpr auto kAllRight = "  значения X ПO BCEM ПУHKTAM ЗAДAHИЯ рассчитаны верно"_cp866;
inline constexpr auto kDoneFully = "       ЗAДAHИE BЫПOЛHEHO ПOЛHOCTЬЮ"_cp866;
inline constexpr auto kPartlyHead = "   ЗAДAHИE BЫПOЛHEHO HE ПOЛHOCTЬЮ, ИЗ"_cp866;
inline constexpr auto kPartlyTail = " ПУHKTOB"_cp866;
inline constexpr auto kRightCount = "       ПPABИЛЬHO PEШEHЫ "_cp866;
inline constexpr std::string_view kIndentedHyphens52 = "  ----------------------------------------------------";
inline constexpr std::string_view kIndentedHyphens47 = "   -----------------------------------------------";
inline constexpr auto kNotDone = "       З A Д A H И E   H E   B Ы П O Л H E H O."_cp866;
inline constexpr std::string_view kIndentedHyphens48 = "  ------------------------------------------------";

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

}  // namespace lab::report_lines
