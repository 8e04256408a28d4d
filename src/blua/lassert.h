// Checks of the VM's invariants and of the host's stack discipline through
// the API. Debug and sanitizer builds define YRVO_ASSERTIONS and the checks run
// there; a failed one reports the file, the line and the condition on standard
// error and aborts (the VM stays independent of the program that hosts it).
// Other builds compile them out: the condition is type-checked, never evaluated.
#pragma once

#ifdef YRVO_ASSERTIONS
#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void luai_assertfailed(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "blua: assertion failed at %s:%d: %s\n", file, line, condition);
  std::abort();
}
#define lua_assert(c) ((c) ? void(0) : luai_assertfailed(#c, __FILE__, __LINE__))
#else
#define lua_assert(c) static_cast<void>(sizeof(!(c)))
#endif

// A rule of the host interface the calling code must keep.
#define api_check(L, c) (static_cast<void>(L), lua_assert(c))
// The stack holds at least n values above the frame's base.
#define api_checknelems(L, n) api_check(L, (n) <= (L)->top - (L)->base)
