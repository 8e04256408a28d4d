// A level for tests of 3D floors, sector thinkers and light effects: a row of
// rooms loaded with their node tree, clean thinker lists and random streams,
// and objects placed by hand into a room's touching list.
#pragma once

#include <memory>
#include <vector>

#include "fixtures/node_writer.h"
#include "map_lumps.h"
#include "map_test_util.h"
#include "math/m_random.h"
#include "objects/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "world/p_floor.h"
#include "world/p_levelthinker.h"
#include "world/p_specials.h"

class LevelSpecialsTest : public MapTest
{
protected:
	void SetUp() override
	{
		MapTest::SetUp();
		ResetSpecials();
	}
	void TearDown() override
	{
		lumps_.reset();
		ResetSpecials();
		MapTest::TearDown();
	}

	static void ResetSpecials()
	{
		Z_FreeTags(ZT_LEVSPEC, ZT_LEVSPEC);
		P_InitThinkers();
		leveltime = 0;
		P_ClearRandom(0x1234);
		CheckForReverseGravity = CheckForFloatBob = CheckForMarioBlocks = false;
		CheckForQuicksand = CheckForBouncySector = CheckForBustableBlocks = false;
		thwompsactive = false;
		gravity = FRACUNIT / 2;
		P_ResetCameraScanner();
		for (int i = 0; i < MAXPLAYERS; i++)
		{
			players[i] = player_t{};
			playeringame[i] = 0;
		}
	}

	// Forgets the loaded level and every special, for another load in the same test.
	void Restart()
	{
		lumps_.reset();
		ResetLevel();
		ResetSpecials();
	}

	// Loads a row of rooms (room k is sector k, its first line is line 4k).
	void LoadRooms(const std::vector<yrvo::fixtures::RoomSpec> &rooms)
	{
		LoadMap(yrvo::fixtures::SpecialRooms(rooms));
	}
	void LoadMap(const yrvo::fixtures::RoomMap &map)
	{
		textures_ = std::make_unique<ScopedTextures>(std::vector<const char *>{"-", "WALL", "TOP", "BOTTOM"});
		lumps_ = std::make_unique<ScopedMapLumps>(map);
		testing::internal::CaptureStderr();
		const bool loaded = P_LoadMapFromFile();
		log = testing::internal::GetCapturedStderr();
		ASSERT_TRUE(loaded) << log;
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
			leveltime++;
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

private:
	std::unique_ptr<ScopedTextures> textures_;
	std::unique_ptr<ScopedMapLumps> lumps_;
};
