// Level specials: what the level start sets up from the map's specials.
#include "world/p_specials.h"

#include "core/calltrace.h"

// Stand-in: the real one resets the special-sector state of a new level.
void P_InitSpecials()
{
	CallTrace_Note("P_InitSpecials");
}

// Stand-in: the real one spawns the map's line and sector specials.
void P_SpawnSpecials(bool)
{
	CallTrace_Note("P_SpawnSpecials");
}

// Stand-in: the real one spawns the specials that need map objects.
void P_SpawnSpecialsThatRequireObjects(bool)
{
	CallTrace_Note("P_SpawnSpecialsThatRequireObjects");
}
