// A versus arena for the boss's tests: one square room 2,048 units across round the origin (floor 0, ceiling
// 1,024), holding the arena centre of index 1 (radii 0 and 768) and the boss on it, both as map things spawned the
// way the level start spawns them in a boss gametype, and karts started on the ring.
#pragma once

#include <string>
#include <vector>

#include "fixtures/node_writer.h"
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
		yrvo::fixtures::RoomMap map = yrvo::fixtures::SquareRoom(kHalf, 1024);
		const std::string centre = std::to_string(mobjinfo[MT_BOSSARENACENTER].doomednum);
		map.text.Block("thing",
			{{"type", centre}, {"x", "0"}, {"y", "0"}, {"arg0", "1"}, {"arg1", "0"}, {"arg2", "768"}});
		if (boss)
			map.text.Block("thing",
				{{"type", std::to_string(mobjinfo[MT_BLENDEYE_MAIN].doomednum)}, {"x", "0"}, {"y", "0"}, {"angle", "0"},
					{"arg0", std::to_string(index)}});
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
