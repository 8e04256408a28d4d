// Gametype queries, map titles, the map search, the round queue and the
// choice of the next map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_grandprix.h"
#include "game/map_flow_fixture.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/p_mapheader.h"
#include "support/engine_states.h"

namespace unity_game_map_flow_test
{

namespace
{

// No fixture is needed because the test loads no map or definition. It checks the lookup from
// level type to gametype, the reverse lookup, and the answers for input outside the table.
TEST(GametypeQueries, LevelTypesAndRules)
{
	// With two level types in the mask the lower gametype number is expected: battle belongs to
	// gametype 1, as G_TOLFlag(1) shows below, yet the answer is 0.
	EXPECT_EQ(G_GuessGametypeByTOL(TOL_BATTLE | TOL_RACE), 0);
	EXPECT_EQ(G_GuessGametypeByTOL(TOL_SPECIAL), 2);
	// A level type that no gametype claims gives -1, because 0 is a real gametype number.
	EXPECT_EQ(G_GuessGametypeByTOL(TOL_TV), -1);
	EXPECT_EQ(G_TOLFlag(1), TOL_BATTLE);
	// The two numbers just outside the table, one below the first and one past the last, have to
	// give an empty mask.
	EXPECT_EQ(G_TOLFlag(-1), 0u);
	EXPECT_EQ(G_TOLFlag(numgametypes), 0u);
}

// Adds nothing to the world; it only gives the gametype tests a suite name of their own.
class GametypeSwitch : public TestWorld
{
};

TEST_F(GametypeSwitch, SetGametypeRefreshesTheRulesAndRefusesBadNumbers)
{
	// Starting from gametype 1 is what puts "was 1/Battle" into the fatal message checked below.
	G_SetGametype(1);
	EXPECT_EQ(gametyperules, gametypes[1]->rules);
	EXPECT_FALSE(G_GametypeHasTeams());
	// EXPECT_DEATH runs the call in a child process, so the fatal error ends only that child and
	// the test goes on. The text is a regular expression, hence the escaped brackets.
	EXPECT_DEATH(G_SetGametype(5), "G_SetGametype: Bad gametype change 5 \\(was 1/\"Battle\"\\)");
	EXPECT_DEATH(G_SetGametype(-1), "Bad gametype change -1");
}

TEST_F(GametypeSwitch, RetriesAndLivesBelongToTheGrandPrix)
{
	struct Case
	{
		bool gp;
		uint8_t eventmode;
		uint8_t attacking;
		bool retrying, lives;
	};
	// Lives need a grand prix and no attack mode; retrying needs both and an event other than the
	// bonus round. The third row, a bonus round, therefore keeps lives but allows no retry.
	const Case cases[] = {
		{false, GPEVENT_NONE, 0, false, false},
		{true, GPEVENT_NONE, 0, true, true},
		{true, GPEVENT_BONUS, 0, false, true},
		{true, GPEVENT_SPECIAL, 0, true, true},
		{true, GPEVENT_NONE, 1, false, false},
	};
	for (const Case &c : cases)
	{
		// All three inputs are set on every pass, so no row inherits the event or attack mode of
		// the row before it.
		grandprixinfo.gp = c.gp;
		grandprixinfo.eventmode = c.eventmode;
		yrvo::test::UseAttackMode(c.attacking);
		EXPECT_EQ(G_GametypeAllowsRetrying(), c.retrying) << c.gp << c.eventmode << c.attacking;
		EXPECT_EQ(G_GametypeUsesLives(), c.lives) << c.gp << c.eventmode << c.attacking;
	}
	// The loop ends on its last row, so this query sees a grand prix with attack mode on.
	EXPECT_FALSE(G_GametypeHasSpectators());
}

// ---------------------------------------------------------------- titles and search

TEST_F(MapFlowWorld, TitlesJoinLevelZoneAndAct)
{
	// Each map shows one rule. MAP01 has an act and no zone title, so the word Zone is put in;
	// MAP02 differs only by its level flag, which drops that word; the zone title of MAP03 takes
	// its place; MAP04 has an act but no level name, and so no title.
	LoadMaps("LEVEL MAP01\nLEVELNAME = Amber Hills\nACT = 2\n\n"
			 "LEVEL MAP02\nLEVELNAME = Amber Hills\nACT = 2\nLEVELFLAGS = 2\n\n"
			 "LEVEL MAP03\nLEVELNAME = Amber Hills\nZONETITLE = Park\n\n"
			 "LEVEL MAP04\nACT = 1\n\n"
			 "LEVEL MAP05\nLEVELNAME = Abcdefghijklmnopqrstu\nZONETITLE = Abcdefghijklmnopqrstu\nACT = 99\n",
		{"MAP01", "MAP02", "MAP03", "MAP04", "MAP05"});
	EXPECT_EQ(Title(1), "Amber Hills Zone 2");
	EXPECT_EQ(Title(2), "Amber Hills 2");
	EXPECT_EQ(Title(3), "Amber Hills Park");
	EXPECT_EQ(Title(4), "(none)") << "no level title";
	// The longest title here takes 21 + 1 + 21 + 1 + 2 = 46 characters, so the buffer from
	// G_BuildMapTitle must hold at least 47 bytes with the terminator.
	EXPECT_EQ(Title(5), "Abcdefghijklmnopqrstu Abcdefghijklmnopqrstu 99");
	// Title takes 1-based numbers, so with five headers 0 and 6 are the nearest ones that name no
	// map.
	EXPECT_EQ(Title(0), "(none)");
	EXPECT_EQ(Title(6), "(none)");
}

// Five maps with overlapping titles. None sets a zone title or an act, so each built title also
// ends in Zone: "zone" starts the titles of MAP02 and MAP05 and occurs later in the other three.
class MapSearch : public MapFlowWorld
{
protected:
	void SetUp() override
	{
		LoadMaps("LEVEL MAP01\nLEVELNAME = Sunset Bay\n\n"
				 "LEVEL MAP02\nLEVELNAME = Zone Ruins\nMENUTITLE = Ruin\nKEYWORDS = ancient stone\n\n"
				 "LEVEL MAP03\nLEVELNAME = Stone Garden\nKEYWORDS = stone\n\n"
				 "LEVEL MAP04\nLEVELNAME = Coral Reef\n\n"
				 "LEVEL MAP05\nLEVELNAME = Zone Nowhere\n",
			{"MAP01", "MAP02", "MAP03", "MAP04", "MAP05"});
	}
};

TEST_F(MapSearch, NumbersLumpsPrefixesSubstringsAndWords)
{
	struct Case
	{
		const char *text;
		uint16_t map;
		const char *title;
	};
	// A text that reads as a number is taken as a map number only, so "-5" and "12" find nothing.
	// "map04" shows that lump names match in either case. "garden zo" runs into the added word
	// Zone, so the search looks at the built title and not at LEVELNAME alone.
	const Case cases[] = {
		{"1", 1, "Sunset Bay Zone"},
		{"0", 0, nullptr},
		{"-5", 0, nullptr},
		{"5", 5, "Zone Nowhere Zone"},
		{"12", 0, nullptr}, // beyond the headers; never a title search
		{"map04", 4, "Coral Reef Zone"},
		{"zone", 2, "Zone Ruins Zone"},        // the first title that starts with it
		{"garden zo", 3, "Stone Garden Zone"}, // the first title that contains it
		{"ruin", 2, "Zone Ruins Zone"},
		{"ancient stone", 2, "Zone Ruins Zone"}, // three word matches against one
		{"stone reef", 3, "Stone Garden Zone"},  // a tie goes to the earlier map
		{"lava", 0, nullptr},
	};
	for (const Case &c : cases)
	{
		// Starting from null lets the rows without a match compare with nullptr, since
		// EXPECT_STREQ treats two null pointers as equal.
		char *title = nullptr;
		EXPECT_EQ(G_FindMapByNameOrCode(c.text, &title), c.map) << c.text;
		EXPECT_STREQ(title, c.title) << c.text;
		// The title handed back belongs to the caller, so each pass frees its own.
		Z_Free(title);
	}
}

TEST_F(MapSearch, ResultsListEveryCandidateWithPositions)
{
	mapsearchresult_t *results = nullptr;
	uint16_t count = 0;
	// The returned number is the best match, MAP03, whose title starts with the word. The list is
	// wider: it also holds MAP02, found through its keywords alone.
	EXPECT_EQ(G_FindMap("stone", nullptr, &results, &count), 3);
	ASSERT_EQ(count, 2);
	EXPECT_EQ(results[0].mapnum, 2);
	EXPECT_EQ(results[0].titlematchcount, 0);
	EXPECT_EQ(results[0].keywordmatchcount, 1);
	// Positions count from 0 within the searched text: in "ancient stone" the word starts after
	// seven letters and a space, at 8.
	EXPECT_EQ(results[0].keywordmatches[0].pos, 8);
	EXPECT_EQ(results[1].mapnum, 3);
	EXPECT_EQ(results[1].titlematches[0].pos, 0);
	EXPECT_EQ(results[1].titlematches[0].length, 5);
	// The next search overwrites both results and count, so the first list has to be released
	// before it.
	G_FreeMapSearch(results, count);

	// Every prefix match is listed, not only the first.
	EXPECT_EQ(G_FindMap("zone", nullptr, &results, &count), 2);
	EXPECT_EQ(count, 5) << "two prefixes and three substrings";
	G_FreeMapSearch(results, count);
}

TEST_F(MapSearch, AWordInMenuTitleAndKeywordsCountsTwice)
{
	mapsearchresult_t result{};
	// Both calls add to one match array and one count, which are passed by address because they
	// grow. The first finds the word at 0; the second finds it at 4, after "old ", and becomes
	// entry 1.
	measurekeywords(&result, &result.keywordmatches, &result.keywordmatchcount, "ruin", "ruin", true);
	measurekeywords(&result, &result.keywordmatches, &result.keywordmatchcount, "old ruin", "ruin", true);
	EXPECT_EQ(result.total, 2);
	EXPECT_EQ(result.keywordmatches[1].pos, 4);
	// The match array comes from the C heap and is released with std::free, unlike the titles,
	// which go back through Z_Free.
	std::free(result.keywordmatches);
}

// ---------------------------------------------------------------- the round queue

class RoundQueue : public MapFlowWorld
{
protected:
	// A cup of levels L1.., bonus rounds B1.. and a special stage S1 (a special-stage map).
	void LoadCup(int levels, int bonuses)
	{
		std::string vdl, list, bonus;
		std::vector<std::string> maps;
		// Writes a level block and remembers its name for the lump list in one step, so that
		// definitions and map lumps cannot drift apart.
		const auto add = [&](const std::string &name, const char *tol) {
			vdl += "LEVEL " + name + "\nLEVELNAME = " + name + "\nTYPEOFLEVEL = " + tol + "\nMENUFLAGS = 4\n\n";
			maps.push_back(name);
		};
		// The comma operator makes both assignments the body of the loop. Every name but the first
		// gets a comma before it, so three levels give L1,L2,L3.
		for (int i = 1; i <= levels; i++)
			add("L" + std::to_string(i), "Race"), list += (i > 1 ? "," : "") + ("L" + std::to_string(i));
		for (int i = 1; i <= bonuses; i++)
			add("B" + std::to_string(i), "Battle"), bonus += (i > 1 ? "," : "") + ("B" + std::to_string(i));
		add("S1", "Special");
		// Without bonus rounds the BONUSGAME key is left out altogether instead of being written
		// with no value.
		vdl += "CUP Test\nLEVELLIST = " + list + "\n" + (bonuses ? "BONUSGAME = " + bonus + "\n" : "") +
			"SPECIALSTAGE = S1\n";
		LoadMaps(vdl, maps);
	}

	// Writes the queue as one line that a test can compare: L1:0 is L1 with gametype 0, and S1:2!
	// is a rank-gated S1 with gametype 2. Each entry's map number is used directly as an index
	// into mapheaderinfo, so the maps must still be loaded.
	std::string Queue() const
	{
		std::string text;
		for (uint8_t i = 0; i < roundqueue.size; i++)
		{
			const roundentry_t &e = roundqueue.entries[i];
			text += std::string(i ? " " : "") + mapheaderinfo[e.mapnum]->lumpname + ":" + std::to_string(e.gametype) +
				(e.rankgated ? "!" : "");
		}
		return text;
	}
};

TEST_F(RoundQueue, CupsSpreadTheirBonusRoundsAndEndWithTheSpecialStage)
{
	struct Case
	{
		int bonuses;
		const char *queue;
	};
	// With five levels a single bonus round follows level 3, and two follow levels 2 and 4. In
	// both rows L5 still stands between the last bonus round and the special stage.
	const Case cases[] = {
		{0, "L1:0 L2:0 L3:0 L4:0 L5:0 S1:2!"},
		{1, "L1:0 L2:0 L3:0 B1:1 L4:0 L5:0 S1:2!"},
		{2, "L1:0 L2:0 B1:1 L3:0 L4:0 B2:1 L5:0 S1:2!"},
	};
	for (const Case &c : cases)
	{
		// Every row loads an archive of its own, so the engine is reset first and the compared
		// queue comes from that row's cup alone.
		yrvo::test::ResetEngine();
		LoadCup(5, c.bonuses);
		G_GPCupIntoRoundQueue(kartcupheaders, 0, false);
		EXPECT_EQ(Queue(), c.queue) << c.bonuses;
	}
}

TEST_F(RoundQueue, AFullQueueRefusesMore)
{
	// One level and the special stage make two maps, so 0 and 1 are both valid numbers for the
	// calls below.
	LoadCup(1, 0);
	for (int i = 0; i < ROUNDQUEUE_MAX; i++)
		G_MapIntoRoundQueue(0, 0, false, false);
	// A refusal is a printed line and not a fatal error, and the size stays at the limit.
	std::string printed = yrvo::test::Captured([] { G_MapIntoRoundQueue(1, 0, false, false); });
	EXPECT_NE(printed.find("G_MapIntoRoundQueue: Unable to add map beyond 10"), std::string::npos);
	EXPECT_EQ(roundqueue.size, ROUNDQUEUE_MAX);
	// This call writes into a given slot instead of adding one, so it works on a full queue: slot
	// 3 held map 0 and now holds map 1.
	G_MapSlipIntoRoundQueue(3, 1, 2, true, true);
	EXPECT_EQ(roundqueue.entries[3].mapnum, 1);
	EXPECT_TRUE(roundqueue.entries[3].rankgated);
}

TEST_F(RoundQueue, ACupOfNothingQueuesNothingAndSaysSo)
{
	LoadMaps("CUP Empty\nSPECIALSTAGE = NOWHERE\n", {});
	// The cup header itself exists, so the empty queue comes from its lack of usable maps and not
	// from a missing cup.
	ASSERT_NE(kartcupheaders, nullptr);
	const std::string printed = yrvo::test::Captured([] { G_GPCupIntoRoundQueue(kartcupheaders, 0, false); });
	EXPECT_NE(printed.find("G_CupToRoundQueue: roundqueue size is 0 after population!?"), std::string::npos);
	EXPECT_EQ(roundqueue.size, 0);
}

// ---------------------------------------------------------------- the next map

class NextMap : public RoundQueue
{
protected:
	// The common start for these tests: a cup of three levels, one bonus round and a special
	// stage, with L1 as the map just played.
	void SetUp() override
	{
		RoundQueue::SetUp();
		LoadCup(3, 1);
		// prevmap is 0-based while the current map is set by its 1-based number, hence the + 1 on
		// the next line.
		prevmap = Map("L1");
		yrvo::test::UseGameMap(static_cast<int16_t>(prevmap + 1));
	}
};

TEST_F(NextMap, OfflineOutsideAGrandPrixTheTitleFollows)
{
	G_GetNextMap();
	// The NEXTMAP_ values are compared as uint16_t, so that the signedness of the map variables
	// cannot spoil the comparison.
	EXPECT_EQ(static_cast<uint16_t>(nextmap), NEXTMAP_TITLE);
	EXPECT_EQ(static_cast<uint16_t>(lastmap), NEXTMAP_TITLE);
}

TEST_F(NextMap, AnOverrideWinsAndOneNamingNoMapIsDropped)
{
	// The override holds the map's number plus one, which is why 4000 further down is reported as
	// map 3999.
	nextmapoverride = Map("S1") + 1;
	G_GetNextMap();
	EXPECT_EQ(nextmap, Map("S1"));
	EXPECT_EQ(gametype, 2) << "the special stage's gametype";

	// The first half left the special stage's gametype in force, so gametype 0 is set again before
	// the second.
	G_SetGametype(0);
	nextmapoverride = 4000;
	const std::string printed = yrvo::test::Captured([] { G_GetNextMap(); });
	EXPECT_NE(printed.find("G_GetNextMap: Internal map ID 3999 not found"), std::string::npos);
	EXPECT_EQ(static_cast<uint16_t>(nextmap), NEXTMAP_TITLE) << "the normal choice ran";
}

TEST_F(NextMap, TheQueueComesFirstAndItsEndLeadsToThePodium)
{
	grandprixinfo.gp = true;
	G_GPCupIntoRoundQueue(kartcupheaders, 0, false);
	// Values from NEXTMAP_INVALID up are destinations and not maps, so they have to be ruled out
	// before nextmap is used as an index into mapheaderinfo.
	const auto special = [] { return static_cast<uint16_t>(nextmap) >= NEXTMAP_INVALID; };
	std::vector<std::string> played;
	// Six calls cover four queued rounds, the podium in place of the gated stage, and one more
	// choice after the queue is gone, which gives L1.
	for (int round = 0; round < 6; round++)
	{
		G_GetNextMap();
		played.push_back(special() ? "podium" : mapheaderinfo[nextmap]->lumpname);
		if (round == 0)
		{
			EXPECT_TRUE(forceresetplayers) << "the first queued round resets the players";
		}
	}
	// The special stage is rank-gated: without a good rank the queue ends before it.
	EXPECT_EQ(played, (std::vector<std::string>{"L1", "L2", "B1", "L3", "podium", "L1"}));
	EXPECT_EQ(roundqueue.roundnum, 0) << "the queue was cleared";
}

TEST_F(NextMap, NetworkGamesSkipSinglePlayerRoundsAndVoteOrPickAtRandom)
{
	yrvo::test::UseNetGame(true);
	yrvo::test::JoinPlayer(0);
	G_MapIntoRoundQueue(Map("L2"), GT_TUTORIAL, false, false);
	G_MapIntoRoundQueue(Map("L3"), 0, false, false);
	G_GetNextMap();
	EXPECT_EQ(nextmap, Map("L3")) << "a tutorial round is not played online";

	// The queue goes before cv_advancemap, so it is emptied before that setting is tested.
	roundqueue = roundqueue_t{};
	struct Case
	{
		const char *advancemap;
		bool spectating;
		uint16_t expect; // 0xFFFF: a random race map that is not the previous one
	};
	// Same and Next count from prevmap, which SetUp put at L1, so Next gives L2. Vote needs
	// somebody who is not spectating: with the only player watching, it turns into a random pick.
	const Case cases[] = {
		{"Same", false, static_cast<uint16_t>(Map("L1"))},
		{"Next", false, static_cast<uint16_t>(Map("L2"))},
		{"Vote", false, NEXTMAP_VOTING},
		{"Vote", true, 0xFFFF},
		{"Random", false, 0xFFFF},
	};
	for (const Case &c : cases)
	{
		yrvo::test::UseNetGame(false); // set here, not sent to the other machines
		CV_StealthSet(&cv_advancemap, c.advancemap);
		yrvo::test::UseNetGame(true);
		players[0].spectator = c.spectating;
		G_GetNextMap();
		const uint16_t got = static_cast<uint16_t>(nextmap);
		// A random pick may be L2 or L3, so these rows check what holds for both: a real map, not
		// L1, and of race type.
		if (c.expect == 0xFFFF)
		{
			EXPECT_LT(got, NEXTMAP_INVALID) << c.advancemap;
			EXPECT_NE(got, static_cast<uint16_t>(prevmap)) << c.advancemap;
			EXPECT_TRUE(mapheaderinfo[got]->typeoflevel & TOL_RACE) << c.advancemap;
		}
		else
			EXPECT_EQ(got, c.expect) << c.advancemap << c.spectating;
	}
	yrvo::test::UseNetGame(false);
	CV_StealthSet(&cv_advancemap, cv_advancemap.defaultvalue);
}

TEST_F(NextMap, RecentlyPlayedMapsWaitWhileOthersQualify)
{
	G_AddMapToBuffer(static_cast<uint16_t>(Map("L2")));
	// Three race maps give a cooldown of -1, and the draws below show that L2 is held back even
	// so.
	EXPECT_EQ(mapheaderinfo[Map("L2")]->playcooldown, 3 - 4) << "three race maps, none of them hidden";
	// L1 is passed as the previous map and L2 was just played, which leaves L3. If L2 were still
	// in an even draw, twenty hits in a row would have a chance of about one in a million.
	for (int i = 0; i < 20; i++)
		EXPECT_EQ(G_RandMap(TOL_RACE, static_cast<uint16_t>(Map("L1")), false, false, nullptr), Map("L3"));
	// The list carries no length; 0xFFFF marks its end.
	const uint16_t exclude[] = {static_cast<uint16_t>(Map("L3")), 0xFFFF};
	EXPECT_NE(G_RandMap(TOL_RACE, static_cast<uint16_t>(Map("L1")), false, false, exclude), Map("L1"))
		<< "with every candidate excluded the second pass ignores the buffers";
	EXPECT_EQ(G_RandMap(TOL_TV, 0, false, false, nullptr), 0) << "nothing qualifies";
}

} // namespace

} // namespace unity_game_map_flow_test
