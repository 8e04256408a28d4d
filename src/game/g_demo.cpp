#include "game/g_demo.h"

// Stand-in: replays set these flags when they start and end.
demovars_t demo;

uint8_t demo_extradata[16];
// Stand-in: no replay of an older version plays back yet.
bool G_CompatLevel(uint16_t)
{
	return false;
}
