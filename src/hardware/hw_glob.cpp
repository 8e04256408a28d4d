#include "hardware/hw_glob.h"

#include "core/calltrace.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_main.h"
#include "world/p_setup.h"

void HWR_LoadLevel()
{
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	gl_maploaded = 1;
}

// Stand-in (legacy renderer): notes the call; the real one reloads the model list.
void HWR_ReloadModels()
{
	CallTrace_Note("HWR_ReloadModels");
}

// The polygons come from the zone under the level's tag: the pool has nothing
// of its own to make or free.
void HWR_InitPolyPool() {}
void HWR_FreePolyPool() {}

// Stand-in (legacy renderer): does nothing; the real one reads "models.dat" and clears the model tables.
void HWR_InitModels() {}
