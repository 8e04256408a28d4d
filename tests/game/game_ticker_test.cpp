// Game states, game actions, the game tic and the game's responder.
#include <gtest/gtest.h>

#include "menus/m_menu.h"
#include "game/f_local.h"
#include "support/test_world.h"

#include "console/command.h"
#include "core/keys.h"
#include "game/f_finale.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "console/cvar_table.h"
#include "hud/f_credits.h"
#include "hud/hu_stuff.h"
#include "hud/y_inter.h"
#include "resources/p_mapheader.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/netcmd_test_util.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "race/k_grandprix.h"
#include "race/k_vote.h"
#include "support/engine_states.h"
#include "support/sent_netxcmds.h"

namespace unity_game_game_ticker_test
{

namespace
{
// Key hands an event straight to G_Responder and returns its answer, so what a press changes can
// be checked at once, and time passes only where a test calls G_Ticker.
class GameTicker : public TestWorld
{
protected:
	static bool Key(int32_t type, int32_t data1, int32_t data2 = 0, int32_t data3 = 0, int32_t device = 0)
	{
		inputevent_t ev;
		ev.type = type;
		ev.data1 = data1;
		ev.data2 = data2;
		ev.data3 = data3;
		ev.device = device;
		return G_Responder(&ev);
	}
};

// The commands of the id this machine sent (the key's pauses, the host's vote offers).
int SentCount(netxcmd_t id)
{
	int count = 0;
	for (const sentnetxcmd_t &sent : yrvo::test::SentNetXCmds())
		count += sent.id == id;
	return count;
}

// The log of sent commands adds up, so callers compare running totals: a press that sends nothing
// leaves the number where it was.
int Pauses()
{
	return SentCount(XD_PAUSE);
}

// One G_Ticker call must both finish the round and start the vote; a second tic would hide an
// action left waiting in gameaction. Playing map 3 leaves prevmap at 2 because prevmap counts from
// 0.
TEST_F(GameTicker, ARoundWithoutIntermissionRequestsTheNextMapInTheSameTic)
{
	yrvo::test::JoinPlayer(0);
	yrvo::test::UseGameMap(3);
	nextmap = 4;
	yrvo::test::UseNetGame(true); // a network game with a player racing: the vote follows
	skipstats = 1;                // and no standings before it
	gameaction = GA_ROUNDDONE;
	G_Ticker(true);
	EXPECT_EQ(gameaction, GA_NOTHING);
	ASSERT_EQ(SentCount(XD_SETUPVOTE), 1) << "the queued GA_STARTVOTE offered the vote in the same tic";
	EXPECT_EQ(gamestate, GS_NULL);
	EXPECT_EQ(wipegamestate, GS_NULL);
	EXPECT_EQ(prevmap, 2);
	EXPECT_TRUE(players[0].pflags & PF_NOCONTEST) << "a player who had not finished";
	EXPECT_TRUE(players[0].tally.active) << "the no-contest player's tally started";
}

TEST_F(GameTicker, ANetGameWithNoIntermissionTimeGoesStraightOn)
{
	yrvo::test::JoinPlayer(0);
	P_AllocMapHeader(0);
	yrvo::test::UseGameMap(1);
	nextmap = 4;
	yrvo::test::UseNetGame(true);
	CV_StealthSet(&cv_inttime, "0");
	gameaction = GA_ROUNDDONE;
	G_Ticker(true);
	EXPECT_EQ(intertype, int_none);
	EXPECT_EQ(SentCount(XD_SETUPVOTE), 1) << "on to the vote in the same tic";
}

TEST_F(GameTicker, AnUnknownActionIsFatal)
{
	gameaction = static_cast<gameaction_t>(6);
	// The exit happens in the child process EXPECT_EXIT starts, so this process lives on to run
	// the other tests.
	EXPECT_EXIT(G_Ticker(true), testing::ExitedWithCode(255), "gameaction = 6");
}

// A retry takes 4 minus gamespeed from a bot's difficulty and stops at 1: speed 0 turns 9 into 5
// and speed 2 turns 9 into 7, while 3 at speed 0 and 1 at speed 2 would fall below 1 and are held
// there.
TEST_F(GameTicker, AGrandPrixRetryCostsBotsDifficultyAndHumansALife)
{
	struct Case
	{
		uint8_t speed, difficulty, expected;
	};
	for (const Case c : {Case{0, 3, 1}, Case{0, 9, 5}, Case{1, 9, 6}, Case{2, 9, 7}, Case{2, 1, 1}})
	{
		SCOPED_TRACE(c.speed * 100 + c.difficulty);
		// Each pass expects continues to be exactly 1, so the count and the retry flag of the pass
		// before must be gone.
		yrvo::test::ResetEngine();
		CallTrace_Start();
		G_SetGamestate(GS_LEVEL);
		grandprixinfo.gp = true;
		grandprixinfo.gamespeed = c.speed;
		yrvo::test::JoinPlayer(0);
		yrvo::test::JoinPlayer(1);
		players[1].bot = true;
		players[1].botstate.difficulty = c.difficulty;
		players[0].lives = players[1].lives = 3;
		yrvo::test::UsePlaying(true);
		G_SetRetryFlag();
		// The second call finds the flag already up and must not add another continue.
		G_SetRetryFlag();
		EXPECT_EQ(grandprixinfo.rank.continues, 1u) << "one retry counted once";
		G_Ticker(true);
		EXPECT_EQ(players[1].botstate.difficulty, c.expected);
		EXPECT_EQ(players[0].lives, 2) << "the human pays a life";
		EXPECT_EQ(players[1].lives, 3) << "the bot pays in difficulty only";
		EXPECT_EQ(mapchangepending, 1) << "the same map at the next tic";
	}
}

// The command carries only the low 8 bits of the level time, so the difference is taken modulo
// 256: 4 - 250 gives 10, and 300 (44 in 8 bits) - 40 gives 4. 4 - 220 would give 40 but is held at
// 29. A bot's command gets 0 whatever it carries.
TEST_F(GameTicker, TheCommandsLatencyCountsFromTheLevelTimeItWasBuiltAt)
{
	struct Case
	{
		uint32_t leveltime;
		uint8_t built;
		bool bot;
		uint8_t latency;
	};
	for (const Case c :
		{Case{4, 250, false, 10}, Case{4, 220, false, 29}, Case{300, 40, false, 4}, Case{4, 250, true, 0}})
	{
		SCOPED_TRACE(c.built);
		yrvo::test::ResetEngine();
		yrvo::test::JoinPlayer(2);
		players[2].bot = c.bot;
		yrvo::test::AtLevelTime(c.leveltime);
		// The tic reads a player's command from the current gametic's slot in a ring of
		// BACKUPTICS, so it must be placed there before G_Ticker runs.
		netcmds[gametic % BACKUPTICS][2].latency = c.built;
		netcmds[gametic % BACKUPTICS][2].forwardmove = 50;
		G_Ticker(true);
		EXPECT_EQ(players[2].cmd.latency, c.latency);
		EXPECT_EQ(players[2].cmd.forwardmove, 50);
	}
}

TEST_F(GameTicker, ThePauseKeyPausesOnceUntilItsDelayRunsOut)
{
	RegisterClientCommandsOnce();
	G_SetGamestate(GS_LEVEL);
	yrvo::test::ForgetSentNetXCmds();
	EXPECT_TRUE(Key(ev_keydown, KEY_PAUSE));
	EXPECT_EQ(Pauses(), 1);
	EXPECT_TRUE(Key(ev_keydown, KEY_PAUSE));
	EXPECT_EQ(Pauses(), 1) << "pressed again within 5 tics";
	// Five run tics bring the delay to 0; only then does the next press send a second pause.
	for (int tic = 0; tic < 5; tic++)
		G_Ticker(true);
	EXPECT_EQ(pausedelay, 0);
	Key(ev_keydown, KEY_PAUSE);
	EXPECT_EQ(Pauses(), 2);
}

// No tic runs between the presses, so the count only climbs: 19 after the first at level time 2,
// then 2 more for each press up to 29. The retry is still unset at 29 and is set within the next
// two presses.
TEST_F(GameTicker, HoldingPauseInTimeAttackCountsUpToOneRetry)
{
	G_SetGamestate(GS_LEVEL);
	yrvo::test::UseAttackMode(1);
	yrvo::test::AtLevelTime(2);
	std::vector<int32_t> counts;
	for (int press = 0; press < 6; press++)
	{
		Key(ev_keydown, KEY_PAUSE);
		counts.push_back(pausedelay);
	}
	EXPECT_EQ(counts, (std::vector<int32_t>{19, 21, 23, 25, 27, 29}));
	EXPECT_FALSE(G_GetRetryFlag());
	Key(ev_keydown, KEY_PAUSE);
	Key(ev_keydown, KEY_PAUSE);
	EXPECT_TRUE(G_GetRetryFlag());
	EXPECT_EQ(grandprixinfo.rank.continues, 1u) << "one retry for the whole hold";
	EXPECT_TRUE(pausebreakkey);
}

// Either of a trigger's two values can open the menu: 512 in data3 is enough, 511 in data2 is not.
// A stick's 1000 on both does nothing, since data1 tells sticks from triggers.
TEST_F(GameTicker, OnTheTitleScreenKeysAndTriggersOpenTheMenuButSticksDoNot)
{
	G_SetGamestate(GS_TITLESCREEN);
	G_RegisterAvailableGamepad(4); // the pad the trigger and stick events come from is connected
	struct Case
	{
		const char *name;
		int32_t type, data1, data2, data3, device;
		bool opens;
	};
	const Case cases[] = {
		{"a key", ev_keydown, 'x', 0, 0, 0, true},
		{"a trigger pulled", ev_gamepad_axis, 2, 600, 0x7FFFFFFF, 4, true},
		{"the other trigger", ev_gamepad_axis, 2, 0x7FFFFFFF - 0x7FFFFFFF, 512, 4, true},
		{"a trigger touched", ev_gamepad_axis, 2, 511, 0, 4, false},
		{"a stick", ev_gamepad_axis, 0, 1000, 1000, 4, false},
		{"a key let go", ev_keyup, 'x', 0, 0, 0, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// A case that opens the menu leaves it open and may leave a pad assigned, so each pass
		// puts the closed menu and player 1's missing device (-1) back.
		G_SetGamestate(GS_TITLESCREEN);
		menuactive = false;
		g_finale.finalecount = 105; // the first run's title takes keys from then on
		G_SetDeviceForPlayer(0, -1);
		EXPECT_EQ(Key(c.type, c.data1, c.data2, c.data3, c.device), c.opens);
		EXPECT_EQ(menuactive, c.opens);
		// The key press comes from device 0 and opens the menu without being assigned, so -1
		// stays.
		EXPECT_EQ(G_GetDeviceForPlayer(0), c.opens && c.device ? c.device : -1) << "the pad becomes player 1's";
	}
}

TEST_F(GameTicker, TheStateTickerRunsByState)
{
	struct Case
	{
		gamestate_t state;
		const char *ticker;
		bool hud;
	};
	const Case cases[] = {
		{GS_VOTING, nullptr, true}, // the vote's tic: read below
		{GS_TITLESCREEN, nullptr, false},
		{GS_CREDITS, nullptr, true}, // the credits' tic: read below
		{GS_INTRO, nullptr, false},
		{GS_NULL, nullptr, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.state);
		CallTrace_Start();
		G_SetGamestate(c.state);
		// hu_tick wraps from 7 to 0, so the expected value is worked out from the one before the
		// tic.
		const int32_t tick = hu_tick;
		G_Ticker(true);
		if (c.ticker)
		{
			EXPECT_EQ(CallTrace_Count(c.ticker), 1u);
		}
		EXPECT_EQ(hu_tick, c.hud ? (tick + 1) % 8 : tick) << "the heads-up tic runs";
	}
	// A loaded vote counts its tics.
	G_SetGamestate(GS_VOTING);
	Y_StartVote();
	G_Ticker(true);
	EXPECT_EQ(g_vote.tic, 0);
	Y_ResetVote();
	// The credits count their start's input delay down.
	F_CreditsReset();
	G_SetGamestate(GS_CREDITS);
	G_Ticker(true);
	EXPECT_EQ(g_credits.inputdelay, 34);
	EXPECT_FALSE(g_credits.firsttic);
	// Without run the intro stands still; with it, its first scene ends after 70 tics.
	F_StartIntro();
	// Were these 70 tics counted, the scene would already have changed; the same number again with
	// run set is what ends it.
	for (int i = 0; i < 70; i++)
		G_Ticker(false);
	EXPECT_EQ(F_IntroScene(), 0);
	for (int i = 0; i < 70; i++)
		G_Ticker(true);
	EXPECT_EQ(F_IntroScene(), 1);
}

TEST_F(GameTicker, ARunTicCountsTheDelaysDown)
{
	// Delays move towards 0 from either side: -3 becomes -2, 2 becomes 1, and 0 stays put.
	pausedelay = -3;
	camtoggledelay[1] = 2;
	G_Ticker(true);
	EXPECT_EQ(pausedelay, -2);
	EXPECT_EQ(camtoggledelay[1], 1);
	EXPECT_EQ(camtoggledelay[0], 0);
	pausedelay = INT32_MIN;
	G_Ticker(true);
	EXPECT_EQ(pausedelay, INT32_MIN) << "no low bits: it stays";
}

TEST_F(GameTicker, TheLevelStatesUseALevel)
{
	for (gamestate_t state : {GS_LEVEL, GS_CEREMONY})
	{
		G_SetGamestate(state);
		EXPECT_TRUE(G_GamestateUsesLevel());
	}
	G_SetGamestate(GS_TITLESCREEN);
	EXPECT_FALSE(G_GamestateUsesLevel());
	titlemapinaction = true;
	EXPECT_TRUE(G_GamestateUsesLevel());
}

// A human command lacks TCF_BOT, so dest keeps the -2 put there beforehand. The bot's command then
// overwrites the bot bytes, the unset spindash step included, and -2 becomes 0.
TEST_F(GameTicker, MoveTiccmdCopiesTheBotBytesOnlyFromABotsCommand)
{
	ticcmd_t bot{};
	bot.flags = TCF_BOT;
	bot.botturnstep = 1;
	bot.botitemstep = 3;
	bot.turning = -800;
	ticcmd_t human{};
	human.forwardmove = 50;
	ticcmd_t dest{};
	dest.botspindashstep = -2;
	G_MoveTiccmd(&dest, &human, 1);
	EXPECT_EQ(+dest.forwardmove, 50);
	EXPECT_EQ(+dest.botspindashstep, -2) << "kept";
	G_MoveTiccmd(&dest, &bot, 1);
	EXPECT_EQ(+dest.turning, -800);
	EXPECT_EQ(+dest.botturnstep, 1);
	EXPECT_EQ(+dest.botspindashstep, 0);
	EXPECT_EQ(+dest.botitemstep, 3);
}
} // namespace

} // namespace unity_game_game_ticker_test
