// The unlock flow: earned sets make unlockables pending, keys come from
// rounds, and the lock queries answer from the progress record.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_gamedata.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "game/g_pickup_awards.h"
#include "game/g_grandprix.h"
#include "info/info_cups.h"
#include "playsim/p_inter.h"
#include "info/sfx_numbers.h"
#include "support/sound_device.h"
#include "game/m_cond.h"
#include "net/d_netxcmd.h"
#include "race/k_battle.h"
#include "resources/dehacked.h"
#include "map_flow_fixture.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "support/engine_states.h"

namespace unity_game_unlocks_test
{

namespace
{

// Gives each test a new progress record, because the tests write their starting state straight
// into the global gamedata.
class Unlocks : public TestWorld
{
protected:
	Unlocks() { M_NewGameDataStruct(); }

	// Runs definition text through the loader and returns whatever it printed. The text numbers
	// its sets and rows from 1 while the tables count from 0, so CONDITIONSET 1 is achieved[0] and
	// UNLOCKABLE 1 is unlockpending[0].
	static std::string Define(const std::string &text)
	{
		return yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// True means that the update found something new. With both defaults it checks at once; with
	// doall false a loud update does its work only while gamedata->recheckall is set.
	static bool Update(bool loud = true, bool doall = true) { return M_UpdateUnlockablesAndExtraEmblems(loud, doall); }
};

TEST_F(Unlocks, AchievedSetsMakeTheirRowsPendingOnce)
{
	// Row 1 can be earned through the credits, row 2 hangs on a replay that is never recorded
	// here, and row 3 has no condition set.
	Define("CONDITIONSET 1\nCONDITION1 = CREDITS\n\nCONDITIONSET 2\nCONDITION1 = REPLAY\n\n"
		   "UNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n\nUNLOCKABLE 2\nTYPE = ENCORE\nCONDITIONSET = 2\n\n"
		   "UNLOCKABLE 3\nTYPE = ENCORE\n");
	EXPECT_FALSE(Update());
	gamedata->everfinishcredits = true;
	EXPECT_FALSE(Update(true, false)) << "loud without doall waits for a recheck";
	gamedata->recheckall = true;
	EXPECT_TRUE(Update(true, false));
	// The recheck uses the flag up, so a later loud update without doall has to be asked for
	// again.
	EXPECT_FALSE(gamedata->recheckall);
	EXPECT_TRUE(gamedata->achieved[0]);
	EXPECT_TRUE(gamedata->unlockpending[0]);
	EXPECT_FALSE(gamedata->unlockpending[1]);
	EXPECT_FALSE(gamedata->unlockpending[2]) << "a row without a set is never pending";
	EXPECT_FALSE(Update()) << "nothing new the second time";

	// The answer is the index of the pending row, here 0 for UNLOCKABLE 1. Once that row is
	// unlocked, MAXUNLOCKABLES stands for nothing left to show.
	EXPECT_EQ(M_GetNextAchievedUnlock(false), 0);
	gamedata->unlocked[0] = true;
	EXPECT_EQ(M_GetNextAchievedUnlock(false), MAXUNLOCKABLES);
	// A secret shared by several rows opens only when each row that has a condition set is
	// unlocked, so row 1 alone is not enough.
	EXPECT_FALSE(M_SecretUnlocked(SECRET_ENCORE, false)) << "row 2 is still locked";
	gamedata->unlocked[1] = true;
	EXPECT_TRUE(M_SecretUnlocked(SECRET_ENCORE, false)) << "rows without a set do not count";
	EXPECT_FALSE(M_SecretUnlocked(SECRET_ENCORE, true)) << "locally they count as locked";
}

// A pick-up that unlocks nothing new sounds the plain cue; one that makes an unlock pending leaves the cue to it.
// The playsim's medal touch asks the same update through its hook.
TEST_F(Unlocks, APickUpThatUnlocksNothingNewSoundsThePlainCue)
{
	Define("CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n");
	grandprixinfo.gp = true;
	// This lives on the test's stack while gamedata points to it, so the pointer is cleared again
	// before the test ends.
	condition_t offered{};
	struct Case
	{
		const char *what;
		bool credits;
		// The cases run in this order on one record: the second achieves set 1, and the third
		// finds it already achieved, so the plain cue returns although the credits still count as
		// finished.
		size_t cues;
	} cases[] = {{"nothing new", false, 1}, {"an unlock becomes pending", true, 0}, {"nothing new again", true, 1}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		gamedata->everfinishcredits = c.credits;
		gamedata->offeredrewardcondition = &offered;
		// The recording starts afresh for each case; otherwise the third would count the first
		// one's cue as well as its own.
		yrvo::test::RecordSounds();
		G_AwardPrisonReward();
		EXPECT_EQ(yrvo::test::SoundStarts(sfx_ncitem, nullptr), c.cues);
		EXPECT_TRUE(gamedata->offeredrewardgrabbed);
	}
	ASSERT_NE(inter_hooks.update_unlockables, nullptr);
	EXPECT_FALSE(inter_hooks.update_unlockables()) << "the hook answers what the update found";
	// Both marks have to go before set 1 can count as new again; everfinishcredits is still true
	// from the last case, so the hook's update achieves it at once.
	gamedata->unlockpending[0] = false;
	gamedata->achieved[0] = false;
	EXPECT_TRUE(inter_hooks.update_unlockables());
	gamedata->offeredrewardcondition = nullptr;
	grandprixinfo.gp = false;
}

TEST_F(Unlocks, FiveRoundsGiveAKeyUpToTheMost)
{
	struct Case
	{
		uint16_t keys;
		uint32_t rounds;
		uint16_t pending;
		bool news;
	};
	// Five rounds make one key and the remainder makes none: 12 rounds give 2 keys and 4 give 0.
	// The room below the cap of 9999 limits this, so with 9998 keys held, 10 rounds give 1 key
	// instead of 2.
	const Case cases[] = {
		{9998, 5, 1, true},
		{9998, 10, 1, true},
		{9999, 5, 0, false},
		{10, 4, 0, false},
		{10, 12, 2, true},
	};
	for (const Case &c : cases)
	{
		gamedata->nubikeys = c.keys;
		gamedata->pendingkeyrounds = c.rounds;
		gamedata->keyspending = 7;
		// Only the case already at the cap keeps the 7 pending keys, which the update has to clear
		// because none of them fits. The others start from 0, so what they end with comes from
		// their rounds alone.
		if (c.keys < GDMAX_NUBIKEYS)
			gamedata->keyspending = 0;
		EXPECT_EQ(Update(), c.news) << c.keys << " " << c.rounds;
		EXPECT_EQ(gamedata->keyspending, c.pending) << c.keys << " " << c.rounds;
	}
}

TEST_F(Unlocks, PendingKeysAreHandedOverOnceNothingIsLocked)
{
	Define("CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n");
	gamedata->nubikeys = 20;
	gamedata->keyspending = 2;
	gamedata->pendingkeyrounds = 12;
	gamedata->pendingkeyroundoffset = 4;
	// The handover is a side effect of asking for the next unlock: while a row is still locked,
	// the answer is NEXTUNLOCK_KEYS and the key count does not move.
	EXPECT_EQ(M_GetNextAchievedUnlock(true), NEXTUNLOCK_KEYS) << "a locked row keeps the keys pending";
	EXPECT_EQ(gamedata->nubikeys, 20);
	gamedata->unlocked[0] = true;
	EXPECT_EQ(M_GetNextAchievedUnlock(true), MAXUNLOCKABLES);
	EXPECT_EQ(gamedata->nubikeys, 22);
	// The rounds join the offset and whole keys drop out: 4 + 12 = 16, which leaves 1 after three
	// fives.
	EXPECT_EQ(gamedata->pendingkeyroundoffset, 1);
	EXPECT_EQ(gamedata->keyspending, 0);
	EXPECT_EQ(gamedata->pendingkeyrounds, 0u);

	gamedata->nubikeys = 9998;
	gamedata->keyspending = 3;
	M_GetNextAchievedUnlock(true);
	// 9998 + 3 is cut to the cap, and the offset of 1 left from before goes to 0, since a full
	// count has no next key to work towards.
	EXPECT_EQ(gamedata->nubikeys, GDMAX_NUBIKEYS);
	EXPECT_EQ(gamedata->pendingkeyroundoffset, 0);
}

// Maps with their map lumps, so that cups take them in.
class UnlockMaps : public MapFlowWorld
{
protected:
	UnlockMaps() { M_NewGameDataStruct(); }
};

// A finished round counts in the progress record by its kind and towards the next key, unless it was not really
// played; the record is asked to be saved either way.
TEST_F(UnlockMaps, ARoundReallyPlayedCountsByItsKindAndTowardsAKey)
{
	struct Case
	{
		const char *what;
		int16_t gametype;
		// Changes the globals that set this case apart. It runs after the common setup, so it can
		// override a value such as legitimateexit.
		void (*set)();
		int kind; // the category counted, -1 none
		uint32_t keyrounds;
	};
	const Case cases[] = {
		{"a race", 0, [] {}, GDGT_RACE, 1},
		{"a battle", 1, [] {}, GDGT_BATTLE, 1},
		{"a prison break", 1, [] { battleprisons = true; }, GDGT_PRISONS, 1},
		{"the tutorial counts only towards a key", GT_TUTORIAL, [] {}, -1, 1},
		{"a round left without finishing", 0, [] { legitimateexit = false; }, -1, 0},
		{"a map reset", 0, [] { mapreset = 1; }, -1, 0},
		{"a time attack given up", 0,
			[] {
				// The next case sets modeattacking alone and does count, so it is the no-contest
				// flag that makes this round void.
				modeattacking = 1;
				players[consoleplayer].pflags |= PF_NOCONTEST;
			},
			-1, 0},
		{"a time attack finished", 0, [] { modeattacking = 1; }, GDGT_RACE, 1},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Flags such as PF_NOCONTEST and mapreset would otherwise carry over from one case into
		// the next.
		yrvo::test::ResetEngine();
		LoadMaps("LEVEL MAP01\nLEVELNAME = One\nTYPEOFLEVEL = Race\n", {"MAP01"});
		M_NewGameDataStruct();
		yrvo::test::UseGameMap(1);
		// One more race must leave the count at its maximum; a plain increment would wrap it to 0.
		gamedata->roundsplayed[GDGT_RACE] = UINT32_MAX; // a full count stays full
		G_SetGametype(c.gametype);
		G_SetGamestate(GS_LEVEL);
		yrvo::test::JoinPlayer(0);
		players[0].exiting = 1;
		legitimateexit = true;
		c.set();
		// The round's end is only requested here; the G_Ticker call below carries it out and does
		// the counting.
		gameaction = GA_ROUNDDONE;
		yrvo::test::Captured([] { G_Ticker(true); });
		// The comparison turns into 1 for the category counted and 0 for the rest, so a round
		// added to a wrong category fails too. With kind -1 no category may move.
		for (int kind = 0; kind < GDGT_MAX; kind++)
			EXPECT_EQ(gamedata->roundsplayed[kind], kind == GDGT_RACE ? UINT32_MAX : uint32_t{kind == c.kind}) << kind;
		EXPECT_EQ(gamedata->pendingkeyrounds, c.keyrounds);
		EXPECT_TRUE(gamedata->savesoon);
		battleprisons = false;
		modeattacking = 0;
	}
}

// The tutorial challenge passed is a milestone of the progress record.
TEST_F(UnlockMaps, PassingTheTutorialChallengeIsRecorded)
{
	LoadMaps("LEVEL MAP01\nLEVELNAME = One\nTYPEOFLEVEL = Race\n", {"MAP01"});
	yrvo::test::UseGameMap(1);
	G_SetGametype(0);
	G_SetGamestate(GS_LEVEL);
	yrvo::test::JoinPlayer(0);
	players[0].exiting = 1;
	players[0].position = 1;
	legitimateexit = true;
	tutorialchallenge = 2;
	gameaction = GA_ROUNDDONE;
	yrvo::test::Captured([] { G_Ticker(true); });
	EXPECT_TRUE(gamedata->finishedtutorialchallenge);
	// Finishing the round uses the challenge up, so it does not stay active for a later round.
	EXPECT_EQ(tutorialchallenge, 0);
	// The override is stored one above the map it names.
	EXPECT_EQ(nextmapoverride, NEXTMAP_TITLE + 1);
}

// A map is beaten when any player of this machine's party finished it: a split-screen partner counts, a player of
// another machine does not.
TEST_F(UnlockMaps, AMapIsBeatenByAnyPlayerOfThisMachinesParty)
{
	LoadMaps("LEVEL MAP01\nLEVELNAME = One\nTYPEOFLEVEL = Race\n", {"MAP01"});
	ASSERT_EQ(nummapheaders, 1) << log;
	G_SetGamestate(GS_LEVEL);
	yrvo::test::UseGameMap(1);
	yrvo::test::JoinPlayer(0);
	G_AddPlayer(1, 0); // the split-screen partner, of this machine's console
	players[1].playerstate = PST_LIVE;
	yrvo::test::JoinPlayer(2); // a player of another machine
	addedtogame = true;
	// The parties are built once the players have joined, and G_UpdateVisited goes by them to tell
	// this machine's players from others.
	G_BuildLocalSplitscreenParty(0);
	G_BuildLocalSplitscreenParty(1);
	// With both local players out of the contest, player 2 is the only finisher left.
	players[0].pflags |= PF_NOCONTEST;
	players[1].pflags |= PF_NOCONTEST;
	G_UpdateVisited();
	EXPECT_FALSE(mapheaderinfo[0]->records.mapvisited & MV_BEATEN) << "only another machine's player finished";
	// Player 0 keeps the flag, which shows that a single finisher in the party is enough.
	players[1].pflags &= ~PF_NOCONTEST;
	G_UpdateVisited();
	EXPECT_TRUE(mapheaderinfo[0]->records.mapvisited & MV_BEATEN) << "the split-screen partner finished";
}

TEST_F(UnlockMaps, AMapInALockedCupIsLocked)
{
	yrvo::test::Captured([] {
		const std::string text = "LEVEL MAP01\n\nLEVEL MAP02\n\nCUP RING\nLEVELLIST = MAP01\n\n"
								 "UNLOCKABLE 1\nTYPE = CUP\nVAR = RING\nCONDITIONSET = 1\n\n"
								 "UNLOCKABLE 2\nTYPE = MAP\nVAR = MAP02\nCONDITIONSET = 2\n";
		DEH_LoadDehackedText(text.data(), text.size(), 0, true);
	});
	// The text holds only a comment, so this call adds the map lumps and no further definitions.
	LoadMaps("# no more\n", {"MAP01", "MAP02"});
	ASSERT_EQ(mapheaderinfo[0]->cup, kartcupheaders) << log;
	M_FinaliseGameData();
	// Maps are numbered from 1 here, so map 1 is mapheaderinfo[0]. The numbers 0 and 3 below fall
	// outside the two maps and read as not locked.
	EXPECT_TRUE(M_MapLocked(1)) << "locked through its cup";
	EXPECT_TRUE(M_CupLocked(kartcupheaders));
	EXPECT_TRUE(M_MapLocked(2));
	EXPECT_FALSE(M_MapLocked(0));
	EXPECT_FALSE(M_MapLocked(3));
	// Row 1 opens the cup and, through it, MAP01; MAP02 waits for its own row.
	gamedata->unlocked[0] = true;
	EXPECT_FALSE(M_MapLocked(1));
	EXPECT_FALSE(M_CupLocked(kartcupheaders));
	EXPECT_TRUE(M_MapLocked(2));
	// This lookup takes a row index, so 1 is UNLOCKABLE 2, still locked.
	EXPECT_FALSE(M_CheckNetUnlockByID(1));
	EXPECT_TRUE(M_CheckNetUnlockByID(5)) << "an empty row";
}

TEST_F(Unlocks, TheSecondCupRowOpensWithAnyOfItsCups)
{
	EXPECT_TRUE(M_CupSecondRowLocked()) << "no cups";
	std::string cups;
	// Nine cups, C0 to C8. The seven before C7 have no row that locks them, so the locked C7 and
	// C8 are what makes up the second row.
	for (int i = 0; i < 9; i++)
		cups += "CUP C" + std::to_string(i) + "\n\n";
	Define(cups +
		"UNLOCKABLE 1\nTYPE = CUP\nVAR = C7\nCONDITIONSET = 1\n\n"
		"UNLOCKABLE 2\nTYPE = CUP\nVAR = C8\nCONDITIONSET = 2\n");
	M_FinaliseGameData();
	EXPECT_TRUE(M_CupSecondRowLocked());
	// This opens C8 only; C7 stays locked and the row opens all the same.
	gamedata->unlocked[1] = true;
	EXPECT_FALSE(M_CupSecondRowLocked());
}

TEST_F(Unlocks, NetworkGamesReadTheServersTable)
{
	Define("CONDITIONSET 1\nCONDITION1 = CREDITS\n\nUNLOCKABLE 1\nTYPE = ENCORE\nCONDITIONSET = 1\n");
	gamedata->unlocked[0] = true;
	EXPECT_TRUE(M_CheckNetUnlockByID(0));
	demo.playback = true;
	EXPECT_FALSE(M_CheckNetUnlockByID(0)) << "a replay reads the net table";
	// Copies this machine's own unlocks into the net table, which is why the same query now
	// succeeds.
	M_SetNetUnlocked();
	EXPECT_TRUE(M_CheckNetUnlockByID(0));
	EXPECT_TRUE(M_SecretUnlocked(SECRET_ENCORE, false));
	demo.playback = false;
}

TEST_F(Unlocks, MedalsCountedAndDrawn)
{
	Define("LEVEL MAP01\n\nEMBLEM 1\nTYPE = MAP\nMAPNAME = MAP01\n\n"
		   "EMBLEM 2\nTYPE = GLOBAL\nMAPNAME = MAP01\nFLAGS = GE_NOTMEDAL\n\n"
		   "EMBLEM 3\nTYPE = TIME\nMAPNAME = MAP01\nTAG = -1\nSPRITE = C\nCOLOR = 9999\n\n"
		   "UNLOCKABLE 1\nTYPE = EXTRAMEDAL\nCONDITIONSET = 1\n");
	// The second medal is left out by its GE_NOTMEDAL flag, and the time medal with tag -1 does
	// not count towards the total.
	EXPECT_EQ(M_CountMedals(true, false), 2) << "the map medal and the extra medal";
	EXPECT_EQ(M_CountMedals(false, false), 0);
	gamedata->collected[0] = gamedata->collected[2] = true;
	gamedata->unlocked[0] = true;
	// Once collected, the time medal does count: medals 1 and 3 and the extra medal make 3, more
	// than the total of 2 above. With the second argument true, only the extra medal is counted.
	EXPECT_EQ(M_CountMedals(false, false), 3);
	EXPECT_EQ(M_CountMedals(false, true), 1);
	EXPECT_TRUE(M_GotEnoughMedals(3));
	EXPECT_EQ(M_GetEmblemColor(&emblemlocations[2]), 36) << "an invalid colour reads as gold";
	EXPECT_STREQ(M_GetEmblemPatch(&emblemlocations[2], false), "GOTITC");
	EXPECT_STREQ(M_GetEmblemPatch(&emblemlocations[2], true), "EMBMC0");
}

TEST_F(Unlocks, PrisonRewardIsAnOpenMapsSet)
{
	// Set 9 has no conditions, so nothing here can earn row 1 and MAP01 stays locked.
	Define("LEVEL MAP01\n\nLEVEL MAP02\n\n"
		   "CONDITIONSET 2\nCONDITION1 = PRISONBLZCD MAP01\n\nCONDITIONSET 3\nCONDITION1 = PRISONBLZCD MAP02\n\n"
		   "UNLOCKABLE 1\nTYPE = MAP\nVAR = MAP01\nCONDITIONSET = 9\n");
	M_FinaliseGameData();
	ASSERT_EQ(gamedata->thisprisonblzpickup, 2) << "MAP01 is locked, so only set 3 qualifies";
	ASSERT_NE(gamedata->offeredrewardcondition, nullptr);
	// The requirement holds the map's index from 0, so 1 is MAP02.
	EXPECT_EQ(gamedata->offeredrewardcondition->requirement, 1);

	gamedata->offeredrewardgrabbed = true;
	EXPECT_TRUE(M_CheckConditionSet(2, nullptr)) << "the grabbed reward meets its condition";
	// Achieving set 3 also makes the update choose a new reward. Set 2 still belongs to a locked
	// map, so no candidate remains.
	Update(false, true);
	EXPECT_TRUE(gamedata->achieved[2]);
	EXPECT_EQ(gamedata->thisprisonblzpickup, MAXCONDITIONSETS) << "none is left to offer";
	EXPECT_EQ(gamedata->offeredrewardcondition, nullptr);
}

} // namespace

namespace
{

// An add-on with its own progress file: an unlockable earned by beating MAP01.
class AddonProgress : public UnlockMaps
{
protected:
	// Points the home directory at the scratch directory, so the add-on's progress file is written
	// there. The destructor puts the old path back, since yrvohome is a global that outlives the
	// test.
	AddonProgress()
	{
		std::memcpy(saved_home_, yrvohome, sizeof saved_home_);
		std::snprintf(yrvohome, sizeof yrvohome, "%s", scratch_.path().c_str());
	}
	~AddonProgress() override { std::memcpy(yrvohome, saved_home_, sizeof yrvohome); }
	char saved_home_[sizeof yrvohome];
};

TEST_F(AddonProgress, BeatingTheMapMakesTheUnlockablePendingAndSavesIt)
{
	LoadMaps("MAINCFG\nGAMEDATA = myaddon.dat\n\nLEVEL MAP01\nLEVELNAME = One\nTYPEOFLEVEL = Race\n\n"
			 "CONDITIONSET 1\nCONDITION1 = MAPBEATEN MAP01\n\nUNLOCKABLE 1\nNAME = Prize\nTYPE = ENCORE\n"
			 "CONDITIONSET = 1\n",
		{"MAP01"});
	ASSERT_TRUE(gamedata->loaded) << log;
	G_SetGametype(0);
	G_SetGamestate(GS_LEVEL);
	yrvo::test::UseGameMap(1);
	yrvo::test::JoinPlayer(0);
	addedtogame = true; // the player plays on this machine
	G_BuildLocalSplitscreenParty(0);
	players[0].exiting = 1;
	gameaction = GA_ROUNDDONE;
	// One tic takes the whole path: the round ends, the map is marked beaten, set 1 is achieved,
	// row 1 becomes pending and the record is written to disk.
	log = yrvo::test::Captured([] { G_Ticker(true); });

	EXPECT_TRUE(mapheaderinfo[0]->records.mapvisited & MV_BEATEN) << log;
	EXPECT_TRUE(gamedata->achieved[0]);
	EXPECT_TRUE(gamedata->unlockpending[0]);
	char *sentence = M_BuildConditionSetString(0);
	ASSERT_NE(sentence, nullptr);
	EXPECT_EQ(std::string(sentence).rfind("Finish a round on ", 0), 0u) << sentence;
	// The sentence is allocated for the caller, who has to free it.
	Z_Free(sentence);

	ASSERT_TRUE(std::filesystem::exists(scratch_.file("myaddon.dat")));
	// Cleared in memory first, so that only the file can bring the mark back.
	gamedata->unlockpending[0] = false;
	yrvo::test::Captured([] { G_LoadGameData(); });
	EXPECT_TRUE(gamedata->unlockpending[0]) << "the pending unlockable was saved";
}

} // namespace

} // namespace unity_game_unlocks_test
