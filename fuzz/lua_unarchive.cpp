// Fuzzes the scripts' data block as a server or a replay file can forge it: the
// input's first byte picks the network form or the replay's, the rest is the
// block, read into a live script state (a registered metatable, a NetVars hook
// that reads three values) inside a fixture room whose rings carry saved
// numbers and two players in the game. What was read is then written back, so
// the writer meets every shape the reader accepts.
#include <cstdint>
#include <string>
#include <vector>

#include "core/savebuffer.h"
#include "fuzz_support.h"
#include "info/info.h"
#include "lua/lua_script.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "sdl/i_system.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_udmf.h"
#include "world/taglist.h"

#include "map_fuzz.h"

namespace
{
void SpawnNumberedRings()
{
	for (uint32_t i = 0; i < 4; i++)
		if (mobj_t *ring = P_SpawnMobj(static_cast<int32_t>(16 + 24 * i) * FRACUNIT, 48 * FRACUNIT, 0, MT_RING))
			ring->mobjnum = i + 1;
}

void StartScripts()
{
	LUA_RunScriptText("local mt = {} registerMetatable(mt) "
					  "addHook('NetVars', function(save) local a, b, c = save(1, 2, 3) "
					  "rawset(_G, 'kept', {a, b, c}) end)",
		"netvars.lua");
}

void ReadAndWriteBack(const uint8_t *data, std::size_t size)
{
	const bool network = data[0] & 1;
	std::vector<uint8_t> block(data + 1, data + size);
	block.push_back(0); // a byte of what follows the block
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, block.data(), block.size());
	LUA_UnArchive(&save, network);
	static std::vector<uint8_t> out(768 * 1024);
	savebuffer_t written;
	P_SaveBufferFromExisting(&written, out.data(), out.size());
	LUA_Archive(&written, network);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	static const std::string room = [] {
		I_SetMainThread();
		fuzz_start_console();
		return yrvo::fixtures::SplitRoom().text.Text();
	}();
	if (size < 1)
		return 0;
	P_InitThinkers();
	P_InitTIDHash();
	try
	{
		if (P_LoadTextmapMap(room.data(), room.size()))
		{
			P_LoadBlockMap(nullptr, 0);
			P_LinkMapData();
			Taglist_InitGlobalTables();
			P_ClearRandom(0x1234);
			map_fuzz::OneSubsector();
			gamestate = GS_LEVEL;
			playeringame[0] = playeringame[2] = 1;
			SpawnNumberedRings();
			StartScripts();
			ReadAndWriteBack(data, size);
		}
	}
	catch (const map_fuzz::MapRefused &)
	{
	}
	LUA_Shutdown();
	LUA_ResetBaseLib();
	playeringame[0] = playeringame[2] = 0;
	gamestate = GS_NULL;
	map_fuzz::FreeLevel();
	return 0;
}
