// Collected rings and items coming back: the wait by players, laps and
// gametype, the queue, and the reset of taken item boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_mapthing.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_respawn.h"
#include "playsim/p_tick.h"
#include "playsim_fixture.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"
#include "support/engine_states.h"
#include "support/sim_units.h"

namespace unity_playsim_respawn_test
{

namespace
{

// Both states hold for good (tics of -1) and lead back to themselves, so an object's state still
// tells later which field of its type row it was put in.
constexpr int32_t S_STAY = S_FIRSTFREESLOT + 240, S_RISE = S_STAY + 1;
constexpr int32_t kRingThing = 3900;
constexpr mobjtype_t KART = MT_FIRSTFREESLOT + 40;

// Globals, because the hook in game_ is a lambda without captures, the kind that converts to a
// plain function pointer. The hook returns a copy of g_game, but the copy still points to
// g_header, so a test can change the header at any time.
mapthing_game_t g_game;
mapheader_t g_header;

class ItemRespawn : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		g_game = {};
		g_header = {};
		g_header.numlaps = 3;
		// The empty value assigned above cleared this pointer, so it has to be set again after it.
		g_game.header = &g_header;
		MakeState(S_STAY, -1, S_STAY);
		MakeState(S_RISE, -1, S_RISE);
		for (mobjtype_t type : {MT_RING, MT_RANDOMITEM})
		{
			mobjinfo_t &row = Info(type);
			row.spawnstate = S_STAY;
			row.raisestate = S_RISE;
			row.spawnhealth = 1;
			row.radius = 16 * U;
			row.height = 24 * U;
		}
		Info(MT_RING).doomednum = kRingThing;
		Info(KART).spawnstate = S_STAY;
		Info(KART).spawnhealth = 1;
		Info(KART).radius = 16 * U;
		Info(KART).height = 32 * U;
	}
	// count players in the game, each with a live object.
	void Players(int count)
	{
		for (int i = 0; i < count; i++)
		{
			yrvo::test::JoinPlayer(i);
			// Nine players stand at x = 20 to 84, all in room 0 and well away from the ring at x =
			// 192 in room 1.
			mobj_t *mo = P_SpawnMobj((20 + 8 * i) * U, 20 * U, 0, KART);
			mo->player = &players[i];
			P_SetTarget2(&players[i].mo, mo);
		}
	}
	// A room with one ring thing in it.
	void LoadWithRing()
	{
		row_ = yrvo::fixtures::MakeRoomRow(2);
		row_.map.text.Block("thing", {{"type", std::to_string(kRingThing)}, {"x", "192"}, {"y", "64"}});
		UseTextures({"WALL", "FLOOR1", "CEIL1"});
		LoadMap(row_.map);
		P_MapStart(); // as the level start spawns its things
		for (std::size_t i = 0; i < nummapthings; i++)
			P_SpawnMapThing(&mapthings[i]);
		P_MapEnd();
	}
	static std::size_t Rings()
	{
		std::size_t n = 0;
		for (mobj_t *mo : LiveObjects())
			n += mo->type == MT_RING;
		return n;
	}
	// The first live ring in list order, or null when there is none; the caller checks Rings()
	// first.
	static mobj_t *Ring()
	{
		for (mobj_t *mo : LiveObjects())
			if (mo->type == MT_RING)
				return mo;
		return nullptr;
	}
	const yrvo::test::Scoped<mapthing_game_t (*)()> game_{mapthing_hooks.game, [] { return g_game; }};
};

TEST_F(ItemRespawn, TheWaitFollowsPlayersLapsAndGametype)
{
	LoadRow(1);
	struct Case
	{
		const char *name;
		int players;
		uint8_t laps;
		bool spheres, section;
		int32_t delay;
	};
	// For two players the wait is 12,600 tics divided by the laps: 12600 / 3 = 4200 and 12600 / 5
	// = 2520. No laps count as one, and the section flag gives five laps the same 4200 as three.
	const Case cases[] = {
		{"nobody", 0, 3, false, false, 1050},
		{"one racer: never", 1, 3, false, false, -1},
		{"2 players, 3 laps", 2, 3, false, false, 4200},
		{"2 players, 5 laps", 2, 5, false, false, 2520},
		{"2 players, 5 laps of a section race", 2, 5, false, true, 4200},
		{"2 players, no laps counted as one", 2, 0, false, false, 12600},
		{"9 players", 9, 3, false, false, 190},
		{"16 players: the floor", 16, 3, false, false, 70},
		{"spheres, 2 players", 2, 3, true, false, 1050},
		{"spheres, 4 players", 4, 3, true, false, 700},
		{"spheres, 8 players", 8, 3, true, false, 175},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Emptying the other slots matters as much as filling the first ones: the count drops from
		// 16 players to 2 between two of the cases.
		for (int i = 0; i < MAXPLAYERS; i++)
			if (i < c.players)
				yrvo::test::JoinPlayer(i);
			else
				yrvo::test::RemovePlayer(i);
		g_header.numlaps = c.laps;
		g_header.levelflags = c.section ? LF_SECTIONRACE : 0;
		g_game.spheres = c.spheres;
		EXPECT_EQ(P_ItemRespawnDelay(), c.delay);
	}
	for (int i = 0; i < MAXPLAYERS; i++)
		yrvo::test::RemovePlayer(i);
}

// A collected ring comes back on the tic its wait is over, not before; with
// one racer it never does.
TEST_F(ItemRespawn, ACollectedRingComesBackWhenItsWaitIsOver)
{
	struct Case
	{
		const char *name;
		int players;
		uint8_t laps;
		int waited;
		std::size_t rings;
	};
	// The ring is back on the tic after its delay has run out: with a delay of 190 it is still
	// gone after 190 tics and there after 191. The lone racer waits 1,200 tics, longer than the
	// 1,050 of an empty game.
	const Case cases[] = {
		{"9 players, a tic early", 9, 3, 190, 0},
		{"9 players, on time", 9, 3, 191, 1},
		{"2 players on 5 laps, a tic early", 2, 5, 2520, 0},
		{"2 players on 5 laps, on time", 2, 5, 2521, 1},
		{"one racer", 1, 3, 1200, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		LoadWithRing();
		Players(c.players);
		g_header.numlaps = c.laps;
		ASSERT_EQ(Rings(), 1u);
		P_RemoveMobj(Ring());
		for (int i = 0; i < c.waited; i++)
			P_Ticker(true);
		EXPECT_EQ(Rings(), c.rings);
		Restart();
	}
}

// Item boxes outside lap races: once four fifths are taken, every taken box
// starts to reappear through its fuse.
TEST_F(ItemRespawn, TakenBoxesResetOnceFourFifthsAreGone)
{
	struct Case
	{
		const char *name;
		int32_t placed, taken;
		bool circuit, spheres;
		int32_t fuse;
	};
	// Eight of ten is the exact edge: 8 * 5 = 40 reaches 10 * 4 = 40, while 7 * 5 = 35 does not. A
	// single box gets a fuse of 70 instead of 35.
	const Case cases[] = {
		{"ten boxes, seven taken", 10, 7, false, false, 0},
		{"ten boxes, eight taken", 10, 8, false, false, 35},
		{"one box, taken", 1, 1, false, false, 70},
		{"a lap race", 10, 10, true, false, 0},
		{"spheres: they rise", 10, 8, false, true, 35},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		LoadRow(3);
		int32_t placed = c.placed, got = c.taken;
		// The hooks cannot capture, so they reach this case's counters through static pointers,
		// set anew on each pass. The scoped hooks are declared after the counters and so end
		// before them.
		static int32_t *placedp, *gotp;
		placedp = &placed;
		gotp = &got;
		const yrvo::test::Scoped<respawn_hooks_t> hooks(respawn_hooks,
			respawn_hooks_t{[] { return placedp; }, [] { return gotp; }});
		g_game.circuit = c.circuit;
		g_game.spheres = c.spheres;
		std::vector<mobj_t *> boxes;
		for (int i = 0; i <= c.taken; i++) // the first is never to come back
		{
			mobj_t *box = P_SpawnMobj((20 + 30 * i) * U, 64 * U, 0, MT_RANDOMITEM);
			ASSERT_NE(box, nullptr);
			box->flags |= MF_NOCLIPTHING;
			box->flags2 |= MF2_BOSSFLEE;
			// Zero on entry, so a fuse found later can come only from the reset.
			box->fuse = 0;
			boxes.push_back(box);
		}
		boxes.front()->flags2 |= MF2_DONTRESPAWN;
		P_RespawnSpecials();
		for (std::size_t i = 0; i < boxes.size(); i++)
		{
			const bool kept = i == 0;
			EXPECT_EQ(boxes[i]->fuse, kept ? 0 : c.fuse) << i;
			if (c.fuse && !kept)
			{
				// Compared with the whole mask: a plain truth test would pass with just some of
				// its bits set.
				EXPECT_EQ(boxes[i]->renderflags & RF_DONTDRAW, RF_DONTDRAW);
				const int32_t state = c.spheres ? mobjinfo[MT_RANDOMITEM].raisestate
												: mobjinfo[MT_RANDOMITEM].spawnstate;
				EXPECT_EQ(boxes[i]->state, &states[state]);
			}
		}
		// A reset also clears the taken count through the hook's pointer; without a reset the
		// count stays as it was.
		EXPECT_EQ(got, c.fuse ? 0 : c.taken);
		Restart();
	}
}

} // namespace

} // namespace unity_playsim_respawn_test
