#include "core/calltrace.h"
#include "hardware/hw_main.h"

// Stand-in (legacy renderer): notes the call; the legacy renderer's sprites project the sector's objects.
void HWR_AddSprites(sector_t *)
{
	CallTrace_Note("HWR_AddSprites");
}
