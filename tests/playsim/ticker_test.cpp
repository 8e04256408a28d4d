// The level ticker: the order of one tic, pausing and rewinding, the start
// countdown's cues, the exit signs, the music fade, the level-clock waves, the
// gamepad rumble and the performance statistics of a tic.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "audio/music.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_level_tic.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "lua/lua_script.h"
#include "playsim_fixture.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "support/sound_device.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_playsim_ticker_test
{

namespace
{

// Set up with -1 tics and itself as the next state, so the test objects do not change state while
// tics run.
constexpr int32_t S_STAY = S_FIRSTFREESLOT + 210;
constexpr mobjtype_t T = MT_FIRSTFREESLOT + 21;

class Ticker : public PlaysimTest
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		MakeState(S_STAY, -1, S_STAY);
		Info(T).spawnstate = S_STAY;
		Info(T).spawnhealth = 1;
		Info(T).radius = 16 * FRACUNIT;
		Info(T).height = 32 * FRACUNIT;
		LoadRow(2);
	}
	// Players 0 and 1 in game with live objects.
	// A chase camera whose next move shows: it first keeps its place for the view's interpolation.
	static constexpr fixed16_t kWatched = 5 * FRACUNIT;
	// A camera move copies x to old_x before anything else. With old_x at 0 and x at 5 units,
	// finding 5 units in old_x afterwards proves that the move ran.
	static void WatchCamera()
	{
		camera[0].chase = true;
		camera[0].x = kWatched;
		camera[0].old_x = 0;
	}
	// The karts stand at x 40 and 100, so their 32-unit-wide bodies do not touch. Object and
	// player point at each other, the player's side through the counted setter.
	void TwoPlayers()
	{
		for (int i = 0; i < 2; i++)
		{
			yrvo::test::JoinPlayer(i);
			mobj_t *mo = P_SpawnMobj((40 + 60 * i) * FRACUNIT, 64 * FRACUNIT, 0, T);
			mo->player = &players[i];
			P_SetTarget2(&players[i].mo, mo);
		}
	}
};

TEST_F(Ticker, OneTicRunsPlayersObjectsAndTheWorldInItsFixedOrder)
{
	TwoPlayers();
	// One think takes one off, so 4 afterwards means that each player thought exactly once.
	players[0].seasawcooldown = players[1].seasawcooldown = 5;
	G_SetGamestate(GS_LEVEL);
	WatchCamera();
	yrvo::music::g_tunes.applied_level_volume = 40;
	// The hooks write their names, parted by spaces, into the script global "seen", which is read
	// back below.
	yrvo::test::RecordHooks({"PreThinkFrame", "PlayerThink", "MobjThinker", "ThinkFrame", "PostThinkFrame"});
	CallTrace_Start();
	yrvo::test::RecordSounds();
	P_Ticker(true);
	// The pre-frame hooks, both players' think, then the think of every object
	// (the karts and what they carry or left behind), the frame hooks, then the
	// music fade; the tic's try-move state is released at its end.
	EXPECT_EQ(yrvo::music::g_tunes.level_volume, 100) << "the level volume is set";
	for (const int32_t i : {0, 1})
		EXPECT_EQ(players[i].seasawcooldown, 4) << "player " << i << "'s see-saw cool-down runs in its think";
	std::vector<std::string> order;
	std::istringstream words(yrvo::test::ScriptGlobal("seen"));
	for (std::string word; words >> word;)
		order.push_back(word);
	// Counted before the repeats are folded away. The number of objects is a lower bound, since
	// karts may bring others along.
	EXPECT_GE(std::count(order.begin(), order.end(), "MobjThinker"), 2) << "both karts think";
	EXPECT_EQ(std::count(order.begin(), order.end(), "PlayerThink"), 2) << "both players think";
	// Folds runs of the same name into one. A phase that came back later, such as a player
	// thinking after the objects, would still show up twice and fail the comparison.
	order.erase(std::unique(order.begin(), order.end()), order.end());
	const std::vector<std::string> expected = {"PreThinkFrame", "PlayerThink", "MobjThinker", "ThinkFrame",
		"PostThinkFrame"};
	EXPECT_EQ(order, expected);
	EXPECT_EQ(g_tm.thing, nullptr);
	EXPECT_EQ(camera[0].old_x, kWatched) << "the chase cameras moved";
	EXPECT_EQ(leveltime, 1u);
	EXPECT_EQ(players[0].jointime, 1u);
	EXPECT_EQ(players[2].jointime, 0u) << "only slots in game";
}

TEST_F(Ticker, ANetworkRaceWatchesEveryHumanRacerForGriefing)
{
	TwoPlayers();
	players[1].bot = true;
	G_SetGamestate(GS_LEVEL);
	// A one-waypoint route: the race has waypoints to make progress along.
	yrvo::test::MakeWaypointRow(Info(MT_WAYPOINT), S_STAY);
	yrvo::test::SpawnWaypoint({200, 64, 0, 1, 1});
	yrvo::test::Captured([] { EXPECT_TRUE(K_SetupWaypointList()); });
	// The scoped values put the game rules and the console variable back when the test ends, even
	// on a failed check.
	const yrvo::test::Scoped<uint32_t> rules(gametyperules, GTR_CIRCUIT);
	const yrvo::test::Scoped<int32_t> antigrief(cv_antigrief.value, 2);
	yrvo::test::WithStartTime(0);
	// Player 0 never moves, so each watched tic adds one to the grief count. The same three tics
	// give 0 offline and 3 in a net game.
	for (int tic = 0; tic < 3; tic++)
		P_Ticker(true);
	EXPECT_EQ(players[0].griefvalue, 0u) << "offline nobody is watched";
	yrvo::test::UseNetGame(true);
	for (int tic = 0; tic < 3; tic++)
		P_Ticker(true);
	EXPECT_EQ(players[0].griefvalue, 3u) << "one tic without progress each";
	EXPECT_EQ(players[1].griefvalue, 0u) << "bots are not watched";
}

TEST_F(Ticker, PausedTheClockStaysWhileJoinTimeRisesAndCamerasMove)
{
	TwoPlayers();
	// One ordinary tic first brings both clocks to 1. The two paused tics then leave leveltime at
	// 1 and raise the join time to 3.
	P_Ticker(true);
	yrvo::test::UsePaused(true);
	WatchCamera();
	// Tracing starts after that ordinary tic, so its player thinks are not in the count checked at
	// the end.
	CallTrace_Start();
	yrvo::test::RecordSounds();
	P_Ticker(true);
	EXPECT_EQ(camera[0].old_x, kWatched) << "the chase cameras moved";
	P_Ticker(true);
	EXPECT_EQ(leveltime, 1u);
	EXPECT_EQ(players[1].jointime, 3u);
	EXPECT_EQ(CallTrace_Count("P_PlayerThink"), 0u);
}

TEST_F(Ticker, RewindingStepsTheClocksBackToAMultipleOfFour)
{
	const struct
	{
		uint32_t from, to;
	} rows[] = {{9, 8}, {8, 4}, {1, 0}, {0, 0}};
	// The clock goes to the nearest multiple of four strictly below it: 9 gives 8, but 8 gives 4.
	// Zero stays, as the unsigned clock must not wrap.
	for (const auto &row : rows)
	{
		while (leveltime < row.from)
			P_Ticker(true);
		ASSERT_EQ(leveltime, row.from);
		yrvo::test::UsePaused(true);
		demo.rewinding = true;
		P_Ticker(true);
		EXPECT_EQ(leveltime, row.to) << row.from;
		yrvo::test::UsePaused(false);
		demo.rewinding = false;
		// Each row needs a clock that has not passed its start. Without the restart the row from 8
		// would leave 4, and the row from 1 would stop at the assert.
		Restart();
		LoadRow(1);
	}
}

TEST_F(Ticker, TheStartCountdownBeepsUnlessTheLevelHasNoCountdown)
{
	// With no intro the countdown gives three equal beeps and a different last one. With an intro
	// as long as the start time, 120, it stays silent.
	const struct
	{
		uint32_t intro;
		std::vector<std::string> sounds; // S_StartSound details without origin
	} rows[] = {
		{0, {"489 ", "489 ", "489 ", "510 "}},
		{120, {}},
	};
	for (const auto &row : rows)
	{
		yrvo::test::WithStartTime(120);
		introtime = row.intro;
		CallTrace_Start();
		yrvo::test::RecordSounds();
		// Runs to 160, well past the start at 120 and the level music's cue at 137.
		while (leveltime < 160)
			P_Ticker(true);
		std::vector<std::string> sounds;
		for (const std::string &detail : yrvo::test::SoundVolumesStarted())
			sounds.push_back(detail.substr(0, 4));
		EXPECT_EQ(sounds, row.sounds) << row.intro;
		EXPECT_TRUE(Music_Playing("level")) << "at the start + 17";
		EXPECT_STREQ(Music_Song("position"), "") << "the beeps' exact calls start the tune only at the intro's end";
		Restart();
		LoadRow(1);
	}
}

TEST_F(Ticker, TheMusicFadesOutAndBackInAroundItsWindow)
{
	// A window from tic 100 to 200 with ramps of 10 tics. At 105 half of the way down is done,
	// giving 50; at 195 half of the way up, 50 again. Outside the window -1 means that the fade
	// sets no volume.
	g_musicfade = {100, 200, 10, 0};
	const struct
	{
		uint32_t tic;
		int32_t volume;
	} rows[] = {{99, -1}, {100, 100}, {105, 50}, {110, 0}, {150, 0}, {190, 0}, {195, 50}, {200, 100}, {201, -1}};
	// The rows are in rising order because the clock just runs forward from one to the next.
	for (const auto &row : rows)
	{
		while (leveltime < row.tic)
			P_Ticker(true);
		EXPECT_EQ(G_MusicFadeVolume(), row.volume) << row.tic;
	}
}

// A thinker that marks both players as crossing the finish line while the
// thinkers run, after their own thinks cleared last tic's marks.
void CrossTheFinishLine(thinker_t *)
{
	for (int i = 0; i < 2; i++)
		players[i].pflags |= PF_HITFINISHLINE;
}

// The waiting sign counts too: two winners give 1 + 2 = 3 signs, while a single winner uses the
// waiting one and leaves the total at 1.
TEST_F(Ticker, TwoWinnersInOneTicEachGetANewSignOneWinnerDressesTheWaitingOne)
{
	const struct
	{
		int winners;
		std::size_t signs;
	} rows[] = {{2, 3}, {1, 1}};
	for (const auto &row : rows)
	{
		Restart();
		LoadRow(2);
		// A sign and its pieces stay in the states they are given.
		Info(MT_SIGN).spawnstate = S_STAY;
		// With -1 tics the states of the pieces do not run on to others during the tic.
		for (int32_t state = S_SIGN_POLE; state <= S_SIGN_SIDE; state++)
			State(state).tics = -1;
		TwoPlayers();
		mobj_t *waiting = P_SpawnMobj(200 * FRACUNIT, 64 * FRACUNIT, 0, MT_SIGN);
		for (int i = 0; i < 2; i++)
		{
			players[i].exiting = 1;
			// The tic's positions rank finishers by time (or score).
			players[i].realtime = i < row.winners ? 100 : 200;
			players[i].roundscore = i < row.winners ? 2 : 1;
		}
		// Zeroed level memory holding a bare thinker with no object around it, which is enough for
		// the main list.
		auto *crossing = static_cast<thinker_t *>(Z_Calloc(sizeof(thinker_t), ZT_LEVEL, nullptr));
		crossing->function = CrossTheFinishLine;
		P_AddThinker(THINK_MAIN, crossing);
		P_Ticker(true);
		P_RemoveThinker(crossing);
		std::size_t signs = 0;
		for (mobj_t *mo : LiveObjects())
			signs += mo->type == MT_SIGN;
		EXPECT_EQ(signs, row.signs) << row.winners << " winners";
		EXPECT_EQ(waiting->target, row.winners == 1 ? players[0].mo : nullptr)
			<< "one winner dresses the waiting sign; a tie leaves it and raises a sign for each";
	}
}

TEST_F(Ticker, AnExitCountdownOfOneIsHeldByARunningTally)
{
	TwoPlayers();
	yrvo::test::WithExitCountdown(1);
	// An active tally with 100 tics of delay left is still running when the tic ends, so the
	// countdown may not take its last step from 1 to 0.
	players[1].tally.active = 1;
	players[1].tally.state = 1;
	players[1].tally.delay = 100;
	P_Ticker(true);
	EXPECT_EQ(exitcountdown, 1u);
	// With the tally done the countdown moves again, from 3 to 2.
	players[1].tally.done = 1;
	yrvo::test::WithExitCountdown(3);
	P_Ticker(true);
	EXPECT_EQ(exitcountdown, 2u);
}

TEST_F(Ticker, TheFlipWavesFollowTheLevelClock)
{
	std::vector<int32_t> alt, lerp;
	for (int tic = 0; tic < 6; tic++)
	{
		// Sampled before the tic, so the first entry belongs to clock 0. The first wave holds 5
		// for three tics and then -5 for three; the second climbs by one a tic from -2, and just
		// its first four values are compared.
		alt.push_back(P_AltFlip(5, 3));
		lerp.push_back(P_LerpFlip(1, 2));
		P_Ticker(true);
	}
	EXPECT_EQ(alt, (std::vector<int32_t>{5, 5, 5, -5, -5, -5}));
	EXPECT_EQ(std::vector<int32_t>(lerp.begin(), lerp.begin() + 4), (std::vector<int32_t>{-2, -1, 0, 1}));
}

TEST_F(Ticker, TheRumbleFollowsHitLagTheStartOfABoostAndDrivingOnTheGround)
{
	TwoPlayers();
	// The rows probe limits on both sides: a sneaker timer of 30 still rumbles and 29 does not, a
	// stair jank of 9 does and 8 does not, and a boost power one below FRACUNIT is enough while
	// driving.
	const struct
	{
		const char *what;
		bool object;
		uint32_t exiting;
		bool hitlagflag;
		int32_t hitlag;
		uint16_t sneakertimer;
		uint8_t numsneakers;
		fixed16_t boostpower;
		uint8_t stairjank;
		fixed16_t z, speed;
		uint16_t rumble;
	} rows[] = {
		{"no object", false, 0, true, 3, 46, 0, 0, 0, 0, FRACUNIT, 0},
		{"exiting", true, 1, true, 3, 46, 0, 0, 0, 0, FRACUNIT, 0},
		{"damage hit-lag", true, 0, true, 3, 46, 0, 0, 0, 0, FRACUNIT, 0x8000},
		{"hit-lag of no damage", true, 0, false, 3, 0, 0, 0, 0, 0, FRACUNIT, 0x800},
		{"the first tic of a boost", true, 0, false, 0, 46, 0, FRACUNIT, 0, 0, FRACUNIT, 0x5555},
		{"the 17th tic of a stacked boost", true, 0, false, 0, 30, 1, FRACUNIT, 0, 0, FRACUNIT, 0x4000},
		{"the 18th tic of a boost, smooth ground", true, 0, false, 0, 29, 1, FRACUNIT, 8, 0, FRACUNIT, 0},
		{"boosted over stair jank", true, 0, false, 0, 29, 1, FRACUNIT, 9, 0, FRACUNIT, 0x800},
		{"driving", true, 0, false, 0, 0, 0, FRACUNIT - 1, 0, 0, FRACUNIT, 0x800},
		{"standing", true, 0, false, 0, 0, 0, 0, 0, 0, 0, 0},
		{"in the air", true, 0, false, 0, 0, 0, 0, 0, 8 * FRACUNIT, FRACUNIT, 0},
	};
	mobj_t *mo = players[0].mo;
	// Every field is written again for every row, so nothing carries over from the row before. The
	// object's own fields are set even in the row where the player does not point at it.
	for (const auto &row : rows)
	{
		player_t &p = players[0];
		P_SetTarget2(&p.mo, row.object ? mo : nullptr);
		p.exiting = row.exiting;
		mo->eflags = row.hitlagflag ? MFE_DAMAGEHITLAG : 0;
		mo->hitlag = row.hitlag;
		p.sneakertimer = row.sneakertimer;
		p.numsneakers = row.numsneakers;
		p.boostpower = row.boostpower;
		p.stairjank = row.stairjank;
		mo->z = row.z;
		p.speed = row.speed;
		EXPECT_EQ(P_RumbleStrength(&p), row.rumble) << row.what;
	}
	P_SetTarget2(&players[0].mo, mo);
}

TEST_F(Ticker, TheStatisticsCountsStartAgainEachTicAndTheListTimesAddUp)
{
	// A stale value: it reads 0 afterwards only if the tic clears the count, as no script hooks
	// run here to change it.
	ps_lua_mobjhooks = 3; // the last tic's count
	P_Ticker(true);
	EXPECT_EQ(ps_lua_mobjhooks, 0u);
	uint64_t lists = 0;
	for (int32_t list : {THINK_POLYOBJ, THINK_MAIN, THINK_MOBJ, THINK_DYNSLOPE})
		lists += ps_thlist_times[list];
	// At least, not equal: the time of the whole walk also covers the steps between the lists.
	EXPECT_GE(ps_thinkertime, lists) << "the walk's time holds each list's";
}

} // namespace

} // namespace unity_playsim_ticker_test
