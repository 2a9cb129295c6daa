// Compiled, not run: with LAB_OUTSIDE_CP866_<case> defined this file must not
// build, because the text holds a character that has no code page 866 byte.
#include <lab48/cp866.hpp>

using namespace lab::literals;

#if defined(LAB_OUTSIDE_CP866_EURO)
constexpr auto kText = "цена 5 €"_cp866;
#elif defined(LAB_OUTSIDE_CP866_COPYRIGHT)
constexpr auto kText = "© 1992"_cp866;
#elif defined(LAB_OUTSIDE_CP866_EMOJI)
constexpr auto kText = "сдано 😀"_cp866;
#else
constexpr auto kText = "цена 5"_cp866;
#endif

static_assert(kText.View().size() > 0);
