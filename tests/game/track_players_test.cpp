// Local players on the base data's first track: where they start (its sixteen
// race starts, and battle and team starts added), what a reborn player takes
// over from the kart it leaves, and the commands of a kart held in hit-lag.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/inputevent.h"
#include "core/keys.h"
#include "game/g_build_ticcmd.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/p_setup_level.h"
#include "playsim/p_inter.h"
#include "playsim/p_user.h"
#include "render/r_main.h"
#include "world/p_slopes.h"
#include "playsim/player_fixture.h"
#include "sdl/i_video.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "world/p_setup.h"
#include "support/sim_units.h"

namespace unity_game_track_players_test
{

namespace
{

// The first track loaded as a level is (its starts recorded as the level
// start records them), with players placed on its starts.
class PlayerStarts : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		yrvo::test::UseRenderMode(render_none);
		ASSERT_TRUE(LoadBaseArchive("maps")) << log;
		P_InitMapData();
		bool loaded = false;
		log = yrvo::test::Captured([&] { loaded = P_LoadLevel(false, false); });
		ASSERT_TRUE(loaded) << log;
	}

	// Player n on race start n.
	static player_t *Place(int32_t n)
	{
		yrvo::test::JoinPlayer(n);
		P_SpawnPlayer(n);
		P_MovePlayerToSpawn(n, playerstarts[n]);
		return &players[n];
	}

	// Another start of the type (33 battle, 34 red team) at (x, y), recorded as the level start records it.
	void AddStart(int16_t type, int16_t x, int16_t y)
	{
		mapthing_t &start = extra_[extras_++];
		start = {};
		start.type = static_cast<uint16_t>(type);
		start.x = x;
		start.y = y;
		P_SpawnMapThing(&start);
	}

	// True when the start is one of the table's first count.
	static bool In(const mapthing_t *start, mapthing_t *const *table, int32_t count)
	{
		return start && std::find(table, table + count, start) != table + count;
	}

	mapthing_t extra_[4]{};
	int extras_ = 0;
};

TEST_F(PlayerStarts, PlaceElevenOnEightStartsTriesStartThreeFirst)
{
	ASSERT_EQ(numcoopstarts, 16) << "a place for every kart of a full field";
	const yrvo::test::Scoped<int32_t> eight(numcoopstarts, 8); // the first eight, as a smaller grid has
	for (int32_t n = 0; n < 12; n++)
		yrvo::test::JoinPlayer(n); // all level on points: the grid is in player order
	EXPECT_EQ(G_FindRaceStart(11), playerstarts[3]) << "place 11 of 8 starts wraps to start 3";

	// A kart already standing there sends the player to the first free start.
	Place(3);
	EXPECT_EQ(G_FindRaceStart(11), playerstarts[0]);
}

// Each finder takes its own starts first, then the next kinds in its order:
// team, battle, race for a team start; battle, team, race for a battle start.
TEST_F(PlayerStarts, FindersFallBackThroughTheOtherKindsOfStart)
{
	enum Kind
	{
		RACE,
		BATTLE,
		TEAM
	};
	yrvo::test::JoinPlayer(0);
	players[0].ctfteam = 1;
	const auto found = [](mapthing_t *(*finder)(int32_t)) {
		const mapthing_t *start = finder(0);
		if (In(start, deathmatchstarts, numdmstarts))
			return BATTLE;
		if (In(start, redctfstarts, numredctfstarts))
			return TEAM;
		EXPECT_TRUE(In(start, playerstarts, numcoopstarts));
		return RACE;
	};
	EXPECT_EQ(found(G_FindTeamStartOrFallback), RACE) << "only race starts";
	EXPECT_EQ(found(G_FindBattleStartOrFallback), RACE);

	AddStart(34, 1088, 200);
	EXPECT_EQ(found(G_FindBattleStartOrFallback), TEAM) << "no battle start: a team start";
	EXPECT_EQ(found(G_FindRaceStartOrFallback), RACE);

	AddStart(33, 960, 300);
	EXPECT_EQ(found(G_FindTeamStartOrFallback), TEAM);
	EXPECT_EQ(found(G_FindBattleStartOrFallback), BATTLE);
	EXPECT_EQ(found(G_FindRaceStartOrFallback), RACE);
}

TEST_F(PlayerStarts, AMissileKeepsTrackingTheRebornPlayer)
{
	constexpr mobjtype_t MISSILE = MT_FIRSTFREESLOT;
	Info(MISSILE).flags = MF_MISSILE | MF_NOGRAVITY;
	Info(MISSILE).radius = 8 * U;
	Info(MISSILE).height = 16 * U;
	player_t *kart = Place(0);
	mobj_t *old = kart->mo;
	mobj_t *missile = P_SpawnMobj(1500 * U, 300 * U, 8 * U, MISSILE);
	P_SetTarget2(&missile->target, old);
	mobj_t *follower = P_SpawnMobj(1500 * U, 400 * U, 0, MT_FIRSTFREESLOT + 1); // no missile
	P_SetTarget2(&follower->target, old);

	G_DoReborn(0);
	ASSERT_NE(kart->mo, nullptr);
	EXPECT_NE(kart->mo, old);
	EXPECT_EQ(missile->target, kart->mo);
	EXPECT_TRUE(missile->flags2 & MF2_BEYONDTHEGRAVE);
	EXPECT_EQ(follower->target, old) << "only missiles change their target";
	EXPECT_FALSE(follower->flags2 & MF2_BEYONDTHEGRAVE);
}

TEST_F(PlayerStarts, HitLagKeepsTheButtonsButNotTheSteering)
{
	G_DefineDefaultControls();
	G_ApplyControlScheme(0, gamecontroldefault);
	player_t *kart = Place(0);
	for (int32_t key : {static_cast<int32_t>(KEY_LEFTARROW), static_cast<int32_t>('a')})
	{
		inputevent_t ev{};
		ev.type = ev_keydown;
		ev.data1 = key;
		G_MapEventsToControls(&ev);
	}
	for (int32_t hitlag : {3, 0})
	{
		SCOPED_TRACE(hitlag);
		kart->mo->hitlag = hitlag;
		ticcmd_t cmd{};
		G_BuildTiccmd(&cmd, 1, 1);
		EXPECT_EQ(+cmd.buttons, BT_ACCELERATE);
		EXPECT_EQ(+cmd.turning, 800);
		EXPECT_EQ(localsteering[0] != 0, hitlag == 0) << "the view turns only out of hit-lag";
	}
}

// A race of four on the first track, started as a level start starts it, seen
// in one to four views: the start-of-race swing of each view's camera.
class RaceStartViews : public TestWorld
{
protected:
	void Start(uint8_t views)
	{
		yrvo::test::ResetEngine();
		yrvo::test::UseRenderMode(render_none);
		ASSERT_TRUE(LoadBaseArchive("maps")) << log;
		P_InitMapData();
		G_SetGamestate(GS_LEVEL);
		yrvo::test::UseSplitScreen(static_cast<uint8_t>(views - 1));
		yrvo::test::JoinPlayers(4);
		for (uint8_t view = 0; view < views; view++)
			yrvo::test::UseDisplayPlayer(view, view);
		bool loaded = false;
		log = yrvo::test::Captured([&] { loaded = P_LoadLevel(false, false); });
		ASSERT_TRUE(loaded) << log;
		// Before the karts exist, each camera waits on the first start.
		for (uint8_t view = 0; view < views; view++)
		{
			EXPECT_EQ(camera[view].x, playerstarts[0]->x * U) << +view;
			EXPECT_EQ(camera[view].y, playerstarts[0]->y * U) << +view;
			EXPECT_EQ(camera[view].subsector, R_PointInSubsector(camera[view].x, camera[view].y)) << +view;
			EXPECT_FALSE(camera[view].chase) << +view;
		}
		log = yrvo::test::Captured([] { P_PostLoadLevel(); });
		// The first frame turns each view's chase camera on.
		for (uint8_t view = 0; view < views; view++)
		{
			P_ResetCamera(&players[view], &camera[view]);
			camera[view].chase = true;
		}
	}

	// Why the view's camera is not inside the level, or empty when it is: its
	// subsector is the one under it and its view height lies between that
	// sector's floor and ceiling. (A racing kart's camera never collides, so
	// the swing may still pass beyond a wall near a start.)
	static std::string Outside(const camera_t &cam)
	{
		if (!cam.subsector || !cam.subsector->sector)
			return "no subsector";
		if (R_PointInSubsector(cam.x, cam.y) != cam.subsector)
			return "a stale subsector";
		const sector_t *sector = cam.subsector->sector;
		const fixed16_t view = cam.z + (cam.height >> 1);
		if (view < P_GetSectorFloorZAt(sector, cam.x, cam.y) || view > P_GetSectorCeilingZAt(sector, cam.x, cam.y))
			return "beyond its sector's floor or ceiling";
		return "";
	}
};

TEST_F(RaceStartViews, EachCameraStaysInsideTheLevelThroughTheSwing)
{
	for (uint8_t views = 1; views <= 4; views++)
	{
		SCOPED_TRACE(std::to_string(views) + " views");
		Start(views);
		ASSERT_GT(introtime, 0u) << "four racers get the intro";
		while (leveltime <= introtime + 1)
		{
			P_Ticker(true);
			for (uint8_t view = 0; view < views; view++)
			{
				const std::string outside = Outside(camera[view]);
				ASSERT_EQ(outside, "") << "view " << +view << " at tic " << leveltime << ": (" << camera[view].x / U
									   << ", " << camera[view].y / U << ", " << camera[view].z / U << ")";
			}
		}
	}
}

} // namespace

} // namespace unity_game_track_players_test
