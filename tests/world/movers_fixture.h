// A row of rooms with thinkers and object stand-ins; ticks run the world's
// thinker lists.
#pragma once

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "info/info.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_fps.h"
#include "world/p_specials.h"
#include "world_map_fixture.h"

class MoverTest : public WorldMapTest
{
protected:
	struct Room
	{
		int floor = 0, ceiling = 128, tag = 0;
	};

	// Another load in the same test: the level, its objects and the executed tags forgotten.
	void Restart()
	{
		TestWorld::Restart();
		executed_.clear();
		objects_.clear();
	}

	// The row of rooms as a map, before loading.
	static yrvo::fixtures::RoomRow Row(const std::vector<Room> &rooms)
	{
		yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(static_cast<int>(rooms.size()));
		for (std::size_t i = 0; i < rooms.size(); i++)
		{
			row.map.text.Set("sector", i, "heightfloor", std::to_string(rooms[i].floor));
			row.map.text.Set("sector", i, "heightceiling", std::to_string(rooms[i].ceiling));
			if (rooms[i].tag)
				row.map.text.Set("sector", i, "id", std::to_string(rooms[i].tag));
		}
		return row;
	}
	void LoadRooms(const std::vector<Room> &rooms) { LoadMap(Row(rooms).map); }

	// Runs n world tics; the tags whose executors ran are added to executed_,
	// read from the executor's debug lines.
	void Tics(int n)
	{
		const uint32_t saved = cht_debug;
		cht_debug |= DBG_GAMELOGIC;
		testing::internal::CaptureStderr();
		for (int i = 0; i < n; i++)
			P_Ticker(true);
		const std::string output = testing::internal::GetCapturedStderr();
		cht_debug = saved;
		static const char kLine[] = "P_LinedefExecute: Executing trigger linedefs of tag ";
		for (std::size_t at = output.find(kLine); at != std::string::npos; at = output.find(kLine, at + 1))
			executed_.push_back(std::atoi(output.c_str() + at + sizeof(kLine) - 1));
	}

	// A live stand-in object of that height resting on the sector's floor, in its list.
	mobj_t *AddObject(std::size_t sector, int height, int x = 64, int y = 64, uint32_t flags = MF_SHOOTABLE)
	{
		mobj_t &mo = objects_.emplace_back();
		mo.thinker.function = P_MobjThinker;
		mo.info = &standintype_;
		mo.flags = flags;
		mo.scale = FRACUNIT;
		mo.health = 1000;
		mo.x = (static_cast<int>(sector) * 128 + x) * FRACUNIT;
		mo.y = y * FRACUNIT;
		mo.height = height * FRACUNIT;
		mo.floorz = mo.z = sectors[sector].floorheight;
		mo.ceilingz = sectors[sector].ceilingheight;
		P_SetThingPosition(&mo);
		return &mo;
	}

	// The stand-in objects a crush killed, in the order they were added.
	std::vector<mobj_t *> Crushed()
	{
		std::vector<mobj_t *> crushed;
		for (mobj_t &mo : objects_)
			if (mo.health <= 0)
				crushed.push_back(&mo);
		return crushed;
	}

	static std::size_t CountThinkers(int list)
	{
		std::size_t count = 0;
		for (thinker_t *t = thlist[list].next; t != &thlist[list]; t = t->next)
			count += t->function != P_RemoveThinkerDelayed;
		return count;
	}

	static fixed16_t Floor(std::size_t s) { return sectors[s].floorheight; }
	static fixed16_t Ceiling(std::size_t s) { return sectors[s].ceilingheight; }

	std::deque<mobj_t> objects_;
	// The stand-ins' type: a dead one stays in its death state rather than going.
	mobjinfo_t standintype_ = [] {
		mobjinfo_t type = mobjinfo[MT_NULL];
		type.deathstate = S_ZUDA_DEAD;
		return type;
	}();
	std::vector<int> executed_;
};
