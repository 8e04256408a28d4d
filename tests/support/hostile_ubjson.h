// Crafted UBJSON bodies that a bounded reader must refuse, and a child-process
// guard that turns a reader's unbounded growth into a failed allocation.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace yrvo::test
{

struct HostileUbjson
{
	const char *what;
	std::vector<uint8_t> body;
};

// A counted container whose values are of a type with no payload: a count
// of 0x7FFF'FFFF'FFFF'FFFF costs thirteen bytes.
inline std::vector<uint8_t> TypedRunWithoutPayload(uint8_t open, uint8_t type)
{
	std::vector<uint8_t> body = {open, '$', type, '#', 'L', 0x7F};
	body.insert(body.end(), 7, 0xFF);
	return body;
}

inline std::vector<HostileUbjson> HostileUbjsonBodies()
{
	std::vector<uint8_t> deep(50'000, '[');
	deep.insert(deep.end(), 50'000, ']');
	// Two hundred values promised, ten bytes left to hold them.
	std::vector<uint8_t> overcounted = {'[', '#', 'U', 200};
	overcounted.insert(overcounted.end(), 10, 'Z');
	return {
		{"50,000 nested arrays", deep},
		{"a huge run of true", TypedRunWithoutPayload('[', 'T')},
		{"a huge run of null", TypedRunWithoutPayload('[', 'Z')},
		{"a count larger than the bytes left", overcounted},
		{"a container cut short", {'{', 'i', 3, 'a', 'b', 'c', '[', 'i', 1}},
	};
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define YRVO_TEST_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define YRVO_TEST_SHADOW_MEMORY 1
#endif
#endif

// In a child process about to run a reader: caps the address space a little
// above what the process maps now, so that a reader that grows without end
// fails to allocate instead of eating the machine. The sanitizers reserve
// terabytes of shadow memory, so under them the cap is left off.
inline void CapAddressSpaceForChild(std::size_t headroom = std::size_t(512) << 20)
{
#ifdef YRVO_TEST_SHADOW_MEMORY
	(void)headroom;
#else
	unsigned long pages = 0;
	if (std::FILE *statm = std::fopen("/proc/self/statm", "r"))
	{
		if (std::fscanf(statm, "%lu", &pages) != 1)
			pages = 0;
		std::fclose(statm);
	}
	if (pages == 0)
		return;
	const rlim_t cap = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
	const rlimit limit{cap, cap};
	setrlimit(RLIMIT_AS, &limit);
#endif
}

} // namespace yrvo::test
