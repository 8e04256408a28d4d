#include "hardware/hw_glob.h"

#include "core/calltrace.h"

// Stand-in (legacy renderer): notes the call; the real one frees the level's extra polygons.
void HWR_FreeExtraSubsectors()
{
	CallTrace_Note("HWR_FreeExtraSubsectors");
}

// Stand-in (legacy renderer): notes the call; the real one builds the level's polygons.
void HWR_LoadLevel()
{
	CallTrace_Note("HWR_LoadLevel");
}

// Stand-in (legacy renderer): does nothing; the real one makes the pool of the level's plane polygons.
void HWR_InitPolyPool() {}

// Stand-in (legacy renderer): does nothing; the real one frees the pool of plane polygons.
void HWR_FreePolyPool() {}
