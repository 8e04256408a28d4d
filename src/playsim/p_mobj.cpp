#include "playsim/p_mobj.h"

#include "objects/info.h"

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

// Stand-in: the real one runs the state's action, follows zero-tic states
// and picks the skin's animation set; this one only enters the state.
bool P_SetPlayerMobjState(mobj_t *mobj, int32_t state)
{
	if (P_MobjWasRemoved(mobj))
		return false;
	if (state <= S_NULL || state >= NUMSTATES)
		return false;
	mobj->state = &states[state];
	mobj->tics = states[state].tics;
	return true;
}

// Stand-in: the real think routine runs the object's tic (momentum, state,
// behaviours); until objects exist it only marks the object as alive.
void P_MobjThinker(thinker_t *)
{
}
