// The weather kinds: the built-in ones, then free slots that definition files
// and scripts name.
#pragma once

#include <cstdint>

// Seven built in, then the free slots.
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
// The built-in weather types alone, as at start-up.
void P_ResetPrecipTypes();
