// Level specials.

#include "core/calltrace.h"
#include "world/p_specials.h"

// Stand-in: no ANIMDEFS lump is read yet, so no level flat animates; the real
// one gives each level flat in an animation's range its base texture, its
// place in the run, the run's length and its speed.
void P_SetupLevelFlatAnims() {}

// Stand-in: the real one rebuilds the animated textures and flats from the ANIMDEFS lumps; this one only
// notes the call.
void P_InitPicAnims()
{
	CallTrace_Note("P_InitPicAnims");
}

// Stand-in: the real one resets the special-sector state of a new level; this one only notes the call.
void P_InitSpecials()
{
	CallTrace_Note("P_InitSpecials");
}

// Stand-in: the real one spawns the map's line and sector specials; this one only notes the call.
void P_SpawnSpecials(bool)
{
	CallTrace_Note("P_SpawnSpecials");
}

// Stand-in: the real one spawns the specials that need map objects; this one only notes the call.
void P_SpawnSpecialsThatRequireObjects(bool)
{
	CallTrace_Note("P_SpawnSpecialsThatRequireObjects");
}

// Stand-in: the real one empties the quake list; this one only notes the call.
void P_FreeQuakes()
{
	CallTrace_Note("P_FreeQuakes");
}

// Stand-in: the real one empties every tube-waypoint sequence; this one only notes the call.
void P_ClearTubeWaypoints()
{
	CallTrace_Note("P_ClearTubeWaypoints");
}
