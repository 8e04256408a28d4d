// Hooks of the optional frame profiler. Without a profiler built in, every
// operation here compiles to nothing.
#pragma once

#include <string_view>

namespace yrvo::profiler
{

// Names the calling thread in the profiler's timeline. No profiler is built
// into the game, so the name goes nowhere; the thread pool's workers still hand
// theirs in, so that a profiler build needs no change at the callers.
inline void set_thread_name(std::string_view name)
{
	(void)name;
}

} // namespace yrvo::profiler
