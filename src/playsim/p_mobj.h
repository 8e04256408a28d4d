// Map objects.
#pragma once

#include <cstdint>

// Weather kinds: seven built in, then free slots that definition files and scripts name.
constexpr int32_t PRECIP_FIRSTFREESLOT = 7;
constexpr int32_t MAXPRECIP = 71;
constexpr int32_t PRECIPFX_THUNDER = 1, PRECIPFX_LIGHTNING = 2, PRECIPFX_WATERPARTICLES = 4;

struct precipprops_t
{
	const char *name; // none for an unused kind
	int32_t type;     // object type of the falling objects
	int32_t effects;  // PRECIPFX_ bits
};
extern precipprops_t precipprops[MAXPRECIP];
// The next free weather kind.
extern int32_t precip_freeslot;
