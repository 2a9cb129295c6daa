// Compiled, not run: with LAB_OUTSIDE_CP866 defined this file must not build,
// because the euro sign has no code page 866 byte.
#include <lab48/cp866.hpp>

using namespace lab::literals;

#ifdef LAB_OUTSIDE_CP866
constexpr auto kText = "цена 5 €"_cp866;
#else
constexpr auto kText = "цена 5"_cp866;
#endif

static_assert(kText.View().size() > 0);
