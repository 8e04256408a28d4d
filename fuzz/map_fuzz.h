// Shared by the map fuzz targets: fatal map errors become a MapRefused
// exception (the targets link with --wrap of I_Error's mangled name), and
// OneSubsector stands in for a missing node tree, LoadRoom runs a fixture room as the level, InFixtureRoom runs an
// input's work in the split room, FreeLevel closes a reading left half-way and resets the level between inputs.
#pragma once

#include <cstdlib>
#include <string>

#include "core/m_tokenizer.h"
#include "fixtures/node_writer.h"
#include "fuzz_support.h"
#include "fatal_refused.h"
#include "core/z_zone.h"
#include "game/p_setup_level.h"
#include "math/m_random.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "sdl/i_system.h"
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

// The split room's map text; the first call also marks the main thread and starts the console.
inline const std::string &SplitRoomText()
{
	static const std::string room = [] {
		fuzz_start_console();
		return yrvo::fixtures::SplitRoom().text.Text();
	}();
	return room;
}

// Runs fill with the split room loaded as the level in fresh thinker lists; nothing runs when the room is refused
// or a fatal error refuses the input.
template <typename Fill>
void InFixtureRoom(Fill fill)
{
	const std::string &room = SplitRoomText();
	P_InitThinkers();
	P_InitTIDHash();
	try
	{
		if (LoadRoom(room))
			fill();
	}
	catch (const MapRefused &)
	{
	}
}

inline void FreeLevel()
{
	M_TokenizerClose();
	P_ResetLevelState();
}

} // namespace map_fuzz
