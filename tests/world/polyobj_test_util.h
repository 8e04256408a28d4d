// Helpers for polyobject tests: a fixture map loaded with its nodes and
// blockmap, stand-in objects placed by hand, and the mover list run tic by tic.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/polyobj_map.h"
#include "map_test_util.h"
#include "audio/s_sound.h"
#include "math/m_bbox.h"
#include "info/info.h"
#include "playsim/p_map.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_polyobj.h"
#include "world/p_polyobj_movers.h"
#include "world/p_specials.h"

// The polyobject things, and an object type of the free range that no map places.
inline constexpr mobjtype_t kAnchorType = MT_POLYANCHOR;
inline constexpr mobjtype_t kSpotType = MT_POLYSPAWN;
inline constexpr mobjtype_t kThingType = MT_FIRSTFREESLOT + 2;

inline constexpr fixed16_t Units(int units)
{
	return units * FRACUNIT;
}

class PolyTest : public MapTest
{
public:
	void SetUp() override
	{
		MapTest::SetUp();
		cht_debug = DBG_SETUP | DBG_POLYOBJ | DBG_GAMELOGIC;
		mobjinfo[kThingType].doomednum = -1;
	}

	// Loads the map with its tree, blockmap and links.
	void LoadMap(const yrvo::fixtures::PolyMap &map)
	{
		yrvo::fixtures::RoomMap room = map.Build();
		ASSERT_TRUE(Load(room.text)) << log;
		nodes_ = room.nodes.Build();
		static const char *const xnod[] = {"XNOD", nullptr};
		P_LoadExtendedNodes(nodes_.data(), nodes_.size(), xnod);
		P_LoadBlockMap(nullptr, 0);
		P_LinkMapData();
		Taglist_InitGlobalTables();
	}

	// A live object of the type at (x, y, z), linked into the map.
	mobj_t *Spawn(mobjtype_t type, fixed16_t x, fixed16_t y, fixed16_t z = 0, int16_t tid = 0, uint32_t flags = 0)
	{
		mobj_t *mo = static_cast<mobj_t *>(Z_Calloc(sizeof(mobj_t), ZT_LEVEL, nullptr));
		mo->thinker.function = P_MobjThinker;
		P_AddThinker(THINK_MOBJ, &mo->thinker);
		mo->type = type;
		mo->info = &mobjinfo[type];
		mo->x = x;
		mo->y = y;
		mo->z = z;
		mo->flags = flags;
		mo->radius = Units(16);
		mo->height = Units(32);
		mo->friction = 0xF500;
		mo->scale = FRACUNIT;
		P_SetThingPosition(mo);
		// The builder reads a spot's polyobject number from tid, negative ones
		// too; positive IDs are linked as a spawned thing's would be.
		mo->tid = tid;
		if (tid > 0)
			P_AddThingTID(mo);
		return mo;
	}
	// A spawn spot and an anchor for a polyobject.
	void Place(int16_t id, fixed16_t spotx, fixed16_t spoty, fixed16_t anchorx, fixed16_t anchory)
	{
		Spawn(kSpotType, spotx, spoty, 0, id);
		Spawn(kAnchorType, anchorx, anchory, 0, id);
	}
	mobj_t *SpawnPlayer(int index, fixed16_t x, fixed16_t y, fixed16_t z = 0)
	{
		mobj_t *mo = Spawn(MT_PLAYER, x, y, z);
		players[index].mo = mo;
		mo->player = &players[index];
		return mo;
	}

	// Builds the polyobjects; their messages land in log.
	void Build()
	{
		testing::internal::CaptureStderr();
		Polyobj_InitLevel();
		log = testing::internal::GetCapturedStderr();
	}

	// Runs the polyobject movers for tics tics.
	static void Tics(int tics)
	{
		for (int i = 0; i < tics; i++)
			P_RunThinkerList(THINK_POLYOBJ);
	}

	static int CountMovers()
	{
		int count = 0;
		for (thinker_t *th = thlist[THINK_POLYOBJ].next; th != &thlist[THINK_POLYOBJ]; th = th->next)
			if (th->function != P_RemoveThinkerDelayed)
				count++;
		return count;
	}

	bool Logged(const std::string &text) const { return log.find(text) != std::string::npos; }

private:
	yrvo::fixtures::Bytes nodes_;
};
