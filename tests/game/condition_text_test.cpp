// The sentences that describe condition sets, and the titles in them.
#include <gtest/gtest.h>

#include <string>

#include "core/z_zone.h"
#include "game/m_cond.h"
#include "resources/dehacked.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"

namespace unity_game_condition_text_test
{

namespace
{

// Each test writes definitions as text, then reads back the sentence or title built from them. The
// new game data in the constructor starts every test with nothing unlocked or achieved.
class ConditionText : public TestWorld
{
protected:
	ConditionText() { M_NewGameDataStruct(); }

	static void Define(const std::string &text)
	{
		yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// Unlockable 1 earned by condition set 1 of the lines; its sentence ("(none)" for none).
	static std::string Describe(const std::string &lines)
	{
		// The sentence is asked for by unlockable, not by set, so an unlockable that points at the
		// set is defined along with it. Both are number 1 in the text and index 0 in the calls.
		Define("CONDITIONSET 1\n" + lines + "\nUNLOCKABLE 1\nNAME = Prize\nTYPE = ENCORE\nCONDITIONSET = 1\n");
		return Sentence();
	}
	static std::string Sentence()
	{
		// The returned text is a zone block that the caller frees, so it is copied before Z_Free.
		// Null means that there is no sentence.
		char *text = M_BuildConditionSetString(0);
		if (!text)
			return "(none)";
		std::string copy = text;
		Z_Free(text);
		return copy;
	}
	static std::string Title(uint16_t map)
	{
		// Unlike the sentence, a title comes back even for a map that does not exist, so there is
		// no null check.
		char *text = M_BuildConditionTitle(map);
		std::string copy = text;
		Z_Free(text);
		return copy;
	}
};

TEST_F(ConditionText, GrandPrixPrefixMapAndPlace)
{
	Define("LEVEL MAP01\nMENUTITLE = Mossy Lagoon\n");
	// Without the visit, the title in the sentence would be hidden.
	mapheaderinfo[0]->records.mapvisited = MV_VISITED;
	EXPECT_EQ(Describe("CONDITION1 = PREFIX_GRANDPRIX\nCONDITION1 = ISMAP MAP01\nCONDITION1 = FINISHPLACE 1\n"),
		"GRAND PRIX: On MOSSY LAGOON finish in 1st");
}

TEST_F(ConditionText, JoinsHidingAndOverrides)
{
	struct Case
	{
		const char *lines;
		const char *sentence;
	};
	// Conditions with the same number are joined into one clause, and a new number starts an OR.
	// COMMA changes how two parts are joined. CRASH hides the whole sentence, while SMASHUFO hides
	// only its own group, and a description override drops the later OR part. Times are in tics,
	// 35 to a second: 35*75 is 75 seconds, or 1:15, and 35*3661 is 3661 seconds, or 1:01:01.
	const Case cases[] = {
		{"CONDITION1 = CREDITS\nCONDITION2 = REPLAY\n",
			"Watch the developer credits all the way from start to finish - OR save a replay after finishing a round"},
		{"CONDITION1 = SURVIVE\nCONDITION1 = COMMA\nCONDITION1 = NOCONTEST\n", "Survive, NO CONTEST"},
		{"CONDITION1 = CRASH\nCONDITION1 = REPLAY\n", "(Find other secrets to learn about this...)"},
		{"CONDITION1 = PREFIX_GRANDPRIX\nCONDITION1 = SMASHUFO\nCONDITION1 = SURVIVE\nCONDITION2 = REPLAY\n",
			"GRAND PRIX: ??? - OR save a replay after finishing a round"},
		{"CONDITION1 = SURVIVE\nCONDITION1 = DESCRIPTIONOVERRIDE  Or So They Say\nCONDITION2 = REPLAY\n",
			"Survive Or So They Say"},
		{"CONDITION1 = FINISHPLACE 3\nCONDITION1 = RINGS 20\nCONDITION1 = SPEEDOMETER 999\n",
			"Finish in 3rd or better with exactly 20 Rings reach 999% on the speedometer"},
		{"CONDITION1 = FINISHTIMEEXACT 35*75\nCONDITION1 = TRACKHAZARD 0 2\n",
			"Finish in exactly 1:15.XX don't touch any course hazards on lap 2"},
		{"CONDITION1 = TOTALRINGS 1234567\n", "Collect 1,234,567 Rings"},
		{"CONDITION1 = PLAYTIME 35*3661\n", "Play the game for 1:01:01"},
		{"CONDITION1 = ROUNDSPLAYED 1 PRISONS\n", "Clear 1 ??? Round"},
	};
	// Set 1 is defined anew for each case, and the expected sentences hold nothing from the case
	// before.
	for (const Case &c : cases)
		EXPECT_EQ(Describe(c.lines), c.sentence) << c.lines;
}

TEST_F(ConditionText, CupCountsHideWhileTheSecondRowIsShut)
{
	// The unlockable points at set 1 although the text gives that set no conditions; the loop adds
	// them directly.
	Define("UNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n");
	struct Case
	{
		int32_t cups;
		int16_t placement, difficulty;
		const char *sentence;
	};
	// Placement 1 reads as Gold, 2 as Silver and 0 as merely completing. A count of -1 means every
	// cup. Three cups are named openly, while eight would give away that there are more, so the
	// number is hidden.
	const Case cases[] = {
		{3, 2, 2, "GRAND PRIX: Get Silver or better over the first 3 Cups on Vicious"},
		{8, 1, 3, "GRAND PRIX: Get Gold over the first ??? Cups on Master"},
		{-1, 0, 0, "GRAND PRIX: Complete every Cup"},
	};
	for (const Case &c : cases)
	{
		// The set is emptied first so that the sentence describes just the condition added next.
		M_ClearConditionSet(0);
		M_AddRawCondition(0, 1, UC_ALLCUPRECORDS, c.cups, c.placement, c.difficulty, nullptr);
		EXPECT_EQ(Sentence(), c.sentence) << c.cups;
	}
}

TEST_F(ConditionText, ARowOpenedWithAKeyStartsGray)
{
	Define("CONDITIONSET 1\nCONDITION1 = REPLAY\n\nUNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n");
	// The unlockable is open but its condition set is not achieved, so the sentence starts with a
	// colour byte. Once the set is achieved as well, that byte is gone.
	gamedata->unlocked[0] = true;
	EXPECT_EQ(Sentence(), "\x86Save a replay after finishing a round");
	gamedata->achieved[0] = true;
	EXPECT_EQ(Sentence(), "Save a replay after finishing a round");
}

TEST_F(ConditionText, RowsWithoutASetOrSentenceGiveNone)
{
	// Three ways to get no sentence: an index just past the last unlockable, an unlockable that
	// has no set, and a set whose one condition has no wording.
	EXPECT_EQ(M_BuildConditionSetString(MAXUNLOCKABLES), nullptr);
	EXPECT_EQ(M_BuildConditionSetString(0), nullptr);
	EXPECT_EQ(Describe("CONDITION1 = ISDIFFICULTY 0\n"), "(none)");
}

TEST_F(ConditionText, InvalidParametersNameThemselves)
{
	Define("UNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n");
	struct Case
	{
		uint32_t type;
		int32_t requirement;
		int16_t extra1;
		const char *sentence;
	};
	// Each message starts with the number of the condition's type. The parameters after it do not
	// keep one order: UC_MAPTIME gives extra1 before the requirement (12:50:100), UC_CHARACTERWINS
	// the requirement before extra1 (13:5:3).
	const Case cases[] = {
		{UC_ROUNDSPLAYED, 2, 7, "INVALID GAMETYPE CONDITION \"2:7:2\""},
		{UC_MAPVISITED, 50, 0, "INVALID MAP CONDITION \"7:50\""},
		{UC_PREFIX_ISMAP, 50, 0, "INVALID MAP CONDITION \"41:50\":"},
		{UC_MAPTIME, 100, 50, "INVALID MAP CONDITION \"12:50:100\""},
		{UC_CHARACTERWINS, 5, 3, "INVALID CHAR CONDITION \"13:5:3\""},
		{UC_ISCHARACTER, -1, 0, "INVALID CHAR CONDITION \"43:-1\""},
		{UC_EMBLEM, 3, 0, "INVALID MEDAL MAP \"3:32760\""},
		{UC_UNLOCKPERCENT, 50, 9, "INVALID CHALLENGE FOR PERCENT \"9\""},
		{UC_SPRAYCAN, 0, 0, "INVALID SPRAYCAN COLOR \"0\""},
		{UC_HASFOLLOWER, 4, 0, "INVALID FOLLOWER CONDITION \"45:4\""},
		{UC_PODIUMCUP, 3, 0, "INVALID CUP CONDITION \"48:3\""},
		{UC_MAPDESTROYOBJECTS, 0, 0, "INVALID DESTROY CONDITION \"59\""},
		{UC_TARGETATTACKMETHOD, 3, 0, "INVALID ATTACK CONDITION \"87:3\""},
		{UC_CONDITIONSET, 2, 0, "UNSUPPORTED CONDITION \"21\""},
		{200, 0, 0, "UNSUPPORTED CONDITION \"200\""},
	};
	for (const Case &c : cases)
	{
		M_ClearConditionSet(0);
		M_AddRawCondition(0, 1, c.type, c.requirement, c.extra1, 0, nullptr);
		EXPECT_EQ(Sentence(), c.sentence) << c.type;
	}
}

TEST_F(ConditionText, TheSentenceNeverPassesItsBuffer)
{
	std::string lines;
	// The credits sentence alone is 60 characters, so 40 of them need at least 2400, far more than
	// fits.
	for (int i = 1; i <= 40; i++)
		lines += "CONDITION" + std::to_string(i) + " = CREDITS\n";
	const std::string sentence = Describe(lines);
	// 1023 characters and the closing zero fill 1024 bytes.
	EXPECT_EQ(sentence.size(), 1023u);
	EXPECT_EQ(sentence.rfind("Watch the developer credits", 0), 0u);
}

TEST_F(ConditionText, TitlesHideUnseenAndLockedMaps)
{
	// MAP02 and MAP03 need no visit, so the title of MAP03 can be hidden by its lock alone. A
	// tutorial gets its own wording and keeps its lower-case letters.
	Define("LEVEL MAP01\nMENUTITLE = Mossy Lagoon\n\nLEVEL MAP02\nMENUTITLE = First Steps\nTYPEOFLEVEL = TUTORIAL\n"
		   "NOVISITNEEDED = TRUE\n\nLEVEL MAP03\nLEVELNAME = Sunny Pier\nNOVISITNEEDED = TRUE\n\n"
		   "UNLOCKABLE 1\nTYPE = MAP\nVAR = MAP03\nCONDITIONSET = 1\n");
	M_FinaliseGameData();
	EXPECT_EQ(Title(0), "???") << "not visited";
	mapheaderinfo[0]->records.mapvisited = MV_VISITED;
	EXPECT_EQ(Title(0), "MOSSY LAGOON");
	EXPECT_EQ(Title(1), "the First Steps Tutorial");
	EXPECT_EQ(Title(2), "???") << "locked";
	gamedata->unlocked[0] = true;
	// Only the start is compared, so the title may go on after the name.
	EXPECT_EQ(Title(2).rfind("SUNNY PIER", 0), 0u);
	// No map was defined at index 40.
	EXPECT_EQ(Title(40), "???");
}

} // namespace

} // namespace unity_game_condition_text_test
