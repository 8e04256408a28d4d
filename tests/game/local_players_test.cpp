// Local players: tic commands built from the controls, parties and views, rebirth and starts.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "acs/acs_interface.h"
#include "acs/map_script_probe.h"
#include "support/test_world.h"

#include "game/fake_clock.h"

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "game/d_event.h"
#include "game/g_build_ticcmd.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "game/g_party.h"
#include "game/k_profiles.h"
#include "menus/m_menu.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "resources/r_skins.h"
#include "world/p_specials.h"
#include "support/engine_states.h"

namespace unity_game_local_players_test
{

namespace
{
// Most tests hold keys, build a command with G_BuildTiccmd and check its fields; others change the
// party, the views or the player state directly. Player 0 sits on the test's own console in a
// running level.
class LocalPlayers : public TestWorld
{
protected:
	LocalPlayers()
	{
		G_DefineDefaultControls();
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
			G_ApplyControlScheme(p, gamecontroldefault);
		addedtogame = true;
		yrvo::test::JoinOwnNode();
		G_SetGamestate(GS_LEVEL);
	}
	~LocalPlayers() override
	{
		// Lite steering and cv_1pswap both affect later tests that read the controls, so they
		// return to their defaults here.
		for (consvar_t &var : cv_litesteer)
			CV_StealthSet(&var, var.defaultvalue);
		CV_StealthSet(&cv_1pswap, cv_1pswap.defaultvalue);
	}
	// The strength matters for axis keys only; other keys go through a key-down event and get the
	// full press. The device must already have a table.
	static void Press(int32_t key, int32_t device = 0, int32_t strength = 1023)
	{
		// A key-down event cannot carry a partial strength, so axis keys are written straight into
		// the table.
		if (key >= KEY_AXIS1 && key < KEY_MOUSE1)
			G_GetDeviceGameKeyDownArray(device)[key] = strength;
		else
		{
			inputevent_t ev;
			ev.type = ev_keydown;
			ev.data1 = key;
			ev.device = device;
			G_MapEventsToControls(&ev);
		}
	}
	// Starts from a zeroed command, so the result holds just what this build put in. Tests about a
	// repeated command call G_BuildTiccmd themselves with a filled one. localnum counts from one,
	// so 1 is players[0].
	static ticcmd_t Build(int32_t tics = 1, int32_t localnum = 1)
	{
		ticcmd_t cmd{};
		G_BuildTiccmd(&cmd, tics, localnum);
		return cmd;
	}
};

TEST_F(LocalPlayers, APausedGameRepeatsTheCommandAndAMenuLeavesOnlyTyping)
{
	ticcmd_t cmd{};
	cmd.forwardmove = 33;
	cmd.buttons = BT_DRIFT;
	yrvo::test::UsePaused(true);
	G_BuildTiccmd(&cmd, 1, 1);
	// The unary plus turns a small field into a plain int, so a failed check prints a number and
	// not a character.
	EXPECT_EQ(+cmd.forwardmove, 33);
	EXPECT_EQ(+cmd.buttons, BT_DRIFT);
	yrvo::test::UsePaused(false);

	Press('a');
	menuactive = true;
	ticcmd_t held{};
	held.forwardmove = 33;
	G_BuildTiccmd(&held, 1, 1);
	EXPECT_EQ(+held.forwardmove, 33) << "an open menu pauses a local game: its command repeats";
	// A menu does not pause a netgame, so the command is built anew: the held 'a' gives no button,
	// and just the typing flag is set.
	yrvo::test::UseNetGame(true);
	ticcmd_t typing = Build();
	yrvo::test::UseNetGame(false);
	menuactive = false;
	ticcmd_t expected{};
	expected.flags = TCF_TYPING;
	// Comparing all the bytes catches any field that is set by mistake, not only those a check
	// would name.
	EXPECT_EQ(std::memcmp(&typing, &expected, sizeof typing), 0);
}

TEST_F(LocalPlayers, ControlsBecomeThrottleSteeringAndButtons)
{
	G_RegisterAvailableGamepad(3);
	G_SetDeviceForPlayer(0, 3);
	struct Case
	{
		const char *name;
		std::vector<std::pair<int32_t, int32_t>> held; // key, strength (on the pad)
		bool encore;
		int32_t forwardmove, turning;
		uint16_t buttons;
	};
	// Right is negative and left is positive, and a full turn is 800. Accelerating gives
	// forwardmove 50; with the brake fully held as well the two cancel to 0, though both buttons
	// are still sent. A strength of 255 gives no turn at all.
	const Case cases[] = {
		{"stick full right", {{KEY_AXIS1 + 1, 1023}}, false, 0, -800, 0},
		{"stick at a quarter", {{KEY_AXIS1 + 1, 255}}, false, 0, 0, 0},
		{"encore turns the other way", {{KEY_AXIS1 + 1, 1023}}, true, 0, 800, 0},
		{"a and x both full", {{KEY_JOY1, 1023}, {KEY_JOY1 + 2, 1023}}, false, 0, 0, BT_ACCELERATE | BT_BRAKE},
		{"a alone", {{KEY_JOY1, 1023}}, false, 50, 0, BT_ACCELERATE},
		{"c", {{KEY_JOY1 + 3, 1023}}, false, 0, 0, 0x000D},
		{"y outside the free camera", {{KEY_JOY1 + 9, 1023}}, false, 0, 0, 0x0049},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Keys held in the case before would otherwise add to this one.
		G_ResetAllDeviceGameKeyDown();
		for (const auto &[key, strength] : c.held)
			G_GetDeviceGameKeyDownArray(3)[key] = strength;
		// The encore flag must be set before the build, because it decides the sign of the turn.
		yrvo::test::UseRound(gamemap, c.encore);
		const ticcmd_t cmd = Build();
		EXPECT_EQ(+cmd.turning, +c.turning);
		EXPECT_EQ(+cmd.buttons, +c.buttons);
		EXPECT_EQ(+cmd.forwardmove, +c.forwardmove);
	}
	yrvo::test::UseRound(gamemap, false);
}

TEST_F(LocalPlayers, LitesteerHalvesFullTurnsOnlyForItsOwnPlayer)
{
	Press(KEY_RIGHTARROW);
	Press(KEY_DOWNARROW);
	EXPECT_EQ(+Build().turning, -800);
	// Taken while lite steering is still off, so the full 800 is seen in the throw direction as
	// well.
	EXPECT_EQ(+Build().throwdir, -800);
	// Entry 0 belongs to the first local player. The arrow key is a full press, so its turn drops
	// from 800 to 800 / 2 = 400.
	CV_StealthSet(&cv_litesteer[0], "On");
	EXPECT_EQ(+Build().turning, -400);
}

TEST_F(LocalPlayers, ElapsedTicsTurnTheViewsThatShowThePlayer)
{
	Press(KEY_LEFTARROW);
	const binangle_t before = localangle[0];
	Build(0);
	EXPECT_EQ(localangle[0], before) << "tics 0 turns no view";
	EXPECT_EQ(localsteering[0], 0);
	// Steering moves toward its target by 266 a tic: 266, then 532. The view turns by the last
	// value alone, 532 and not 266 + 532 = 798.
	Build(2);
	EXPECT_EQ(localsteering[0], 532) << "two steps of 266 toward 800";
	// Steering is in units of a 16-bit angle while the view is a 32-bit one, hence the shift by
	// 16.
	EXPECT_EQ(localangle[0], before + (static_cast<binangle_t>(532) << 16)) << "only the last turn counts";
	// This third build turns the view again, but the command carries the upper 16 bits of the
	// angle from before that turn.
	const ticcmd_t cmd = Build(1);
	EXPECT_EQ(+cmd.angle, static_cast<uint16_t>((before + (static_cast<binangle_t>(532) << 16)) >> 16))
		<< "the angle is taken before the turn";
}

TEST_F(LocalPlayers, DeadAndWaitingPlayersKeepTheirSteering)
{
	Press(KEY_LEFTARROW);
	Press('a');
	// A dead player can still send buttons, while the held arrow key leaves the steering at 0.
	players[0].playerstate = PST_DEAD;
	const ticcmd_t dead = Build();
	EXPECT_EQ(+dead.buttons, BT_ACCELERATE) << "buttons still count";
	EXPECT_EQ(localsteering[0], 0);
	players[0].playerstate = PST_REBORN;
	EXPECT_EQ(+Build().buttons, 0) << "a player waiting to be reborn sends nothing";
}

TEST_F(LocalPlayers, MoveTiccmdCopiesBotBytesOnlyFromBots)
{
	// Each bot byte differs between the two commands, so a copy that should not happen shows up.
	ticcmd_t dest{};
	dest.botturnstep = 1;
	dest.botspindashstep = 2;
	dest.botitemstep = 3;
	ticcmd_t src{};
	src.forwardmove = 9;
	src.botturnstep = -1;
	src.botspindashstep = 7;
	src.botitemstep = 8;
	G_MoveTiccmd(&dest, &src, 1);
	EXPECT_EQ(+dest.forwardmove, 9);
	EXPECT_EQ(+dest.botturnstep, 1);
	EXPECT_EQ(+dest.botitemstep, 3);
	// The flag on the source command decides: without it the bot bytes of the destination stay,
	// and with it they are copied along with the rest.
	src.flags = TCF_BOT;
	G_MoveTiccmd(&dest, &src, 1);
	EXPECT_EQ(+dest.botturnstep, -1);
	EXPECT_EQ(+dest.botspindashstep, 7);
	EXPECT_EQ(+dest.botitemstep, 8);
}

TEST_F(LocalPlayers, AimingClamps)
{
	int32_t aiming = INT32_MAX;
	EXPECT_EQ(G_ClipAimingPitch(&aiming), (1 << 30) - 1);
	aiming = INT32_MIN;
	// The software version returns just the upper 16 bits of the pitch and leaves the whole
	// clamped value in the variable, which is why both are checked.
	EXPECT_EQ(G_SoftwareClipAimingPitch(&aiming), -0x38E38E39 >> 16);
	EXPECT_EQ(aiming, -0x38E38E39);
}

// Parties and views ------------------------------------------------------------------

TEST_F(LocalPlayers, TwoConsolesOfTwoMergeAndAThirdIsRefused)
{
	// The second argument is the console that owns the player: 0 and 1 share console 0, 2 and 3
	// share console 2, and 4 is alone.
	G_AddPlayer(1, 0);
	G_AddPlayer(2, 2);
	G_AddPlayer(3, 2);
	G_AddPlayer(4, 4);
	EXPECT_EQ(G_PartySize(0), 2) << "the second local player joins its console's screen";
	// r_splitscreen is one less than the number of views, so 1 means two views and 3 means four.
	EXPECT_EQ(r_splitscreen, 1);
	// Whole consoles join, not single players: 2 + 2 fills the four places. Console 4 would make
	// five, so that request changes nothing.
	G_JoinParty(0, 2);
	EXPECT_EQ(G_PartySize(0), 4);
	EXPECT_EQ(G_PartySize(3), 4);
	EXPECT_EQ(std::vector<uint8_t>(G_PartyArray(2), G_PartyArray(2) + 4), (std::vector<uint8_t>{0, 1, 2, 3}));
	EXPECT_EQ(r_splitscreen, 3);
	G_JoinParty(0, 4);
	EXPECT_EQ(G_PartySize(4), 1) << "five would not fit";
	EXPECT_EQ(G_PartyPosition(7), 4) << "a player outside its console's party: the party's count";
	EXPECT_EQ(G_PartyPosition(2), 2);

	// Player 3 goes along with player 2, as they share a console, and each side is back to two.
	G_LeaveParty(2);
	EXPECT_EQ(G_PartySize(0), 2);
	EXPECT_EQ(G_PartySize(2), 2);
	EXPECT_EQ(G_PartyMember(2, 0), 2);
	EXPECT_EQ(r_splitscreen, 1);
	// A position past the end of the party gives 255, and a player number out of range has a party
	// of size 0.
	EXPECT_EQ(G_PartyMember(0, 5), 255);
	EXPECT_EQ(G_PartySize(-1), 0);
}

// A local player who leaves takes its view with it: four views become as many as are left.
TEST_F(LocalPlayers, LocalPlayersWhoLeaveTakeTheirViewsWithThem)
{
	for (int32_t p = 1; p < 4; p++)
		G_AddPlayer(p, 0);
	ASSERT_EQ(r_splitscreen, 3);
	// Removing one from the middle closes the gap and keeps the order, so views 0, 1, 2, 3 become
	// 0, 1, 3.
	CL_RemovePlayer(2, 0);
	EXPECT_EQ(G_LocalSplitscreenPartySize(0), 3);
	EXPECT_EQ(std::vector<int32_t>(displayplayers, displayplayers + 3), (std::vector<int32_t>{0, 1, 3}));
	EXPECT_EQ(r_splitscreen, 2);
	CL_RemovePlayer(3, 0);
	CL_RemovePlayer(1, 0);
	EXPECT_EQ(G_PartySize(0), 1);
	EXPECT_EQ(G_LocalSplitscreenPartySize(0), 1);
	EXPECT_EQ(r_splitscreen, 0) << "one player left: one view";
}

TEST_F(LocalPlayers, ViewsStepOverTheWatchablePlayersAndWrap)
{
	for (int32_t p : {3, 15})
		G_AddPlayer(p, p);
	// Leaves only players 0 and 15 to watch, so the steps below must pass over slot 3 as well as
	// the empty slots.
	players[3].spectator = true;
	G_ResetView(1, 16, false);
	EXPECT_EQ(displayplayers[0], 0) << "past slot 15 wraps to 0";
	G_AdjustView(1, -1, false);
	EXPECT_EQ(displayplayers[0], 15) << "before slot 0 wraps to 15";
	G_AdjustView(1, 1, false);
	EXPECT_EQ(displayplayers[0], 0);

	// A finished player can still be watched unless the last argument of G_CanView asks to leave
	// such players out.
	players[15].exiting = 1;
	EXPECT_FALSE(G_CouldView(15));
	EXPECT_TRUE(G_CanView(15, 1, false));
	EXPECT_FALSE(G_CanView(15, 1, true));
	EXPECT_FALSE(G_CanView(3, 1, false)) << "a spectator";
	EXPECT_FALSE(G_CanView(99, 1, false));
	// Searching up from 5, the slots through 14 are empty and 15 has finished, so the search wraps
	// round to 0.
	EXPECT_EQ(G_FindView(5, 1, true, false), 0);
}

TEST_F(LocalPlayers, ASecondViewOpensOnlyWhenEnoughCanBeWatched)
{
	G_ResetView(2, 0, false);
	EXPECT_EQ(r_splitscreen, 0) << "one watchable player: one view";
	G_AddPlayer(5, 5);
	G_AddPlayer(9, 9);
	// Three players can be watched now, so the second view opens and shows the player asked for.
	G_ResetView(2, 5, false);
	EXPECT_EQ(r_splitscreen, 1);
	EXPECT_EQ(displayplayers[1], 5);
	// View numbers start at one, so 0 is no view, and neither is 7; both calls must leave the two
	// open views as they are.
	G_ResetView(7, 0, false);
	G_ResetView(0, 0, false);
	EXPECT_EQ(r_splitscreen, 1) << "no such views";
}

// The whole way from the event queue: keys posted as the window posts them
// reach the player's command after one run of the tic runner.
TEST_F(LocalPlayers, PostedKeysReachThePlayersCommandThroughTheTicRunner)
{
	// No level to run, and a game state in which commands are sent.
	G_SetGamestate(GS_DEDICATEDSERVER);
	// The clock is driven by hand, so the amount of time that passes does not depend on the
	// machine.
	FakeClock::Start(5 * FakeClock::kSecond);
	for (int32_t key : {static_cast<int32_t>(KEY_RIGHTARROW), static_cast<int32_t>('a')})
	{
		inputevent_t ev{};
		ev.type = ev_keydown;
		ev.data1 = key;
		// The events only wait in the queue here; nothing is pressed until the tic runner takes
		// them out.
		D_PostEvent(&ev);
	}
	FakeClock::Advance(1);
	// The new time has to be read before TryRunTics, which needs time to have passed before it
	// runs a tic.
	I_UpdateTime();
	EXPECT_TRUE(TryRunTics(1));
	FakeClock::Stop();
	EXPECT_EQ(+players[0].cmd.buttons, BT_ACCELERATE);
	EXPECT_EQ(players[0].cmd.forwardmove, 50);
	EXPECT_EQ(+players[0].cmd.turning, -800);
}

TEST_F(LocalPlayers, ViewOneMovesTheConsolePlayerInAReplay)
{
	G_AddPlayer(6, 6);
	// Playback is what ties the console player to view one, so it is switched on before the view
	// is reset.
	demo.playback = true;
	G_ResetView(1, 6, false);
	EXPECT_EQ(displayplayers[0], 6);
	EXPECT_EQ(consoleplayer, 6);
	// The demo state is global, so it is switched off for the tests that follow.
	demo.playback = false;
}

// Rebirth ------------------------------------------------------------------------------

TEST_F(LocalPlayers, RebirthKeepsWhatTheMomentAllows)
{
	player_t &p = players[0];
	// Gives the fields values that a rebirth does not set by itself, so kept and reset ones can be
	// told apart. It runs before each case because the last rebirth has changed them.
	const auto Dirty = [&] {
		p.jointime = 100;
		p.score = 7;
		p.lives = 3;
		p.laps = 2;
		p.exiting = 1;
		p.itemtype = 4;
		p.itemamount = 2;
		p.growshrinktimer = -30;
		p.kartspeed = 1;
		p.pflags = PF_ELIMINATED | PF_KICKSTARTACCEL | PF_DRIFTINPUT;
		p.tally = {};
		p.tally.active = 1;
		p.tally.state = 5;
		p.karthud[khud_finish] = 12;
		std::fill(std::begin(p.public_key), std::end(p.public_key), uint8_t{0x5a});
	};
	struct Case
	{
		const char *name;
		bool betweenmaps;
		uint32_t leveltime;
		int32_t laps, itemtype, growshrinktimer;
		uint32_t pflags;
		int32_t finish;
		bool skinstats; // speed and weight back to the character's
	};
	// Splits the cases: level time 50 is before the end of the intro and 150 after it.
	introtime = 100;
	// Laps, item and shrinking last only through a respawn after the intro. PF_KICKSTARTACCEL is
	// kept in all three cases, PF_ELIMINATED in the second alone, and PF_DRIFTINPUT in none.
	const Case cases[] = {
		{"before the intro ends", false, 50, 0, 0, 0, PF_KICKSTARTACCEL, 0, false},
		{"after the intro", false, 150, 2, 4, -30, PF_ELIMINATED | PF_KICKSTARTACCEL, 12, false},
		{"between maps", true, 150, 0, 0, 0, PF_KICKSTARTACCEL, 0, true},
	};
	ASSERT_NE(skins[p.skin].kartspeed, 1) << "the character's own speed tells from the dirty one";
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		Dirty();
		// Must come before the rebirth, which compares the level time with introtime.
		yrvo::test::AtLevelTime(c.leveltime);
		G_PlayerReborn(0, c.betweenmaps);
		EXPECT_EQ(p.laps, c.laps);
		EXPECT_EQ(p.itemtype, c.itemtype);
		EXPECT_EQ(p.growshrinktimer, c.growshrinktimer);
		EXPECT_EQ(p.pflags, c.pflags);
		EXPECT_EQ(p.karthud[khud_finish], c.finish) << "the finish banner stays for an exiting player";
		// The dirty speed of 1 stays after a rebirth in the level; between maps the skin's own
		// value replaces it.
		EXPECT_EQ(p.kartspeed, c.skinstats ? skins[p.skin].kartspeed : 1);
		EXPECT_EQ(p.score, 7u);
		EXPECT_EQ(p.lives, 3);
		// The tally follows the same rule as the laps: 150 >= 100 in the level keeps state 5,
		// while level time 50 or a change of map clears it.
		const bool kept = !c.betweenmaps && c.leveltime >= introtime;
		EXPECT_EQ(p.tally.active, kept ? 1 : 0) << "a respawn in the level keeps a running tally";
		EXPECT_EQ(p.tally.state, kept ? 5 : 0);
		EXPECT_EQ(p.playerstate, PST_LIVE);
		EXPECT_EQ(p.rings, 10);
		EXPECT_EQ(p.topaccel, 12 * FRACUNIT);
		EXPECT_EQ(p.bolzanblame, -1);
		EXPECT_EQ(p.public_key[0], 0x5a) << "the key a player joined with lasts (statistics, bans and signatures)";
		EXPECT_EQ(p.public_key[31], 0x5a);
	}
	Dirty();
	// The sign tells the two effects apart: shrinking, at -30, was kept at this same level time,
	// but growth, at 40, is dropped.
	p.growshrinktimer = 40;
	p.exiting = 0;
	yrvo::test::AtLevelTime(150);
	G_PlayerReborn(0, false);
	EXPECT_EQ(p.growshrinktimer, 0) << "growth does not last";
	EXPECT_EQ(p.karthud[khud_finish], 0) << "no finish banner for a player still racing";
	yrvo::test::AtLevelTime(0);
	introtime = 0;
}

TEST_F(LocalPlayers, RebirthInAMapStartsTheEnterOrRespawnScripts)
{
	struct Case
	{
		const char *name;
		bool betweenmaps, spectator;
		int32_t joinedround;
		int32_t script; // its start type; 0: none
	};
	// The number is the start type the probe script records: 4 for a player who joined this round,
	// 2 for a respawn. Between maps, and for a spectator, no script starts.
	const Case cases[] = {
		{"joined this round", false, false, 1, 4},
		{"respawning", false, false, 0, 2},
		{"between maps", true, false, 1, 0},
		{"spectating", false, true, 0, 0},
	};
	player_t &p = players[0];
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// Loads the probe afresh for each case, so a number left by the case before cannot pass
		// for a new one.
		yrvo::test::UseMapScripts(yrvo::test::StartTypeProbe());
		p.jointime = 100;
		p.spectator = c.spectator;
		p.joinedround = c.joinedround;
		p.steering = -400;
		G_PlayerReborn(0, c.betweenmaps);
		// The rebirth only starts the script; it runs in this tick, so the map variable is read
		// afterwards.
		ACS_Tick();
		EXPECT_EQ(yrvo::test::MapScriptVar(0), c.script) << "the start type of the script that ran";
		// Cleared by the rebirth, so the player's next one in this round counts as a respawn.
		EXPECT_EQ(p.joinedround, 0);
		EXPECT_EQ(p.steering, -400) << "steering is kept";
	}
}

TEST_F(LocalPlayers, ALateSecondLocalPlayerInANetgameSpectatesButABotNever)
{
	yrvo::test::UseNetGame(true);
	// The first player has been in the game for 500 tics, which makes the one added next on the
	// same console a late joiner.
	players[0].jointime = 500;
	G_AddPlayer(1, 0);
	G_PlayerReborn(1, false);
	EXPECT_TRUE(players[1].spectator);
	G_AddPlayer(2, 2);
	// Set before the rebirth, since that is where the choice to spectate is made.
	players[2].bot = true;
	G_PlayerReborn(2, false);
	EXPECT_FALSE(players[2].spectator);
	yrvo::test::UseNetGame(false);
}
} // namespace

// A local session --------------------------------------------------------------------

class LocalSession : public TestWorld
{
};

TEST_F(LocalSession, SplitScreenPlayersTakeFreeSlotsAndGetTheirViews)
{
	// The characters are loaded first, because the session that starts below creates players who
	// need a skin.
	ASSERT_TRUE(LoadBaseArchive("chars"));
	yrvo::test::Captured([] { R_InitSkins(); });
	G_DeferedInitNew(false, 1, 0, 1, false);
	EXPECT_TRUE(playeringame[0]);
	EXPECT_TRUE(playeringame[1]);
	// A third local player joins the running session past another console's slot.
	G_AddPlayer(2, 2);
	// Asks for three views, which adds a third local player. Slots 0 to 2 are taken, so that
	// player gets slot 3.
	yrvo::test::UseSplitScreen(2);
	EXPECT_EQ(std::vector<int32_t>(g_localplayers, g_localplayers + 3), (std::vector<int32_t>{0, 1, 3}))
		<< "slot 2 belongs to another console";
	EXPECT_EQ(std::vector<int32_t>(displayplayers, displayplayers + 3), (std::vector<int32_t>{0, 1, 3}));
	EXPECT_EQ(playerconsole[3], 0);
	EXPECT_EQ(playerconsole[2], 2);
	// This index is the place among the local players, 0, 1 or 2, and not the slot number, which
	// is 3 here.
	EXPECT_EQ(players[3].splitscreenindex, 2);
	EXPECT_EQ(r_splitscreen, 2) << "three views";
	EXPECT_TRUE(multiplayer);
	EXPECT_EQ(G_PartySize(0), 3);
}

// A round's counters go to the profile of the local player in that slot.
TEST_F(LocalSession, ASlotsProfileIsItsLocalPlayersChoice)
{
	ASSERT_TRUE(LoadBaseArchive("chars"));
	yrvo::test::Captured([] { R_InitSkins(); });
	// The guest profile first, as the profiles file keeps it: players on it join with no key of their own.
	for (const char *name : {"GUEST", "PRFA", "PRFB"})
		ASSERT_TRUE(PR_AddProfile(
			PR_MakeProfile(name, "Racer", "bolzan", 0, "none", 0xFFFF, gamecontroldefault, name[0] == 'G')));
	G_DeferedInitNew(false, 1, 0, 1, false);
	// Puts a foreign player between the local ones, so slot number and local index differ: slot 3
	// is local player 2.
	G_AddPlayer(2, 2);
	yrvo::test::UseSplitScreen(2);
	// The choices are indexed by local player and hold positions in profilesList, where the guest
	// is 0, PRFA is 1 and PRFB is 2. The third choice, 7, is past the end of the list.
	CV_StealthSetValue(&cv_lastprofile[0], 2);
	CV_StealthSetValue(&cv_lastprofile[1], 1);
	CV_StealthSetValue(&cv_lastprofile[2], 7);
	EXPECT_EQ(PR_GetPlayerProfile(&players[0]), profilesList[2]);
	EXPECT_EQ(PR_GetPlayerProfile(&players[1]), profilesList[1]) << "slot 1 is the second local player";
	EXPECT_EQ(PR_GetPlayerProfile(&players[3]), nullptr) << "a choice past the list";
	// Slot 2 is not local, so it must not pick up the choice stored at index 2, which belongs to
	// the player in slot 3.
	EXPECT_EQ(PR_GetPlayerProfile(&players[2]), nullptr) << "another console's player";
	EXPECT_EQ(PR_GetPlayerProfile(&players[5]), nullptr) << "a slot nobody plays in";
	EXPECT_EQ(PR_GetPlayerProfile(nullptr), nullptr);
}

} // namespace unity_game_local_players_test
