// Fuzz target: the level-start passes over a map text's specials (3D floors,
// movers, lights, links between sectors, the specials that need objects and
// the load triggers). The input's length decides whether the level counts as
// a network game and whether it comes from a network save. The thinkers made
// then run for a few tics.
#include <cstddef>
#include <cstdint>

#include "math/m_random.h"
#include "net/d_netxcmd.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

#include "map_fuzz.h"

using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

namespace
{

void SpawnAndRun(std::size_t size)
{
	netgame = (size & 1) != 0;
	P_ClearRandom(0x1234); // light effects draw from the synchronised streams, seeded as a level start does
	P_SpawnSpecials(false);
	P_SpawnSpecialsThatRequireObjects((size & 2) != 0);
	if (numsectors == 0)
		return;
	map_fuzz::OneSubsector();
	for (int tic = 0; tic < 4; tic++)
		P_Ticker(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	P_InitThinkers();
	try
	{
		if (P_LoadTextmapMap(reinterpret_cast<const char *>(data), size))
		{
			P_LoadBlockMap(nullptr, 0);
			P_LinkMapData();
			Taglist_InitGlobalTables();
			SpawnAndRun(size);
		}
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel();
	D_ResetNetState();
	return 0;
}
