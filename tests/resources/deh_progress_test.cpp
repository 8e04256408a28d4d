/*
 * Loads blocks for screen wipes, weather, unlockables, medals and condition sets, and checks the
 * rows they fill, the warnings they raise and how the tables are emptied again. Blocks number
 * their rows from one, except for wipes and weather, so UNLOCKABLE 2 fills unlockables[1].
 * Unlockable, medal and condition blocks are refused unless the text names its own gamedata in
 * MAINCFG or the test passes true to Load.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "game/m_cond.h"
#include "info/info_precip.h"
#include "info/info_wipes.h"
#include "playsim/p_mobj.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_deh_progress_test
{

using testing::HasSubstr;
using testing::Not;
using vdl_test::Load;

namespace
{
using VdlWipes = VdlTest;

TEST_F(VdlWipes, ValuesAndSlotsThatMayNotBeDisabled)
{
	// One line for a WIPES block and the slot to look at afterwards.
	struct wipe_case
	{
		const char *line;
		int32_t slot;
		int32_t stored;      // the slot's value afterwards
		const char *warning; // none when the line is taken
	};
	// Values from 0 to 99 are taken, and -1 disables a slot that allows it, which an unsigned byte
	// stores as 255. Refused lines leave the slot's default, such as 72 for ENCORE_TOINVERT.
	const wipe_case cases[] = {
		{"LEVEL_TOBLACK = -1", 1, 0, "Wipes: can't disable wipe of type 'LEVEL_TOBLACK'"},
		{"VOTING_TOBLACK = -1", 3, 255, nullptr},
		{"TITLESCREEN_FINAL = 100", 18, 0, "Wipes: bad value '100'"},
		{"TITLESCREEN_FINAL = 99", 18, 99, nullptr},
		{"TITLESCREEN_FINAL = -2", 18, 0, "Wipes: bad value '-2'"},
		{"ceremony_final = 7", 22, 7, nullptr},
		{"ENCORE_TOINVERT = -1", 12, 72, "Wipes: can't disable wipe of type 'ENCORE_TOINVERT'"},
		{"LEVEL_SIDEWAYS = 3", 1, 0, "Wipes: unknown word 'LEVEL_SIDEWAYS'"},
	};
	for (const wipe_case &c : cases)
	{
		// Without a reset the 99 stored in slot 18 would still be there for the -2 row, which
		// expects the default 0.
		yrvo::test::ResetDefinitions();
		const std::string out = Load(std::string("WIPES\n") + c.line + "\n");
		EXPECT_EQ(wipedefs[c.slot], c.stored) << c.line;
		if (c.warning)
			EXPECT_THAT(out, HasSubstr(c.warning)) << c.line;
		else
			EXPECT_EQ(deh_num_warning, 0u) << c.line << out;
	}
}

TEST_F(VdlWipes, WeatherChangesOnlyWhatItNames)
{
	// This is a copy, taken before Load changes the row, so the type can be compared afterwards.
	const precipprops_t storm = precipprops[4];
	Load("WEATHER PRECIP_STORM\nEFFECTS = PRECIPFX_THUNDER|PRECIPFX_WATERPARTICLES\n");
	EXPECT_EQ(precipprops[4].type, storm.type);
	EXPECT_EQ(precipprops[4].effects, PRECIPFX_THUNDER | PRECIPFX_WATERPARTICLES);
	EXPECT_EQ(deh_num_warning, 0u);

	Load("WEATHER 2\nTYPE = mt_rain\n");
	EXPECT_EQ(precipprops[2].type, precipprops[1].type);
	// PRECIP opens the same kind of block as WEATHER. The unknown type and the unknown word give
	// one warning each, and the type ends as 0.
	const std::string out = Load("PRECIP 3\nTYPE = MT_NOSUCHTHING\nCOLOR = 5\n");
	EXPECT_EQ(precipprops[3].type, 0);
	EXPECT_THAT(out, HasSubstr("Weather 3 : unknown word 'COLOR'"));
	EXPECT_EQ(deh_num_warning, 2u);
}

class VdlUnlockables : public VdlTest
{
};

TEST_F(VdlUnlockables, ReadsEveryKey)
{
	const std::string out = Load("UNLOCKABLE 2\n"
								 "NAME = Mixed Case Name\n"
								 "CONDITIONSET = 7\n"
								 "MAJORUNLOCK = yes\n"
								 "TYPE = skin\n"
								 "VAR = Lila\n"
								 "ICON = tinyicon\n"
								 "COLOR = 3+4\n"
								 "SHAPE = round\n",
		true);
	const unlockdef_t &u = unlockables[1];
	EXPECT_STREQ(u.name, "Mixed Case Name");
	EXPECT_EQ(u.conditionset, 7);
	EXPECT_TRUE(u.majorunlock);
	EXPECT_EQ(u.type, SECRET_SKIN);
	// VAR and ICON texts are stored in capitals, while NAME keeps its case.
	EXPECT_STREQ(u.vartext, "LILA");
	// The text is not a number, so var is 0 and the word itself is found in vartext.
	EXPECT_EQ(u.var, 0);
	EXPECT_EQ(u.varcache, -1);
	EXPECT_STREQ(u.icon, "TINYICON");
	EXPECT_EQ(u.color, 7);
	EXPECT_THAT(out, HasSubstr("Unlockable 2: unknown word 'SHAPE'"));
	EXPECT_EQ(deh_num_warning, 1u);
}

TEST_F(VdlUnlockables, ABlockReplacesTheWholeRow)
{
	Load("UNLOCKABLE 1\nTYPE = MAP\nVAR = 12\nICON = A\n", true);
	EXPECT_EQ(unlockables[0].var, 12);
	// This block gives a name and nothing else, yet the type, number and texts of the earlier
	// block must be gone: a header empties the row before its keys are read.
	Load("UNLOCKABLE 1\nNAME = Again\n", true);
	const unlockdef_t &u = unlockables[0];
	EXPECT_EQ(u.type, SECRET_NONE);
	EXPECT_EQ(u.var, 0);
	EXPECT_EQ(u.vartext, nullptr);
	EXPECT_EQ(u.icon, nullptr);
	EXPECT_STREQ(u.name, "Again");

	const std::string longname(70, 'n');
	EXPECT_THAT(Load("UNLOCKABLE 1\nNAME = " + longname + "\n", true),
		HasSubstr("Unlockable 1: name exceeds max length of 63"));
	// 70 letters are cut to 63.
	EXPECT_EQ(std::string(unlockables[0].name), longname.substr(0, 63));
}

TEST_F(VdlUnlockables, KindWords)
{
	// The order is the rule here: the word at index kind - 1 must give that kind, so a new word
	// belongs at the place of its number, and the bound of 20 below must grow with the list.
	const char *const words[] = {"EXTRAMEDAL", "CUP", "MAP", "ALTMUSIC", "SKIN", "FOLLOWER", "COLOR", "HARDSPEED",
		"MASTERMODE", "ENCORE", "TIMEATTACK", "PRISONBREAK", "SPECIALATTACK", "SPBATTACK", "ONLINE", "ADDONS", "BLZTV",
		"SOUNDTEST", "ALTTITLE", "ITEMFINDER"};
	for (int16_t kind = 1; kind <= 20; kind++)
		EXPECT_EQ(parseunlockabletype(words[kind - 1]), kind);
	// The function itself compares capitals exactly. TYPE = skin works inside a block because the
	// word reaches it in capitals.
	EXPECT_EQ(parseunlockabletype("skin"), SECRET_NONE);
	EXPECT_EQ(parseunlockabletype("SKINS"), SECRET_NONE);
	EXPECT_EQ(parseunlockabletype(""), SECRET_NONE);
}

TEST_F(VdlUnlockables, AddOnsNeedTheirOwnProgressFile)
{
	// One block for each of the three guarded tables. The checks after each Load cover all three,
	// so a block that slipped through would show up in any later round as well.
	for (const char *block :
		{"UNLOCKABLE 1\nTYPE = CUP\n", "EMBLEM 1\nTYPE = MAP\n", "CONDITIONSET 1\nCondition1 = CREDITS\n"})
	{
		EXPECT_THAT(Load(block), HasSubstr("You must define a custom gamedata to use")) << block;
		EXPECT_EQ(unlockables[0].type, SECRET_NONE);
		EXPECT_EQ(emblemlocations[0].type, ET_NONE);
		EXPECT_EQ(conditionSets[0].numconditions, 0u);
		EXPECT_EQ(numemblems, 0);
	}
	// The GAMEDATA line comes first in the text, and the block after it is then accepted in the
	// same Load.
	Load("MAINCFG\nGAMEDATA = mine.dat\n\nUNLOCKABLE 1\nTYPE = CUP\n");
	EXPECT_EQ(unlockables[0].type, SECRET_CUP);
}

TEST_F(VdlUnlockables, MedalKeysAndDefaults)
{
	// Medal 10 comes before medal 3 to show that numemblems follows the highest number used and is
	// not lowered by a later, smaller one. The second MAPNAME replaces the first.
	const std::string out = Load("EMBLEM 10\n"
								 "TYPE = time\n"
								 "TAG = AUTOMEDAL_GOLD\n"
								 "MAPNAME = map01\n"
								 "MAPNAME = map02\n"
								 "SPRITE = c\n"
								 "COLOR = 5\n"
								 "VAR = 35*60\n"
								 "VAR2 = 2\n"
								 "FLAGS = ME_ENCORE|ME_SPBATTACK\n"
								 "\n"
								 "EMBLEM 3\n"
								 "TYPE = 7\n"
								 "SPRITE = 27\n"
								 "MEDAL = 1\n",
		true);
	EXPECT_EQ(numemblems, 10);
	const emblemdef_t &e = emblemlocations[9];
	EXPECT_EQ(e.type, ET_TIME);
	EXPECT_EQ(e.tag, AUTOMEDAL_GOLD);
	EXPECT_STREQ(e.mapname, "MAP02");
	EXPECT_EQ(e.mapcache, 32760);
	EXPECT_EQ(e.sprite, 'C');
	EXPECT_EQ(e.color, 5);
	// The sum is worked out, 35 * 60 = 2100, and its text is kept beside it.
	EXPECT_EQ(e.var, 2100);
	EXPECT_STREQ(e.vartext, "35*60");
	EXPECT_EQ(e.var2, 2);
	EXPECT_EQ(e.flags, ME_ENCORE | ME_SPBATTACK);

	const emblemdef_t &d = emblemlocations[2];
	EXPECT_EQ(d.type, 7);
	// 27 is out of range, so the sprite stays at the A a new block starts with; colour 36 is
	// likewise the value without a COLOR line.
	EXPECT_EQ(d.sprite, 'A');
	EXPECT_EQ(d.color, 36);
	EXPECT_EQ(d.mapname, nullptr);
	EXPECT_THAT(out, HasSubstr("Emblem 3: sprite must be from A - Z (1 - 26)"));
	EXPECT_THAT(out, HasSubstr("Emblem 3: unknown word 'MEDAL'"));
	EXPECT_EQ(deh_num_warning, 2u);
}

TEST_F(VdlUnlockables, MedalSpritesByLetterOrNumber)
{
	struct sprite_case
	{
		const char *value;
		char sprite;
		bool warns;
	};
	// A number counts from A as 1, so 3 gives C and 26 gives Z. Of a word just the first letter
	// counts. 0, -5 and 27 fall outside 1 to 26, draw a warning and leave A.
	const sprite_case cases[] = {
		{"C", 'C', false},
		{"3", 'C', false},
		{"26", 'Z', false},
		{"Zebra", 'Z', false},
		{"27", 'A', true},
		{"0", 'A', true},
		{"-5", 'A', true},
	};
	for (const sprite_case &c : cases)
	{
		Load(std::string("EMBLEM 1\nSPRITE = ") + c.value + "\n", true);
		EXPECT_EQ(emblemlocations[0].sprite, c.sprite) << c.value;
		// Three warning rows in a row each expect exactly 1, which holds because Load starts the
		// count afresh.
		EXPECT_EQ(deh_num_warning, c.warns ? 1u : 0u) << c.value;
	}
	// A bad letter keeps the one before it in the same block.
	Load("EMBLEM 1\nSPRITE = D\nSPRITE = 40\n", true);
	EXPECT_EQ(emblemlocations[0].sprite, 'D');
}

TEST_F(VdlUnlockables, ClearingFreesAndEmptiesEveryTable)
{
	// The text fills the string fields and the condition list, so that clearing has something to
	// release in each table.
	Load("UNLOCKABLE 5\nVAR = X\nICON = Y\n\nEMBLEM 40\nMAPNAME = M\nVAR = 1\nVAR2 = 2\n\n"
		 "CONDITIONSET 9\nCONDITION1 = DESCRIPTIONOVERRIDE Some text\n",
		true);
	// An assert, since the checks on the emptied set would prove nothing if no condition had been
	// read.
	ASSERT_EQ(conditionSets[8].numconditions, 1u);
	// The achieved flags live in gamedata, so it must exist before one is set.
	M_NewGameDataStruct();
	gamedata->achieved[8] = true;
	M_ClearUnlockables();
	M_ClearEmblems();
	M_ClearConditionSets();
	EXPECT_EQ(unlockables[4].vartext, nullptr);
	EXPECT_EQ(unlockables[4].icon, nullptr);
	EXPECT_EQ(emblemlocations[39].mapname, nullptr);
	// A cleared row holds 0, not the A that a medal block begins with.
	EXPECT_EQ(emblemlocations[39].sprite, 0);
	EXPECT_EQ(numemblems, 0);
	EXPECT_EQ(conditionSets[8].numconditions, 0u);
	EXPECT_EQ(conditionSets[8].condition, nullptr);
	// Clearing the condition sets also takes back the mark that set 9 was achieved.
	EXPECT_FALSE(gamedata->achieved[8]);
}
} // namespace

} // namespace unity_resources_deh_progress_test
