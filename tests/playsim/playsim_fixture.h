// The test world for the object layer: state and object-type rows a test
// makes and gets back untouched afterwards, fixture-library rooms loaded
// whole, and objects spawned into them.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fixtures/node_writer.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "support/test_world.h"
#include "support/digest_trace.h"
#include "worlddigest/world_digest.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

class PlaysimTest : public TestWorld
{
protected:
	void TearDown() override
	{
		for (const auto &[n, row] : savedStates_)
			states[n] = row;
		for (const auto &[n, row] : savedInfo_)
			mobjinfo[n] = row;
		TestWorld::TearDown();
	}

	// A free state row to fill; restored after the test.
	state_t &State(int32_t n)
	{
		savedStates_.emplace(n, states[n]);
		return states[n];
	}
	// A state of tics that goes on to next, with an action.
	int32_t MakeState(int32_t n, int32_t tics, int32_t next, actionfn_t action = nullptr)
	{
		State(n) = state_t{0, 0, tics, action, 0, 0, next};
		return n;
	}
	// An object-type row to fill; restored after the test.
	mobjinfo_t &Info(int32_t type)
	{
		savedInfo_.emplace(type, mobjinfo[type]);
		return mobjinfo[type];
	}

	// count rooms of 128 units in a row along x from the origin.
	void LoadRow(int count)
	{
		row_ = yrvo::fixtures::MakeRoomRow(count);
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
	}
	// columns x rows separate rooms of 128 units, 160 apart.
	void LoadGrid(int columns, int rows)
	{
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(yrvo::fixtures::RoomGrid(columns, rows));
	}

	// An object of a free type with the radius, at (x, y) in whole units.
	mobj_t *Spawn(int x, int y, int radius = 16, mobjtype_t type = MT_FIRSTFREESLOT)
	{
		Info(type).radius = radius * FRACUNIT;
		Info(type).height = 32 * FRACUNIT;
		return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, type);
	}

	// The objects of list 2 still alive, in list order.
	static std::vector<mobj_t *> LiveObjects()
	{
		std::vector<mobj_t *> live;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (!P_MobjWasRemoved(reinterpret_cast<mobj_t *>(th)))
				live.push_back(reinterpret_cast<mobj_t *>(th));
		return live;
	}
	// The live objects of one type, in list order.
	static std::vector<mobj_t *> OfType(mobjtype_t type)
	{
		std::vector<mobj_t *> found;
		for (mobj_t *mo : LiveObjects())
			if (mo->type == type)
				found.push_back(mo);
		return found;
	}

	// The indices of the sectors the object's nodes name, in increasing order.
	static std::string TouchedSectors(const mobj_t *mo)
	{
		std::set<std::ptrdiff_t> touched;
		for (const msecnode_t *node = mo->touching_sectorlist; node; node = node->m_sectorlist_next)
			touched.insert(node->m_sector - sectors);
		std::string out;
		for (std::ptrdiff_t s : touched)
			out += (out.empty() ? "" : " ") + std::to_string(s);
		return out;
	}
	// How many nodes of the sector's touching list name the object.
	static int NodesOf(const sector_t &sector, const mobj_t *mo)
	{
		int count = 0;
		for (const msecnode_t *node = sector.touching_thinglist; node; node = node->m_thinglist_next)
			count += node->m_thing == mo;
		return count;
	}

	using Digest = yrvo::test::Digest;

	// The digest of every object in list order (its fields, state and
	// target's place), the level clock and the gameplay seeds.
	static void AddObjects(Digest &d)
	{
		const std::map<const mobj_t *, int32_t> position = yrvo::digest::ListPositions();
		int32_t n = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			d.Record("object", n++, mo);
			d.Add({{"thinking", th->function == P_MobjThinker}, {"type", mo->type}, {"x", mo->x}, {"y", mo->y},
				{"z", mo->z}, {"momx", mo->momx}, {"momy", mo->momy}, {"momz", mo->momz}, {"tics", mo->tics},
				{"health", mo->health}, {"fuse", mo->fuse}, {"hitlag", mo->hitlag}, {"scale", mo->scale},
				{"destscale", mo->destscale}, {"eflags", mo->eflags}, {"angle", mo->angle}, {"frame", mo->frame},
				{"flags", mo->flags}, {"flags2", mo->flags2}, {"renderflags", mo->renderflags},
				{"anim_duration", mo->anim_duration}, {"state", yrvo::digest::StateNumber(mo)},
				{"target", mo->target && position.count(mo->target) ? position.at(mo->target) : -1}});
		}
		d.Record("level");
		d.Add("leveltime", leveltime);
		yrvo::digest::AddSeeds(d);
	}
	static uint64_t ObjectsDigest()
	{
		Digest d;
		AddObjects(d);
		return d.value;
	}

	yrvo::fixtures::RoomRow row_ = yrvo::fixtures::MakeRoomRow(1);

private:
	std::map<int32_t, state_t> savedStates_;
	std::map<int32_t, mobjinfo_t> savedInfo_;
};
