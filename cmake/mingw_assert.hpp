// MinGW-w64 declares the function behind a failed assert() without noreturn, so
// the compiler follows the path past it and warns of what lies there (an index
// out of bounds that the assertion excludes). The project's build includes this
// before each of its own sources: the declaration again, with the attribute.
#pragma once

#include <assert.h>

#ifdef __cplusplus
extern "C" {
#endif
_CRTIMP void __cdecl _assert(const char* message, const char* file, unsigned line) __attribute__((__noreturn__));
#ifdef __cplusplus
}
#endif
