/*
 * Feeds definition text to the game's loader and checks what ends up in the global progress data:
 * unlock caches, spray cans, prison rewards and what the two clearing calls wipe. The tests share
 * globals such as gamedata, mapheaderinfo and unlockables with the code they call. A test of
 * derived data calls Define first and Finalise second, since the caches are worked out from
 * definitions already read. Definition text counts from 1 and the arrays from 0, so UNLOCKABLE 4
 * is index 3 and MAP01 is mapheaderinfo[0].
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "game/g_game.h"
#include "game/g_gamedata.h"
#include "game/m_cond.h"
#include "info/info.h"
#include "info/info_cups.h"
#include "resources/dehacked.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"

namespace unity_game_progress_test
{

namespace
{

using testing::HasSubstr;

class ProgressRecord : public TestWorld
{
protected:
	// GoogleTest builds a new fixture for each test, so progress set by one test does not reach
	// the next; the TestWorld base is constructed before this call.
	ProgressRecord() { M_NewGameDataStruct(); }

	// Definitions read as a base file's; what they printed.
	static std::string Define(const std::string &text)
	{
		return yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// Returns the printed warnings, which some tests search; others want only the effect on the
	// globals.
	static std::string Finalise()
	{
		return yrvo::test::Captured([] { M_FinaliseGameData(); });
	}
};

TEST_F(ProgressRecord, StatisticsCategoriesOfGametypes)
{
	struct Case
	{
		int16_t gametype;
		bool prisons;
		uint8_t category;
	};
	// The prisons flag changes the answer only for gametype 1; gametype 0 stays a race with it
	// set.
	const Case cases[] = {{0, false, GDGT_RACE}, {0, true, GDGT_RACE}, {1, false, GDGT_BATTLE}, {1, true, GDGT_PRISONS},
		{2, false, GDGT_SPECIAL}, {3, true, GDGT_SPECIAL}, {4, false, GDGT_CUSTOM}, {9, false, GDGT_CUSTOM}};
	for (const Case &c : cases)
		EXPECT_EQ(M_GameDataGameType(c.gametype, c.prisons), c.category) << c.gametype << " " << c.prisons;
}

TEST_F(ProgressRecord, ClearingSecretsResetsKeysAndPrisonCountdown)
{
	Define("LEVEL MAP01\n");
	// Values unlike the expected ones go in first, so a clear that did nothing would fail: 3 keys
	// must become 10, and a countdown of 2 must become 15.
	gamedata->nubikeys = 3;
	gamedata->prisonblzstothispickup = 2;
	gamedata->unlocked[5] = gamedata->collected[7] = true;
	gamedata->gonerlevel = GDGONER_DONE;
	gamedata->totalrings = 40;
	mapheaderinfo[0]->records.mapvisited = MV_VISITED;
	mapheaderinfo[0]->maplockcache = 3;
	M_ClearSecrets();
	EXPECT_EQ(gamedata->nubikeys, 10);
	EXPECT_EQ(gamedata->prisonblzstothispickup, 15);
	EXPECT_EQ(gamedata->thisprisonblzpickup, MAXCONDITIONSETS);
	EXPECT_FALSE(gamedata->unlocked[5] || gamedata->collected[7]);
	EXPECT_EQ(gamedata->gonerlevel, 0);
	EXPECT_EQ(gamedata->totalrings, 40u) << "statistics stay";
	EXPECT_EQ(mapheaderinfo[0]->records.mapvisited, 0);
	// Zero would not do as the cleared value, because index 0 is a real unlockable, number 1.
	EXPECT_EQ(mapheaderinfo[0]->maplockcache, MAXUNLOCKABLES);
}

TEST_F(ProgressRecord, ClearingStatisticsKeepsVisitsAndRecordsButNotPlayTime)
{
	Define("LEVEL MAP01\n");
	maprecord_t &record = mapheaderinfo[0]->records;
	record.mapvisited = MV_BEATEN;
	record.timeattack_besttime = 500;
	record.timeplayed[MAPTIME_TOTAL] = 90;
	gamedata->totalplaytime = 1000;
	gamedata->everloadedaddon = true;
	gamedata->nubikeys = 4;
	// The node is allocated here and not freed by the test; M_ClearStats has to leave the list
	// head null.
	unloadedskins = new unloaded_skin_t{"gone", 0, {1, 1, {}}, nullptr};
	M_ClearStats();
	EXPECT_EQ(record.mapvisited, MV_BEATEN);
	EXPECT_EQ(record.timeattack_besttime, 500u);
	EXPECT_EQ(record.timeplayed[MAPTIME_TOTAL], 0u);
	EXPECT_EQ(gamedata->totalplaytime, 0u);
	EXPECT_FALSE(gamedata->everloadedaddon);
	EXPECT_EQ(gamedata->nubikeys, 4) << "keys stay";
	EXPECT_EQ(unloadedskins, nullptr);
}

TEST_F(ProgressRecord, TwoCupUnlockablesOnOneCupAlertOnceAndTheLaterWins)
{
	Define("CUP RING\n\nUNLOCKABLE 1\nTYPE = CUP\nVAR = RING\nCONDITIONSET = 1\n\n"
		   "UNLOCKABLE 4\nTYPE = CUP\nVAR = RING\nCONDITIONSET = 2\n");
	const std::string out = Finalise();
	EXPECT_THAT(out, HasSubstr("Unlockable 4: Too many SECRET_CUPs associated with Cup RING"));
	// First and last occurrence coincide, so the alert was printed once; the check above rules out
	// both being npos.
	EXPECT_EQ(out.find("Too many"), out.rfind("Too many"));
	EXPECT_EQ(kartcupheaders->lockcache, 3);
	EXPECT_TRUE(gamedata->loaded);
}

TEST_F(ProgressRecord, MusicLocksOnePerAlternativeTune)
{
	// Three tunes leave two to unlock, as the first needs no lock: slot 0 is tune B, slot 1 tune
	// C, and the third unlockable finds no slot.
	Define("LEVEL MAP01\nMUSIC = TUNEA,TUNEB,TUNEC\n\nLEVEL MAP02\n\n"
		   "UNLOCKABLE 1\nTYPE = ALTMUSIC\nVAR = MAP01\nCONDITIONSET = 1\n\n"
		   "UNLOCKABLE 2\nTYPE = ALTMUSIC\nVAR = MAP01\nCONDITIONSET = 1\n\n"
		   "UNLOCKABLE 3\nTYPE = ALTMUSIC\nVAR = MAP01\nCONDITIONSET = 1\n\n"
		   "UNLOCKABLE 5\nTYPE = ALTMUSIC\nVAR = NOWHERE\nCONDITIONSET = 1\n");
	const std::string out = Finalise();
	EXPECT_EQ(mapheaderinfo[0]->musiclockcache[0], 0);
	EXPECT_EQ(mapheaderinfo[0]->musiclockcache[1], 1);
	EXPECT_STREQ(unlockables[0].name, "Music: Lost & Found #1 B");
	EXPECT_STREQ(unlockables[1].name, "Music: Lost & Found #1 C");
	EXPECT_THAT(out, HasSubstr("Unlockable 3: Too many SECRET_ALTMUSICs associated with Level MAP01"));
	EXPECT_STREQ(unlockables[2].name, "INVALID MUSIC UNLOCK 3");
	EXPECT_THAT(out, HasSubstr("Unlockable 5: Invalid levelname NOWHERE for SECRET_ALTMUSIC"));
	EXPECT_STREQ(unlockables[4].name, "INVALID MUSIC UNLOCK 5");
}

TEST_F(ProgressRecord, SprayCansForBuiltInColoursOnlyAndOnlyOnce)
{
	// Of the five conditions, colour 3 appears twice and 170 is refused, which leaves 3, 5 and 4:
	// three cans.
	Define("CONDITIONSET 1\nCondition1 = SPRAYCAN 3 yes\nCondition2 = SPRAYCAN 5 no\nCondition3 = SPRAYCAN 4 no\n\n"
		   "CONDITIONSET 2\nCondition1 = SPRAYCAN 3 no\nCondition2 = SPRAYCAN 170 no\n");
	Finalise();
	ASSERT_EQ(gamedata->spraycancount, 3);
	EXPECT_EQ(gamedata->spraycans[0].col, 3) << "the leading group comes first";
	EXPECT_EQ(gamedata->grabbedcancount, 0);
	for (uint16_t i = 0; i < 3; i++)
	{
		EXPECT_EQ(gamedata->spraycans[i].map, NEXTMAP_INVALID);
		EXPECT_LT(gamedata->spraycans[i].col, 170) << "colour 170 and above get no can";
		// Colour and can must point at each other.
		EXPECT_EQ(skincolors[gamedata->spraycans[i].col].spraycan, i);
	}
	// A second pass over the same conditions must not add cans again.
	Finalise();
	EXPECT_EQ(gamedata->spraycancount, 3);
}

TEST_F(ProgressRecord, PrisonRewardSetsAreTheOnesNotYetAchieved)
{
	Define("CONDITIONSET 2\nCondition1 = PRISONBLZCD\n\nCONDITIONSET 3\nCondition1 = CREDITS\n\n"
		   "CONDITIONSET 9\nCondition1 = PRISONBLZCD\n\nCONDITIONSET 12\nCondition1 = PRISONBLZCD\n");
	// Set 9 is marked achieved before finalising, when the list is built; of sets 2, 9 and 12 that
	// leaves indices 1 and 11.
	gamedata->achieved[8] = true;
	Finalise();
	ASSERT_EQ(gamedata->prisonrewardsetcount, 2);
	EXPECT_EQ(gamedata->prisonrewardsets[0], 1);
	EXPECT_EQ(gamedata->prisonrewardsets[1], 11);
	EXPECT_TRUE(gamedata->thisprisonblzpickup == 1 || gamedata->thisprisonblzpickup == 11) << "one of them is offered";
	EXPECT_NE(gamedata->offeredrewardcondition, nullptr);
}

} // namespace

} // namespace unity_game_progress_test
