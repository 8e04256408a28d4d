// Hooks of the optional frame profiler. Without a profiler built in, every
// operation here compiles to nothing.
#pragma once

#include <string_view>

namespace yrvo::profiler
{

// Stand-in (foundation): naming a thread has no effect; the profiler, once built in, shows this name for the calling
// thread in its timeline.
inline void set_thread_name(std::string_view name)
{
	(void)name;
}

} // namespace yrvo::profiler
