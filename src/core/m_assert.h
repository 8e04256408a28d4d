// YRVO_ASSERT(condition): a check of an internal invariant (links of a list,
// bounds a caller must keep). Debug and sanitizer builds define
// YRVO_ASSERTIONS and the check runs there: a false condition is a fatal error
// naming the file, the line and the condition. Other builds compile it out;
// the condition is still type-checked but never evaluated, so it must not
// carry an effect the program needs.
#pragma once

#ifdef YRVO_ASSERTIONS
inline constexpr bool yrvo_assertions = true;
#define YRVO_ASSERT(condition) ((condition) ? void(0) : M_AssertFailed(#condition, __FILE__, __LINE__))
#else
inline constexpr bool yrvo_assertions = false;
#define YRVO_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

// Ends the program through the fatal-error path with
// "Assertion failed at FILE:LINE: CONDITION".
[[noreturn]] void M_AssertFailed(const char *condition, const char *file, int line);
