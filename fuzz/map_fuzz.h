// Shared by the map fuzz targets: fatal map errors become a MapRefused
// exception (the targets link with --wrap of I_Error's mangled name), and
// OneSubsector stands in for a missing node tree, LoadRoom runs a fixture room as the level, FreeLevel closes a reading
// left half-way and resets the level between inputs.
#pragma once

#include <cstdlib>
#include <string>

#include "core/m_tokenizer.h"
#include "fatal_refused.h"
#include "core/z_zone.h"
#include "math/m_random.h"
#include "render/r_data.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_udmf.h"
#include "world/taglist.h"

namespace map_fuzz
{

using MapRefused = FatalRefused;

// A map read without its node tree: every point lies in one subsector of the
// first sector, which answers the point queries objects and thinkers make.
inline void OneSubsector()
{
	numsubsectors = 1;
	subsectors = P_LevelTable<subsector_t>(1);
	subsectors[0].sector = &sectors[0];
}

// A fixture room's map text loaded as the running level (without its node
// tree: see OneSubsector), with the random streams seeded; false when the text
// was refused.
inline bool LoadRoom(const std::string &text)
{
	if (!P_LoadTextmapMap(text.data(), text.size()))
		return false;
	P_LoadBlockMap(nullptr, 0);
	P_LinkMapData();
	Taglist_InitGlobalTables();
	P_ClearRandom(0x1234);
	OneSubsector();
	gamestate = GS_LEVEL;
	return true;
}

inline void FreeLevel()
{
	M_TokenizerClose();
	P_ResetLevelState();
}

} // namespace map_fuzz
