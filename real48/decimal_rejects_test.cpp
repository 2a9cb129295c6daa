// Compiled, not run: decimal constants of any length build, and one that is no
// decimal or too large for a Real48 stops the build with its own message.
#include <lab48/real48.hpp>

using namespace lab::literals;

static_assert((2.71828182845904523536_r48).ToDouble() == 0x1.5bf0a8b146p1);
static_assert((1.0000000000000000000_r48).ToDouble() == 1);
static_assert((1e-20_r48).ToDouble() == 0x1.79ca10c924p-67);
static_assert((1.7014118345e38_r48).ToDouble() == 0x1.ffffffff78p126);

#ifdef LAB_DECIMAL_NOT_DECIMAL
constexpr lab::Real48 kHex = 0x10_r48;
#endif
#ifdef LAB_DECIMAL_TOO_LARGE
constexpr lab::Real48 kLarge = 1.7014118346046923e38_r48;  // rounds to 2^127
#endif

int main() { return 0; }
