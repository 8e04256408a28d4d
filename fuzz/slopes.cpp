// Fuzz target: a TEXTMAP lump loaded and linked (without a node tree), its
// slopes spawned and three world tics run, so that vertex heights, slope lines,
// vertex things, anchors, copies and the dynamic slope thinkers meet arbitrary
// maps. Fatal map errors become exceptions the target catches.
#include <cstddef>
#include <cstdint>

#include "core/z_zone.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/taglist.h"

#include "map_fuzz.h"

using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	P_InitThinkers();
	P_ResetSlopes();
	try
	{
		if (P_LoadTextmapMap(reinterpret_cast<const char *>(data), size))
		{
			P_LinkMapData();
			Taglist_InitGlobalTables();
			P_SpawnSlopes(false);
			for (int tic = 0; tic < 3; tic++)
				P_Ticker(true);
		}
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel();
	return 0;
}
