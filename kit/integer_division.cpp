// The entry points of the compiler's check of integer division, which the kit
// asks for in every solution (-fsanitize=integer-divide-by-zero and
// signed-integer-overflow, see CMakeLists.txt): a division by zero, and the one
// quotient that no integer holds (the most negative value divided by -1), is
// run-time error 200 at the statement's file and line, on every processor,
// where the processor itself traps only some of them, and only at an
// instruction. Being these, the kit needs no sanitizer run-time; being weak,
// they give way to that run-time's own where a build links it (MinGW has
// none, and its linker takes no weak definition from a library).
#include <cstdint>

#include <lab48/run_time.hpp>

#if defined(_WIN32)
#define LAB_CHECK_ENTRY
#else
#define LAB_CHECK_ENTRY [[gnu::weak]]
#endif

namespace {

// The check's record of the statement: it begins with the place in the source.
struct CheckedPlace {
  const char* file;
  std::uint32_t line;
  std::uint32_t column;
};

[[noreturn]] void DivisionFailed(const CheckedPlace* place) {
  lab::RunError(lab::RunErrorCode::kDivisionByZero, lab::SourcePlace{place->file, place->line});
}

}  // namespace

extern "C" {

LAB_CHECK_ENTRY void __ubsan_handle_divrem_overflow(const CheckedPlace* place, std::uintptr_t, std::uintptr_t) {
  DivisionFailed(place);
}
LAB_CHECK_ENTRY void __ubsan_handle_divrem_overflow_abort(const CheckedPlace* place, std::uintptr_t, std::uintptr_t) {
  DivisionFailed(place);
}

// A sum, difference, product or negation beyond its type wraps, as the
// course's integers do: the checked code goes on with the wrapped value.
LAB_CHECK_ENTRY void __ubsan_handle_add_overflow(const CheckedPlace*, std::uintptr_t, std::uintptr_t) {}
LAB_CHECK_ENTRY void __ubsan_handle_sub_overflow(const CheckedPlace*, std::uintptr_t, std::uintptr_t) {}
LAB_CHECK_ENTRY void __ubsan_handle_mul_overflow(const CheckedPlace*, std::uintptr_t, std::uintptr_t) {}
LAB_CHECK_ENTRY void __ubsan_handle_negate_overflow(const CheckedPlace*, std::uintptr_t) {}

}  // extern "C"
