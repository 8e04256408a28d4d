// Fuzz target: the line specials and sector actions of a map text, each run
// once through the dispatcher for its own line or sector (the arguments and
// texts come from the map), then the special thinkers for a few tics.
#include <cstddef>
#include <cstdint>

#include "math/m_random.h"
#include "playsim/p_tick.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/taglist.h"

#include "map_fuzz.h"

using map_fuzz::FreeLevel;
using map_fuzz::MapRefused;

namespace
{

void RunEverySpecial()
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		activator_t activator{};
		activator.line = &lines[i];
		activator.sector = lines[i].frontsector;
		P_ProcessSpecial(&activator, lines[i].special, lines[i].args, lines[i].stringargs);
	}
	for (std::size_t i = 0; i < numsectors; i++)
	{
		activator_t activator{};
		activator.sector = &sectors[i];
		P_ProcessSpecial(&activator, sectors[i].action, sectors[i].args, sectors[i].stringargs);
	}
	for (int tic = 0; tic < 4; tic++)
		P_RunThinkerList(THINK_MAIN);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	P_InitThinkers();
	P_ClearRandom(0x5EED); // the level start seeds the synchronised streams
	try
	{
		if (P_LoadTextmapMap(reinterpret_cast<const char *>(data), size))
		{
			P_LinkMapData();
			Taglist_InitGlobalTables();
			RunEverySpecial();
		}
	}
	catch (const MapRefused &)
	{
	}
	FreeLevel();
	return 0;
}
