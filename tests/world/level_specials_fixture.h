// A level for tests of 3D floors, sector thinkers and light effects: a row of
// rooms loaded with their node tree, and objects placed by hand into a room's
// touching list.
#pragma once

#include <memory>
#include <vector>

#include "fixtures/node_writer.h"
#include "map_test_util.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

class LevelSpecialsTest : public MapTest
{
protected:
	// Loads a row of rooms (room k is sector k, its first line is line 4k).
	void LoadRooms(const std::vector<yrvo::fixtures::RoomSpec> &rooms) { LoadMap(yrvo::fixtures::SpecialRooms(rooms)); }
	void LoadMap(const yrvo::fixtures::RoomMap &map)
	{
		UseTextures({"-", "WALL", "TOP", "BOTTOM"});
		TestWorld::LoadMap(map);
	}

	static line_t *MasterOf(std::size_t room) { return &lines[4 * room]; }

	// A 3D floor of control room in target room, made by the control room's first line.
	static ffloor_t *AddFakeFloor(std::size_t target, std::size_t control, uint32_t flags, int32_t alpha = 255,
		uint8_t blend = 0)
	{
		return P_AddFakeFloor(&sectors[target], &sectors[control], MasterOf(control), alpha, blend, flags, nullptr);
	}

	static void RunTics(int tics)
	{
		for (int t = 0; t < tics; t++)
		{
			for (int list = THINK_POLYOBJ; list <= THINK_DYNSLOPE; list++)
				P_RunThinkerList(list);
			yrvo::test::AtLevelTime(leveltime + 1);
		}
	}

	// An object of the type at the centre of a room (or at x, y), linked into its touching list.
	static mobj_t *PlaceObject(std::size_t room, fixed16_t z, mobjtype_t type = MT_UNKNOWN)
	{
		const fixed16_t x = static_cast<fixed16_t>(room * 160 + 64) * FRACUNIT;
		mobj_t *mo = P_SpawnMobj(x, 64 * FRACUNIT, z, type);
		mo->height = 16 * FRACUNIT;
		mo->health = 1;
		return mo;
	}

	// The thinkers of a list that run think.
	template <auto Think, typename T = thinkrecord_t<Think>>
	static std::vector<T *> ThinkersOf(int32_t list = THINK_MAIN)
	{
		std::vector<T *> found;
		for (thinker_t *th = thlist[list].next; th != &thlist[list]; th = th->next)
			if (th->function == P_ThinkerFunction<Think>())
				found.push_back(reinterpret_cast<T *>(th));
		return found;
	}

	static std::vector<mobj_t *> Objects() { return ThinkersOf<P_MobjThinker, mobj_t>(THINK_MOBJ); }

	// Console output of debug messages of the game-logic category while fn runs.
	template <typename Fn>
	std::string DebugOutput(Fn fn)
	{
		cht_debug = DBG_GAMELOGIC;
		testing::internal::CaptureStderr();
		fn();
		std::string text = testing::internal::GetCapturedStderr();
		cht_debug = DBG_SETUP;
		return text;
	}
};
