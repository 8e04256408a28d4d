// A versus arena for the boss's tests: one square room 2,048 units across round the origin (floor 0, ceiling
// 1,024), holding the arena centre of index 1 (radii 0 and 768) and the boss on it, both as map things spawned the
// way the level start spawns them in a boss gametype, and karts started on the ring.
#pragma once

#include <string>
#include <vector>

#include "fixtures/node_writer.h"
#include "fixtures/textmap_writer.h"
#include "info/info.h"
#include "objects/k_objects_think.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/player_fixture.h"
#include "state/g_state.h"
#include "world/p_setup.h"

class VersusArena : public PlayerTest
{
protected:
	static constexpr fixed16_t U = FRACUNIT;
	static constexpr int kHalf = 1024;

	void SetUp() override
	{
		PlayerTest::SetUp();
		gametyperules |= GTR_BOSS; // bosses spawn only in boss gametypes; the engine's reset puts the rules back
	}

	// The room with the things: the arena centre, then the boss (unless told not to) naming arena index.
	static yrvo::fixtures::RoomMap ArenaMap(bool boss = true, int index = 1)
	{
		using Q = TextmapWriter;
		yrvo::fixtures::RoomMap map{TextmapWriter(), {}};
		const int corners[4][2] = {{-kHalf, -kHalf}, {-kHalf, kHalf}, {kHalf, kHalf}, {kHalf, -kHalf}};
		for (const auto &p : corners)
			map.text.Block("vertex", {{"x", std::to_string(p[0])}, {"y", std::to_string(p[1])}});
		map.text.Block("sector",
			{{"heightfloor", "0"}, {"heightceiling", "1024"}, {"texturefloor", Q::Quote("FLOOR1")},
				{"textureceiling", Q::Quote("CEIL1")}});
		for (int i = 0; i < 4; i++)
			map.text.Block("linedef",
				{{"v1", std::to_string(i)}, {"v2", std::to_string((i + 1) % 4)}, {"sidefront", std::to_string(i)},
					{"blocking", "true"}});
		for (int i = 0; i < 4; i++)
			map.text.Block("sidedef", {{"sector", "0"}, {"texturemiddle", Q::Quote("WALL")}});
		const std::string centre = std::to_string(mobjinfo[MT_BOSSARENACENTER].doomednum);
		map.text.Block("thing",
			{{"type", centre}, {"x", "0"}, {"y", "0"}, {"arg0", "1"}, {"arg1", "0"}, {"arg2", "768"}});
		if (boss)
			map.text.Block("thing",
				{{"type", std::to_string(mobjinfo[MT_BLENDEYE_MAIN].doomednum)}, {"x", "0"}, {"y", "0"}, {"angle", "0"},
					{"arg0", std::to_string(index)}});
		map.nodes.mapvertices = 4;
		map.nodes.subsectors = {4};
		for (uint32_t i = 0; i < 4; i++)
			map.nodes.segs.push_back({i, (i + 1) % 4, i});
		return map;
	}

	// Loads the arena and spawns its things; the boss, or null when there is none.
	mobj_t *LoadArena(bool boss = true, int index = 1)
	{
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(ArenaMap(boss, index));
		P_MapStart();
		for (std::size_t i = 0; i < nummapthings; i++)
			P_SpawnMapThing(&mapthings[i]);
		P_MapEnd();
		const std::vector<mobj_t *> found = OfType(MT_BLENDEYE_MAIN);
		return found.empty() ? nullptr : found.front();
	}

	static mobj_t *Eye(const mobj_t *boss) { return boss->tracer; }
	static std::vector<mobj_t *> Glass(const mobj_t *boss) { return behave::ChainLinks(boss->hnext, &mobj_t::hnext); }
	static std::vector<mobj_t *> Shields(const mobj_t *boss)
	{
		return behave::ChainLinks(Eye(boss)->hnext, &mobj_t::hnext);
	}
	static std::vector<mobj_t *> Generators(const mobj_t *boss)
	{
		return behave::ChainLinks(boss->hprev, &mobj_t::hprev);
	}
	static int32_t StateOf(const mobj_t *mo) { return mo->state ? static_cast<int32_t>(mo->state - states) : -1; }
};
