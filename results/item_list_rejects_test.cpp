// Compiled, not run: each LAB_REFUSE_* case must stop the build naming the
// ItemList element at fault; with none defined the file builds, so that each
// failure is known to be its own.
#include <lab48/check_results.hpp>

constexpr auto kList = lab::Items(3, {13, 23, 33, 43, 53, 63, 73, 83});
static_assert(kList[1] == 3 && kList[2] == 13 && kList[9] == 83 && kList[10] == 0);
constexpr auto kFull = lab::Items(10, {11, 20, 21, 30, 31, 40, 41, 50, 51, 60, 61, 70, 81, 90});
static_assert(kFull[1] == 10 && kFull[3] == 20 && kFull[15] == 90);
constexpr auto kEmpty = lab::Items(1, {});
static_assert(kEmpty[1] == 1 && kEmpty[2] == 0);

#if defined(LAB_REFUSE_VARIANT_0)
constexpr auto kWrong = lab::Items(0, {13});
#elif defined(LAB_REFUSE_VARIANT_11)
constexpr auto kWrong = lab::Items(11, {13});
#elif defined(LAB_REFUSE_CODE_95)
constexpr auto kWrong = lab::Items(3, {13, 23, 33, 43, 95, 63, 73, 83});
#elif defined(LAB_REFUSE_CODE_10)
constexpr auto kWrong = lab::Items(3, {10, 23});
#elif defined(LAB_REFUSE_CODE_0)
constexpr auto kWrong = lab::Items(3, {13, 23, 0, 43});
#elif defined(LAB_REFUSE_15_CODES)
constexpr auto kWrong = lab::Items(3, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
#endif
