#include "core/calltrace.h"
#include "hardware/hw_main.h"

// Stand-in (legacy renderer): notes the call; the legacy renderer's sorted pass queues the translucent plane.
void HWR_AddTransparentFloor(const levelflat_t *, const planepoly_t *, bool, fixed16_t, uint32_t, int32_t, uint8_t,
	sector_t *, customcolormap_t *, bool)
{
	CallTrace_Note("HWR_AddTransparentFloor");
}

// Stand-in (legacy renderer): notes the call; the legacy renderer's sorted pass queues the translucent polyobject
// plane.
void HWR_AddTransparentPolyobjectFloor(const levelflat_t *, polyobj_t *, bool, fixed16_t, uint32_t, int32_t, uint8_t,
	sector_t *, customcolormap_t *)
{
	CallTrace_Note("HWR_AddTransparentPolyobjectFloor");
}
