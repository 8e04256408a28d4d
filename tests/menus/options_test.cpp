// The options screens: the hub's locks, the screen-mode list and its preview,
// and the sound bars with their mutes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/m_cond.h"
#include "info/info_maincfg.h"
#include "menu_fixture.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "net/d_netxcmd.h"
#include "screen/screen.h"
#include "state/g_state.h"

namespace unity_menus_options_test
{

// Fixture for the options screens. A test opens a screen with OpenHub() or OpenSound(), places the
// cursor with SelectRow(), sends one tic of input with Act(), then calls Settle() so that a screen
// the input asked for becomes currentMenu. Without Settle() the change stays pending in
// menutransition and a check of currentMenu still sees the old screen.
class Options : public MenuWorld
{
protected:
	// The first run counts as finished here, so its stages don't restrict the screens. A test that
	// needs an earlier stage lowers gonerlevel itself.
	Options()
	{
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
	}

	// Player 1's command for one tic of the menu, every wait over.
	static void Act(uint32_t buttons, int8_t vertical = 0, int8_t horizontal = 0)
	{
		// The command is not cleared after the tic, so the previous call's input has to be wiped
		// here or it would count again.
		for (menuplayercmd_t &cmd : menucmd)
			cmd = {};
		menucmd[0].buttons = buttons;
		menucmd[0].vertical = vertical;
		menucmd[0].horizontal = horizontal;
		M_ResetMenuEngine();
		M_Ticker();
	}
	// Carries out a pending screen change at once instead of running the transition's tics. With
	// nothing pending it only clears the transition and the wipe, so it may follow any input, even
	// a refused one.
	static void Settle()
	{
		if (menutransition.to)
			M_SetupNextMenu(menutransition.to, true);
		menutransition = {};
		menuwipe = false; // as the drawer ends a wipe
	}
	static void OpenHub()
	{
		G_SetGamestate(GS_MENU);
		M_StartControlPanel();
		M_InitOptions(0);
		Settle();
		ASSERT_EQ(currentMenu, &OPTIONS_MainDef);
	}
	static void OpenSound()
	{
		OpenHub();
		M_SoundOptions(0);
		Settle();
		ASSERT_EQ(currentMenu, &OPTIONS_SoundDef);
	}
	// Puts the cursor on the first row whose text matches exactly. Rows without text are skipped
	// first, since a std::string can't be built from null. FAIL() leaves only this helper: the
	// calling test goes on with the cursor where it was.
	static void SelectRow(const char *text)
	{
		for (int16_t i = 0; i < currentMenu->itemcount; i++)
			if (currentMenu->items[i].text && std::string(currentMenu->items[i].text) == text)
			{
				itemOn = i;
				return;
			}
		FAIL() << "no row " << text;
	}
};

// ---------------------------------------------------------------- the hub

TEST_F(Options, APlainClientInAGameCannotConfirmGameplayOrServerOptions)
{
	G_SetGamestate(GS_LEVEL);
	// In a network game but not its server: this pair makes the machine a plain client. Both are
	// set before the hub opens, and both are put back below.
	netgame = true;
	server = false;
	M_StartControlPanel();
	M_InitOptions(0);
	Settle();
	ASSERT_EQ(currentMenu, &OPTIONS_MainDef);
	for (const char *row : {"Gameplay Options", "Server Options"})
	{
		SelectRow(row);
		// The row is noted before the press, to show that a refused confirm neither opens a page
		// nor moves the cursor.
		const int16_t on = itemOn;
		Act(MENUBTN_A);
		Settle();
		EXPECT_EQ(currentMenu, &OPTIONS_MainDef) << row;
		EXPECT_EQ(itemOn, on) << row;
	}
	// The same rows open in the title's menus.
	netgame = false;
	server = true;
	OpenHub();
	// Rows 4 and 5 are Gameplay Options and Server Options, the same numbers the hub remembers for
	// them in the page test further down.
	EXPECT_EQ(OPTIONS_Main[4].status & (0x80 | 0x10), 0);
	EXPECT_EQ(OPTIONS_Main[5].status & (0x80 | 0x10), 0);
}

TEST_F(Options, TheHubWrapsItsColumnAndOpensVideoAndSound)
{
	OpenHub();
	itemOn = static_cast<int16_t>(OPTIONS_MainDef.itemcount - 1);
	Act(0, 1);
	EXPECT_EQ(itemOn, 0);
	// The offset is the distance jumped: with 8 rows it would be 48 - 384 = -336, seven rows of
	// 48.
	EXPECT_EQ(optionsmenu.move_offset, 48 - OPTIONS_MainDef.itemcount * 48) << "the column slides back over its rows";

	SelectRow("Video Options");
	Act(MENUBTN_A);
	Settle();
	EXPECT_EQ(currentMenu, &OPTIONS_VideoDef);
	EXPECT_EQ(OPTIONS_VideoDef.previous, &OPTIONS_MainDef);
	Act(MENUBTN_B);
	Settle();
	EXPECT_EQ(currentMenu, &OPTIONS_MainDef);

	SelectRow("Sound Options");
	Act(MENUBTN_A);
	Settle();
	EXPECT_EQ(currentMenu, &OPTIONS_SoundDef);
}

// Every rule and data page reached from the hub opens with its rows stepping
// their variables; Back returns where it came from, and the hub remembers the row.
TEST_F(Options, TheRulePagesOpenFromTheHubAndTheirRowsStepTheirVariables)
{
	struct page_t
	{
		const char *hubrow;
		menudef_t *page;
		// The row number the hub must store in lastitem when the page opens; a negative one skips
		// that check.
		int16_t remembered; // -1: the hub's own cursor
	};
	const page_t pages[] = {{"Gameplay Options", &OPTIONS_GameplayDef, 4}, {"Server Options", &OPTIONS_ServerDef, 5},
		{"HUD Options", &OPTIONS_HUDDef, -1}};
	for (const page_t &p : pages)
	{
		OpenHub();
		SelectRow(p.hubrow);
		const int16_t row = itemOn;
		Act(MENUBTN_A);
		Settle();
		ASSERT_EQ(currentMenu, p.page) << p.hubrow;
		EXPECT_EQ(p.page->previous, &OPTIONS_MainDef) << p.hubrow;
		if (p.remembered >= 0)
		{
			EXPECT_EQ(OPTIONS_MainDef.lastitem, p.remembered) << p.hubrow;
		}
		for (int16_t i = 0; i < p.page->itemcount; i++)
		{
			const menuitem_t &r = p.page->items[i];
			const uint16_t kind = r.status & MIK_MASK;
			// The kind is tested before the action, so only the member that fits the row's kind is
			// read. Rows of other kinds pass.
			EXPECT_TRUE((kind != MIK_CVAR || r.action.cvar) && (kind != MIK_SUBMENU || r.action.submenu))
				<< p.hubrow << " row " << i;
		}
		Act(MENUBTN_B);
		Settle();
		EXPECT_EQ(currentMenu, &OPTIONS_MainDef) << p.hubrow;
		EXPECT_EQ(itemOn, row) << p.hubrow;
	}

	// A setting row steps its variable as the generic handling does.
	OpenHub();
	M_GameplayOptions(0);
	Settle();
	SelectRow("Frantic Items");
	// The check asks only for a change, so it holds from whatever value the variable starts with.
	// The old value is put back because console variables outlive the test.
	const int32_t frantic = cv_kartfrantic.value;
	Act(0, 0, 1);
	EXPECT_NE(cv_kartfrantic.value, frantic);
	CV_SetValue(&cv_kartfrantic, frantic);
}

TEST_F(Options, EncoreModeIsOfferedOnlyOnceUnlocked)
{
	for (bool unlocked : {false, true})
	{
		// Slot 0 of the unlockables is turned into the encore secret, locked in the first pass and
		// unlocked in the second. This comes before the page is opened, because the row's kind is
		// read after opening.
		gamedata->unlocked[0] = unlocked;
		unlockables[0].type = SECRET_ENCORE;
		unlockables[0].conditionset = 1;
		OpenHub();
		M_GameplayOptions(0);
		Settle();
		// The row keeps its place and its text when locked; only its kind changes. That is why it
		// is found by index and why the text check holds in both passes.
		const menuitem_t &encore = OPTIONS_GameplayDef.items[3];
		EXPECT_STREQ(encore.text, "Encore Mode");
		EXPECT_EQ((encore.status & MIK_MASK) == MIK_CVAR, unlocked) << "unlocked " << unlocked;
		// The cursor passes over a hidden row.
		SelectRow("Frantic Items");
		Act(0, 1);
		EXPECT_EQ(std::string(currentMenu->items[itemOn].text), unlocked ? "Encore Mode" : "Exit Countdown");
	}
	// The table is global, so the borrowed slot is emptied again for later tests.
	unlockables[0] = {};
	gamedata->unlocked[0] = false;
}

// ---------------------------------------------------------------- screen modes

std::vector<std::string> g_modes;
// Gives null for a number outside the list and for an empty name, so "" in a test's list stands
// for a mode without a name. The pointer leads into g_modes and must not be used after that list
// is replaced.
const char *ModeName(int32_t i)
{
	return i >= 0 && i < static_cast<int32_t>(g_modes.size()) && !g_modes[i].empty() ? g_modes[i].c_str() : nullptr;
}

// Copies the names out of the built list, so that a whole list can be compared at once.
std::vector<std::string> Listed()
{
	std::vector<std::string> names;
	for (int32_t i = 0; i < optionsmenu.vidm_nummodes; i++)
		names.push_back(optionsmenu.modedescs[i].desc);
	return names;
}

TEST_F(Options, TheModeListKeepsDistinctNamesInThreeColumns)
{
	struct Case
	{
		const char *what;
		std::vector<std::string> modes;
		// The current mode's number, counted in the full list with its repeats and unnamed modes.
		int32_t current;
		std::vector<std::string> listed;
		std::vector<int32_t> modenums;
		// The selected entry is an index into the shortened list, not a mode number. The column
		// size is a third of the entries, rounded up: 7 names give 3, 36 give 12.
		int32_t selected, columnsize;
	};
	std::vector<std::string> many;
	for (int32_t i = 0; i < 40; i++)
		many.push_back(std::to_string(320 + i) + "x200");
	std::vector<std::string> first36(many.begin(), many.begin() + 36);
	std::vector<int32_t> nums36;
	for (int32_t i = 0; i < 36; i++)
		nums36.push_back(i);
	// In the first case mode 5 repeats "640x400", so entry 1 ends up holding 5 and is selected. In
	// the second, mode 2 repeats mode 0's name but entry 0 keeps number 0; the current mode 2 is
	// then in no entry, and the selection falls to 0. The third does the same for mode 39, beyond
	// the 36 kept.
	const std::vector<Case> cases = {
		{"a repeat points at its last mode", {"320x240", "640x400", "800x600", "640x400", "", "640x400"}, 5,
			{"320x240", "640x400", "800x600"}, {0, 5, 2}, 1, 1},
		{"mode 0 keeps its entry", {"320x200", "640x400", "320x200"}, 2, {"320x200", "640x400"}, {0, 1}, 0, 1},
		{"only the first 36 names", many, 39, first36, nums36, 0, 12},
		{"a short last column", {"a", "b", "c", "d", "e", "f", "g"}, 6, {"a", "b", "c", "d", "e", "f", "g"},
			{0, 1, 2, 3, 4, 5, 6}, 6, 3},
	};
	for (const Case &c : cases)
	{
		g_modes = c.modes;
		M_BuildVideoModeList(static_cast<int32_t>(g_modes.size()), ModeName, c.current);
		EXPECT_EQ(Listed(), c.listed) << c.what;
		for (size_t i = 0; i < c.modenums.size() && i < c.listed.size(); i++)
			EXPECT_EQ(optionsmenu.modedescs[i].modenum, c.modenums[i]) << c.what << " entry " << i;
		EXPECT_EQ(optionsmenu.vidm_selected, c.selected) << c.what;
		EXPECT_EQ(optionsmenu.vidm_column_size, c.columnsize) << c.what;
	}
	// 320x200 and 640x400 have the same shape; one line less is enough to lose the mark.
	g_modes = {"320x200", "640x399"};
	M_BuildVideoModeList(2, ModeName, 0);
	EXPECT_TRUE(optionsmenu.modedescs[0].goodratio);
	EXPECT_FALSE(optionsmenu.modedescs[1].goodratio);
}

TEST_F(Options, ColumnStepsWrapToTheSameRowAndStopAtTheLastMode)
{
	OpenHub();
	M_SetupNextMenu(&OPTIONS_VideoModesDef, true);
	g_modes = {"a", "b", "c", "d", "e", "f", "g"}; // columns a-c, d-f, g
	M_BuildVideoModeList(7, ModeName, 0);
	struct Step
	{
		int32_t from;
		int8_t horizontal;
		int32_t to;
	};
	// With 3 to a column, a step right adds 3: 1 goes to 4. From 4 it would reach 7, past the end,
	// so it stops at 6. From 6 it wraps to the first column's row 0. A step left from 1 wraps to
	// row 1 of the last column, which would be 7, and again stops at 6.
	for (const Step &s :
		std::vector<Step>{{1, 1, 4}, {4, 1, 6}, {6, 1, 0}, {2, 1, 5}, {5, 1, 6}, {1, -1, 6}, {2, -1, 6}, {4, -1, 1}})
	{
		optionsmenu.vidm_selected = s.from;
		Act(0, 0, s.horizontal);
		EXPECT_EQ(optionsmenu.vidm_selected, s.to) << "from " << s.from << " by " << int{s.horizontal};
	}
	// Up and down run through the whole list, not one column: "g" is alone in its column, yet down
	// from it leads to entry 0.
	optionsmenu.vidm_selected = 6;
	Act(0, 1);
	EXPECT_EQ(optionsmenu.vidm_selected, 0);
	Act(0, -1);
	EXPECT_EQ(optionsmenu.vidm_selected, 6);
}

TEST_F(Options, ConfirmingTheCurrentModeMakesItTheDefaultAndAnotherPreviewsAndFallsBack)
{
	OpenHub();
	M_SetupNextMenu(&OPTIONS_VideoModesDef, true);
	g_modes = {"320x200", "640x400"};
	M_BuildVideoModeList(2, ModeName, vid.mode);
	// A width set apart from the current one, so that the change made by the confirm can be seen.
	CV_SetValue(&cv_scr_width, 1280);
	setmodeneeded = 0;

	// The selected entry is given the number of the mode in use, whatever it is, so the press is
	// sure to meet the current mode.
	optionsmenu.vidm_selected = vid.mode == 0 ? 0 : 1;
	optionsmenu.modedescs[optionsmenu.vidm_selected].modenum = vid.mode;
	Act(MENUBTN_A);
	EXPECT_EQ(cv_scr_width.value, vid.width) << "the current mode became the default";
	EXPECT_EQ(optionsmenu.vidm_testingmode, 0);
	EXPECT_EQ(setmodeneeded, 0);

	const int32_t before = vid.mode;
	optionsmenu.modedescs[1].modenum = before + 3;
	optionsmenu.vidm_selected = 1;
	Act(MENUBTN_A);
	// setmodeneeded holds the wanted mode plus one, leaving 0 to mean no request: mode before + 3
	// is asked for as before + 4.
	EXPECT_EQ(setmodeneeded, before + 4);
	EXPECT_EQ(optionsmenu.vidm_previousmode, before);
	// Unconfirmed, the preview runs its 15 seconds and asks for the old mode again.
	setmodeneeded = 0;
	// The confirming tic leaves VIDM_PREVIEWTICS - 1 on the count; these VIDM_PREVIEWTICS - 2 tics
	// bring it to 1, and the one after the loop ends the preview.
	for (int32_t tic = 1; tic < VIDM_PREVIEWTICS - 1; tic++) // the confirming tic counted one
		Act(0);
	EXPECT_EQ(optionsmenu.vidm_testingmode, 1);
	EXPECT_EQ(setmodeneeded, 0);
	Act(0);
	EXPECT_EQ(optionsmenu.vidm_testingmode, 0);
	EXPECT_EQ(setmodeneeded, before + 1);

	// Confirmed, the new mode stays.
	setmodeneeded = 0;
	// The first press starts the preview and the second accepts it. The request stays at before +
	// 4, where a fallback would have made it before + 1.
	Act(MENUBTN_A);
	Act(MENUBTN_A);
	EXPECT_EQ(optionsmenu.vidm_testingmode, 0);
	EXPECT_EQ(setmodeneeded, before + 4);
	setmodeneeded = 0;
}

// ---------------------------------------------------------------- sound

TEST_F(Options, RaisingTheVolumeOfAMutedChannelUnmutesIt)
{
	struct Case
	{
		const char *row;
		consvar_t *volume;
	};
	for (const Case &c : {Case{"Music Volume", &cv_digmusicvolume}, Case{"SFX Volume", &cv_soundvolume},
			 Case{"Volume", &cv_mastervolume}})
	{
		OpenSound();
		// Both channels are muted for each row, so that the master volume can be seen to bring
		// back both.
		CV_SetValue(&cv_gamedigimusic, 0);
		CV_SetValue(&cv_gamesounds, 0);
		CV_SetValue(c.volume, 50);
		SelectRow(c.row);
		Act(0, 0, 1);
		EXPECT_EQ(c.volume->value, 51) << c.row;
		// Each row answers for its own mute; the master row passes only if both channels are on.
		const bool on = std::string(c.row) == "Music Volume" ? cv_gamedigimusic.value
			: std::string(c.row) == "SFX Volume"             ? cv_gamesounds.value
															 : cv_gamedigimusic.value && cv_gamesounds.value;
		EXPECT_TRUE(on) << c.row;
	}
	CV_SetValue(&cv_gamedigimusic, 1);
	CV_SetValue(&cv_gamesounds, 1);
}

TEST_F(Options, ZMutesABarOnlyOnceTheFirstRunReachedItsSoundStage)
{
	gamestartchallenge = 0;
	for (uint8_t stage : {uint8_t{4}, uint8_t{5}})
	{
		// Stage 4 is the last at which Z is ignored, and stage 5 the first at which it mutes.
		gamedata->gonerlevel = stage;
		OpenSound();
		CV_SetValue(&cv_gamedigimusic, 1);
		SelectRow("Music Volume");
		Act(MENUBTN_Z);
		EXPECT_EQ(cv_gamedigimusic.value, stage == 4 ? 1 : 0) << "stage " << int{stage};
	}
	CV_SetValue(&cv_gamedigimusic, 1);
	gamestartchallenge = MAXUNLOCKABLES;
}

// ---------------------------------------------------------------- item toggles

class ItemToggles : public Options
{
protected:
	ItemToggles()
	{
		OpenHub();
		M_SetupNextMenu(&OPTIONS_GameplayItemsDef, true);
	}
	// The switches are global, so they go back to all on with the ring box game off, also after a
	// failed test.
	~ItemToggles() override
	{
		for (consvar_t &cv : cv_items)
			CV_SetValue(&cv, 1);
		CV_SetValue(&cv_thunderdome, 0);
	}
	// Presses A on the named cell, which flips its switch: used on an item already on, it turns it
	// off.
	static void On(const char *name)
	{
		SelectCell(name);
		Act(MENUBTN_A);
	}
	// Cells are found by their tooltip, not their text. Those without a tooltip are skipped, so
	// the empty cell can only be reached by moving on from a neighbour.
	static void SelectCell(const char *name)
	{
		for (int16_t i = 0; i < OPTIONS_GameplayItemsDef.itemcount; i++)
			if (const char *tip = OPTIONS_GameplayItemsDef.items[i].tooltip; tip && std::string(tip) == name)
			{
				itemOn = i;
				return;
			}
		FAIL() << "no cell " << name;
	}
};

TEST_F(ItemToggles, AllOffIsARingBoxGameAndOneItemOnEndsIt)
{
	EXPECT_EQ(currentMenu->previous, &OPTIONS_MainDef);
	On("Toggle All / Ring Box Only");
	for (const consvar_t &cv : cv_items)
		EXPECT_EQ(cv.value, 0) << cv.name;
	EXPECT_EQ(cv_thunderdome.value, 1);

	On("Banana");
	// Items are numbered from 1 and the switches from 0, so Banana, item 4, has index 3.
	EXPECT_EQ(cv_items[4 - 1].value, 1);
	EXPECT_EQ(cv_thunderdome.value, 0);
	// With one on, toggle-all turns every switch off again; a second press turns all on.
	On("Toggle All / Ring Box Only");
	EXPECT_EQ(cv_items[4 - 1].value, 0);
	On("Toggle All / Ring Box Only");
	for (const consvar_t &cv : cv_items)
		EXPECT_EQ(cv.value, 1) << cv.name;
	EXPECT_EQ(cv_thunderdome.value, 0);

	// The empty cell switches nothing and shakes for a second.
	On("Banana");
	SelectCell("Self-Propelled Bomb");
	itemOn = static_cast<int16_t>(itemOn + 1);
	Act(MENUBTN_A);
	EXPECT_EQ(cv_items[4 - 1].value, 0);
	EXPECT_GT(optionsmenu.shitsfree, 0);
}

TEST_F(ItemToggles, TheCursorWrapsRoundTheGridOfEightColumns)
{
	struct Step
	{
		int16_t from;
		int8_t vertical, horizontal;
		int16_t to;
	};
	// Cells are numbered down the columns, four to each: cell 5 is column 1, row 1, and a step
	// right adds 4 to give 9. Left from 1 wraps to column 7, row 1, which is 7 * 4 + 1 = 29. Up
	// and down stay in the column: 3 goes to 0, and 4 goes to 7.
	for (const Step &s : std::vector<Step>{{1, 0, -1, 29}, {0, 0, -1, 28}, {29, 0, 1, 1}, {30, 0, 1, 2}, {5, 0, 1, 9},
			 {3, 1, 0, 0}, {4, -1, 0, 7}, {6, -1, 0, 5}})
	{
		itemOn = s.from;
		Act(0, s.vertical, s.horizontal);
		EXPECT_EQ(itemOn, s.to) << "from " << s.from;
	}
}

} // namespace unity_menus_options_test
