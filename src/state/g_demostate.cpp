/*
 * Holds the replay record and the per-player change marks, and zeroes both.
 */
#include "state/g_demostate.h"

#include <cstring>

demovars_t demo;

uint8_t demo_extradata[16];

void G_ResetDemoState()
{
	demo = demovars_t{};
	std::memset(demo_extradata, 0, sizeof demo_extradata);
}
