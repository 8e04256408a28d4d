// The extras: the extras column with its locked rows and password, the
// challenge grid's cursor, reveals and key spending, the statistics pages,
// the sound test's deck, the manual pages and the wrong-warp screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "audio/music.h"
#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "fixtures/archive_builder.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/m_cond.h"
#include "menu_fixture.h"
#include "info/info_gametypes.h"
#include "menus/k_menu_extras.h"
#include "menus/k_menu_screens.h"
#include "resources/dehacked.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "resources/p_mapheader.h"

namespace unity_menus_extras_test
{
namespace
{
// Sound numbers as Sounds() returns them. In the tests below kBeep comes with a cursor move or a
// turned page, kSoftBounce with a refused key hold or one let go too early.
constexpr int32_t kBeep = 413, kSoftBounce = 445;

// One menu tic with player 1's buttons as given (held: the tic before's).
void Tic(uint32_t buttons = 0, uint32_t held = 0, int8_t vertical = 0, int8_t horizontal = 0)
{
	// The command is rebuilt from zero each time, so nothing pressed in one call leaks into the
	// next. A button set in buttons but not in held reads as a fresh press.
	menucmd[0] = {};
	menucmd[0].buttons = buttons;
	menucmd[0].buttonsheld = held;
	menucmd[0].vertical = vertical;
	menucmd[0].horizontal = horizontal;
	M_Ticker();
}

class Extras : public MenuWorld
{
protected:
	// The game data struct must exist before the next line writes through its pointer.
	Extras()
	{
		M_NewGameDataStruct();
		gamedata->gonerlevel = GDGONER_DONE;
	}
	// Runs definition text through the dehacked loader and swallows what it prints. Conditions and
	// unlockables are numbered from 1 in the text but from 0 in the arrays: UNLOCKABLE 1 is
	// gamedata->unlocked[0].
	static void Define(const std::string &text)
	{
		yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// Opens the extras column from the main menu. The ASSERT leaves just this helper when it
	// fails, not the calling test. The transition is cleared last, so that a test can send input
	// on its next tic.
	static void OpenExtras()
	{
		OpenOn(&MainDef);
		itemOn = 1;
		M_InitExtras(0);
		ASSERT_EQ(currentMenu, &EXTRAS_MainDef);
		menutransition = {};
	}
};

TEST_F(Extras, LockedRowsAndTheCursorsFirstPlace)
{
	// All three rows hang on condition set 1, and nothing is marked in gamedata->unlocked, so all
	// three stay closed.
	Define("CONDITIONSET 1\nCONDITION1 = CREDITS\n\n"
		   "UNLOCKABLE 1\nTYPE = ADDONS\nCONDITIONSET = 1\n\nUNLOCKABLE 2\nTYPE = SOUNDTEST\nCONDITIONSET = 1\n\n"
		   "UNLOCKABLE 3\nTYPE = BLZTV\nCONDITIONSET = 1\n");
	OpenExtras();
	EXPECT_EQ(itemOn, EXTRAS_CHALLENGES) << "add-ons are locked: the cursor starts on Challenges";
	EXPECT_STREQ(EXTRAS_Main[EXTRAS_ADDONS].text, "???");
	EXPECT_STREQ(EXTRAS_Main[EXTRAS_ADDONS].tooltip, "???");
	EXPECT_TRUE(M_ExtrasRowLocked(EXTRAS_Main[EXTRAS_TUTORIAL])) << "no tutorial maps";
	EXPECT_TRUE(M_ExtrasRowLocked(EXTRAS_Main[EXTRAS_BLZTV]));
	EXPECT_TRUE(M_ExtrasRowLocked(EXTRAS_Main[EXTRAS_SOUNDTEST]));
	EXPECT_FALSE(M_ExtrasRowLocked(EXTRAS_Main[EXTRAS_STATISTICS]));

	// Confirming a locked row does nothing and plays nothing.
	itemOn = EXTRAS_BLZTV;
	// Recording starts right before the press, so an empty list speaks for this one tic.
	yrvo::test::RecordSounds();
	Tic(MENUBTN_A);
	EXPECT_EQ(currentMenu, &EXTRAS_MainDef);
	EXPECT_TRUE(Sounds().empty());
}

TEST_F(Extras, UnlockedRowsOpenAndATutorialMapOpensItsRow)
{
	Define("CONDITIONSET 1\nCONDITION1 = CREDITS\n\n"
		   "UNLOCKABLE 1\nTYPE = ADDONS\nCONDITIONSET = 1\n\nUNLOCKABLE 2\nTYPE = SOUNDTEST\nCONDITIONSET = 1\n\n"
		   "UNLOCKABLE 3\nTYPE = BLZTV\nCONDITIONSET = 1\n");
	// The third unlockable, the BLZTV one, stays closed on purpose: the last check shows that
	// opening two rows doesn't open their neighbour.
	gamedata->unlocked[0] = gamedata->unlocked[1] = true;
	// The new header goes into the slot numbered by the old count, and the count then grows by
	// one, which is why the next lines reach it at nummapheaders - 1.
	P_AllocMapHeader(static_cast<int16_t>(nummapheaders));
	mapheaderinfo[nummapheaders - 1]->typeoflevel = TOL_TUTORIAL;
	mapheaderinfo[nummapheaders - 1]->maplump = 0;
	OpenExtras();
	EXPECT_EQ(itemOn, EXTRAS_ADDONS);
	EXPECT_STREQ(EXTRAS_Main[EXTRAS_ADDONS].text, "Addons");
	EXPECT_STREQ(EXTRAS_Main[EXTRAS_SOUNDTEST].text, "Stereo Mode");
	EXPECT_FALSE(M_ExtrasRowLocked(EXTRAS_Main[EXTRAS_TUTORIAL])) << "a map of the tutorial gametype";
	EXPECT_TRUE(M_ExtrasRowLocked(EXTRAS_Main[EXTRAS_BLZTV]));
}

// The engine's reset leaves the screens as a fresh start does: Back from the
// extras goes to the main menu in every test, not only in a run's first.
TEST_F(Extras, BackReturnsToTheMainMenu)
{
	OpenExtras();
	M_GoBack(0);
	EXPECT_EQ(currentMenu, &MainDef);
}

TEST_F(Extras, MovesScrollTheColumnAndWrapsByTheWholeColumn)
{
	OpenExtras();
	itemOn = 0;
	yrvo::test::RecordSounds();
	// Up from row 0 wraps to the last of the 9 rows. The single step gives -48 and the wrap adds
	// the whole column, 48 x 9 = 432, which leaves 384.
	Tic(0, 0, -1);
	EXPECT_EQ(itemOn, EXTRAS_CREDITS);
	EXPECT_EQ(extrasmenu.move_offset, 384) << "-48 + 48 x 9";
	EXPECT_EQ(Sounds(), std::vector<int32_t>{kBeep});
	Tic(0, 0, 1);
	EXPECT_EQ(itemOn, 0);
	// The wrap the other way mirrors it: 48 - 432 = -384.
	EXPECT_EQ(extrasmenu.move_offset, 48 - 48 * 9);
	// A plain step without a wrap. The offset is set anew and not added to what was left: 48,
	// where adding would give -384 + 48 = -336.
	Tic(0, 0, 1);
	EXPECT_EQ(extrasmenu.move_offset, 48);

	// The chosen row's button flies from its place toward the next screen's corner.
	itemOn = EXTRAS_STATISTICS;
	Tic(MENUBTN_A);
	EXPECT_EQ(currentMenu, &MISC_StatisticsDef);
	// The press has already switched to the statistics screen, so the extras' tick is called by
	// hand to move the button one step.
	M_ExtrasTick();
	EXPECT_EQ(extrasmenu.button_x, 150);
	EXPECT_EQ(extrasmenu.button_y, 60);
}

TEST_F(Extras, AWrongPasswordClearsSilently)
{
	OpenExtras();
	// The text is put straight into the cvar, as if typed. The extras' tick is what picks it up,
	// tests it and empties the field again.
	CV_StealthSet(&cv_dummyextraspassword, "not a password");
	const std::string printed = yrvo::test::Captured([] { M_ExtrasTick(); });
	EXPECT_STREQ(cv_dummyextraspassword.string, "");
	EXPECT_EQ(printed, "");
	EXPECT_FALSE(menumessage.active);
	EXPECT_EQ(currentMenu, &EXTRAS_MainDef);
}

TEST_F(Extras, TheManualsAddressIsTheProgramsOwn)
{
	OpenExtras();
	itemOn = EXTRAS_MANUAL;
	M_Manual(0);
	ASSERT_TRUE(menumessage.active);
	// Compares with the manual_url variable instead of a literal, so the test holds whatever
	// address the program carries.
	EXPECT_NE(std::string(menumessage.message).find(manual_url), std::string::npos) << menumessage.message;
}

// ---------------------------------------------------------------- challenges

// A grid of four columns: a big tile (unlockable 1) over columns 1-2 of rows
// 0-1, the other cells small tiles 0 and 2-16. Unlockable 2 wants condition
// set 55, which keys never open.
class ChallengeGridMenu : public Extras
{
protected:
	// Builds 17 tiles on condition set 1, except for tile 16, which wants set 2. Tile 1 is the
	// major one. Tile 2 gets its shrouded set after loading, by writing the table directly. Tile
	// numbers count from 0, one less than in the definition text.
	ChallengeGridMenu()
	{
		std::string text = "CONDITIONSET 1\nCONDITION1 = CREDITS\n\nCONDITIONSET 2\nCONDITION1 = REPLAY\n\n";
		for (int i = 0; i < 17; i++)
			text += "UNLOCKABLE " + std::to_string(i + 1) + "\nNAME = Tile " + std::to_string(i) +
				"\nTYPE = ENCORE\nCONDITIONSET = " + (i == 16 ? "2" : "1") + (i == 1 ? "\nMAJORUNLOCK = TRUE" : "") +
				"\n\n";
		Define(text);
		unlockables[2].conditionset = CONDITIONSET_SHROUDED;
		// The outer index is the column and the inner one the row, so a cell lies at column x 5 +
		// row: tile 7, in column 2 and row 0 of no tile but column 1 and row 2, is at 1 x 5 + 2 =
		// 7. The big tile's number stands in all four of its cells.
		const uint16_t cells[4][5] = {{0, 3, 4, 5, 6}, {1, 1, 7, 8, 9}, {1, 1, 10, 11, 12}, {2, 13, 14, 15, 16}};
		gamedata->gridwidth = 4;
		// The grid is a zone block held by gamedata, filled before the screen opens so that
		// M_Challenges finds these cells.
		gamedata->challengegrid = static_cast<uint16_t *>(Z_Malloc(sizeof cells, ZT_STATIC, nullptr));
		std::memcpy(gamedata->challengegrid, cells, sizeof cells);
		OpenOn(&MainDef);
	}
	static void Open()
	{
		M_Challenges(0);
		ASSERT_EQ(currentMenu, &MISC_ChallengesDef);
		menutransition = {};
	}
	// Puts the cursor on a tile by its number, without walking there, and checks that it arrived.
	// The tests rely on the exact place for their neighbours.
	static void Focus(uint16_t id)
	{
		M_ChallengesAutoFocus(id, true);
		ASSERT_EQ(challengesmenu.currentunlock, id);
	}
	// Holds the extra button for tics, starting with its press.
	static void Hold(int32_t tics)
	{
		// The first tic reports the button as not held before, which makes it a press; the later
		// ones report it as held, which continues the same hold.
		for (int32_t t = 0; t < tics; t++)
			Tic(MENUBTN_C, t ? MENUBTN_C : 0);
	}
	static void Unlock(const std::vector<uint16_t> &ids)
	{
		for (uint16_t id : ids)
			gamedata->unlocked[id] = true;
	}
};

// The table pairs each success with its nearest failure. A small tile takes 50 tics and 1 key, a
// big one 70 tics and 10 keys. One tic or one key less, or one closed neighbour of the big tile,
// leaves the keys untouched.
TEST_F(ChallengeGridMenu, KeysOpenTilesByTheGridsRules)
{
	struct Case
	{
		const char *name;
		uint16_t tile;
		std::vector<uint16_t> open;
		uint16_t keys;
		int32_t held; // tics the extra button is held
		uint16_t keysafter;
		bool opened;
	};
	// The six cells that share an edge with the big tile: 0 and 3 on its left, 2 and 13 on its
	// right, 7 and 10 below. It lies in the top row, so nothing is above it.
	const std::vector<uint16_t> around = {0, 3, 2, 13, 7, 10};
	// A small tile needs an open neighbour. Tile 3 lies right under tile 0 and passes; tile 5 is
	// two rows further down and is refused. Tile 2 does have its neighbour 13 open, so its
	// condition set alone is the reason for the refusal.
	const Case cases[] = {
		{"small after 50", 3, {0}, 5, 50, 4, true},
		{"small released at 49", 3, {0}, 5, 49, 5, false},
		{"big after 70 with open neighbours", 1, around, 10, 70, 0, true},
		{"big released at 69", 1, around, 10, 69, 10, false},
		{"big with 9 keys", 1, around, 9, 70, 9, false},
		{"big with a closed neighbour", 1, {0, 3, 2, 13, 7}, 10, 70, 10, false},
		{"small without a hint", 5, {0}, 5, 50, 5, false},
		{"condition set 55", 2, {13}, 5, 50, 5, false},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		// The cases share one gamedata. A tile left open by an earlier case would serve as a
		// neighbour in the next and change its outcome.
		std::fill(std::begin(gamedata->unlocked), std::end(gamedata->unlocked), 0);
		Unlock(c.open);
		gamedata->nubikeys = c.keys;
		Open();
		Focus(c.tile);
		yrvo::test::RecordSounds();
		Hold(c.held);
		Tic(); // released
		// Keys are compared right after the release, before the reveal has run out: they are paid
		// when the hold completes, not when the tile is shown open.
		EXPECT_EQ(gamedata->nubikeys, c.keysafter);
		const std::vector<int32_t> sounds = Sounds();
		const bool buzzed = std::count(sounds.begin(), sounds.end(), kSoftBounce) > 0;
		EXPECT_EQ(buzzed, !c.opened) << "a refusal or an early release buzzes";
		// The reveal goes on after the button is let go. The loop waits for it, with a bound of 60
		// tics so that a reveal that never ends fails the checks below instead of hanging the run.
		for (int32_t t = 0; t < 60 && (challengesmenu.pending || challengesmenu.fade); t++)
			Tic();
		EXPECT_EQ(gamedata->unlocked[c.tile] != 0, c.opened);
		EXPECT_FALSE(challengesmenu.pending);
		// B leaves the screen, so the next case opens it afresh.
		Tic(MENUBTN_B);
	}
}

// Each step gives the input, the tile expected under the cursor, and the column and row of the
// highlight. For the big tile the highlight has to stay at its top-left cell, column 1 and row 0,
// whichever side the cursor came from.
TEST_F(ChallengeGridMenu, TheCursorSkipsTheOtherHalvesOfABigTile)
{
	Open();
	Focus(0);
	EXPECT_EQ(challengesmenu.col, 0);
	struct Step
	{
		int8_t vertical, horizontal;
		uint16_t unlock;
		int16_t hilix, hiliy;
	};
	const Step steps[] = {
		{0, 1, 1, 1, 0},  // onto the big tile: its top-left
		{0, 1, 2, 3, 0},  // over its right half
		{0, -1, 1, 1, 0}, // back: its right half is skipped to the left half
		{1, 0, 7, 1, 2},  // down over its lower half
		{-1, 0, 1, 1, 0}, // up over it again
	};
	for (const Step &step : steps)
	{
		// The steps build on each other. The second goes from column 1 straight to column 3, and
		// the fourth from row 0 straight to row 2, since the cells between belong to the tile
		// being left.
		Tic(0, 0, step.vertical, step.horizontal);
		EXPECT_EQ(challengesmenu.currentunlock, step.unlock);
		EXPECT_EQ(challengesmenu.hilix, step.hilix);
		EXPECT_EQ(challengesmenu.hiliy, step.hiliy);
	}
}

TEST_F(ChallengeGridMenu, HoldingTheExtraButtonShortensAReveal)
{
	// The tics from opening to the reveal's end: 5 of fading, then the reveal.
	auto revealTics = [](bool hold) {
		// A saved replay meets condition set 2, which tile 16 alone asks for, so that is the tile
		// revealed. The three arrays are cleared because the lambda runs twice, and a tile already
		// open would have nothing to reveal.
		gamedata->eversavedreplay = true;
		std::fill(std::begin(gamedata->achieved), std::end(gamedata->achieved), 0);
		std::fill(std::begin(gamedata->unlocked), std::end(gamedata->unlocked), 0);
		std::fill(std::begin(gamedata->unlockpending), std::end(gamedata->unlockpending), 0);
		menudef_t *screen = M_InterruptMenuWithChallenges(&MainDef);
		// EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
		// returning int32_t can't do.
		EXPECT_EQ(screen, &MISC_ChallengesDef) << "the pending reveal comes before the menu";
		EXPECT_EQ(challengesmenu.currentunlock, 16);
		M_SetupNextMenu(screen, true);
		int32_t tics = 0;
		while (!challengesmenu.requestnew && tics < 100)
		{
			// The button is passed as held from the first tic on, so it speeds up the reveal
			// without ever counting as a fresh press.
			Tic(hold ? MENUBTN_C : 0, hold ? MENUBTN_C : 0);
			tics++;
		}
		EXPECT_TRUE(gamedata->unlocked[16]);
		return tics;
	};
	// 40 tics without the button and 15 with it. The 5 tics of fading are the same in both; the
	// reveal itself drops from 35 to 10.
	EXPECT_EQ(revealTics(false), 5 + 35);
	Tic();
	EXPECT_EQ(revealTics(true), 5 + 10);
}

TEST_F(ChallengeGridMenu, KeysCountedInStopAt9999)
{
	// One below the limit leaves room for a single key, while 40 rounds are waiting to be turned
	// into keys.
	gamedata->nubikeys = GDMAX_NUBIKEYS - 1;
	gamedata->pendingkeyrounds = 40;
	Open();
	// Keys are counted in over several tics while keyadd is set; the bound of 200 keeps a count
	// that never finishes from hanging the test.
	for (int32_t t = 0; t < 200 && challengesmenu.keyadd; t++)
		Tic();
	EXPECT_FALSE(challengesmenu.keyadd);
	EXPECT_EQ(gamedata->nubikeys, GDMAX_NUBIKEYS);
	EXPECT_EQ(gamedata->pendingkeyrounds, 0u) << "the rounds past the last key are dropped";
	EXPECT_EQ(gamedata->keyspending, 0);
}

TEST_F(ChallengeGridMenu, ConfirmOnAnOpenTitleTileStepsTheTitleScreen)
{
	// The type is changed in the loaded table, so tile 3 keeps its place and condition set and
	// differs just in what confirming does.
	unlockables[3].type = SECRET_ALTTITLE;
	Unlock({3});
	Open();
	Focus(3);
	const int32_t before = cv_alttitle.value;
	yrvo::test::RecordSounds();
	Tic(MENUBTN_A);
	// Asks for a change and not for a certain value, so the test doesn't depend on where the title
	// setting starts.
	EXPECT_NE(cv_alttitle.value, before);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{539});
	Focus(4);
	Tic(MENUBTN_A);
	// The recording was not restarted, so a sound from the locked tile would show up as a second
	// entry.
	EXPECT_EQ(Sounds(), std::vector<int32_t>{539}) << "a locked tile takes no confirm";
}

TEST_F(ChallengeGridMenu, CellsNamingNoUnlockableOfTheTableStayEmpty)
{
	// Index 0 is column 0, row 0, and index 19 is column 3, row 4, the last cell. Both numbers lie
	// past the end of the unlockables table, so using either as an index would read outside it.
	gamedata->challengegrid[0] = MAXUNLOCKABLES + 7;
	gamedata->challengegrid[19] = 60000;
	Open();
	Focus(3);
	// Tile 3 is in column 0, row 1, so one step up lands on the changed cell. The cursor may stand
	// there, but the cell has no condition text.
	Tic(0, 0, -1);
	EXPECT_EQ(challengesmenu.currentunlock, MAXUNLOCKABLES + 7);
	EXPECT_TRUE(challengesmenu.unlockcondition.empty());
	// Five keys would pay for a small tile, so the refusal can't come from a lack of keys.
	gamedata->nubikeys = 5;
	yrvo::test::RecordSounds();
	Tic(MENUBTN_C);
	EXPECT_EQ(challengesmenu.keyhold, 0) << "keys refused";
	EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoftBounce});
}

// The counts are worked out from unlocked and achieved together: a tile that is open while its
// condition set is not met counts as opened with keys.
TEST_F(ChallengeGridMenu, TheCountsOfTheMedal)
{
	struct Case
	{
		std::vector<uint16_t> unlocked;
		bool achieved; // condition set 1 met
		uint8_t percent;
		bool nokeyedbig;
	};
	std::vector<uint16_t> all(17);
	for (uint16_t i = 0; i < 17; i++)
		all[i] = i;
	const Case cases[] = {
		{{}, false, 0, false},
		{all, true, 94, false}, // tile 16 wants set 2, not met: opened with keys
		{all, false, 100, false},
	};
	for (const Case &c : cases)
	{
		std::fill(std::begin(gamedata->unlocked), std::end(gamedata->unlocked), 0);
		for (uint16_t id : c.unlocked)
			gamedata->unlocked[id] = true;
		gamedata->achieved[0] = c.achieved;
		M_UpdateChallengeGridVisuals();
		EXPECT_EQ(challengesmenu.totalunlocks, 17);
		// The grey and the filled part of the bar share a fixed length, so together they make 19
		// whatever the share of open tiles is.
		EXPECT_EQ(challengesmenu.bargrey + challengesmenu.barfill, 19);
	}
	// Everything open without keys: 101.
	for (uint16_t i = 0; i < 17; i++)
		gamedata->unlocked[i] = true;
	// Sets 1, 2 and the shrouded one cover all 17 tiles, so none counts as keyed and the
	// percentage goes one past 100. The arrays count from 0, hence the - 1 on the next line.
	gamedata->achieved[0] = gamedata->achieved[1] = true;
	gamedata->achieved[CONDITIONSET_SHROUDED - 1] = true;
	M_UpdateChallengeGridVisuals();
	EXPECT_EQ(challengesmenu.percent, 101);
	// One small tile opened with keys: 100 and the second medal.
	gamedata->achieved[1] = false;
	// With set 2 no longer met, tile 16 counts as keyed and the extra point is lost. The big tile
	// 1 depends on set 1, which is still met, so nokeyedbig stays true.
	M_UpdateChallengeGridVisuals();
	EXPECT_EQ(challengesmenu.percent, 100);
	EXPECT_TRUE(challengesmenu.nokeyedbig);
	// No unlockables at all: 0, no division.
	M_ClearUnlockables();
	// With an empty table the total is 0, and the share must not be worked out by dividing by it.
	M_UpdateChallengeGridVisuals();
	EXPECT_EQ(challengesmenu.percent, 0);
	EXPECT_EQ(challengesmenu.barfill, 0);
}

// ---------------------------------------------------------------- statistics

class Statistics : public Extras
{
protected:
	// Characters with their speed, weight, wins and rounds.
	struct Character
	{
		uint8_t speed, weight;
		uint32_t wins, rounds;
	};
	// Fills the first skins and sets the count to match. Slots past the count keep their old
	// contents, and flags isn't written at all, so a flag set by a test stays on its slot through
	// later calls.
	static void Characters(const std::vector<Character> &list)
	{
		numskins = static_cast<int32_t>(list.size());
		for (std::size_t i = 0; i < list.size(); i++)
		{
			skin_t &skin = skins[i];
			std::snprintf(skin.name, sizeof skin.name, "char%zu", i);
			std::snprintf(skin.realname, sizeof skin.realname, "Char %zu", i);
			skin.kartspeed = list[i].speed;
			skin.kartweight = list[i].weight;
			skin.records.wins = list[i].wins;
			skin.records.rounds = list[i].rounds;
		}
	}
	// Takes nummaps entries, which leaves the end marker stored behind them out of the result.
	static std::vector<uint16_t> List()
	{
		return {statisticsmenu.maplist, statisticsmenu.maplist + statisticsmenu.nummaps};
	}
	// Speed and weight run from 1 to 9 and the cells from 0, so other values must not be passed
	// in.
	static uint32_t Grid(int speed, int weight) { return statisticsmenu.statgridplayed[speed - 1][weight - 1]; }
};

TEST_F(Statistics, TheCharacterPageOrdersByRoundsAndNormalisesTheHeatMap)
{
	// Character 0 alone counts in the heat map, with 3 wins at 5, 5. Character 1 has no wins, 2
	// has speed 0, 3 has speed 10, and 4 gets the iron flag below. By rounds the order is 20, 10,
	// 10, 10, 5, with the three equal ones by number.
	Characters({{5, 5, 3, 10}, {1, 1, 0, 20}, {0, 4, 9, 10}, {10, 2, 9, 5}, {9, 9, 0, 10}});
	skins[4].flags = SF_IRONMAN;
	// 50 wins would outweigh the 3 of character 0 and push cell 5, 5 well below the full 65536 if
	// the flag were ignored.
	skins[4].records.wins = 50;
	statisticsmenu.page = statisticspage_chars;
	M_StatisticsPageInit();
	EXPECT_EQ(List(), (std::vector<uint16_t>{1, 0, 2, 4, 3})) << "more rounds first, then the lower number";
	EXPECT_EQ(statisticsmenu.maplist[statisticsmenu.nummaps], STATS_CHARS_END);
	EXPECT_EQ(Grid(5, 5), 65536u) << "the only cell: all of the largest";
	uint32_t others = 0;
	for (const auto &row : statisticsmenu.statgridplayed)
		for (uint32_t cell : row)
			others += cell;
	// The sum runs over all cells, cell 5, 5 included. As that one already holds 65536, the same
	// total means the rest are 0.
	EXPECT_EQ(others, 65536u) << "speed or weight 0 or 10, and the iron character, add nothing";
	M_StatisticsPageInit();
	EXPECT_EQ(Grid(5, 5), 65536u) << "summed afresh";

	// 1 win against 200000 gives 65536 / 200000, about 0.33, which would round down to 0; it is
	// raised to 1 so that the cell still shows as used.
	Characters({{1, 1, 1, 0}, {9, 9, 200000, 0}});
	M_StatisticsPageInit();
	EXPECT_EQ(Grid(1, 1), 1u) << "a small share is never 0";
	EXPECT_EQ(Grid(9, 9), 65536u);

	Characters({});
	M_StatisticsPageInit();
	EXPECT_TRUE(List().empty());
	EXPECT_EQ(statisticsmenu.maxscroll, 0);
}

// Each pair gives the largest number of rows that still fits and the first one that needs a step
// of scrolling: 6 and 7 characters, 5 and 6 cups, 12 and 13 map rows.
TEST_F(Statistics, ScrollLimitsOfThePages)
{
	for (const auto &[count, limit] : {std::pair{6, 0}, std::pair{7, 1}})
	{
		Characters(std::vector<Character>(count, Character{1, 1, 0, 0}));
		statisticsmenu.page = statisticspage_chars;
		M_StatisticsPageInit();
		EXPECT_EQ(statisticsmenu.maxscroll, limit) << count << " characters";
	}
	// Declared outside the loop because defined cups stay in place: the second round adds the
	// sixth cup to the five already there.
	int32_t cups = 0;
	for (const auto &[count, limit] : {std::pair{5, 0}, std::pair{6, 1}})
	{
		for (; cups < count; cups++)
			Define("CUP C" + std::to_string(cups) + "\n\n");
		statisticsmenu.page = statisticspage_gp;
		M_StatisticsPageInit();
		EXPECT_EQ(statisticsmenu.maxscroll, limit) << count << " cups";
	}
	for (const auto &[maps, limit] : {std::pair{11, 0}, std::pair{12, 1}})
	{
		while (nummapheaders < maps)
		{
			P_AllocMapHeader(static_cast<int16_t>(nummapheaders));
			// The flag gets a map into the list without a visit, so all the headers made here
			// count as rows.
			mapheaderinfo[nummapheaders - 1]->menuflags = LF2_NOVISITNEEDED;
		}
		statisticsmenu.page = statisticspage_maps;
		M_StatisticsPageInit();
		EXPECT_EQ(statisticsmenu.nummaps, maps + 1) << "one heading for the lost and found";
		EXPECT_EQ(statisticsmenu.maxscroll, limit) << maps + 1 << " rows";
	}
}

TEST_F(Statistics, PagesWrapAndTheTimePageIgnoresScrolling)
{
	// Eight characters are two more than fit, so the scroll limit is 2 and the third step down has
	// no effect.
	Characters(std::vector<Character>(8, Character{1, 1, 0, 0}));
	OpenOn(&EXTRAS_MainDef);
	M_Statistics(0);
	ASSERT_EQ(currentMenu, &MISC_StatisticsDef);
	menutransition = {};
	EXPECT_EQ(statisticsmenu.page, statisticspage_chars);
	Tic(0, 0, 1);
	EXPECT_EQ(statisticsmenu.location, 1);
	Tic(0, 0, 1);
	EXPECT_EQ(statisticsmenu.location, 2);
	Tic(0, 0, 1);
	EXPECT_EQ(statisticsmenu.location, 2) << "the limit";
	Tic(MENUBTN_C);
	EXPECT_EQ(statisticsmenu.location, 0);

	Tic(0, 0, 0, -1);
	EXPECT_EQ(statisticsmenu.page, statisticspage_time) << "left of the first page";
	// The time page shows no list, so there is none to scroll; the presses below must cope with a
	// null maplist.
	EXPECT_EQ(statisticsmenu.maplist, nullptr);
	yrvo::test::RecordSounds();
	Tic(0, 0, 1);
	Tic(0, 0, -1);
	Tic(MENUBTN_C);
	EXPECT_TRUE(Sounds().empty()) << "up, down and C do nothing on the time page";
	Tic(0, 0, 0, 1);
	EXPECT_EQ(statisticsmenu.page, statisticspage_chars) << "right of the last page";

	// The time spent on the screen is counted in game data, one for each tic, even when nothing is
	// pressed.
	const uint32_t before = gamedata->totaltimestaringatstatistics;
	Tic();
	EXPECT_EQ(gamedata->totaltimestaringatstatistics, before + 1);
	Tic(MENUBTN_B);
	EXPECT_EQ(currentMenu, &EXTRAS_MainDef);
	EXPECT_EQ(statisticsmenu.maplist, nullptr) << "the list goes with the screen";
}

// At 35 tics a second 90000 tics are 2571 whole seconds, or 42 minutes and 51 seconds; the rest is
// dropped. Units before the first one above zero are left out, those after it are kept even at 0.
// The last case is 49 hours and 1 second.
TEST(StatisticsTime, DurationsInWords)
{
	char text[256];
	const std::pair<uint32_t, const char *> cases[] = {
		{90000, "42 minutes, 51 seconds"},
		{35, "1 second"},
		{0, "0 seconds"},
		{24 * 3600 * 35, "1 day, 0 hours, 0 minutes, 0 seconds"},
		{48 * 3600 * 35 + 3600 * 35 + 35, "2 days, 1 hour, 0 minutes, 1 second"},
	};
	for (const auto &[tics, words] : cases)
		EXPECT_STREQ(M_GetStatsTime(text, sizeof text, tics), words) << tics;
}

// ---------------------------------------------------------------- sound test and manual

class SoundTestDeck : public Extras
{
protected:
	// The order matters: the songs are defined first, then two visited maps name them, and the
	// sequence is built from both before the screen opens. The second definition is one song with
	// three tracks, and its map names the first of them.
	SoundTestDeck()
	{
		const std::string text = "Lump one\nLump three1,three2,three3\n";
		S_ParseMusicDefs(text.data(), text.size(), "songs.pk3", "MUSICDEF");
		for (const char *song : {"one", "three1"})
		{
			P_AllocMapHeader(static_cast<int16_t>(nummapheaders));
			mapheader_t *header = mapheaderinfo[nummapheaders - 1];
			header->records.mapvisited = MV_VISITED;
			std::snprintf(header->musname[0], sizeof header->musname[0], "%s", song);
			header->musname_size = 1;
		}
		S_PopulateSoundTestSequence();
		OpenOn(&EXTRAS_MainDef);
		M_SoundTest(0);
		menutransition = {};
	}
	// Finds a song by the name of one of its lumps. The track number it also yields isn't needed
	// here.
	static songdef_t *Def(const char *name)
	{
		int track = 0;
		return S_FindMusicDef(name, &track);
	}
	static void Control(int32_t row) { M_SoundTestMainControl(row); }
	static constexpr int32_t kStop = 2, kPause = 4, kPlay = 5;
};

TEST_F(SoundTestDeck, StopTwiceDeselectsAndPlayResumesAPausedSong)
{
	ASSERT_EQ(currentMenu, &MISC_SoundTestDef);
	EXPECT_EQ(soundtestmenu.justopened, 1);
	Tic();
	EXPECT_EQ(soundtestmenu.justopened, 0) << "the first input clears it";

	soundtest.current = Def("one");
	soundtest.test_playing = 1;
	// The tune is started by hand, so pause and play have something to act on without a song file
	// being loaded.
	Music_Play("stereo");
	Control(kPause);
	EXPECT_TRUE(Music_Paused("stereo"));
	Control(kPause);
	EXPECT_TRUE(Music_Paused("stereo")) << "pause on a paused song does nothing";
	Control(kPlay);
	EXPECT_FALSE(Music_Paused("stereo")) << "play resumes";

	// A sound effect number other than 0, so that the second stop can be seen to reset it along
	// with the song.
	CV_StealthSetValue(&cv_soundtest, 3);
	Control(kStop);
	EXPECT_FALSE(soundtest.test_playing);
	EXPECT_EQ(soundtest.current, Def("one")) << "the first stop only stops";
	Control(kStop);
	EXPECT_EQ(soundtest.current, nullptr);
	EXPECT_EQ(cv_soundtest.value, 0);
}

TEST_F(SoundTestDeck, TheTrackWheelWrapsWithinTheSong)
{
	soundtest.current = Def("three1");
	ASSERT_EQ(soundtest.current->numtracks, 3);
	// 0 steps back and 1 steps forward. With three tracks, back from 0 gives 2 and forward from 2
	// gives 0; -1 leaves the track as it is.
	M_SoundTestTrack(0);
	EXPECT_EQ(soundtest.currenttrack, 2) << "left from the first track: the last";
	M_SoundTestTrack(1);
	EXPECT_EQ(soundtest.currenttrack, 0);
	M_SoundTestTrack(-1);
	EXPECT_EQ(soundtest.currenttrack, 0);
	soundtest.current = Def("one");
	soundtest.currenttrack = 0;
	M_SoundTestTrack(1);
	EXPECT_EQ(soundtest.currenttrack, 0) << "one track: nothing";

	// Without a chosen song the same wheel turns the sound effect number, and the volume setting
	// follows suit: effects without a song, music with one.
	soundtest.current = nullptr;
	M_SoundTestTrack(1);
	EXPECT_EQ(cv_soundtest.value, 1) << "no song: the next sound effect";
	// Two steps back from 1 pass the lower end, and the wheel comes out at the other end of the
	// effects.
	M_SoundTestTrack(0);
	M_SoundTestTrack(0);
	EXPECT_GT(cv_soundtest.value, 1) << "before the first: the last";
	EXPECT_EQ(M_GetSoundTestVolumeCvar(), &cv_soundvolume);
	soundtest.current = Def("one");
	EXPECT_EQ(M_GetSoundTestVolumeCvar(), &cv_digmusicvolume);
}

TEST_F(SoundTestDeck, SequencingWithoutTimeForAFadeMovesOnAtOnce)
{
	soundtest.current = Def("three1");
	soundtest.test_playing = 1;
	// Sequencing starts out on, so the call turns it off. The song has three tracks, so moving on
	// means track 1 of the same song and not the next song.
	soundtest.autosequence = 1;
	Music_Suspend("stereo_fade");
	M_SoundTestSeq(2);
	EXPECT_EQ(soundtest.autosequence, 0) << "toggled";
	EXPECT_EQ(soundtest.current, Def("three1"));
	EXPECT_EQ(soundtest.currenttrack, 1) << "straight on to the next track";
}

// A music device that takes every song and says each lasts a minute and a half.
const yrvo::music::MusicDevice kLongSongs = {
	[](const char *, std::size_t) { return true; },
	[] {},
	[](bool) { return true; },
	[](uint8_t, uint8_t, uint32_t, void (*)()) { return true; },
	[](uint8_t, uint32_t, void (*)()) { return true; },
	[](uint32_t) { return true; },
	[] { return 90000u; },
	[] { return 0u; },
	[](float) { return true; },
	[](int) {},
	[](uint8_t) {},
	[] {},
	[] {},
	[] { return 0u; },
};

TEST_F(SoundTestDeck, PlayWithNothingChosenPlaysTheFirstSongAndShuffleStopsAlone)
{
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("O_ONE", "song");
	pk3.File("O_THREE1", "song");
	// INT16_MAX is the answer for an archive that could not be added. Without the two song lumps
	// there would be nothing to play.
	ASSERT_NE(AddArchive("songs.pk3", pk3.Build()), INT16_MAX);
	yrvo::test::Scoped<yrvo::music::MusicDevice> device{yrvo::music::g_music_device, kLongSongs};
	Control(kPlay);
	EXPECT_EQ(soundtest.current, Def("one")) << "the first song of the sequence";
	EXPECT_TRUE(soundtest.test_playing);
	EXPECT_TRUE(soundtest.autosequence);
	EXPECT_TRUE(Music_Playing(S_SoundTestTune(0))) << "the tune heard plays";
	EXPECT_TRUE(M_SoundTestPlaying()) << "the menus keep their own music off";

	// The argument 2 toggles: the first call turns shuffling on and starts a song, the second
	// turns it off, empties what was left to draw and lets the song play on.
	M_SoundTestShf(2);
	EXPECT_TRUE(soundtest.shuffle);
	EXPECT_TRUE(soundtest.test_playing) << "shuffling starts a drawn song";
	M_SoundTestShf(2);
	EXPECT_FALSE(soundtest.shuffle);
	EXPECT_EQ(soundtest.shuffle_left, 0u);
	EXPECT_TRUE(soundtest.test_playing) << "the song goes on";
}

TEST_F(SoundTestDeck, ManualPagesEndSilently)
{
	OpenOn(&MISC_ManualDef);
	itemOn = 0;
	// One recording covers both ends, so the single beep found later belongs to the page that did
	// turn.
	yrvo::test::RecordSounds();
	Tic(0, 0, 0, -1);
	EXPECT_EQ(itemOn, 0);
	itemOn = MISC_ManualDef.itemcount - 1;
	Tic(0, 0, 0, 1);
	EXPECT_EQ(itemOn, MISC_ManualDef.itemcount - 1);
	EXPECT_TRUE(Sounds().empty()) << "no sound at either end";
	Tic(0, 0, 0, -1);
	EXPECT_EQ(itemOn, MISC_ManualDef.itemcount - 2);
	EXPECT_EQ(Sounds(), std::vector<int32_t>{kBeep});
	Tic(MENUBTN_B);
	EXPECT_TRUE(menuactive) << "B does nothing here";
	Tic(MENUBTN_X);
	EXPECT_FALSE(menuactive) << "X leaves; without a previous screen the menu closes";
}

// ---------------------------------------------------------------- wrong warp

class WrongWarp : public Extras
{
protected:
	WrongWarp()
	{
		OpenOn(&EXTRAS_MainDef);
		M_WrongWarp(0);
		menutransition = {};
	}
	// Counts the runners on screen by their slots: a slot is free while its skin is
	// WRONGWARP_EMPTY.
	static int32_t Runners()
	{
		int32_t n = 0;
		for (const auto &runner : wrongwarp.wrongplayers)
			n += runner.skin != WRONGWARP_EMPTY;
		return n;
	}
};

TEST_F(WrongWarp, InputWaitsAndRunnersStartAfterTheTitleFalls)
{
	ASSERT_EQ(currentMenu, &MISC_WrongWarpDef);
	for (int32_t t = 1; t <= 16; t++)
	{
		Tic(MENUBTN_B);
		ASSERT_EQ(currentMenu, &MISC_WrongWarpDef) << "swallowed at tic " << t;
	}
	EXPECT_TRUE(M_WrongWarpInputs(0)) << "still tic 16";
	// The ticker is set by hand to get just past the wait. A true result means the input was
	// swallowed; from 17 on it goes through to the menu.
	wrongwarp.ticker = 17;
	EXPECT_FALSE(M_WrongWarpInputs(0));

	wrongwarp.ticker = 69;
	// A delay of 0 would let a runner start. This first tick draws a new delay from 11 to 23
	// instead, and the next one with a delay of 0 sends the first runner.
	wrongwarp.delay = 0;
	M_WrongWarpTick();
	EXPECT_EQ(Runners(), 0) << "no runner on the reset tic";
	EXPECT_GE(wrongwarp.delay, 11);
	EXPECT_LE(wrongwarp.delay, 23);
	wrongwarp.delay = 0;
	M_WrongWarpTick();
	EXPECT_EQ(wrongwarp.wrongplayers[0].skin, 0) << "the first runner: character 0 in the upper lane";
	EXPECT_FALSE(wrongwarp.wrongplayers[0].spinout);
	int32_t moved = 0;
	while (wrongwarp.wrongplayers[0].skin == 0 && moved < 200)
	{
		// The delay is pushed back up on each pass, so no second runner starts while the first one
		// crosses. The slot turns empty when it has left: 416 / 5 = 83.2, so 84 steps.
		wrongwarp.delay = 100;
		M_WrongWarpTick();
		moved++;
	}
	EXPECT_EQ(moved, 84) << "from -48 to 368 by 5 a tic";

	// With the lower lane full after an upper runner, nobody is sent.
	wrongwarp.wrongplayers[1] = {3, 0, false};
	wrongwarp.wrongplayers[3] = {4, 0, false};
	// The upper slots 0 and 2 are emptied, so there is room on the screen. It is the lower lane's
	// turn, though, and with slots 1 and 3 taken the runner isn't moved to the upper lane.
	wrongwarp.wrongplayers[0].skin = wrongwarp.wrongplayers[2].skin = WRONGWARP_EMPTY;
	wrongwarp.delay = 0;
	M_WrongWarpTick();
	EXPECT_EQ(wrongwarp.wrongplayers[0].skin, WRONGWARP_EMPTY);
	EXPECT_EQ(wrongwarp.wrongplayers[2].skin, WRONGWARP_EMPTY);
}
} // namespace
} // namespace unity_menus_extras_test
