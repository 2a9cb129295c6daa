// The numeric contract of Real48, enforced wherever its inline code compiles:
// every double operation rounded once, to nearest, as IEEE 754 defines it.
// Real48 rounds its results from such operations, in the student's own file,
// so flags that let the compiler reorder, approximate or widen them would
// change its bits. clang keeps its inline code exact under any of them: each
// kit header with double arithmetic compiles it in precise mode, without
// contraction (#pragma float_control), the rest of the file as its flags say.
// GCC has no such pragma that inlining keeps, and clang defines no macro for
// most of its flags; so GCC's flags stop the build, each named, and clang's
// only where its macros tell (-ffast-math's finite values, x87). Contraction
// (-ffp-contract=fast) is harmless either way: no inline path has a
// multiplication whose result an addition takes.
#pragma once

// FLT_EVAL_METHOD as the compiler predefines it: <cfloat> would bring its
// macros into every solution.

#if defined(__FAST_MATH__) || defined(_M_FP_FAST)
#error "lab48: Real48 needs exact IEEE double arithmetic: build without -ffast-math, -Ofast or /fp:fast (-O2 or -O3 are fine)"
#elif defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__
#error "lab48: Real48 needs exact IEEE double arithmetic: build without -ffinite-math-only"
#elif defined(__ASSOCIATIVE_MATH__)
#error "lab48: Real48 needs exact IEEE double arithmetic: build without -fassociative-math (or -funsafe-math-optimizations)"
#elif defined(__RECIPROCAL_MATH__)
#error "lab48: Real48 needs exact IEEE double arithmetic: build without -freciprocal-math (or -funsafe-math-optimizations)"
#elif defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "lab48: Real48 needs double arithmetic in double precision (FLT_EVAL_METHOD 0); on 32-bit x86 build with -msse2 -mfpmath=sse, as x87 rounds each operation twice"
#endif
