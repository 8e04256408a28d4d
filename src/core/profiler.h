// Hooks of the optional frame profiler. Without a profiler built in, every
// operation here compiles to nothing.
#pragma once

#include <string_view>

namespace yrvo::profiler
{

// Stand-in: the profiler will show this name for the calling thread in its
// timeline; until one is built in, naming a thread has no effect.
inline void set_thread_name(std::string_view name)
{
	(void)name;
}

} // namespace yrvo::profiler
