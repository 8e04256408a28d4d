// The pause wheel: which entries each kind of game shows, turning, closing and
// leaving the game through it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/keys.h"
#include "game/g_gamedata.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "game/g_grandprix.h"
#include "menu_fixture.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "state/g_state.h"

namespace unity_menus_pause_menu_test
{

// Fixture for the pause wheel. It starts as a server outside a network game with one local player,
// and with the sound test and the add-ons locked. Tests change those globals, call Open(), and
// then read the rows of PAUSE_Main or send input. The rows are worked out on opening, so a change
// made while the wheel is up needs M_ClearMenus() and another Open() to show.
class PauseMenu : public MenuWorld
{
protected:
	PauseMenu()
	{
		server = true;
		serverrunning = true;
		playeringame[0] = true;
		g_localplayers[0] = 0;
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
		// Locking writes to gamedata, so it comes after the new struct is made.
		Lock(0, SECRET_SOUNDTEST);
		Lock(1, SECRET_ADDONS);
	}

	// Gives the row its secret and a condition set, and leaves it not unlocked. A test unlocks it
	// later by setting gamedata->unlocked for the same row.
	static void Lock(uint16_t row, int16_t type)
	{
		unlockables[row].conditionset = 1;
		unlockables[row].type = type;
		gamedata->unlocked[row] = false;
	}

	// Opens the wheel inside a level and clears each player's input delay, so that a test's first
	// press counts on the next tic.
	static void Open()
	{
		G_SetGamestate(GS_LEVEL);
		M_StartControlPanel();
		for (menuplayercmd_t &cmd : menucmd)
			cmd.delay = 0;
	}

	// The server's vote settings as they reached this machine.
	static void AllowVotes(bool kick, bool skip, bool redo)
	{
		// Only the value fields are written, as the comment above implies: nothing goes through
		// the console's setter.
		cv_zvote_kick_allowed.value = kick;
		cv_zvote_rtv_allowed.value = skip;
		cv_zvote_runitback_allowed.value = redo;
	}

	// A hidden row stays in the table as a spacer, so whatever is not a spacer is shown. The set
	// drops the order, and each shown row must have a text, since a std::string is built from it.
	static std::set<std::string> ShownRows()
	{
		std::set<std::string> shown;
		for (const menuitem_t &row : PAUSE_Main)
			if ((row.status & MIK_MASK) != MIK_SPACER)
				shown.insert(row.text);
		return shown;
	}
};

struct Situation
{
	const char *name;
	// A lambda without captures, so it can only reach globals. What it changes must be among the
	// things the loop puts back, or set anew by each case that depends on it.
	void (*setup)();
	std::set<std::string> shown;
};

TEST_F(PauseMenu, EachKindOfGameShowsItsEntries)
{
	const Situation cases[] = {
		{"offline race", [] {},
			{"RESUME GAME", "PLAYER SETUP", "GAMETYPE", "CHANGE MAP", "RESTART MAP", "OPTIONS", "EXIT GAME"}},
		{"offline race with the sound test and add-ons unlocked",
			[] { gamedata->unlocked[0] = gamedata->unlocked[1] = true; },
			{"RESUME GAME", "PLAYER SETUP", "GAMETYPE", "CHANGE MAP", "RESTART MAP", "ADDONS", "STEREO MODE", "OPTIONS",
				"EXIT GAME"}},
		{"Grand Prix race with lives to spare",
			[] {
				grandprixinfo.gp = true;
				players[0].lives = 3;
			},
			{"RESUME GAME", "TRY AGAIN", "OPTIONS", "EXIT GAME"}},
		{"Grand Prix race on the last life",
			[] {
				grandprixinfo.gp = true;
				// On the last life there is nothing left to pay for a retry, so TRY AGAIN goes
				// while the rest stays as with 3 lives.
				players[0].lives = 1;
			},
			{"RESUME GAME", "OPTIONS", "EXIT GAME"}},
		{"Grand Prix special stage with rounds left",
			[] {
				grandprixinfo.gp = true;
				grandprixinfo.eventmode = GPEVENT_SPECIAL;
				roundqueue.size = 2;
				players[0].lives = 3;
			},
			{"RESUME GAME", "GIVE UP", "TRY AGAIN", "OPTIONS", "EXIT GAME"}},
		{"network host", [] { netgame = true; },
			{"RESUME GAME", "PLAYER SETUP", "GAMETYPE", "CHANGE MAP", "RESTART MAP", "ADMIN TOOLS", "CALL VOTE",
				"SPECTATE", "OPTIONS", "EXIT GAME"}},
		{"network client",
			[] {
				netgame = true;
				server = false;
			},
			{"RESUME GAME", "PLAYER SETUP", "CALL VOTE", "SPECTATE", "OPTIONS", "EXIT GAME"}},
		{"network client of a server allowing no votes",
			[] {
				netgame = true;
				server = false;
				AllowVotes(false, false, false);
			},
			{"RESUME GAME", "PLAYER SETUP", "SPECTATE", "OPTIONS", "EXIT GAME"}},
		{"network client who is an administrator",
			[] {
				netgame = true;
				server = false;
				SetAdminPlayer(0);
			},
			{"RESUME GAME", "PLAYER SETUP", "GAMETYPE", "CHANGE MAP", "RESTART MAP", "ADMIN TOOLS", "CALL VOTE",
				"SPECTATE", "OPTIONS", "EXIT GAME"}},
		{"time attack", [] { modeattacking = 1; }, {"RESUME GAME", "TRY AGAIN", "OPTIONS", "EXIT GAME"}},
	};
	for (const Situation &c : cases)
	{
		SCOPED_TRACE(c.name);
		// The setup has to run before the wheel opens, as the entries are chosen at that moment.
		c.setup();
		Open();
		EXPECT_EQ(ShownRows(), c.shown);
		EXPECT_EQ(itemOn, PAUSE_RESUME);
		// The wheel is closed and the globals return to the offline host's state, so the cases
		// don't depend on their order. The lives are not put back, which is why each Grand Prix
		// case sets its own.
		M_ClearMenus(false);
		grandprixinfo = {};
		roundqueue.size = 0;
		netgame = false;
		server = true;
		modeattacking = 0;
		gamedata->unlocked[0] = gamedata->unlocked[1] = false;
		AllowVotes(true, true, true);
		RemoveAdminPlayer(0);
	}
}

TEST_F(PauseMenu, TurnsOverShownEntriesAndClosesSevenTicsAfterBack)
{
	Open();
	// A fixed clock, since closing is timed against g_time: Back pressed at 200 ends at 207, and
	// 206 is still too early.
	g_time.time = 200;
	yrvo::test::RecordSounds();
	Press(KEY_DOWNARROW);
	M_Ticker();
	EXPECT_EQ(itemOn, PAUSE_PLAYERSETUP) << "the hidden SPECTATE row is passed over";
	// The offset takes the sign of the turn: 50 for a step down, -50 for a step up.
	EXPECT_EQ(pausemenu.offset, 50);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{413});
	// The delay left by a press is cleared, or the next key could be taken for a repeat and
	// ignored.
	menucmd[0].delay = 0;
	Press(KEY_UPARROW);
	M_Ticker();
	EXPECT_EQ(itemOn, PAUSE_RESUME);
	EXPECT_EQ(pausemenu.offset, -50);

	menucmd[0].delay = 0;
	Press(KEY_ESCAPE);
	M_Ticker();
	EXPECT_TRUE(pausemenu.closing);
	EXPECT_EQ(pausemenu.closing_dir, 1);
	menucmd[0].delay = 0;
	Press(KEY_DOWNARROW);
	M_Ticker();
	EXPECT_EQ(itemOn, PAUSE_RESUME) << "a closing wheel takes every input";
	g_time.time = 206;
	M_Ticker();
	EXPECT_TRUE(menuactive);
	g_time.time = 207;
	M_Ticker();
	EXPECT_FALSE(menuactive);
}

TEST_F(PauseMenu, ExitGameAsksAndLeavesOnlyOnYes)
{
	Open();
	PAUSE_Main[PAUSE_EXITGAME].action.routine(0);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Return to Menu");
	// The message's routine takes 2 for no and 1 for yes. No comes first: once yes has set the
	// flag, a refusal could no longer be told apart.
	menumessage.routine(2);
	EXPECT_FALSE(G_GetExitGameFlag());
	menumessage.routine(1);
	EXPECT_TRUE(G_GetExitGameFlag());
}

TEST_F(PauseMenu, TryAgainAsksForARetryOutsideNetworkGames)
{
	Open();
	// The refused case runs first, while the retry flag is still clear and the menu still open.
	netgame = true;
	M_TryAgain(0);
	EXPECT_FALSE(G_GetRetryFlag());
	EXPECT_TRUE(menuactive);
	netgame = false;
	M_TryAgain(0);
	EXPECT_TRUE(G_GetRetryFlag());
	EXPECT_FALSE(menuactive);
}

TEST_F(PauseMenu, MenuPlayerStaysWithinTheLocalPlayers)
{
	// Two local players, so 1 and 2 are the values that may stay.
	splitscreen = 1;
	const struct
	{
		int32_t set, expected;
	} cases[] = {{0, 2}, {1, 1}, {2, 2}, {3, 1}, {4, 1}};
	// The value wraps instead of stopping at the nearer end: 0, below the range, becomes 2, while
	// 3 and 4, above it, become 1.
	for (const auto &c : cases)
	{
		CV_SetValue(&cv_dummymenuplayer, c.set);
		EXPECT_EQ(cv_dummymenuplayer.value, c.expected) << "set to " << c.set;
	}
	splitscreen = 0;
}

// A network game of four: this machine hosts players 0 and 1 (split screen),
// 2 and 3 play from elsewhere.
class PauseTools : public PauseMenu
{
protected:
	// The base constructor has already set up the server with player 0. The other players and the
	// split screen are added before Open(), which picks the rows by them, and sounds are recorded
	// only afterwards, so that opening the wheel leaves none in the record.
	PauseTools()
	{
		netgame = true;
		splitscreen = 1;
		g_localplayers[1] = 1;
		for (int32_t p = 0; p < 4; p++)
			playeringame[p] = true;
		Open();
		yrvo::test::RecordSounds();
	}

	// The net commands this machine's first player has queued, as bytes.
	static std::vector<uint8_t> Queued()
	{
		// With nothing queued the pointer is null and the result is empty. Reading does not empty
		// the queue, so a test that checks twice calls D_ClearLocalTextcmd() in between.
		uint16_t length = 0;
		const uint8_t *bytes = D_LocalTextcmd(0, &length);
		return bytes ? std::vector<uint8_t>(bytes, bytes + length) : std::vector<uint8_t>{};
	}

	// One tic of the menus with the buttons freshly pressed.
	static void Push(uint32_t buttons)
	{
		menuplayercmd_t &cmd = menucmd[0];
		cmd.buttons = buttons;
		// With no buttons held from before, the press counts as a new one. The buttons are cleared
		// after the tic so that a later tic doesn't see them again.
		cmd.buttonsheld = 0;
		cmd.vertical = cmd.horizontal = 0;
		cmd.delay = 0;
		M_Ticker();
		cmd.buttons = 0;
	}
	// Like Push(), but for one step of the cursor with no buttons down: negative is up or left.
	static void Move(int8_t vertical, int8_t horizontal)
	{
		menuplayercmd_t &cmd = menucmd[0];
		cmd.buttons = cmd.buttonsheld = 0;
		cmd.vertical = vertical;
		cmd.horizontal = horizontal;
		cmd.delay = 0;
		M_Ticker();
		cmd.vertical = cmd.horizontal = 0;
	}

	// Runs the vote row directly: 0 turns to the previous vote, 1 to the next, and 2 calls the one
	// chosen.
	static void CallVoteRow(int32_t choice) { PAUSE_Main[PAUSE_CALLVOTE].action.routine(choice); }

	// Opens the player list: 0 gives the one that kicks and bans, -1 the one that picks a kick
	// vote's target.
	static void OpenKickList(int32_t choice)
	{
		M_KickHandler(choice);
		ASSERT_EQ(currentMenu, &PAUSE_KickHandlerDef);
	}
};

TEST_F(PauseTools, TheVoteRowStepsOverTheAllowedVotesAndKeepsTheChoice)
{
	AllowVotes(true, false, true);
	M_ClearMenus(false);
	// The skip vote was chosen earlier and is now forbidden. The wheel was already open from the
	// constructor, so it is closed and reopened for the choice to be corrected.
	menucallvote = MVT_RTV;
	Open();
	EXPECT_EQ(menucallvote, MVT_RUNITBACK) << "a vote no longer allowed gives way to the next allowed";
	CallVoteRow(1);
	EXPECT_EQ(menucallvote, MVT_KICK) << "past the last the first";
	CallVoteRow(0);
	EXPECT_EQ(menucallvote, MVT_RUNITBACK);
	// One sound for each of the two turns; reopening the wheel adds none.
	EXPECT_EQ(Sounds(), (std::vector<int32_t>{413, 413}));

	AllowVotes(false, false, false);
	M_ClearMenus(false);
	Open();
	EXPECT_EQ(PAUSE_Main[PAUSE_CALLVOTE].status & MIK_MASK, MIK_SPACER);
}

TEST_F(PauseTools, CallingAVoteSendsItOrAsksForItsTarget)
{
	menucallvote = MVT_RTV;
	g_midVote.active = true;
	CallVoteRow(2);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{445}) << "a vote while one runs is refused";
	EXPECT_TRUE(Queued().empty());
	EXPECT_TRUE(menuactive);
	K_ResetMidVote();

	CallVoteRow(2);
	EXPECT_FALSE(menuactive);
	// The command, the kind of vote, then four bytes for its target, which are zero as a skip has
	// none.
	EXPECT_EQ(Queued(), (std::vector<uint8_t>{XD_CALLZVOTE, MVT_RTV, 0, 0, 0, 0}));
	// The queue is emptied so that the check below speaks for the kick vote alone.
	D_ClearLocalTextcmd(0);

	Open();
	menucallvote = MVT_KICK;
	CallVoteRow(2);
	EXPECT_EQ(currentMenu, &PAUSE_KickHandlerDef);
	EXPECT_FALSE(playerkickmenu.adminpowered);
	EXPECT_TRUE(Queued().empty()) << "the kick vote waits for its target";
}

TEST_F(PauseTools, TheListsCursorMovesInColumnsOfEight)
{
	// The index is column * 8 + row. Up from 0 wraps to 7, right adds 8 for 15, down wraps within
	// the second column to 8, and left returns to 0.
	OpenKickList(0);
	Move(-1, 0);
	EXPECT_EQ(playerkickmenu.player, 7) << "up from the top wraps within the column";
	Move(0, 1);
	EXPECT_EQ(playerkickmenu.player, 15);
	Move(1, 0);
	EXPECT_EQ(playerkickmenu.player, 8);
	Move(0, -1);
	EXPECT_EQ(playerkickmenu.player, 0);
	Push(MENUBTN_B);
	EXPECT_EQ(currentMenu, &PAUSE_MainDef) << "back to the wheel";
}

TEST_F(PauseTools, AKickOrBanOfAnotherMachinesPlayerIsSentAndTheRestRefused)
{
	const struct
	{
		const char *name;
		uint8_t target;
		uint32_t button;
		bool host, admin;
		std::vector<uint8_t> queued;
		// The shake the press starts: 12 for a kick, 16 for a ban, 8 for a refusal. The same tic
		// takes one off, so the check expects one less.
		uint8_t poke;
	} cases[] = {
		{"a remote player kicked by the host", 2, MENUBTN_A, true, false, {XD_KICK, 2, KICKREASON_KICKED}, 12},
		{"a remote player banned by the host", 3, MENUBTN_C, true, false, {XD_KICK, 3, KICKREASON_BANNED}, 16},
		{"a remote player kicked by an administrator", 0, MENUBTN_A, false, true, {XD_KICK, 0, KICKREASON_KICKED}, 12},
		{"oneself", 0, MENUBTN_A, true, false, {}, 8},
		{"the second local player", 1, MENUBTN_C, true, false, {}, 8},
		{"an empty slot", 9, MENUBTN_A, true, false, {}, 8},
		{"the host's player, by an administrator", 2, MENUBTN_A, false, true, {}, 8},
		{"a remote player, by a client that is no administrator", 0, MENUBTN_A, false, false, {}, 8},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		// A client's players are 3 and the absent 4, the host's player 2.
		server = c.host;
		// In the client cases this machine is player 3. The split screen is still on, so the
		// second local player has to move as well, or player 1 would go on counting as local.
		// Player 0 is then a remote player who is not the host.
		consoleplayer = g_localplayers[0] = c.host ? 0 : 3;
		g_localplayers[1] = c.host ? 1 : 4;
		serverplayer = c.host ? 0 : 2;
		if (c.admin)
			SetAdminPlayer(3);
		OpenKickList(0);
		playerkickmenu.player = c.target;
		// Recording restarts after the list has opened, so only the press is heard: 445 for a
		// refusal, nothing for a command sent.
		yrvo::test::RecordSounds();
		Push(c.button);
		EXPECT_EQ(Queued(), c.queued);
		EXPECT_EQ(playerkickmenu.poke, c.poke - 1) << "the shake, one tic run down";
		EXPECT_EQ(Sounds(), c.queued.empty() ? std::vector<int32_t>{445} : std::vector<int32_t>{});
		// The queue, the administrators and the shake are global and would otherwise carry over
		// into the next case.
		D_ClearLocalTextcmd(0);
		D_ClearAdminPlayers();
		playerkickmenu.poke = 0;
	}
}

TEST_F(PauseTools, AKickVotesTargetIsNeitherLocalNorAnAdministrator)
{
	menucallvote = MVT_KICK;
	SetAdminPlayer(3);
	// Players 0 and 1 are local and 3 is the administrator, which leaves player 2 as the one valid
	// target.
	for (const uint8_t target : {uint8_t{0}, uint8_t{1}, uint8_t{3}})
	{
		OpenKickList(-1);
		playerkickmenu.player = target;
		Push(MENUBTN_A);
		EXPECT_EQ(playerkickmenu.poke, 7) << "target " << +target;
		EXPECT_TRUE(Queued().empty());
	}
	yrvo::test::RecordSounds();
	Push(MENUBTN_C);
	// The last refusal left the shake at 7. The ban button starts no new one, so this tic only
	// brings it to 6.
	EXPECT_EQ(playerkickmenu.poke, 6) << "no ban from a vote's list: the shake only runs down";
	EXPECT_TRUE(Sounds().empty());
	playerkickmenu.player = 2;
	Push(MENUBTN_A);
	EXPECT_FALSE(menuactive);
	// The target follows the kind of vote as four bytes, so player 2 is sent as 2, 0, 0, 0.
	EXPECT_EQ(Queued(), (std::vector<uint8_t>{XD_CALLZVOTE, MVT_KICK, 2, 0, 0, 0}));
}

TEST_F(PauseTools, RestartMapClosesTheWheelAndSendsTheMapAgain)
{
	gamemap = 1;
	PAUSE_Main[PAUSE_RESTARTMAP].action.routine(0);
	EXPECT_FALSE(menuactive);
	const std::vector<uint8_t> queued = Queued();
	// This has to be fatal, because reading the first byte of an empty queue would be undefined.
	// Only the command's kind is checked, not the map data after it.
	ASSERT_FALSE(queued.empty()) << "no map change sent";
	EXPECT_EQ(queued[0], XD_MAP);
}

} // namespace unity_menus_pause_menu_test
