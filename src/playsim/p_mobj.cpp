#include "playsim/p_mobj.h"

#include "core/calltrace.h"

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

// Stand-in: the real think routine runs the object's tic (momentum, state,
// behaviours); until objects exist it only marks the object as alive.
void P_MobjThinker(thinker_t *)
{
}

// Stand-in: the real one opens the window in which map spawning may create objects; this one only notes the
// call.
void P_MapStart()
{
	CallTrace_Note("P_MapStart");
}

// Stand-in: the real one closes the map-spawning window; this one only notes the call.
void P_MapEnd()
{
	CallTrace_Note("P_MapEnd");
}

// Stand-in: the real one spawns the map thing's object; this one only notes the call.
mobj_t *P_SpawnMapThing(mapthing_t *)
{
	CallTrace_Note("P_SpawnMapThing");
	return nullptr;
}

// Stand-in: the real one spawns the ring and item pattern of a map thing; this one only notes the call.
void P_SpawnItemPattern(mapthing_t *)
{
	CallTrace_Note("P_SpawnItemPattern");
}

// Stand-in: the real one spawns a hoop; this one only notes the call.
void P_SpawnHoop(mapthing_t *)
{
	CallTrace_Note("P_SpawnHoop");
}

// Stand-in: the real one spawns the items along a line between two map things; this one only notes the call.
void P_SpawnItemLine(mapthing_t *, mapthing_t *)
{
	CallTrace_Note("P_SpawnItemLine");
}

// Stand-in: the real one spawns the level's weather; this one only notes the call.
void P_SpawnPrecipitation()
{
	CallTrace_Note("P_SpawnPrecipitation");
}

// Stand-in: the real one empties the thing-ID hash; this one only notes the call.
void P_InitTIDHash()
{
	CallTrace_Note("P_InitTIDHash");
}

// Stand-in: the real one empties the cached-action list; this one only notes the call.
void P_InitCachedActions()
{
	CallTrace_Note("P_InitCachedActions");
}

// Stand-in: the real one runs the cached actions; this one only notes the call.
void P_RunCachedActions()
{
	CallTrace_Note("P_RunCachedActions");
}
