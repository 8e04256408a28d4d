// Fuzzes the scripts' data block as a server or a replay file can forge it: the
// input's first byte picks the network form or the replay's, the rest is the
// block, read into a live script state (a registered metatable, a NetVars hook
// that reads three values) inside a fixture room whose rings carry saved
// numbers and two players in the game. What was read is then written back, so
// the writer meets every shape the reader accepts. The seeds are blocks the
// writer made of scripts' fields, tables and NetVars values.
#include <cstdint>
#include <string>
#include <vector>

#include "core/savebuffer.h"
#include "lua/lua_script.h"
#include "playsim/d_player.h"

#ifndef YRVO_FUZZ_SEEDS

#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"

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
	if (size < 1)
		return 0;
	map_fuzz::InFixtureRoom([&] {
		playeringame[0] = playeringame[2] = 1;
		SpawnNumberedRings();
		StartScripts();
		ReadAndWriteBack(data, size);
	});
	LUA_Shutdown();
	LUA_ResetBaseLib();
	playeringame[0] = playeringame[2] = 0;
	gamestate = GS_NULL;
	map_fuzz::FreeLevel();
	return 0;
}

#else

#include <filesystem>

#include "app/d_hooks.h"
#include "fixtures/archive_builder.h"
#include "seed_main.h"

namespace
{
// The block the writer makes of the scripts' state in network or replay form.
std::vector<uint8_t> Archived(bool network)
{
	std::vector<uint8_t> out(1 << 20);
	savebuffer_t save;
	P_SaveBufferFromExisting(&save, out.data(), out.size());
	LUA_Archive(&save, network);
	out.resize(static_cast<std::size_t>(save.p - save.buffer));
	out.insert(out.begin(), network ? 1 : 0);
	return out;
}

void WriteSeeds(const std::filesystem::path &folder)
{
	playeringame[0] = playeringame[2] = 1;
	LUA_RunScriptText("local mt = {} registerMetatable(mt) "
					  "local t = setmetatable({1, 'two', {three = true}, -40000, 65536}, mt) t.self = t "
					  "players[0].t = t players[0].p = players[2] players[2].s = string.rep('a', 300) "
					  "players[2].k = {[t] = false, [{}] = mobjinfo[MT_RING]} "
					  "addHook('NetVars', function(save) save(1, 'x', {nested = {t}}) end)",
		"seeds.lua");
	int i = 0;
	for (bool network : {false, true})
		yrvo::fixtures::WriteBytes((folder / "seed").string() + std::to_string(i++), Archived(network));
	LUA_Shutdown();
}
} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
