#include "playsim/p_mobj.h"

// Stand-in: the built-in kinds' object types (rain, snowflake, blizzard snow)
// come with the object-type table's rows; until then they spawn nothing.
precipprops_t precipprops[MAXPRECIP] = {
	{"NONE", 0, 0},
	{"RAIN", 0, 0},
	{"SNOW", 0, 0},
	{"BLIZZARD", 0, 0},
	{"STORM", 0, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NORAIN", 0, PRECIPFX_THUNDER | PRECIPFX_LIGHTNING},
	{"STORM_NOSTRIKES", 0, PRECIPFX_THUNDER},
};
int32_t precip_freeslot = PRECIP_FIRSTFREESLOT;

player_t players[MAXPLAYERS];
bool playeringame[MAXPLAYERS];
