// From "Local Play" to a round: the game-mode screens, the difficulty screen's
// toggles, the level filter and its walks, the cup grid and the round's start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "fixtures/picture_builder.h"
#include "game/g_game.h"
#include "game/g_demo.h"
#include "game/g_grandprix.h"
#include "game/g_records.h"
#include "game/m_cond.h"
#include "hud/hud_batch.h"
#include "game/map_flow_fixture.h"
#include "menu_fixture.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "menus/k_menu.h"
#include "menus/k_menu_screens.h"
#include "core/z_zone.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace
{

class LevelSelect : public MenuWorld
{
protected:
	LevelSelect() { M_NewGameDataStruct(); }

	// Maps R1.. of the type, each with a map lump, in cups of the given sizes, then loose maps.
	void LoadCups(const std::vector<int> &cups, int loose = 0, const std::string &extra = "", int tutorials = 0)
	{
		std::string vdl;
		std::vector<std::string> maps;
		int number = 0;
		const char *type = "Race";
		const auto add = [&]() {
			const std::string name = "R" + std::to_string(++number);
			vdl += "LEVEL " + name + "\nLEVELNAME = " + name + "\nTYPEOFLEVEL = " + type + "\nMENUFLAGS = 4\n\n";
			maps.push_back(name);
			return name;
		};
		std::string cupdefs;
		for (std::size_t c = 0; c < cups.size(); c++)
		{
			std::string list;
			for (int i = 0; i < cups[c]; i++)
				list += (i ? "," : "") + add();
			cupdefs += "CUP C" + std::to_string(c + 1) + "\n" + (list.empty() ? "" : "LEVELLIST = " + list + "\n") +
				"\n";
		}
		for (int i = 0; i < loose; i++)
			add();
		type = "Tutorial";
		for (int i = 0; i < tutorials; i++)
			add();
		log = LoadMapsArchive(Write("maps.pk3", MapsArchive(vdl + cupdefs + extra, maps)));
	}

	// An unlockable of the kind that is not unlocked yet (row index returned).
	static uint16_t LockedRow(int16_t type)
	{
		uint16_t row = 0;
		while (row < MAXUNLOCKABLES && unlockables[row].conditionset)
			row++;
		unlockables[row].conditionset = 1;
		unlockables[row].type = type;
		gamedata->unlocked[row] = false;
		return row;
	}

	// A row of the screen by its text, for asserting what shows.
	static bool Shown(const menudef_t &screen, const char *text)
	{
		for (int16_t i = 0; i < screen.itemcount; i++)
			if (screen.items[i].text && std::string(screen.items[i].text) == text)
				return (screen.items[i].status & MIK_MASK) != MIK_SPACER;
		return false;
	}

	// Enters the cup select of a match race (or a Grand Prix) from its difficulty screen.
	static void OpenLevels(bool grandprix)
	{
		G_SetGamestate(GS_MENU);
		M_StartControlPanel();
		M_SetupDifficultyOptions(!grandprix);
		M_SetupNextMenu(&PLAY_RaceDifficultyDef, true);
		itemOn = grandprix ? drace_cupselect : drace_mapselect;
		M_LevelSelectInit(itemOn);
		Settle();
	}
	// The screen change done at once, the players' repeat delays over.
	static void Settle()
	{
		menudef_t *to = const_cast<menudef_t *>(Screen());
		menutransition = {};
		if (to && to != currentMenu)
			M_SetupNextMenu(to, true);
		for (menuplayercmd_t &cmd : menucmd)
			cmd.delay = 0;
	}

	static std::string CupName(const cupheader_t *cup) { return cup ? cup->name : "(none)"; }
	// The screen the menu is on or on its way to.
	static const menudef_t *Screen()
	{
		return menutransition.tic != menutransition.target && menutransition.to ? menutransition.to : currentMenu;
	}
	static void ClearUnlockables()
	{
		for (unlockdef_t &row : unlockables)
			row.conditionset = 0, row.type = SECRET_NONE;
	}
};

TEST_F(LevelSelect, LocalPlayShowsTheModesThePartyMayPlay)
{
	struct Case
	{
		int players;
		bool modesOpen; // prisons, specials and time attack unlocked
		menudef_t *screen;
		bool battle, prisons, timeattack;
	};
	const Case cases[] = {
		{1, false, &PLAY_RaceGamemodesDef, false, false, false},
		{1, true, &PLAY_GamemodesDef, false, true, true},
		{2, true, &PLAY_GamemodesDef, true, false, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.players);
		M_ResetMenus();
		ClearUnlockables();
		if (!c.modesOpen)
			for (int16_t kind : {SECRET_PRISONBREAK, SECRET_SPECIALATTACK, SECRET_TIMEATTACK})
				LockedRow(kind);
		CV_StealthSetValue(&cv_splitplayers, c.players);
		OpenOn(&PLAY_MainDef);
		M_SetupGametypeMenu(0);
		EXPECT_EQ(Screen(), c.screen);
		EXPECT_EQ(Shown(PLAY_GamemodesDef, "Battle"), c.battle);
		EXPECT_EQ(Shown(PLAY_GamemodesDef, "Prisons"), c.prisons);
		EXPECT_EQ(Shown(PLAY_GamemodesDef, "Special"), c.prisons);
		M_SetupRaceMenu(-1);
		EXPECT_EQ(Shown(PLAY_RaceGamemodesDef, "Time Attack"), c.timeattack);
		// Back from the race modes leads where the player came from.
		if (c.screen == &PLAY_RaceGamemodesDef)
		{
			EXPECT_EQ(PLAY_RaceGamemodesDef.previous, &PLAY_MainDef);
		}
	}
}

TEST_F(LevelSelect, AToggleButtonFlashesFourTicsAndSwallowsInputMeanwhile)
{
	ClearUnlockables();
	OpenOn(&PLAY_RaceGamemodesDef);
	M_SetupDifficultyOptions(true);
	M_SetupNextMenu(&PLAY_RaceDifficultyDef, true);
	CV_StealthSetValue(&cv_dummygpencore, 0);
	g_time.time = 100;
	menucmd[0].buttons = MENUBTN_Z;
	menucmd[0].buttonsheld = 0;
	EXPECT_TRUE(M_DifficultyInput(0));
	EXPECT_EQ(g_drace_timer.item, drace_encore);
	// Any input during the flash is taken by it.
	menucmd[0].buttons = MENUBTN_A;
	EXPECT_TRUE(M_DifficultyInput(0));
	g_time.time = 103;
	M_DifficultyTick();
	EXPECT_EQ(cv_dummygpencore.value, 0) << "three tics are not enough";
	g_time.time = 104;
	M_DifficultyTick();
	EXPECT_EQ(cv_dummygpencore.value, 1);
	EXPECT_EQ(g_drace_timer.item, -1);
	// With no button of a toggle pressed the framework takes the input.
	menucmd[0].buttons = MENUBTN_A;
	EXPECT_FALSE(M_DifficultyInput(0));
	// Locked encore hides its button: Z does nothing.
	LockedRow(SECRET_ENCORE);
	M_SetupDifficultyOptions(true);
	menucmd[0].buttons = MENUBTN_Z;
	EXPECT_FALSE(M_DifficultyInput(0));
}

TEST_F(LevelSelect, TheDifficultyTooltipFollowsTheDifficulty)
{
	CV_Set(&cv_dummygpdifficulty, "Master");
	EXPECT_NE(std::string(PLAY_RaceDifficulty[drace_gpdifficulty].tooltip).find("lunatics"), std::string::npos);
	CV_Set(&cv_dummygpdifficulty, "Relaxed");
	EXPECT_NE(std::string(PLAY_RaceDifficulty[drace_gpdifficulty].tooltip).find("Gear 1"), std::string::npos);
}

TEST_F(LevelSelect, ThePagesHoldSevenCupsWhenTheSecondRowIsLocked)
{
	LoadCups(std::vector<int>(9, 1));
	// Cups with ids 7..13 are the second row; one of them locked keeps it locked.
	cupheader_t *cup = kartcupheaders;
	for (int i = 0; i < 7; i++)
		cup = cup->next;
	cup->lockcache = LockedRow(SECRET_CUP);
	ASSERT_TRUE(M_CupSecondRowLocked());
	OpenLevels(true);
	ASSERT_EQ(Screen(), &PLAY_CupSelectDef);
	EXPECT_EQ(cupgrid.numpages, 2);
	EXPECT_EQ(CupName(cupgrid.builtgrid[6]), "C7");
	EXPECT_EQ(cupgrid.builtgrid[7], nullptr) << "the second row stays empty";
	EXPECT_EQ(CupName(cupgrid.builtgrid[14]), "C8");
	// Up and down do nothing with the second row locked.
	menucmd[0].vertical = 1;
	M_CupSelectHandler(-1);
	EXPECT_EQ(cupgrid.y, 0);
	menucmd[0].vertical = 0;

	// C8 is shown although locked; confirming it fails.
	cupgrid.pageno = 1;
	cupgrid.x = 0;
	CallTrace_Start();
	yrvo::test::RecordSounds();
	menucmd[0].buttons = MENUBTN_A;
	menucmd[0].buttonsheld = 0;
	M_CupSelectHandler(-1);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{515});
	EXPECT_EQ(Screen(), &PLAY_CupSelectDef);
}

TEST_F(LevelSelect, CupSwitchingOnTheLevelListWrapsAndSkipsEmptySlots)
{
	LoadCups({1, 2, 0, 1});
	OpenLevels(false);
	ASSERT_EQ(Screen(), &PLAY_CupSelectDef);
	cupgrid.x = 1; // C2
	menucmd[0].buttons = MENUBTN_A;
	M_CupSelectHandler(-1);
	ASSERT_EQ(Screen(), &PLAY_LevelSelectDef);
	Settle();
	EXPECT_EQ(levellist.mapcount, 2);
	levellist.cursor = 1;
	menucmd[0].buttons = 0;

	std::vector<std::string> seen;
	for (int i = 0; i < 4; i++)
	{
		ASSERT_TRUE(M_LevelSelectCupSwitch(true, false));
		seen.push_back(CupName(levellist.levelsearch.cup));
	}
	// C3 has no maps; the lost-and-found cup holds none either.
	EXPECT_EQ(seen, (std::vector<std::string>{"C4", "C1", "C2", "C4"}));
	EXPECT_EQ(levellist.cursor, 0) << "the cursor is kept inside the smaller cup";
	ASSERT_TRUE(M_LevelSelectCupSwitch(false, false));
	EXPECT_EQ(CupName(levellist.levelsearch.cup), "C2");
	// Time attack wants two maps: only C2 qualifies, so nothing moves.
	EXPECT_FALSE(M_LevelSelectCupSwitch(true, true));
}

TEST_F(LevelSelect, AMatchRaceStartsWithItsGearAndBots)
{
	struct Case
	{
		int dummyspeed;
		const char *gear;
	};
	const Case cases[] = {{0, "Gear 1"}, {1, "Auto Gear"}, {2, "Gear 3"}};
	LoadCups({2});
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.gear);
		OpenLevels(false);
		menucmd[0].buttons = MENUBTN_A;
		M_CupSelectHandler(-1);
		ASSERT_EQ(Screen(), &PLAY_LevelSelectDef);
		Settle();
		CV_StealthSetValue(&cv_dummykartspeed, c.dummyspeed);
		CV_StealthSet(&cv_dummymatchbots, "Lv.5");
		M_LevelSelected(1, true);
		EXPECT_STREQ(cv_kartspeed.string, c.gear);
		EXPECT_STREQ(cv_kartbot.string, "Lv.5");
		EXPECT_EQ(levellist.choosemap, G_MapNumber("R2"));
		EXPECT_FALSE(menuactive);
		EXPECT_EQ(restoreMenu, &PLAY_LevelSelectDef);
		EXPECT_FALSE(grandprixinfo.gp);
		M_ResetMenus();
	}
}

TEST_F(LevelSelect, AGrandPrixQueuesItsCupOrRefusesACupOfNoMaps)
{
	LoadCups({3, 0});
	OpenLevels(true);
	CV_StealthSetValue(&cv_dummygpdifficulty, 3);
	menucmd[0].buttons = MENUBTN_A;
	M_CupSelectHandler(-1);
	EXPECT_TRUE(grandprixinfo.gp);
	EXPECT_EQ(grandprixinfo.gamespeed, 2);
	EXPECT_TRUE(grandprixinfo.masterbots);
	EXPECT_EQ(roundqueue.size, 3);
	EXPECT_EQ(restoreMenu, &PLAY_CupSelectDef);

	// A cup whose maps all dropped out is told, not fatal.
	M_ResetMenus();
	OpenLevels(true);
	levellist.levelsearch.cup = kartcupheaders->next;
	CallTrace_Start();
	yrvo::test::RecordSounds();
	M_StartCup(255);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{515});
	EXPECT_STREQ(menumessage.header, "Offline Play");
	EXPECT_FALSE(grandprixinfo.gp);
}

TEST_F(LevelSelect, NoLevelsTellsTheModeAndABadModeWarns)
{
	OpenLevels(false);
	EXPECT_STREQ(menumessage.header, "Offline Play");
	EXPECT_NE(std::string(menumessage.message).find("Race"), std::string::npos);
	menumessage = {};
	menuitem_t bad[] = {{MIK_CALL | MID_TEXT, "x", nullptr, nullptr, M_LevelSelectInit, 7, 0}};
	menudef_t screen{1, nullptr, 0, bad};
	currentMenu = &screen;
	itemOn = 0;
	const std::string printed = yrvo::test::Captured([] { M_LevelSelectInit(0); });
	EXPECT_NE(printed.find("Bad level select init"), std::string::npos);
	EXPECT_FALSE(menumessage.active);
}

TEST_F(LevelSelect, TheTutorialListStartsAtTheFirstUnbeatenOne)
{
	LoadCups({}, 0, "", 3);
	for (const char *map : {"R1", "R2"})
		mapheaderinfo[G_MapNumber(map)]->records.mapvisited = MV_VISITED | MV_BEATEN;
	levellist.levelsearch.checklocked = true;
	G_SetGamestate(GS_MENU);
	M_StartControlPanel();
	ASSERT_TRUE(M_LevelListFromGametype(GT_TUTORIAL));
	EXPECT_EQ(Screen(), &PLAY_LevelSelectDef);
	EXPECT_EQ(levellist.mapcount, 3);
	EXPECT_EQ(levellist.cursor, 2);
}

TEST_F(LevelSelect, TheGameFlowsFirstMapWalksTheCupsSlots)
{
	LoadCups({0, 2}, 1);
	// The first cup of maps is C2; its first map is R1.
	EXPECT_EQ(G_GetFirstMapOfGametype(0), G_MapNumber("R1"));
	mapheaderinfo[G_MapNumber("R1")]->menuflags |= LF2_HIDEINMENU;
	EXPECT_EQ(G_GetFirstMapOfGametype(0), G_MapNumber("R2"));
	// A cup slot past the map table is skipped, never read.
	kartcupheaders->next->cachedlevels[0] = 30000;
	EXPECT_EQ(G_GetFirstMapOfGametype(0), G_MapNumber("R2"));
}

// A match race's grid ends with the lost-and-found cup, which lists only the
// maps of no cup; a Grand Prix has none.
TEST_F(LevelSelect, TheLostAndFoundCupHoldsOnlyTheMapsOfNoCup)
{
	LoadCups({2, 1}, 2);
	OpenLevels(false);
	ASSERT_EQ(Screen(), &PLAY_CupSelectDef);
	ASSERT_GE(cupgrid.builtgrid.size(), 3u);
	EXPECT_EQ(CupName(cupgrid.builtgrid[1]), "C2");
	ASSERT_EQ(cupgrid.builtgrid[2], &dummy_lostandfound);
	levelsearch_t search = levellist.levelsearch;
	search.cup = &dummy_lostandfound;
	std::vector<uint16_t> listed;
	uint8_t slot = 0;
	for (uint16_t map = M_GetFirstLevelInList(&slot, &search); map != NEXTMAP_INVALID;
		 map = M_GetNextLevelInList(map, &slot, &search))
		listed.push_back(map);
	EXPECT_EQ(listed,
		(std::vector<uint16_t>{static_cast<uint16_t>(G_MapNumber("R4")), static_cast<uint16_t>(G_MapNumber("R5"))}));

	M_ResetMenus();
	OpenLevels(true);
	for (const cupheader_t *cup : cupgrid.builtgrid)
		EXPECT_NE(cup, &dummy_lostandfound);
}

TEST_F(LevelSelect, TheGameplayModeNamesTheGearOrTheDifficulty)
{
	struct Case
	{
		bool gp, masterbots, fourth;
		uint8_t speed;
		const char *text;
	};
	const Case cases[] = {
		{false, false, false, 0, "Gear 1"},
		{false, false, false, 2, "Gear 3"},
		{false, false, true, 2, "4th Gear!"},
		{true, false, false, 0, "Relaxed"},
		{true, false, false, 1, "Intense"},
		{true, false, false, 2, "Vicious"},
		{true, true, false, 2, "Master"},
	};
	for (const Case &c : cases)
	{
		grandprixinfo.gp = c.gp;
		grandprixinfo.masterbots = c.masterbots;
		grandprixinfo.gamespeed = gamespeed = c.speed;
		CV_StealthSetValue(&cv_4thgear, c.fourth);
		EXPECT_STREQ(M_GetGameplayMode(), c.text);
	}
}

TEST_F(LevelSelect, TheMenuGametypeStepsOverTheHiddenRulesAndWraps)
{
	// Battle takes a hidden rule for this test: race and the rest remain.
	const uint32_t battle = gametypes[1]->rules;
	gametypes[1]->rules |= GTR_BOSS;
	menugametype = 0;
	M_NextMenuGametype(MENUGAMETYPE_HIDDENRULES);
	EXPECT_NE(menugametype, 1);
	menugametype = 0;
	M_PrevMenuGametype(MENUGAMETYPE_HIDDENRULES);
	const int16_t last = menugametype;
	M_NextMenuGametype(MENUGAMETYPE_HIDDENRULES);
	EXPECT_EQ(menugametype, 0) << "forward from the last shown type wraps to race, from " << last;
	// A mask that hides everything leaves the walk where it started.
	menugametype = 0;
	M_NextMenuGametype(0xFFFFFFFFu);
	EXPECT_EQ(menugametype, 0);
	gametypes[1]->rules = battle;
}

// ---------------------------------------------------------------- time attack

// The time-attack screen of a cup's map, its replay files under a scratch home.
class TimeAttack : public LevelSelect
{
protected:
	void SetUp() override
	{
		LoadCups({2, 2});
		CV_StealthSet(&cv_skin[0], "bolzan");
		G_SetGamestate(GS_MENU);
		M_StartControlPanel();
		levellist.levelsearch.timeattack = true;
		levellist.levelsearch.grandprix = false;
		levellist.levelsearch.checklocked = false;
		ASSERT_TRUE(M_LevelListFromGametype(0));
	}
	void TearDown() override
	{
		CV_StealthSet(&cv_dummyspbattack, "Off");
		CV_StealthSet(&cv_skin[0], cv_skin[0].defaultvalue);
		LevelSelect::TearDown();
	}
	// Chooses the cup in grid slot `slot` and its map at `cursor`.
	static void Choose(int slot, int16_t cursor)
	{
		cupgrid.pageno = 0;
		cupgrid.x = static_cast<int8_t>(slot % CUPMENU_COLUMNS);
		cupgrid.y = static_cast<int8_t>(slot / CUPMENU_COLUMNS);
		levellist.levelsearch.cup = cupgrid.builtgrid[slot];
		levellist.mapcount = static_cast<int16_t>(M_CountLevelsToShowInList(&levellist.levelsearch));
		levellist.cursor = cursor;
		M_LevelSelected(cursor, true);
		Settle();
	}
	static std::string Kept(const char *character, bool spb, const char *kind, const std::string &bytes = "replay")
	{
		const std::string path = G_AttackReplayPath(static_cast<int16_t>(levellist.choosemap + 1), character, spb,
			kind);
		std::ofstream(path, std::ios::binary) << bytes;
		return path;
	}
	static std::string Read(const std::string &path)
	{
		std::ifstream in(path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(in), {});
	}
};

TEST_F(TimeAttack, TheRowsFollowTheReplayFiles)
{
	Choose(0, 0);
	ASSERT_EQ(currentMenu, &PLAY_TimeAttackDef);
	EXPECT_FALSE(Shown(PLAY_TimeAttackDef, "Replay..."));
	EXPECT_FALSE(Shown(PLAY_TimeAttackDef, "Guest..."));
	EXPECT_TRUE(Shown(PLAY_TimeAttackDef, "Ghosts...")) << "always offered";
	EXPECT_STREQ(PLAY_TimeAttackDef.items[itemOn].text, "Start");

	const std::string last = Kept("bolzan", false, "last", "my last run");
	EXPECT_NE(last.find("/media/replay/quelvarine/R1-bolzan-last.lmp"), std::string::npos) << last;
	M_PrepareTimeAttack(0);
	EXPECT_TRUE(Shown(PLAY_TimeAttackDef, "Replay..."));
	EXPECT_TRUE(Shown(PLAY_TAReplayDef, "Replay Last"));
	EXPECT_FALSE(Shown(PLAY_TAReplayDef, "Replay Best Time"));
	EXPECT_FALSE(Shown(PLAY_TAReplayDef, "Replay Guest"));

	// The guest slot: copied at once while empty, asked first when it holds one.
	itemOn = 3;
	PLAY_TAReplayGuestDef.items[3].action.routine(3);
	const std::string guest = G_AttackReplayPath(1, nullptr, false, "guest");
	EXPECT_NE(guest.find("/R1-guest.lmp"), std::string::npos) << guest;
	EXPECT_EQ(Read(guest), "my last run");
	EXPECT_TRUE(Shown(PLAY_TAReplayDef, "Replay Guest"));
	Kept("bolzan", false, "last", "a newer run");
	M_SetupNextMenu(&PLAY_TAReplayGuestDef, true);
	PLAY_TAReplayGuestDef.items[3].action.routine(3);
	ASSERT_TRUE(menumessage.active);
	EXPECT_NE(std::string(menumessage.message).find("overwrite"), std::string::npos) << menumessage.message;
	EXPECT_EQ(Read(guest), "my last run") << "not before the answer";
	M_WriteGuestReplay(1);
	EXPECT_EQ(Read(guest), "a newer run");

	std::remove(last.c_str());
	M_PrepareTimeAttack(0);
	TA_GuestReplay_Str = "last";
	M_WriteGuestReplay(1);
	EXPECT_NE(std::string(menumessage.message).find("Replay to copy no longer exists!"), std::string::npos);
	EXPECT_EQ(Read(guest), "a newer run") << "nothing changes";
}

// As at a fresh start, after the engine's reset too: Back from the replay list
// goes to the course's time-attack screen, not out of the menus.
TEST_F(TimeAttack, BackFromTheReplayListReturnsToTheCourse)
{
	Choose(0, 0);
	M_SetupNextMenu(&PLAY_TAReplayDef, true);
	M_GoBack(0);
	Settle();
	EXPECT_EQ(currentMenu, &PLAY_TimeAttackDef);
}

TEST_F(TimeAttack, SpbAttackKeepsItsOwnReplays)
{
	Choose(0, 0);
	Kept("bolzan", true, "time-best");
	M_PrepareTimeAttack(0);
	EXPECT_FALSE(Shown(PLAY_TAReplayDef, "Replay Best Time")) << "time attack does not see SPB runs";
	// The map's one staff ghost is offered in time attack only.
	mapheader_t &header = *mapheaderinfo[levellist.choosemap];
	header.staffghosts = static_cast<staffbrief_t **>(Z_Realloc(nullptr, sizeof(staffbrief_t *), ZT_STATIC, nullptr));
	header.staffghosts[0] = static_cast<staffbrief_t *>(Z_Calloc(sizeof(staffbrief_t), ZT_STATIC, nullptr));
	header.staffghostcount = header.staffghostcapacity = 1;
	CV_SPBAttackChanged();
	EXPECT_TRUE(Shown(PLAY_TAReplayDef, "Replay Staff"));
	CV_StealthSet(&cv_dummyspbattack, "On");
	CV_SPBAttackChanged();
	EXPECT_TRUE(Shown(PLAY_TAReplayDef, "Replay Best Time"));
	EXPECT_FALSE(Shown(PLAY_TAReplayDef, "Replay Staff"));

	// A character name that is no plain file name makes no path: nothing is
	// offered, and no replay path is made, with a line that says why. (A run
	// started from here takes a character that exists: the player's settings
	// are checked as the round starts.)
	CV_StealthSet(&cv_skin[0], "../up");
	CV_SPBAttackChanged();
	EXPECT_FALSE(Shown(PLAY_TAReplayDef, "Replay Best Time"));
	std::string path = "unchanged";
	const std::string printed = yrvo::test::Captured(
		[&] { path = G_AttackReplayPath(levellist.choosemap + 1, "../up", true, "last"); });
	EXPECT_EQ(path, "");
	EXPECT_NE(printed.find("\"../up\" can't be part of a replay path"), std::string::npos) << printed;
}

TEST_F(TimeAttack, LeftOnACupsFirstCourseGoesToThePreviousCupsLast)
{
	Choose(1, 0);
	const cupheader_t *second = levellist.levelsearch.cup;
	menucmd[0] = {};
	menucmd[0].horizontal = -1;
	ASSERT_TRUE(PLAY_TimeAttackDef.inputroutine(-1));
	EXPECT_NE(levellist.levelsearch.cup, second);
	EXPECT_EQ(CupName(levellist.levelsearch.cup), "C1");
	EXPECT_EQ(levellist.cursor, 1) << "its last course";
	EXPECT_STREQ(G_BuildMapName(levellist.choosemap + 1), "R2");
	EXPECT_EQ(itemOn, 4);
	menucmd[0].horizontal = 1;
	PLAY_TimeAttackDef.inputroutine(-1);
	EXPECT_EQ(CupName(levellist.levelsearch.cup), "C2");
	EXPECT_EQ(levellist.cursor, 0);
}

// A replay that is no replay is refused with a box; "Delete Guest" asks first and
// then goes with the guest replay; a run started without "autorecord" deletes the
// course's stale last replay and records none.
TEST_F(TimeAttack, ABadReplayIsRefusedTheGuestDeletedAndAStaleLastRunDropped)
{
	Choose(0, 0);
	const std::string last = Kept("bolzan", false, "last", "not a replay");
	const std::string guest = Kept(nullptr, false, "guest", "a guest");
	M_PrepareTimeAttack(0);
	std::string printed = yrvo::test::Captured([] { PLAY_TAReplayDef.items[3].action.routine(3); });
	ASSERT_TRUE(menumessage.active) << printed;
	EXPECT_STREQ(menumessage.header, "Invalid Replay");
	EXPECT_FALSE(demo.playback);
	M_StopMessage(0);

	ASSERT_TRUE(Shown(PLAY_TAReplayGuestDef, "Delete Guest"));
	PLAY_TAReplayGuestDef.items[5].action.routine(5);
	ASSERT_TRUE(menumessage.active);
	EXPECT_NE(std::string(menumessage.message).find("delete the guest"), std::string::npos) << menumessage.message;
	EXPECT_TRUE(std::filesystem::exists(guest)) << "not before the answer";
	M_WriteGuestReplay(1);
	EXPECT_FALSE(std::filesystem::exists(guest));
	EXPECT_FALSE(Shown(PLAY_TAReplayGuestDef, "Delete Guest"));
	EXPECT_EQ(currentMenu, &PLAY_TimeAttackDef);

	CV_StealthSet(&cv_autorecord, "Off");
	printed = yrvo::test::Captured([] { M_StartTimeAttack(0); });
	EXPECT_FALSE(std::filesystem::exists(last)) << printed;
	EXPECT_FALSE(demo.recording);
	EXPECT_EQ(restoreMenu, &PLAY_TimeAttackDef);
	EXPECT_EQ(modeattacking, 3) << "time and best lap on a course of more than one lap";
	CV_StealthSet(&cv_autorecord, cv_autorecord.defaultvalue);
	modeattacking = 0;
	M_ResetMenus();
}

// The screen as drawn: the cursor beside the selected row (rows from y 140 on
// the main screen, 80 on the others, a row with a value line taking 20), the
// SPB mark beside the best time, which moves up on a one-lap course, and the
// staff ghost's line. Text is read from a font whose every glyph is a picture
// of its own.
class TimeAttackDrawing : public TimeAttack
{
protected:
	void SetUp() override
	{
		TimeAttack::SetUp();
		yrvo::fixtures::WadBuilder wad;
		for (const char *name : {"M_CURSOR", "K_SPBATK"})
			wad.Lump(name, yrvo::fixtures::SolidPatch(16, 12));
		yrvo::test::Captured([&] { W_InitFile(Write("pictures.wad", wad.Build()).c_str(), false, true); });
		for (const char *name : {"M_CURSOR", "K_SPBATK"})
			names[W_CachePatchName(name, ZT_CACHE)] = name;
		for (std::size_t c = 0; c < glyphs.size(); c++)
		{
			glyphs[c].width = 6;
			glyphs[c].height = 8;
			table[c] = &glyphs[c];
			const char code = static_cast<char>(kFirstGlyph + c);
			names[&glyphs[c]] = std::string(1, code == '\x1C' ? '<' : code == '\x1D' ? '>' : code);
		}
		font = {table.data(), kFirstGlyph, static_cast<uint8_t>(glyphs.size())};
	}
	void TearDown() override
	{
		M_ResetTimeAttack();
		CV_StealthSet(&cv_dummystaff, cv_dummystaff.defaultvalue);
		TimeAttack::TearDown();
	}

	// The pictures drawn, "NAME@x,y", with the text of each line as one entry "text@x,y".
	std::vector<std::string> Drawn()
	{
		yrvo::test::Scoped<int32_t> width(vid.width, 320), height(vid.height, 200);
		yrvo::test::Scoped<const font_t *(*)(int32_t)> hook(v_hooks.font,
			[](int32_t) -> const font_t * { return current; });
		yrvo::test::Scoped<const font_t *> use(current, &font);
		yrvo::test::Scoped<uint32_t> time(g_time.time, 0);       // the cursor's resting place
		yrvo::test::Scoped<int16_t> wobble(skullAnimCounter, 1); // and the arrows'
		V_Recalc();
		std::vector<std::string> drawn = yrvo::test::DrawnPictures(names, [] { M_DrawTimeAttack(); });
		V_Recalc();
		return JoinText(drawn);
	}

	std::vector<std::string> StaffLines(const std::vector<std::string> &drawn)
	{
		std::vector<std::string> lines;
		for (const std::string &entry : drawn)
			if (entry.find("Invalid") != std::string::npos || entry.find(" - Ann") != std::string::npos)
				lines.push_back(entry);
		return lines;
	}

	static void AddStaffGhosts(uint8_t count, bool brief)
	{
		mapheader_t &header = *mapheaderinfo[levellist.choosemap];
		header.staffghosts = static_cast<staffbrief_t **>(
			Z_Realloc(nullptr, count * sizeof(staffbrief_t *), ZT_STATIC, nullptr));
		for (uint8_t g = 0; g < count; g++)
		{
			header.staffghosts[g] = nullptr;
			if (brief)
			{
				header.staffghosts[g] = static_cast<staffbrief_t *>(Z_Calloc(sizeof(staffbrief_t), ZT_STATIC, nullptr));
				std::snprintf(header.staffghosts[g]->name, sizeof header.staffghosts[g]->name, "Ann");
			}
		}
		header.staffghostcount = header.staffghostcapacity = count;
	}

private:
	static constexpr uint8_t kFirstGlyph = 0x1C; // the arrows, read as "<" and ">"

	// Consecutive glyphs on one line become one text entry.
	static std::vector<std::string> JoinText(const std::vector<std::string> &drawn)
	{
		std::vector<std::string> out;
		std::map<int, std::vector<std::pair<int, char>>> lines;
		for (const std::string &entry : drawn)
		{
			const std::size_t at = entry.find('@');
			const std::string name = entry.substr(0, at);
			int x = 0, y = 0;
			std::sscanf(entry.c_str() + at + 1, "%d,%d", &x, &y);
			if (name.size() == 1)
				lines[y].push_back({x, name[0]});
			else
				out.push_back(entry);
		}
		for (auto &[y, glyphsOnLine] : lines)
		{
			std::sort(glyphsOnLine.begin(), glyphsOnLine.end());
			std::string text;
			int startx = glyphsOnLine.front().first, last = startx - 100;
			for (const auto &[x, c] : glyphsOnLine)
			{
				if (x - last > 24)
				{
					if (!text.empty())
						out.push_back(text + "@" + std::to_string(startx) + "," + std::to_string(y));
					text.clear();
					startx = x;
				}
				text += c;
				last = x;
			}
			out.push_back(text + "@" + std::to_string(startx) + "," + std::to_string(y));
		}
		return out;
	}

	std::map<const patch_t *, std::string> names;
	std::array<patch_t, 99> glyphs{};
	std::array<patch_t *, 99> table{};
	static inline font_t font{};
	static inline const font_t *current = nullptr;
};

TEST_F(TimeAttackDrawing, TheCursorRowsRecordsAndStaffLine)
{
	using testing::Contains;
	using testing::ElementsAre;
	using testing::MatchesRegex;
	Choose(0, 0);
	ASSERT_EQ(currentMenu, &PLAY_TimeAttackDef);
	// No replays: "Ghosts..." at 140, a gap, then "Start" at 160, the last row, right-aligned at 304 (its 22
	// pixels in the fixture's font), under the cursor 24 pixels left of its label.
	std::vector<std::string> drawn = Drawn();
	EXPECT_THAT(drawn, Contains("Start@282,160")) << testing::PrintToString(drawn);
	EXPECT_THAT(drawn, Contains("M_CURSOR@258,160"));
	EXPECT_THAT(drawn, Contains("Ghosts...@165,140"));
	EXPECT_THAT(drawn, Contains(MatchesRegex("BEST LAP:@2[0-9][0-9],82")));
	EXPECT_THAT(drawn, Contains(MatchesRegex("BEST TIME:@2[0-9][0-9],112"))) << "below the best lap";

	// SPB attack: its mark beside the best time, up at 97 on a one-lap course.
	CV_StealthSet(&cv_dummyspbattack, "On");
	EXPECT_THAT(Drawn(), Contains("K_SPBATK@169,111"));
	mapheaderinfo[levellist.choosemap]->numlaps = 1;
	drawn = Drawn();
	EXPECT_THAT(drawn, Contains("K_SPBATK@169,96"));
	EXPECT_THAT(drawn, Contains(MatchesRegex("BEST TIME:@2[0-9][0-9],97")));
	EXPECT_THAT(drawn, testing::Not(Contains(testing::HasSubstr("LAP:"))));
	CV_StealthSet(&cv_dummyspbattack, "Off");

	// The replay screen on "Replay Staff": the ghost numbered with its ordinal on a value line 10 lower,
	// between arrows when there is more than one to choose.
	AddStaffGhosts(3, true);
	M_PrepareTimeAttack(0);
	M_SetupNextMenu(&PLAY_TAReplayDef, true);
	itemOn = 6;
	for (const auto &[ghost, line] : std::vector<std::pair<int, std::string>>{{0, "<1st - Ann>@167,100"},
			 {1, "<2nd - Ann>@167,100"}, {2, "<3rd - Ann>@167,100"}})
	{
		CV_StealthSetValue(&cv_dummystaff, ghost);
		drawn = Drawn();
		EXPECT_THAT(drawn, Contains("M_CURSOR@141,90")) << testing::PrintToString(drawn);
		EXPECT_THAT(StaffLines(drawn), ElementsAre(line)) << ghost;
	}
	EXPECT_THAT(drawn, Contains(MatchesRegex("Back@2[0-9][0-9],120")))
		<< "right-aligned, after the 20 of the staff row";
	AddStaffGhosts(1, true);
	M_PrepareTimeAttack(0);
	EXPECT_THAT(StaffLines(Drawn()), ElementsAre("1st - Ann@177,100")) << "one ghost: no arrows";
	// A ghost without its brief, and a number past the map's ghosts.
	AddStaffGhosts(2, false);
	M_PrepareTimeAttack(0);
	CV_StealthSetValue(&cv_dummystaff, 1);
	EXPECT_THAT(StaffLines(Drawn()), ElementsAre("<2 - Invalid brief>@167,100"));
	cv_dummystaff.value = 4;
	EXPECT_THAT(StaffLines(Drawn()), ElementsAre("<5 - Invalid ID>@167,100"));
}

} // namespace
