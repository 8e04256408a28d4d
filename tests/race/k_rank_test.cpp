/*
 * Checks how a Grand Prix is graded, from the totals a cup can offer to the letter shown at the
 * end. Setup counts the points, laps, rings and prisons available, each finished round adds what
 * the humans earned, and the grade comes from weighing one against the other. All of it passes
 * through one gpRank_t record, which the grading call also fills with its partial scores, so those
 * are read after the call. Replacing a level moves the totals without a fresh count. The prison
 * count rests on scanning a map's text, which is tested both on bare strings and on maps loaded
 * from an archive.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/cvar_table.h"
#include "game/map_flow_fixture.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "info/info.h"
#include "info/info_cups.h"
#include "playsim/d_player.h"
#include "race/k_grandprix.h"
#include "race/k_rank.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"

namespace unity_race_k_rank_test
{

using RankTest = TestWorld;

// A record whose score is points + what position and continues give, out of
// 300 (no laps or prisons in the cup).
gpRank_t Scored(uint32_t points)
{
	gpRank_t rank{};
	rank.position = RANK_NEUTRAL_POSITION;
	rank.continues = 2;
	rank.points = points;
	rank.totalpoints = 100;
	return rank;
}

// The boundaries lie at 35, 50, 70 and 85 percent of 300, that is 105, 150, 210 and 255, and each
// is tried from both sides. With 100 points available and a weight of 100, the points score equals
// the points themselves and is not capped: 100000 stays 100000.
TEST_F(RankTest, GradesChangeAtEachBoundaryOfTheScore)
{
	struct Case
	{
		uint32_t score;
		uint8_t grade;
	} cases[] = {{0, GRADE_E}, {104, GRADE_E}, {105, GRADE_D}, {149, GRADE_D}, {150, GRADE_C}, {209, GRADE_C},
		{210, GRADE_B}, {254, GRADE_B}, {255, GRADE_A}, {300, GRADE_A}, {100000, GRADE_A}};
	for (const Case &c : cases)
	{
		gpRank_t rank = Scored(c.score);
		EXPECT_EQ(K_CalculateGPGrade(&rank), c.grade) << c.score;
		EXPECT_EQ(rank.pointsscore, static_cast<int32_t>(c.score));
		// The emerald is added after the score is graded, so even A moves up by one, to the sixth
		// grade, S.
		rank.emerald = true;
		EXPECT_EQ(K_CalculateGPGrade(&rank), c.grade + 1) << "the emerald lifts every grade: " << c.score;
	}
}

TEST_F(RankTest, GradeTermsOfAWholeCupAndOfAnEmptyOne)
{
	// First, all points, all laps, no prison, all rings, no continue: 450 of 500.
	gpRank_t rank{};
	rank.position = 1;
	rank.points = rank.totalpoints = 36;
	rank.laps = rank.totallaps = 30;
	rank.totalprisons = 4;
	rank.rings = rank.totalrings = 100;
	// The call returns the grade and writes the partial scores into the record, so it has to come
	// before the checks on them. 450 of 500 is 90 percent, past the 85 that A needs.
	EXPECT_EQ(K_CalculateGPGrade(&rank), GRADE_A);
	EXPECT_EQ(rank.posscore, 150);
	EXPECT_EQ(rank.lapsscore, 100);
	EXPECT_EQ(rank.prisonsscore, 0);
	EXPECT_EQ(rank.ringsscore, 50);
	EXPECT_EQ(rank.continuesscore, 50);
	EXPECT_EQ(rank.totalscore, 450);

	// No totals at all: position and continues only, (150 + 30) / 300.
	gpRank_t empty{};
	empty.position = 1;
	EXPECT_EQ(K_CalculateGPGrade(&empty), GRADE_C);
	EXPECT_EQ(empty.pointsscore + empty.lapsscore + empty.ringsscore, 0);
	// Three continues past the second at 15 each give -45.
	empty.continues = 5;
	K_CalculateGPGrade(&empty);
	EXPECT_EQ(empty.continuesscore, -45) << "continues past two cost";
	empty.position = 0;
	K_CalculateGPGrade(&empty);
	EXPECT_EQ(empty.posscore, 0) << "no place, no position term";

	// Sums past 32 bits give their share, not an overflow.
	gpRank_t huge = Scored(0);
	// Multiplied by its weight of 100, UINT32_MAX no longer fits in 32 bits, so the share must be
	// worked out in a wider type. All points earned still gives exactly 100.
	huge.points = huge.totalpoints = UINT32_MAX;
	K_CalculateGPGrade(&huge);
	EXPECT_EQ(huge.pointsscore, 100);

	// The console value is the grade plus two, and it overrides the grade the record would earn.
	yrvo::test::Scoped<int32_t> forced(cv_debugrank.value, 2 + GRADE_B);
	EXPECT_EQ(K_CalculateGPGrade(&empty), GRADE_B) << "debugrank forces the grade";
}

TEST_F(RankTest, LettersAndColoursOfTheGrades)
{
	// Both tables are indexed by grade number, from E at 0 to S at 5. Numbers outside that range
	// get '?' and colour 0 instead of a read past a table.
	const char letters[] = "EDCBAS";
	const uint16_t colours[] = {82, 57, 31, 22, 91, 10};
	for (int32_t grade = 0; grade < 6; grade++)
	{
		EXPECT_EQ(K_GetGradeChar(grade), letters[grade]);
		EXPECT_EQ(K_GetGradeColor(grade), colours[grade]);
	}
	for (int32_t grade : {-1, 6, 255})
	{
		EXPECT_EQ(K_GetGradeChar(grade), '?');
		EXPECT_EQ(K_GetGradeColor(grade), 0);
	}
}

// The extra text goes after the type, so it can add fields without changing which type is read
// first.
std::string Thing(int32_t type, const std::string &extra = "")
{
	return "thing { x = 0.0; y = 0.0; type = " + std::to_string(type) + ";" + extra + " }\n";
}

// Passes the length along with the data, because the count must go by the size and not by a
// terminating zero.
uint32_t Count(const std::string &text)
{
	return K_CountCapsulesInTextmap(text.data(), text.size());
}

TEST_F(RankTest, CapsulesAreCountedInMapText)
{
	// The UFO may have no editor number, in which case its own entry is a thing of negative type
	// that is skipped. The first case therefore expects 3 or 2, depending on the object table.
	const int32_t capsule = mobjinfo[MT_BATTLECAPSULE].doomednum;
	const int32_t ufo = mobjinfo[MT_CDUFO].doomednum;
	const std::string head = "namespace = \"quelvarine\";\n";
	// Each text places a valid capsule beside the oddity, except the last two, so a count of 1
	// shows that scanning went on past it or kept what came before it. Adding 65536 to the
	// capsule's type would give the same number again if cut to 16 bits, so the range has to be
	// checked on the full value.
	struct Case
	{
		std::string text;
		uint32_t count;
		const char *what;
	} cases[] = {
		{head + Thing(capsule) + Thing(1) + Thing(ufo) + Thing(capsule, " flip = true;"), ufo >= 0 ? 3u : 2u,
			"capsules, UFOs (when they have an editor number), flipped ones"},
		{head + "sector { type = " + std::to_string(capsule) + "; }\n" + Thing(capsule), 1, "only things count"},
		{head + Thing(capsule + 65536) + Thing(-1) + Thing(capsule), 1, "types outside 0-65535 are skipped"},
		{head + "thing { type = \"" + std::to_string(capsule) + "x\"; }\n" + Thing(capsule), 1,
			"a type that is not a number"},
		{head + "thing { type = " + std::to_string(capsule) + "; type = 1; }\n", 1, "the first type decides"},
		{head + "thing x = 1;\n" + Thing(capsule), 1, "a thing without its braces"},
		{head + Thing(capsule) + "thing { type = " + std::to_string(capsule), 1, "text cut short ends the count"},
		{head + Thing(capsule) + "thing { type", 1, "cut short after a key"},
		{Thing(capsule), 0, "no namespace"},
		{"", 0, "empty"},
	};
	for (const Case &c : cases)
		EXPECT_EQ(Count(c.text), c.count) << c.what;
	// The length bounds the read: what lies past it is never seen.
	const std::string text = head + Thing(capsule) + Thing(capsule);
	// Three characters off the end remove the space, the closing brace and the newline of the
	// second thing. Unclosed, it does not count, which leaves 1.
	EXPECT_EQ(K_CountCapsulesInTextmap(text.data(), text.size() - 3), 1u);
}

// A cup of three race levels of three laps each, for one or two humans.
// A level's count reads its map text; a binary level (THINGS, no TEXTMAP) counts none and says why.
class RankMapTest : public MapFlowWorld
{
};

TEST_F(RankMapTest, ABinaryLevelCountsNoCapsulesAndSaysSo)
{
	// Appended to the text of an otherwise ordinary room, which has no capsule of its own, so the
	// count for MAP02 is exactly 1.
	const std::string capsule = "thing\n{\nx = 64.0;\ny = 64.0;\ntype = " +
		std::to_string(mobjinfo[MT_BATTLECAPSULE].doomednum) + ";\n}\n";
	yrvo::fixtures::Pk3Builder pk3;
	pk3.File("VDL/levels.txt", "LEVEL MAP01\nLEVELNAME = Binary\n\nLEVEL MAP02\nLEVELNAME = Text\n");
	const yrvo::fixtures::Bytes lump(20, 0);
	pk3.File("maps/MAP01.wad",
		yrvo::fixtures::MapWad("MAP01",
			{{"THINGS", lump}, {"LINEDEFS", lump}, {"SIDEDEFS", lump}, {"VERTEXES", lump}, {"SECTORS", lump}}));
	const yrvo::fixtures::LevelPk3 room;
	pk3.File("maps/MAP02.wad",
		yrvo::fixtures::MapWad("MAP02",
			{{"TEXTMAP", yrvo::fixtures::ToBytes(room.text.Text() + capsule)}, {"ZNODES", room.nodes.Build()}}));
	log = LoadMapsArchive(Write("maps.pk3", pk3.Build()));
	ASSERT_GE(Map("MAP02"), 0) << log;
	// Starts at 1 so that the 0 below has to come from the call.
	uint32_t count = 1;
	const std::string said = yrvo::test::Captured([&] { count = K_CountCapsulesInMap(Map("MAP01")); });
	EXPECT_EQ(count, 0u);
	EXPECT_NE(said.find("binary maps SMELL!!!!!\n"), std::string::npos) << said;
	EXPECT_EQ(K_CountCapsulesInMap(Map("MAP02")), 1u) << log;
}

// The cup is a member and grandprixinfo.cup points to it, so it lasts as long as the test that
// reads it. Levels 0 to 2 are its three races.
class RankCupTest : public TestWorld
{
protected:
	void SetUp() override
	{
		G_SetGametype(0);
		for (int16_t map = 0; map < 3; map++)
		{
			// The header must exist before its lap count can be written.
			P_AllocMapHeader(map);
			mapheaderinfo[map]->numlaps = 3;
			cup_.cachedlevels[map] = static_cast<uint16_t>(map);
		}
		cup_.numlevels = 3;
		grandprixinfo.gp = true;
		grandprixinfo.cup = &cup_;
	}
	static void Human(int32_t slot)
	{
		yrvo::test::JoinPlayer(slot);
		players[slot].bot = false;
		players[slot].spectator = false;
	}
	cupheader_t cup_{};
};

// A level offers 12 points to one human and 12 + 9 to two, since two cannot both come first. Rings
// are 20 per human and level. Laps count once per human and once more: with nine laps in the cup,
// 2 * 9 = 18 for one human and 3 * 9 = 27 for two.
TEST_F(RankCupTest, InitCountsWhatOneAndTwoHumansCanEarn)
{
	struct Case
	{
		int32_t humans;
		uint32_t points, rings, laps;
	} cases[] = {{1, 12 * 3, 20 * 3, 2 * 9}, {2, (12 + 9) * 3, 40 * 3, 3 * 9}};
	for (const Case &c : cases)
	{
		for (int32_t slot = 0; slot < c.humans; slot++)
			Human(slot);
		gpRank_t &rank = grandprixinfo.rank;
		K_InitGrandPrixRank(&rank);
		EXPECT_EQ(rank.humans, c.humans);
		EXPECT_EQ(rank.places, 8);
		EXPECT_EQ(rank.position, RANK_NEUTRAL_POSITION);
		EXPECT_EQ(rank.skin, 255);
		EXPECT_EQ(rank.totalpoints, c.points) << c.humans;
		EXPECT_EQ(rank.totalrings, c.rings) << c.humans;
		EXPECT_EQ(rank.totallaps, c.laps) << c.humans;
		EXPECT_EQ(rank.totalprisons, 0u);
	}
	// Without a cup there is no list of levels to add up, and the record from the earlier case
	// must be cleared, not kept.
	grandprixinfo.cup = nullptr;
	K_InitGrandPrixRank(&grandprixinfo.rank);
	EXPECT_EQ(grandprixinfo.rank.humans, 0) << "a Grand Prix of single maps has no totals";
	EXPECT_EQ(grandprixinfo.rank.totalpoints, 0u);
}

TEST_F(RankCupTest, UpdateRecordsEachRoundUpToTheLimit)
{
	Human(0);
	gpRank_t &rank = grandprixinfo.rank;
	K_InitGrandPrixRank(&rank);
	// gamemap counts from 1 while the rank stores the map from 0, so 2 is recorded as 1. The six
	// laps of the round are its three laps taken twice, as for one human above.
	gamemap = 2;
	maptargets = 4;
	numtargets = 1;
	players[0].position = 2;
	players[0].realtime = 3000;
	// One more than a byte can hold would wrap; 300 has to be held at 255 and not stored as 44.
	players[0].hudrings = 300;
	players[0].lappoints = 5;
	players[0].skin = 0;
	K_UpdateGPRank(&rank);
	ASSERT_EQ(rank.roundcount, 1);
	const gpRank_Level_t &round = rank.roundlist[0];
	EXPECT_EQ(round.map, 1);
	EXPECT_EQ(round.type, GPEVENT_NONE);
	EXPECT_EQ(round.time, 3000u);
	EXPECT_EQ(round.totallaps, 6);
	EXPECT_EQ(round.totalprisons, 4);
	EXPECT_EQ(round.perPlayer[0].position, 2);
	EXPECT_EQ(round.perPlayer[0].rings, 255) << "kept to its byte";
	EXPECT_EQ(round.perPlayer[0].laps, 5);
	EXPECT_TRUE(round.perPlayer[0].finished);
	EXPECT_EQ(rank.prisons, 1u);
	EXPECT_EQ(rank.skin, 0);

	// Starts at 1 because one round is already recorded. Every update adds one prison, so a full
	// list has brought 10, and the update refused afterwards must leave that figure alone.
	for (int32_t i = 1; i < RANK_MAX_ROUNDS; i++)
		K_UpdateGPRank(&rank);
	EXPECT_EQ(rank.roundcount, RANK_MAX_ROUNDS);
	const std::string said = yrvo::test::Captured([&] { K_UpdateGPRank(&rank); });
	EXPECT_NE(said.find("Too many courses recorded in rank, discarding this round"), std::string::npos) << said;
	EXPECT_EQ(rank.roundcount, RANK_MAX_ROUNDS);
	EXPECT_EQ(rank.prisons, 10u) << "a discarded round adds nothing";

	nextmapoverride = 1;
	// The list is emptied so that a full one cannot be the reason for the refusal.
	rank.roundcount = 0;
	K_UpdateGPRank(&rank);
	EXPECT_EQ(rank.roundcount, 0) << "a map override records nothing";
}

// The arguments are the level and gametype taken out, then the level and gametype put in. Every
// expected value is a change from the totals counted at the start, which for this cup are 36
// points, 18 laps and 60 rings.
TEST_F(RankCupTest, RejiggerMovesTheTotalsOfAReplacedLevel)
{
	Human(0);
	gpRank_t &rank = grandprixinfo.rank;
	K_InitGrandPrixRank(&rank);
	const uint32_t points = rank.totalpoints, laps = rank.totallaps, rings = rank.totalrings;
	P_AllocMapHeader(3);
	mapheaderinfo[3]->numlaps = 5;
	rank.laps = 1;

	// Two more laps in the level add 2 to the laps earned, 1 + 2 = 3, and 2 * 2 = 4 to the laps
	// available.
	K_RejiggerGPRankData(&rank, 0, 0, 3, 0); // a three-lap race for a five-lap one
	EXPECT_EQ(rank.totalpoints, points);
	EXPECT_EQ(rank.laps, 3u);
	EXPECT_EQ(rank.totallaps, laps + 2 * 2);
	EXPECT_EQ(rank.totalrings, rings);

	// Taking out the race costs its 12 points and 20 rings, and 3 - 5 laps would be -2, which is
	// held at 0 because the field is unsigned.
	K_RejiggerGPRankData(&rank, 3, 0, 1, 999); // a race for a level of no valid gametype
	EXPECT_EQ(rank.totalpoints, points - 12);
	EXPECT_EQ(rank.laps, 0u) << "never below 0";
	EXPECT_EQ(rank.totalrings, rings - 20);

	// Putting a race back returns the 12 points, but a ring total of 0 is read as a cup that has
	// no rings and stays 0.
	rank.totalrings = 0;
	K_RejiggerGPRankData(&rank, 1, 999, 2, 0);
	EXPECT_EQ(rank.totalrings, 0u) << "a cup without rings gets none";
	EXPECT_EQ(rank.totalpoints, points);
}

} // namespace unity_race_k_rank_test
