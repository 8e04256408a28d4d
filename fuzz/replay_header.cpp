// Fuzz target: the shared readers of a replay header in memory: the staff
// brief, the character list and the quick add-on check.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/z_zone.h"
#include "fuzz_support.h"
#include "game/g_demo.h"
#include "game/g_demo_reader.h"
#include "resources/p_mapheader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	Z_Free(G_GetStaffGhostBrief(data, size));
	DemoReader skins(data, size);
	uint8_t count = 0;
	std::free(G_LoadDemoSkins(DemoBufferSizes(DEMOFORMAT), skins, &count, false));
	DemoReader addons(data, size);
	G_CheckDemoExtraFiles(addons, true);
	return 0;
}
