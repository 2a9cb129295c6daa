// The numeric contract of Real48, enforced wherever its inline code compiles:
// every double operation rounded once, to nearest, as IEEE 754 defines it.
// Real48 rounds its results from such operations, in the student's own file,
// so flags that let the compiler reorder, approximate or widen them would
// change its bits; they stop the build instead, each named. Contraction
// (-ffp-contract=fast) is allowed: no inline path has a multiplication whose
// result an addition takes.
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
