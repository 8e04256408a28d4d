// The round's end for the players: resources and their limits, the finish
// and power-up tunes, exits, griefing, joining, and the round's limits.
#include <gtest/gtest.h>

#include <string>

#include "audio/music.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/g_party.h"
#include "game/m_cond.h"
#include "hud/hu_stuff.h"
#include "kart/k_zuda.h"
#include "net/d_netxcmd.h"
#include "player_fixture.h"
#include "race/k_battle.h"
#include "race/k_specialstage.h"
#include "render/r_things.h"
#include "playsim/p_inter.h"
#include "playsim/p_user_round.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"
#include "world/sound_notes.h"
#include "support/engine_states.h"

namespace unity_playsim_round_test
{

using yrvo::test::Scoped;

namespace
{
// Tests of the round's rules on a single 128-unit room. Many set globals such as gametyperules,
// mapreset or battleprisons by plain assignment and put them back by hand at the end; values
// wrapped in Scoped go back when their block ends.
class Round : public PlayerTest
{
protected:
	void SetUp() override { LoadRow(1); }

	// Racer n stands at x = 32 + 16 * n, so the four racers of the largest test stand at 32 to 80,
	// inside the one room.
	player_t *Racer(int32_t n)
	{
		player_t *player = AddPlayer(n, 32 + 16 * n, 64);
		player->lives = 3;
		return player;
	}
};

TEST_F(Round, RingsAndSpheresStayWithinTheirLimits)
{
	player_t *p = Racer(0);
	struct Case
	{
		int8_t rings;
		int32_t amount, expected, result;
	};
	// Rings stay between -20 and 20, and the result is the change really made, not the one asked
	// for: 18 + 5 stops at 20 and returns 2, -15 - 10 stops at -20 and returns -5.
	const Case cases[] = {{18, 5, 20, 2}, {-15, -10, -20, -5}, {3, -4, -1, -4}, {20, 1, 20, 0}};
	for (const Case &c : cases)
	{
		p->rings = c.rings;
		EXPECT_EQ(P_GivePlayerRings(p, c.amount), c.result) << int(c.rings) << " + " << c.amount;
		EXPECT_EQ(p->rings, c.expected) << int(c.rings) << " + " << c.amount;
	}
	EXPECT_EQ(P_GivePlayerSpheres(p, 5), 0) << "no spheres outside a sphere gametype";
	EXPECT_EQ(p->spheres, 0);

	gametyperules = GTR_SPHERES;
	EXPECT_EQ(P_GivePlayerRings(p, 3), 0) << "no rings in a sphere gametype";
	// Spheres stay between 0 and 40: 38 + 5 stops at 40 and returns 2, then -50 can take only the
	// 40 that are there.
	p->spheres = 38;
	EXPECT_EQ(P_GivePlayerSpheres(p, 5), 2);
	EXPECT_EQ(P_GivePlayerSpheres(p, -50), -40);
	EXPECT_EQ(p->spheres, 0);
}

TEST_F(Round, RingDebtIsFlaggedOnceAndNotWhileExiting)
{
	player_t *p = Racer(0);
	p->exiting = 1;
	P_GivePlayerRings(p, -3);
	EXPECT_FALSE(p->roundconditions.wentintodebt) << "an exiting player's debt is not counted";
	p->exiting = 0;
	p->pflags |= PF_NOCONTEST;
	P_GivePlayerRings(p, -1);
	EXPECT_FALSE(p->roundconditions.wentintodebt);
	p->pflags = 0;
	// The losses while exiting and while out of the contest did not use up the flag: the first
	// loss as an ordinary racer still sets it.
	P_GivePlayerRings(p, -1);
	EXPECT_TRUE(p->roundconditions.wentintodebt);
	EXPECT_TRUE(p->roundconditions.recheck);
	// Cleared by hand while wentintodebt stays set, so a second request for a re-check would show.
	p->roundconditions.recheck = false;
	P_GivePlayerRings(p, -1);
	EXPECT_FALSE(p->roundconditions.recheck) << "only the first fall into debt asks for a re-check";

	// Value-initialized, so its mo is null.
	player_t orphan{};
	EXPECT_EQ(P_GivePlayerRings(&orphan, 5), 0) << "a player without an object gets nothing";
}

TEST_F(Round, LivesAndScoreKeepTheirBounds)
{
	player_t *p = Racer(0);
	struct Case
	{
		uint8_t lives;
		int32_t amount;
		uint8_t expected;
	};
	// Lives stay between 1 and 10. The sum wraps before the limits apply: 10 + 130 = 140 becomes
	// -116 as a signed byte, so the result is the lower limit 1 and not 10.
	for (const Case &c : {Case{9, 5, 10}, Case{1, -3, 1}, Case{4, 2, 6}, Case{10, 130, 1}})
	{
		p->lives = c.lives;
		P_GivePlayerLives(p, c.amount);
		EXPECT_EQ(p->lives, c.expected) << int(c.lives) << " + " << c.amount << " in 8-bit signed arithmetic";
	}

	P_AddPlayerScore(p, 5);
	EXPECT_EQ(p->roundscore, 0u) << "scores count only in point-limit gametypes";
	gametyperules = GTR_POINTLIMIT;
	// The score stops at 99,999,990: 99999985 + 10 would be 99999995. Below, 4 - 7 stops at 0,
	// where an unsigned score would otherwise wrap to a huge number.
	p->roundscore = 99999985;
	P_AddPlayerScore(p, 10);
	EXPECT_EQ(p->roundscore, 99999990u);
	p->roundscore = 4;
	P_AddPlayerScore(p, -7);
	EXPECT_EQ(p->roundscore, 0u);

	const Scoped<int32_t> limit(g_pointlimit, 10);
	// 8 + 2 meets the limit of 10 exactly, which is enough for the message.
	p->roundscore = 8;
	P_AddPlayerScore(p, 2);
	// The echo of player 1's own view.
	const auto shown = [] { return HU_TitlecardCEchoRunning(1) ? g_tcecho[1].text : std::string(); };
	EXPECT_EQ(shown(), "K.O. READY!\\");
	HU_ClearTitlecardCEcho();
	// The score goes 10, 5, 6, 26: it drops below the limit first, so the jump to 26 crosses it a
	// second time. The 3 added later makes 29 from above the limit, which is no crossing.
	P_AddPlayerScore(p, -5);
	P_AddPlayerScore(p, 1);
	P_AddPlayerScore(p, 20);
	EXPECT_EQ(shown(), "K.O. READY!\\") << "reached again from below";
	HU_ClearTitlecardCEcho();
	P_AddPlayerScore(p, 3);
	EXPECT_EQ(shown(), "") << "passing the limit again shows nothing";
	p->exiting = 1;
	P_AddPlayerScore(p, 3);
	EXPECT_EQ(p->roundscore, 29u) << "an exiting player's score stays";
}

TEST_F(Round, RingLossAndDeathSounds)
{
	player_t *p = Racer(0);
	p->rings = 0;
	P_PlayRinglossSound(p->mo);
	p->rings = 4;
	P_PlayRinglossSound(p->mo);
	// The player still holds four rings here, so the different third sound shows that the shield
	// decides before the ring count does.
	p->itemtype = KITEM_BUBBLESHIELD;
	P_PlayRinglossSound(p->mo);
	P_PlayDeathSound(p->mo);
	EXPECT_EQ(SoundsStarted(), (std::vector<int>{249, 281, 246, 375}));
}

// ------------------------------------------------------------------ tunes

TEST_F(Round, PositionTuneStartsOnItsTic)
{
	const Scoped<uint32_t> intro(introtime, 20);
	yrvo::test::WithStartTime(100);
	yrvo::test::AtLevelTime(1);
	// Level time 1 lies before the intro's end at 20, so an ordinary round stays silent while an
	// encore round already plays.
	P_StartPositionMusic(true);
	EXPECT_STREQ(Music_Song("position"), "") << "before the intro ends";
	yrvo::test::UseRound(gamemap, true);
	P_StartPositionMusic(true);
	EXPECT_STREQ(Music_Song("position"), "encore") << "encore starts at tic 1 even before the intro ends";
	// The tune lasts until 17 tics past the start time: 100 - 1 + 17 = 116 here, and 100 - 20 + 17
	// = 97 when it begins at tic 20.
	EXPECT_EQ(Music_DurationLeft("position"), 100u - 1 + 17);
	yrvo::test::UseRound(gamemap, false);
	yrvo::test::AtLevelTime(20);
	P_StartPositionMusic(true);
	EXPECT_STREQ(Music_Song("position"), "postn");
	EXPECT_EQ(Music_DurationLeft("position"), 97u);
}

TEST_F(Round, FinishSongFollowsTheShownPlayers)
{
	player_t *a = Racer(0);
	player_t *b = Racer(1);
	player_t *third = Racer(2); // a field of three: second place is in its winning half
	third->position = 3;
	// Two views are shown, of players 0 and 1. The third racer fills the field but is on no view.
	r_splitscreen = 1;
	yrvo::test::UseDisplayPlayer(0, 0);
	yrvo::test::UseDisplayPlayer(1, 1);
	struct Case
	{
		uint32_t exitinga, exitingb;
		uint32_t flagsa;
		uint8_t posa, posb;
		const char *song;
	};
	// Of the views that have exited, the best place picks the song. In the third row player 1
	// holds first place but has not exited, so second place decides and the song is "_win".
	const Case cases[] = {
		{0, 0, 0, 1, 1, nullptr},             // nobody finished: nothing plays
		{0, 0, PF_NOCONTEST, 1, 1, "RETIRE"}, // only a retired view
		{1, 0, 0, 2, 1, "_win"}, {1, 1, 0, 1, 2, "_first"},
		{0, 1, PF_NOCONTEST, 3, 1, "_first"}, // an exited player outranks a retired one
	};
	for (const Case &c : cases)
	{
		// Without the reset, the song of the case before could pass for this one's, above all
		// where none is expected.
		Music_Reset();
		a->exiting = c.exitinga;
		b->exiting = c.exitingb;
		a->pflags = c.flagsa;
		a->position = c.posa;
		b->position = c.posb;
		P_EndingMusic();
		EXPECT_STREQ(Music_Song("finish"), c.song ? c.song : "") << c.song;
	}

	// Tied places: the field decides whether the place is in its losing half.
	Music_Reset();
	a->exiting = b->exiting = 1;
	a->pflags = 0;
	a->position = b->position = 2;
	P_EndingMusic();
	EXPECT_STREQ(Music_Song("finish"), "_win") << "second of three";
	a->position = b->position = 3;
	// The unseen racer moves to first place, so the two tied views really are the last of the
	// field.
	third->position = 1;
	Music_Reset();
	P_EndingMusic();
	EXPECT_STREQ(Music_Song("finish"), "_lose") << "third of three";
	r_splitscreen = 0;
}

TEST_F(Round, AttackFinishWithoutARecordIsNorec)
{
	player_t *p = Racer(0);
	yrvo::test::UseDisplayPlayer(0, 0);
	p->exiting = 1;
	p->position = 1;
	p->realtime = 500;
	yrvo::test::UseAttackMode(1);
	// A best time of -1 stands for no record yet. With 600 in its place below, the time of 500 is
	// the better one and the song becomes the record one.
	const Scoped<int32_t> best(oldbest, -1);
	P_EndingMusic();
	EXPECT_STREQ(Music_Song("finish"), "norec");
	{
		const Scoped<int32_t> record(oldbest, 600);
		P_EndingMusic();
		EXPECT_STREQ(Music_Song("finish"), "newrec");
	}
	yrvo::test::UseAttackMode(0);
}

TEST_F(Round, PowerUpTunesEndWithTheirTimers)
{
	player_t *p = Racer(0);
	addedtogame = true;
	G_BuildLocalSplitscreenParty(0);
	yrvo::test::UseDisplayPlayer(0, 0);
	p->invincibilitytimer = 70;
	// A negative timer means shrunk, a positive one grown; only growth has a tune, so -40 must not
	// turn into a length.
	p->growshrinktimer = -40;
	P_InvincGrowMusic();
	EXPECT_TRUE(Music_Playing("invinc"));
	EXPECT_FALSE(Music_Playing("grow")) << "a shrunk player adds nothing";
	EXPECT_EQ(Music_DurationLeft("invinc"), 70u);
	EXPECT_EQ(Music_DurationLeft("grow"), 0u);
	// One timer ends while the other starts, and a single call has to stop the first tune and
	// begin the second, each as long as its timer.
	p->invincibilitytimer = 0;
	p->growshrinktimer = 35;
	P_InvincGrowMusic();
	EXPECT_EQ(Music_DurationLeft("invinc"), 0u) << "the invincibility tune ends";
	EXPECT_EQ(Music_DurationLeft("grow"), 35u);
}

// ------------------------------------------------------------------ exits

TEST_F(Round, ExitingTwiceChangesNothing)
{
	player_t *p = Racer(0);
	Racer(1);
	gametyperules = GTR_CIRCUIT;
	P_DoPlayerExit(p, PF_NOCONTEST);
	EXPECT_EQ(p->exiting, 1u);
	EXPECT_TRUE(p->pflags & PF_NOCONTEST);
	EXPECT_TRUE(players[1].pflags & PF_NOCONTEST) << "the last racer is eliminated";
	// Cleared so that a second exit which did any work would set PF_NOCONTEST again and be seen.
	p->pflags = 0;
	P_DoPlayerExit(p, PF_NOCONTEST);
	EXPECT_EQ(p->pflags, 0u) << "the second exit is a no-op";

	// Being eliminated above marked this racer's pflags but left exiting at 0, which is why it can
	// still try to exit here.
	player_t *q = &players[1];
	mapreset = 1;
	P_DoPlayerExit(q, 0);
	EXPECT_EQ(q->exiting, 0u) << "nothing while the map resets";
	mapreset = 0;
}

TEST_F(Round, FinishedRaceBeginsTheLevelExit)
{
	player_t *p = Racer(0);
	gametyperules = GTR_CIRCUIT;
	P_DoPlayerExit(p, 0);
	EXPECT_EQ(exitcountdown, static_cast<uint32_t>(TICRATE)) << "the last racer finished";
}

// The griefing rule moves the last unfinished humans to the spectators while bots still race: the round ends as if
// they had finished. A human still racing keeps it going.
TEST_F(Round, TheLastRacerLeavingTheRaceBeginsTheLevelExit)
{
	gametyperules = GTR_CIRCUIT;
	const Scoped<gamestate_t> level(gamestate, GS_LEVEL);
	const Scoped<bool> griefed(spectateGriefed, true);
	player_t *done = Racer(0);
	player_t *idle = Racer(1);
	player_t *other = Racer(2);
	// The bot never finishes in this test; it is there to show that an unfinished bot does not
	// hold the round open, while an unfinished human does.
	Racer(3)->bot = true;
	done->exiting = 1;
	idle->spectator = true;
	P_RacerLeftRace();
	EXPECT_EQ(exitcountdown, 0u) << "a human still races";
	other->spectator = true;
	P_RacerLeftRace();
	EXPECT_EQ(exitcountdown, static_cast<uint32_t>(TICRATE)) << "only bots race on";
}

// In a special stage the kart of a player who finishes (not out with no contest) leaves the course and would come
// back only a stage later; outside one, or out of it, it stays.
TEST_F(Round, ASpecialStageFinisherLeavesTheCourse)
{
	gametyperules = GTR_CIRCUIT | GTR_CATCHER;
	yrvo::test::AtLevelTime(500);
	struct Case
	{
		bool special;
		uint32_t pflags;
		int32_t reappear;
	};
	// GTR_CATCHER is set in all three cases, so the rule alone is not enough: the stage must also
	// be valid. The finisher comes back at 500 + 1050 = 1550, counted from the level time of the
	// exit.
	const Case cases[] = {{true, 0, 500 + 1050}, {true, PF_NOCONTEST, 0}, {false, 0, 0}};
	for (int32_t n = 0; n < 3; n++)
	{
		const Case &c = cases[n];
		Scoped<bool> stage(specialstageinfo.valid, c.special);
		// A new racer for each case, since a player who has already exited would not be handled
		// again.
		player_t *p = Racer(n);
		p->pflags |= c.pflags;
		P_DoPlayerExit(p, 0);
		EXPECT_EQ(p->mo->reappear, c.reappear) << c.special << " " << c.pflags;
		EXPECT_EQ(P_MobjIsReappearing(p->mo) != 0, c.reappear != 0);
	}
	yrvo::test::AtLevelTime(0);
}

TEST_F(Round, GrandPrixRingsGiveExtraLives)
{
	player_t *p = Racer(0);
	Racer(1);
	gametyperules = GTR_CIRCUIT;
	grandprixinfo.gp = true;
	struct Case
	{
		int32_t totalring;
		int8_t rings;
		uint8_t xtralife;
	};
	// A life comes with each multiple of 20 that the total passes: 18 + 5 = 23 passes 20, 21 + 10
	// = 31 passes none, and 39 + 20 = 59 passes 40.
	for (const Case &c : {Case{18, 5, 1}, Case{21, 10, 0}, Case{39, 20, 1}, Case{0, -5, 0}})
	{
		// An exiting player is skipped by P_DoPlayerExit, so this must go back to 0 before each
		// case.
		p->exiting = 0;
		p->xtralife = 0;
		p->totalring = c.totalring;
		p->rings = c.rings;
		P_DoPlayerExit(p, 0);
		EXPECT_EQ(p->xtralife, c.xtralife) << c.totalring << " + " << int(c.rings);
		EXPECT_GE(p->hudrings, 0) << "ring debt keeps no rings";
	}
	grandprixinfo.gp = false;
}

TEST_F(Round, AllPlayersExitWithTheirCue)
{
	player_t *a = Racer(0);
	player_t *b = Racer(1);
	b->spectator = true;
	P_DoAllPlayersExit(0, false);
	EXPECT_EQ(a->exiting, 1u);
	EXPECT_EQ(b->exiting, 0u) << "spectators stay";
	// The cue of an exit of all players; the time limit test below looks for the same sound to see
	// that the round has ended.
	EXPECT_EQ(NowhereSounds(342), 1u);
}

TEST_F(Round, TimeOverEndsThePlayersRace)
{
	player_t *p = Racer(0);
	yrvo::test::UseNetGame(true);
	std::snprintf(player_names[0], sizeof player_names[0], "Vezu");
	const std::string log = yrvo::test::Captured([&] { P_DoTimeOver(p); });
	EXPECT_NE(log.find("Vezu ran out of time.\n"), std::string::npos) << log;
	EXPECT_TRUE(p->pflags & PF_NOCONTEST);
	EXPECT_EQ(exitcountdown, static_cast<uint32_t>(TICRATE));
	// The first call set PF_NOCONTEST, which stops the second one before it prints.
	const std::string again = yrvo::test::Captured([&] { P_DoTimeOver(p); });
	EXPECT_EQ(again, "") << "a player already out is left alone";
	yrvo::test::UseNetGame(false);
	player_names[0][0] = '\0';
}

// ------------------------------------------------------------------ griefing and joining

TEST_F(Round, GriefingCountsBackwardsDouble)
{
	player_t *p = Racer(0);
	struct Case
	{
		uint32_t prev, now, value, expected;
	};
	// The value goes up by 1 at a standstill, up by 2 when the distance to the finish grows, and
	// down by 1 when it shrinks. The last row would be 9 + 2 = 11 and is held at the limit of 10.
	const Case cases[] = {
		{1000, 1000, 5, 6},  // standing still
		{1000, 1100, 5, 7},  // going backwards
		{1100, 1000, 5, 4},  // progress
		{1100, 1000, 1, 0},  // progress down to 0 clears the warning
		{1000, 1100, 9, 10}, // kept below the limit
	};
	for (const Case &c : cases)
	{
		// Set before each case, so the check below shows that the warning goes away exactly when
		// the value reaches 0.
		p->griefwarned = true;
		p->distancetofinishprev = c.prev;
		p->distancetofinish = c.now;
		EXPECT_EQ(P_IncrementGriefValue(p, c.value, 10), c.expected) << c.prev << " -> " << c.now;
		EXPECT_EQ(p->griefwarned, c.expected != 0);
	}
	p->flashing = 3;
	p->distancetofinishprev = p->distancetofinish = 1000;
	// The same standstill took 5 to 6 above; while flashing it goes down to 4.
	EXPECT_EQ(P_IncrementGriefValue(p, 5, 10), 4u) << "a flashing player counts as making progress";
}

TEST_F(Round, GriefingWarnsThenStrikes)
{
	player_t *p = Racer(0);
	const Scoped<int32_t> antigrief(cv_antigrief.value, 2);
	p->distancetofinishprev = p->distancetofinish = 1000;
	// The setting of 2 makes a limit of 70 tics. Standing still adds 1 per call, so 34 becomes 35,
	// half the limit, and later 69 becomes 70, the limit itself.
	p->griefvalue = 34;
	P_CheckRaceGriefing(p, true);
	EXPECT_TRUE(p->griefwarned) << "half the limit warns";
	p->griefvalue = 69;
	P_CheckRaceGriefing(p, true);
	// The strike also starts the count over: both the value and the warning are back to nothing.
	EXPECT_EQ(p->griefstrikes, 1);
	EXPECT_EQ(p->griefvalue, 0u);
	EXPECT_FALSE(p->griefwarned);
}

TEST_F(Round, SpectatorJoinsAsTheTeamsAllow)
{
	player_t *red = Racer(0);
	player_t *blue = Racer(1);
	player_t *joiner = Racer(2);
	red->ctfteam = 1;
	blue->ctfteam = 2;
	joiner->spectator = true;
	joiner->pflags |= PF_WANTSTOJOIN;
	{
		const Scoped<int32_t> closed(cv_allowteamchange.value, 0);
		EXPECT_FALSE(P_SpectatorJoinGame(joiner));
		EXPECT_TRUE(joiner->spectator);
	}
	gametyperules = GTR_TEAMS;
	bool refuse = true;
	// The hook is a plain function pointer and cannot capture, so it reads the answer through a
	// static pointer. Changing refuse later changes its answer without a new hook.
	static bool *refusing;
	refusing = &refuse;
	const Scoped<bool (*)(player_t *, int32_t)> hook(round_hooks.team_switch,
		[](player_t *, int32_t) { return !*refusing; });
	EXPECT_FALSE(P_SpectatorJoinGame(joiner)) << "the script hook refuses";
	EXPECT_TRUE(joiner->spectator);
	refuse = false;
	std::string log = yrvo::test::Captured([&] { EXPECT_TRUE(P_SpectatorJoinGame(joiner)); });
	// With one player on each side either team is right, so the test accepts both and works out
	// the next player's team from this result.
	EXPECT_TRUE(joiner->ctfteam == 1 || joiner->ctfteam == 2) << "a tie goes to a random side";
	EXPECT_FALSE(joiner->spectator);
	EXPECT_FALSE(joiner->pflags & PF_WANTSTOJOIN);
	EXPECT_EQ(joiner->playerstate, PST_REBORN);
	// Joining takes away the old object and leaves the player waiting for rebirth, not placed in
	// the level at once.
	EXPECT_EQ(joiner->mo, nullptr);
	EXPECT_NE(log.find(" team.\n"), std::string::npos) << log;

	player_t *late = Racer(3);
	late->spectator = true;
	log = yrvo::test::Captured([&] { EXPECT_TRUE(P_SpectatorJoinGame(late)); });
	// The joiner has no object by now and still counts for its team, which makes the sides 2 to 1.
	EXPECT_EQ(late->ctfteam, joiner->ctfteam == 1 ? 2 : 1) << "the smaller team";
	gametyperules = 0;
}

TEST_F(Round, LapQueriesAndLocalPlayers)
{
	player_t *a = Racer(0);
	player_t *b = Racer(1);
	a->laps = 2;
	b->laps = 4;
	EXPECT_EQ(P_FindLowestLap(), 0) << "no laps outside lap gametypes";
	gametyperules = GTR_CIRCUIT;
	EXPECT_EQ(P_FindLowestLap(), 2);
	EXPECT_EQ(P_FindHighestLap(), 4);
	b->spectator = true;
	EXPECT_EQ(P_FindHighestLap(), 2);
	a->spectator = true;
	// With no racer left, the lowest lap stays at the largest 8-bit value and the highest at 0, so
	// a caller can't take either for a real lap.
	EXPECT_EQ(P_FindLowestLap(), 255);
	EXPECT_EQ(P_FindHighestLap(), 0);

	// The first view now shows player 1, while player 0 still belongs to this machine: being shown
	// and being local are separate questions.
	yrvo::test::UseDisplayPlayer(0, 1);
	EXPECT_TRUE(P_IsDisplayPlayer(b));
	EXPECT_FALSE(P_IsDisplayPlayer(a));
	EXPECT_FALSE(P_IsDisplayPlayer(nullptr));
	camera[0].freecam = true;
	EXPECT_FALSE(P_IsDisplayPlayer(b)) << "seen only through a free-flying camera";
	EXPECT_TRUE(P_IsMachineLocalPlayer(a));
	EXPECT_FALSE(P_IsMachineLocalPlayer(b));
	EXPECT_FALSE(P_IsMachineLocalPlayer(nullptr));
	EXPECT_FALSE(P_IsPartyPlayer(nullptr));
}

// ------------------------------------------------------------------ limits

TEST_F(Round, ExtraTimeHoldsTheClockThenCountsIn)
{
	Racer(0);
	yrvo::test::WithStartTime(0);
	yrvo::test::AtLevelTime(99);
	const Scoped<uint32_t> limit(timelimitintics, 150);
	extratimeintics = 70;
	secretextratime = 17;
	std::vector<uint32_t> growth;
	// The 26 tics are 17 held by secretextratime, 8 that use up the extra time and one with
	// nothing left to do.
	for (int tic = 0; tic < 26; tic++)
	{
		const uint32_t before = timelimitintics;
		yrvo::test::AtLevelTime(leveltime + 1);
		P_CheckTimeLimit();
		growth.push_back(timelimitintics - before);
	}
	// A growth of 1 keeps pace with the level time, so the time left stands still. Every second
	// tic then adds a step of up to 20 on top, giving 21; the 70 tics go in as 20 + 20 + 20 + 10,
	// so the last step shows as 11.
	const std::vector<uint32_t> expected = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, // held
		1, 21, 1, 21, 1, 21, 1, 11, 0};
	EXPECT_EQ(growth, expected);
	EXPECT_EQ(extratimeintics, 0u);
	EXPECT_EQ(NowhereSounds(168), 4u) << "each step of extra time ticks";
}

TEST_F(Round, BeepsInTheLastThreeSeconds)
{
	Racer(0);
	yrvo::test::WithStartTime(0);
	const Scoped<uint32_t> limit(timelimitintics, 200);
	std::vector<uint32_t> beeps;
	for (uint32_t tic = 0; tic < 200; tic++)
	{
		yrvo::test::AtLevelTime(tic);
		// Recording starts over on each tic, so a sound found below belongs to this tic alone.
		CallTrace_Start();
		yrvo::test::RecordSounds();
		P_CheckTimeLimit();
		if (NowhereSounds(489))
			beeps.push_back(200 - leveltime);
	}
	// At 35 tics a second these are three, two and one seconds before the end. The loop stops at
	// tic 199, as tic 200 ends the round and is checked separately.
	EXPECT_EQ(beeps, (std::vector<uint32_t>{105, 70, 35}));
	CallTrace_Start();
	yrvo::test::RecordSounds();
	yrvo::test::AtLevelTime(200);
	P_CheckTimeLimit();
	EXPECT_EQ(NowhereSounds(342), 1u) << "time up: every player exits";
}

TEST_F(Round, OvertimeNeedsTwoPlayers)
{
	player_t *a = Racer(0);
	player_t *b = Racer(1);
	gametyperules = GTR_OVERTIME | GTR_BUMPERS;
	const Scoped<uint32_t> limit(timelimitintics, 10);
	yrvo::test::AtLevelTime(starttime + 10);
	const std::string log = yrvo::test::Captured([] { P_CheckTimeLimit(); });
	// The plain room offers no center point, so a warning is expected and the center falls back to
	// 0. Overtime begins all the same, and nobody exits.
	EXPECT_EQ(log, "WARNING: No center point for overtime!\n");
	EXPECT_EQ(battleovertime.enabled, 1);
	EXPECT_EQ(battleovertime.x, 0);
	EXPECT_GE(battleovertime.radius, 4096 * mapobjectscale);
	EXPECT_LE(battleovertime.radius, 341788308);
	EXPECT_EQ(a->exiting, 0u);

	// Cleared by hand, so that an enabled value after the next check could only come from that
	// check.
	battleovertime = {};
	b->spectator = true;
	P_CheckTimeLimit();
	EXPECT_EQ(battleovertime.enabled, 0) << "one player left: the round ends instead";
	EXPECT_EQ(a->exiting, 1u);
}

TEST_F(Round, PointLimitEndsTheRound)
{
	player_t *a = Racer(0);
	gametyperules = GTR_POINTLIMIT;
	const Scoped<int32_t> limit(g_pointlimit, 5);
	// One point short of the limit, then exactly on it: reaching the limit is enough, it need not
	// be passed.
	a->roundscore = 4;
	P_CheckPointLimit();
	EXPECT_EQ(a->exiting, 0u);
	a->roundscore = 5;
	P_CheckPointLimit();
	EXPECT_EQ(a->exiting, 1u);
}

TEST_F(Round, RacersCheck)
{
	struct Case
	{
		int32_t racers, finished, bots;
		bool eliminatelast;
		bool result;
		bool timedout; // the last racer got a time over
		bool countdown;
	};
	// The countdown starts once half the field is done: 2 of 4 start it, 1 of 4 does not. Where
	// the result is true the race is over, and no countdown is started.
	const Case cases[] = {
		{1, 0, 0, false, false, false, false}, // a lone racer starts nothing
		{1, 1, 0, false, true, false, false},  // ... and ends the race by finishing
		{4, 3, 0, false, false, false, true},  // no elimination: the fourth races on
		{4, 1, 0, false, false, false, false}, {4, 2, 0, false, false, false, true},
		{2, 1, 0, true, true, true, false},   // elimination times out the last one
		{3, 1, 2, false, true, false, false}, // one human done, two bots racing
	};
	for (const Case &c : cases)
	{
		// A new world for each case, as the exits and time-overs of the last one would otherwise
		// count here too.
		Restart();
		LoadRow(1);
		const Scoped<int32_t> eliminate(cv_karteliminatelast.value, c.eliminatelast);
		for (int32_t i = 0; i < c.racers; i++)
		{
			player_t *p = Racer(i);
			// Bots take the last slots and finishers the first ones. With 3 racers, 1 finished and
			// 2 bots, player 0 is done and players 1 and 2 are the bots.
			p->bot = i >= c.racers - c.bots;
			p->exiting = i < c.finished;
		}
		EXPECT_EQ(P_CheckRacers(), c.result) << c.racers << "/" << c.finished;
		player_t &last = players[c.racers - 1];
		EXPECT_EQ((last.pflags & PF_NOCONTEST) != 0, c.timedout) << c.racers << "/" << c.finished;
		EXPECT_EQ(racecountdown != 0, c.countdown) << c.racers << "/" << c.finished;
		yrvo::test::WithRaceCountdown(0);
	}
}

TEST_F(Round, BrokenPrisonsCountAndGiveTime)
{
	player_t *p = Racer(0);
	battleprisons = true;
	gametyperules = GTR_PRISONS;
	maptargets = 3;
	mobj_t *prison = P_SpawnMobj(0, 0, 0, MT_BATTLECAPSULE);
	mobj_t *removed = P_SpawnMobj(0, 0, 0, MT_BANANA);
	P_RemoveMobj(removed);
	const Scoped<uint32_t> limit(timelimitintics, 1000);
	// A breaker's methods are collected as bits: the removed inflictor gives 1, and the player's
	// own object adds 2, which makes 3 after the next call.
	P_AddBrokenPrison(prison, removed, p->mo);
	EXPECT_EQ(p->roundconditions.targetattackmethods, 1) << "a removed inflictor marks bit 1";
	EXPECT_EQ(numtargets, 1);
	// One prison is worth 350 tics of extra time, ten seconds, along with the 17 held tics that
	// ExtraTimeHoldsTheClockThenCountsIn plays through.
	EXPECT_EQ(extratimeintics, 350u);
	EXPECT_EQ(secretextratime, 17u);
	EXPECT_EQ(NowhereSounds(292), 1u);
	P_AddBrokenPrison(prison, p->mo, p->mo);
	EXPECT_EQ(p->roundconditions.targetattackmethods, 3);
	// Recording starts over so that the count of 0 below speaks of the third prison alone, the one
	// that brings numtargets up to maptargets.
	CallTrace_Start();
	yrvo::test::RecordSounds();
	P_AddBrokenPrison(prison, nullptr, nullptr);
	EXPECT_EQ(p->exiting, 1u) << "the last prison ends the round";
	EXPECT_EQ(NowhereSounds(292), 0u) << "silently";
	battleprisons = false;
}

// In a local Grand Prix each broken prison brings the offered reward nearer; when its count runs out the prison
// drops it, flying higher the farther its breaker stands, and the next chance waits for the prisons still standing.
TEST_F(Round, TheOfferedPrisonRewardDropsWhenItsCountRunsOut)
{
	player_t *p = Racer(0);
	battleprisons = true;
	gametyperules = GTR_PRISONS;
	// Six targets for the four prisons broken here, so the round does not end during the test.
	maptargets = 6;
	const Scoped<bool> cup(grandprixinfo.gp, true);
	M_NewGameDataStruct();
	condition_t reward{};
	reward.type = UC_PRISONBLZCD;
	gamedata->offeredrewardcondition = &reward;
	// The first prison takes this to 1 and drops nothing; the second takes it to 0, drops the
	// reward and sets the count to the 6 - 2 = 4 prisons left.
	gamedata->prisonblzstothispickup = 2;
	mobj_t *prison = P_SpawnMobj(p->mo->x + 640 * FRACUNIT, p->mo->y, 0, MT_BATTLECAPSULE);
	prison->hitlag = 4;

	P_AddBrokenPrison(prison, p->mo, p->mo);
	EXPECT_EQ(gamedata->prisonblzstothispickup, 1);
	EXPECT_TRUE(OfType(MT_PRISONBLZDROP).empty());
	P_AddBrokenPrison(prison, p->mo, p->mo);
	const std::vector<mobj_t *> drops = OfType(MT_PRISONBLZDROP);
	ASSERT_EQ(drops.size(), 1u);
	EXPECT_EQ(gamedata->prisonblzstothispickup, 4) << "the prisons still standing";
	const mobj_t *drop = drops[0];
	EXPECT_EQ(drop->scale, 3 * mapobjectscale);
	// The drop shrinks from three times the map scale to one, so the difference of 2 is spread
	// over 35 tics.
	EXPECT_EQ(drop->scalespeed, 2 * mapobjectscale / 35) << "back to its size in a second";
	EXPECT_EQ(drop->hitlag, 4);
	EXPECT_EQ(drop->momz, 20 * mapobjectscale) << "a breaker 640 units away sends it highest";
	ASSERT_FALSE(P_MobjWasRemoved(drop->target));
	EXPECT_EQ(drop->target->type, MT_SPARK);
	EXPECT_EQ(drop->target->state, &states[S_PRISONBLZDROP_FLAREA1]);
	// The 4 is the prison's hitlag, which the drop takes over as well: the darkness lasts that
	// much longer.
	EXPECT_EQ(g_darkness.end, leveltime + 4 + 43);

	// One short of a drop, with the reward already taken: the count still runs down to 0, but it
	// is not filled again.
	gamedata->prisonblzstothispickup = 1;
	gamedata->offeredrewardgrabbed = true;
	P_AddBrokenPrison(prison, nullptr, nullptr);
	EXPECT_EQ(OfType(MT_PRISONBLZDROP).size(), 1u) << "a reward taken drops no more";
	EXPECT_EQ(gamedata->prisonblzstothispickup, 0);

	gamedata->offeredrewardgrabbed = false;
	{
		const Scoped<bool> online(netgame, true);
		P_AddBrokenPrison(prison, nullptr, nullptr);
	}
	EXPECT_EQ(OfType(MT_PRISONBLZDROP).size(), 1u) << "nor in a network game";
	// The condition is a local variable, so the game data must not keep pointing to it after the
	// test.
	gamedata->offeredrewardcondition = nullptr;
	battleprisons = false;
}

// ------------------------------------------------------------------ after-images

TEST_F(Round, GhostHangsFromAFlippedObjectsTop)
{
	player_t *p = Racer(0);
	mobj_t *mo = p->mo;
	mo->eflags |= MFE_VERTICALFLIP;
	mo->renderflags = 0x30000000 | RF_FULLBRIGHT;
	mo->old_x2 = 7 * FRACUNIT;
	mobj_t *ghost = P_SpawnGhostMobj(mo);
	ASSERT_NE(ghost, nullptr);
	// The tops are compared, not the z values: for a flipped object the top is the end that has to
	// line up.
	EXPECT_EQ(ghost->z + ghost->height, mo->z + mo->height);
	EXPECT_TRUE(ghost->eflags & MFE_VERTICALFLIP);
	// The high bits are replaced, not merged: 0x3 combined with 0x5 would leave 0x7. The
	// full-bright flag is carried over.
	EXPECT_EQ(ghost->renderflags, 0x50000000u | RF_FULLBRIGHT | RF_REDUCEVFX);
	// The type row's damage field serves as the ghost's lifetime. Its state has no end of its own
	// (tics of -1), so the fuse is what ends it.
	EXPECT_EQ(ghost->fuse, mobjinfo[MT_GHOST].damage);
	EXPECT_EQ(ghost->tics, -1);
	EXPECT_EQ(ghost->target, mo);
	EXPECT_EQ(ghost->owner, mo);
	// The ghost's earlier position comes from the source's old_x2, which was set to a value of its
	// own above to make that visible.
	EXPECT_EQ(ghost->old_x, 7 * FRACUNIT);

	mobj_t *shadow = P_SpawnFakeShadow(mo, 4);
	ASSERT_NE(shadow, nullptr);
	EXPECT_EQ(shadow->threshold, 4);
	// An exact match: none of the source's render flags may pass to the shadow, which has a fixed
	// light level of 0.
	EXPECT_EQ(shadow->renderflags, static_cast<uint32_t>(RF_ABSOLUTELIGHTLEVEL));
	EXPECT_EQ(shadow->lightlevel, 0);
	EXPECT_EQ(shadow->fuse, -1);
	EXPECT_EQ(shadow->tracer, mo);
	EXPECT_TRUE(shadow->flags2 & MF2_LINKDRAW);
}
} // namespace

} // namespace unity_playsim_round_test
