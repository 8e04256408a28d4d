#include "hardware/hw_glob.h"

#include "core/calltrace.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_main.h"
#include "hardware/hw_sky.h"
#include "world/p_setup.h"

void HWR_LoadLevel()
{
	HWR_CreatePlanePolygons(static_cast<int32_t>(numnodes) - 1);
	HWR_ClearSkyDome();
	HWR_BuildSkyDome();
	gl_maploaded = 1;
}

// The polygons come from the zone under the level's tag: the pool has nothing
// of its own to make or free.
void HWR_InitPolyPool() {}
void HWR_FreePolyPool() {}
