// The data erase screens: erasing parts of the progress record or a profile is
// written at once, and one that cannot be written keeps the files as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "info/info_maincfg.h"
#include "menu_fixture.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "state/g_state.h"

namespace
{

using Bytes = std::vector<char>;

class EraseScreens : public MenuWorld
{
protected:
	EraseScreens()
	{
		PR_ResetProfiles();
		PR_AddProfile(PR_MakeProfile(GUESTPROFILENAME, "Guest", "bolzan", 0, "None", 0, gamecontroldefault, true));
		CV_StealthSetValue(&cv_currprofile, 0);
		M_NewGameDataStruct();
		M_FinaliseGameData();
		gamedata->gonerlevel = GDGONER_DONE;
		gamedata->timesBeaten = 5;
		G_SetGamestate(GS_MENU);
		menuactive = true;
	}
	~EraseScreens() override { PR_ResetProfiles(); }

	static void Add(const char *name)
	{
		PR_AddProfile(PR_MakeProfile(name, name, "bolzan", 0, "None", 0, gamecontroldefault, false));
	}
	// Player 1's command for one tic of the current screen.
	static void Act(uint32_t buttons, int8_t vertical = 0)
	{
		for (menuplayercmd_t &cmd : menucmd)
			cmd = {};
		menucmd[0].buttons = buttons;
		menucmd[0].vertical = vertical;
		const menuitem_t &row = currentMenu->items[itemOn];
		if ((row.status & MIK_MASK) == MIK_HANDLER)
			row.action.routine(-1);
		else if (buttons & MENUBTN_A)
			row.action.routine(itemOn);
		// A screen opened is entered at once.
		if (menutransition.to)
			M_SetupNextMenu(menutransition.to, true);
		menutransition = {};
	}
	// The erase screen with the cursor on the row of that text.
	static void OnEraseRow(const char *text)
	{
		M_SetupNextMenu(&OPTIONS_DataEraseDef, true);
		for (int16_t i = 0; i < currentMenu->itemcount; i++)
			if (currentMenu->items[i].text && std::string(currentMenu->items[i].text) == text)
			{
				itemOn = i;
				return;
			}
		FAIL() << "no row " << text;
	}
	static void Answer(int32_t answer)
	{
		ASSERT_TRUE(menumessage.active);
		menumessage.active = false;
		if (menumessage.routine)
			menumessage.routine(answer);
	}
	std::string Path(const char *file) const { return std::string(yrvohome) + "/" + file; }
	static Bytes Read(const std::string &path)
	{
		std::ifstream in(path, std::ios::binary);
		return Bytes(std::istreambuf_iterator<char>(in), {});
	}
	std::string DataPath() const { return Path(gamedatafilename); }
	std::string ProfilesPath() const { return Path(PROFILESFILE); }
};

// Each erase row names what it erases, clears only that part of the file on
// disk, and starts the game over at the intro; "no" keeps everything.
TEST_F(EraseScreens, AnErasedPartIsWrittenAndTheGameRestartsAtTheIntro)
{
	struct Case
	{
		const char *row, *name;
		int32_t answer;
		bool statsKept, secretsKept;
	};
	const Case cases[] = {
		{"Erase Challenges Data", "Challenges data", 1, true, false},
		{"Erase Statistics Data", "Statistics data", 1, false, true},
		{"Erase GP & Record Data", "GP & Record data", 1, true, true},
		{"\x85"
		 "Erase all Game Data",
			"ALL game data", 1, false, false},
		{"\x85"
		 "Erase all Game Data",
			"ALL game data", 2, true, true},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(std::string(c.name) + (c.answer == 2 ? ", answered no" : ""));
		G_SetGamestate(GS_MENU);
		M_NewGameDataStruct();
		M_FinaliseGameData();
		gamedata->gonerlevel = GDGONER_DONE;
		gamedata->timesBeaten = 5;
		ASSERT_TRUE(G_SaveGameData());
		menuactive = true;
		OnEraseRow(c.row);
		Act(MENUBTN_A);
		ASSERT_TRUE(menumessage.active);
		EXPECT_EQ(std::string(menumessage.message), std::string("Are you sure you want\nto erase ") + c.name + "?\n");
		Answer(c.answer);
		EXPECT_EQ(gamestate, c.answer == 1 ? GS_INTRO : GS_MENU);
		EXPECT_EQ(menuactive, c.answer != 1);

		G_LoadGameData();
		EXPECT_EQ(gamedata->timesBeaten, c.statsKept ? 5u : 0u);
		EXPECT_EQ(gamedata->gonerlevel, c.secretsKept ? GDGONER_DONE : 0);
	}
}

TEST_F(EraseScreens, ErasingAProfileIsRefusedWithOnlyTheGuest)
{
	OnEraseRow("Erase a Profile...");
	Act(MENUBTN_A);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.header, "Profile Erase");
	EXPECT_STREQ(menumessage.message, "There are no custom profiles.\n");
	EXPECT_EQ(currentMenu, &OPTIONS_DataEraseDef);
	menumessage.active = false;

	Add("RACER");
	Act(MENUBTN_A);
	EXPECT_FALSE(menumessage.active);
	EXPECT_EQ(currentMenu, &OPTIONS_DataProfileEraseDef);
	EXPECT_EQ(optionsmenu.erase_cursor, 1) << "the guest is never offered";
}

// The list wraps past the guest; erasing another profile keeps the player's own
// one (renumbered) and the screen; erasing the one in use returns to the title.
TEST_F(EraseScreens, ErasingTheProfileInUseReturnsToTheTitle)
{
	Add("FIRST");
	Add("MINE");
	CV_StealthSetValue(&cv_currprofile, 2);
	ASSERT_TRUE(PR_SaveProfiles());
	OnEraseRow("Erase a Profile...");
	Act(MENUBTN_A);
	ASSERT_EQ(currentMenu, &OPTIONS_DataProfileEraseDef);
	itemOn = 0;

	Act(0, -1);
	EXPECT_EQ(optionsmenu.erase_cursor, 2) << "up from the first wraps to the last";
	Act(0, 1);
	EXPECT_EQ(optionsmenu.erase_cursor, 1) << "down from the last wraps to the first";

	Act(MENUBTN_A);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.message, "This profile will be erased.\nAre you sure you want to proceed?\n");
	Answer(1);
	ASSERT_EQ(PR_GetNumProfiles(), 2);
	EXPECT_STREQ(PR_GetProfile(1)->profilename, "MINE");
	EXPECT_EQ(cv_currprofile.value, 1);
	EXPECT_EQ(currentMenu, &OPTIONS_DataProfileEraseDef);
	EXPECT_EQ(gamestate, GS_MENU);
	const Bytes one = Read(ProfilesPath());
	EXPECT_EQ(std::string(one.begin(), one.end()).find("FIRST"), std::string::npos) << "written at once";

	Act(MENUBTN_A);
	ASSERT_TRUE(menumessage.active);
	EXPECT_EQ(std::string(menumessage.message)
				  .rfind("Your \x85"
						 "current profile\x80 will be erased.",
					  0),
		0u);
	Answer(1);
	EXPECT_EQ(PR_GetNumProfiles(), 1);
	EXPECT_EQ(cv_currprofile.value, -1);
	EXPECT_EQ(gamestate, GS_INTRO);
	EXPECT_FALSE(menuactive);
}

// A file that cannot be replaced (its temporary name taken by a folder) keeps
// both the file and what the game holds, and the player is told.
TEST_F(EraseScreens, AnEraseThatCannotBeWrittenKeepsTheOldFiles)
{
	Add("KEPT");
	CV_StealthSetValue(&cv_currprofile, 0);
	ASSERT_TRUE(G_SaveGameData());
	const Bytes data = Read(DataPath()), profiles = Read(ProfilesPath());
	ASSERT_FALSE(data.empty());

	std::filesystem::create_directories(DataPath() + ".tmp/x");
	OnEraseRow("\x85"
			   "Erase all Game Data");
	Act(MENUBTN_A);
	Answer(1);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.message, "The game data could not be written.\nNothing was erased.\n");
	EXPECT_EQ(Read(DataPath()), data);
	EXPECT_EQ(gamedata->timesBeaten, 5u);
	EXPECT_EQ(gamedata->gonerlevel, GDGONER_DONE);
	EXPECT_EQ(gamestate, GS_MENU);
	menumessage.active = false;

	std::filesystem::create_directories(ProfilesPath() + ".tmp/x");
	OnEraseRow("Erase a Profile...");
	Act(MENUBTN_A);
	itemOn = 0;
	Act(MENUBTN_A);
	Answer(1);
	ASSERT_TRUE(menumessage.active);
	EXPECT_STREQ(menumessage.message, "The profiles file could not be written.\nThe profile was kept.\n");
	EXPECT_EQ(Read(ProfilesPath()), profiles);
	ASSERT_EQ(PR_GetNumProfiles(), 2);
	EXPECT_STREQ(PR_GetProfile(1)->profilename, "KEPT");
	EXPECT_EQ(currentMenu, &OPTIONS_DataProfileEraseDef);
}

// Erasing is reached from the data options only in the menus.
TEST_F(EraseScreens, TheEraseRowIsHiddenDuringAGame)
{
	struct Case
	{
		gamestate_t state;
		uint16_t kind;
	};
	for (const Case c : {Case{GS_MENU, MIK_SUBMENU}, Case{GS_LEVEL, MIK_SPACER}})
	{
		G_SetGamestate(c.state);
		M_SetupNextMenu(&OPTIONS_DataDef, true);
		const menuitem_t &row = OPTIONS_DataDef.items[OPTIONS_DataDef.itemcount - 1];
		EXPECT_EQ(row.action.submenu, &OPTIONS_DataEraseDef);
		EXPECT_EQ(row.status & MIK_MASK, c.kind);
	}
}

} // namespace
