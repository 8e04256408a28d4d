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
#include "playsim/d_player.h"
#include "state/g_state.h"

namespace unity_menus_pause_menu_test
{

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
		Lock(0, SECRET_SOUNDTEST);
		Lock(1, SECRET_ADDONS);
	}

	static void Lock(uint16_t row, int16_t type)
	{
		unlockables[row].conditionset = 1;
		unlockables[row].type = type;
		gamedata->unlocked[row] = false;
	}

	static void Open()
	{
		G_SetGamestate(GS_LEVEL);
		M_StartControlPanel();
		for (menuplayercmd_t &cmd : menucmd)
			cmd.delay = 0;
	}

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
			{"RESUME GAME", "PLAYER SETUP", "GAMETYPE", "CHANGE MAP", "RESTART MAP", "ADMIN TOOLS", "SPECTATE",
				"OPTIONS", "EXIT GAME"}},
		{"network client",
			[] {
				netgame = true;
				server = false;
			},
			{"RESUME GAME", "PLAYER SETUP", "SPECTATE", "OPTIONS", "EXIT GAME"}},
		{"time attack", [] { modeattacking = 1; }, {"RESUME GAME", "TRY AGAIN", "OPTIONS", "EXIT GAME"}},
	};
	for (const Situation &c : cases)
	{
		SCOPED_TRACE(c.name);
		c.setup();
		Open();
		EXPECT_EQ(ShownRows(), c.shown);
		EXPECT_EQ(itemOn, PAUSE_RESUME);
		M_ClearMenus(false);
		grandprixinfo = {};
		roundqueue.size = 0;
		netgame = false;
		server = true;
		modeattacking = 0;
		gamedata->unlocked[0] = gamedata->unlocked[1] = false;
	}
}

TEST_F(PauseMenu, TurnsOverShownEntriesAndClosesSevenTicsAfterBack)
{
	Open();
	g_time.time = 200;
	yrvo::test::RecordSounds();
	Press(KEY_DOWNARROW);
	M_Ticker();
	EXPECT_EQ(itemOn, PAUSE_PLAYERSETUP) << "the hidden SPECTATE row is passed over";
	EXPECT_EQ(pausemenu.offset, 50);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{413});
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
	menumessage.routine(2);
	EXPECT_FALSE(G_GetExitGameFlag());
	menumessage.routine(1);
	EXPECT_TRUE(G_GetExitGameFlag());
}

TEST_F(PauseMenu, TryAgainAsksForARetryOutsideNetworkGames)
{
	Open();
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
	splitscreen = 1;
	const struct
	{
		int32_t set, expected;
	} cases[] = {{0, 2}, {1, 1}, {2, 2}, {3, 1}, {4, 1}};
	for (const auto &c : cases)
	{
		CV_SetValue(&cv_dummymenuplayer, c.set);
		EXPECT_EQ(cv_dummymenuplayer.value, c.expected) << "set to " << c.set;
	}
	splitscreen = 0;
}

} // namespace unity_menus_pause_menu_test
