/*
 * Sets up Grand Prix fields of humans and bots and checks how the race code sets bot difficulty,
 * places, points, the rival mark, retirement, lives and a restored save. The fixture builds a
 * small roster of characters and marks a cup as about to start; tests then fill slots through its
 * helpers, call one K_ function and read the result back from the engine's globals. Those globals
 * (players, grandprixinfo, roundqueue, savedata) are shared, so values that must not leak are held
 * by Scoped, and loops set their slots again for each case.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "info/info_cups.h"
#include "race/bot_slots.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "race/k_bot.h"
#include "race/k_grandprix.h"
#include "race/k_rank.h"
#include "resources/r_skins.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "resources/skin_test_util.h"

namespace unity_race_k_grandprix_test
{

using yrvo::test::Scoped;

// The grade every human's tally shows.
int32_t tallygrade = GRADE_C;

// A Grand Prix race with eight characters loaded, "a" to "h"; "a" names "g"
// and "h" as its rivals.
class GrandPrixTest : public skintest::SkinTest
{
protected:
	void SetUp() override
	{
		SkinTest::SetUp();
		G_SetGametype(0);
		skintest::WadBuilder wad;
		// The letters are added in order, so skin numbers follow them: "a" is 0, "g" is 6 and "h"
		// is 7. Tests compare against these numbers directly.
		for (char name = 'a'; name < 'a' + kSkins; name++)
			skintest::AddSkin(wad,
				std::string("name = ") + name + "\nrealname = Racer" + name +
					(name == 'a' ? "\nrivals = g,h\n" : "\n"));
		AddSkins("racers.wad", wad.Build());
		ASSERT_EQ(numskins, kSkins);
		grandprixinfo.gp = true;
		grandprixinfo.gamespeed = 1;
		// The cup has not begun yet. K_LevelStartBots is expected to clear this, even when it can
		// place no bot or has to refuse a save.
		grandprixinfo.initialize = true;
	}
	static constexpr int32_t kSkins = 8;

	static std::vector<int32_t> Bots() { return yrvo::test::BotSlots(); }
	static void Human(int32_t slot, int32_t skin = 0)
	{
		yrvo::test::JoinPlayer(slot);
		players[slot].bot = false;
		players[slot].spectator = false;
		players[slot].skin = skin;
	}
	// Returns void because a fatal assertion needs it; a failure leaves only this helper, and the
	// calling test goes on. Clearing spectator makes the bot a racer.
	static void Bot(int32_t slot, uint8_t difficulty, uint32_t score = 0)
	{
		ASSERT_TRUE(K_SetBot(slot, 1, difficulty, 0));
		players[slot].spectator = false;
		players[slot].score = score;
	}
};

TEST_F(GrandPrixTest, StartingDifficultyPlacesAndFinishingPoints)
{
	// Three per speed step, counted from one: speed 2 gives 3 * 3 = 9, while speed 5 would give 18
	// and is cut to 13.
	EXPECT_EQ(K_BotStartingDifficulty(0), 3);
	EXPECT_EQ(K_BotStartingDifficulty(1), 6);
	EXPECT_EQ(K_BotStartingDifficulty(2), 9);
	EXPECT_EQ(K_BotStartingDifficulty(5), 13) << "kept to the scale";
	// Four places per human, never under 8 nor over 16: three humans give 12, none still gives 8,
	// and five stay at 16.
	const uint8_t places[] = {8, 8, 8, 12, 16, 16};
	for (uint8_t humans = 0; humans < 6; humans++)
		EXPECT_EQ(K_GetGPPlayerCount(humans), places[humans]) << int{humans};

	// A racer gets one point for each racer behind it, and the first three get 5, 3 and 1 on top:
	// first of eight earns 7 + 5 = 12, third of sixteen 13 + 1 = 14.
	const std::vector<uint32_t> eight = {12, 9, 6, 4, 3, 2, 1, 0};
	const std::vector<uint32_t> sixteen = {20, 17, 14, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
	for (uint8_t position = 1; position <= 16; position++)
	{
		// The table for eight has no entry past the eighth place, so later positions are looked up
		// only in the longer one.
		if (position <= 8)
		{
			EXPECT_EQ(K_CalculateGPRankPoints(position, 8), eight[position - 1]) << int{position};
		}
		EXPECT_EQ(K_CalculateGPRankPoints(position, 16), sixteen[position - 1]) << int{position};
	}
	// Small fields shrink the bonus: first of six gets 5 + 3 = 8, first of four 3 + 1 = 4, first
	// of two just 1. Position 0 and a position beyond the field earn nothing.
	struct Case
	{
		uint8_t position, players;
		uint32_t points;
	} cases[] = {{0, 8, 0}, {1, 2, 1}, {2, 2, 0}, {1, 4, 4}, {2, 4, 2}, {1, 6, 8}, {2, 6, 5}, {3, 6, 3}, {9, 8, 0}};
	for (const Case &c : cases)
		EXPECT_EQ(K_CalculateGPRankPoints(c.position, c.players), c.points) << int{c.position} << "/" << int{c.players};
}

TEST_F(GrandPrixTest, OneHumanGetsSevenBotsOnALadderWithItsRivalsHardest)
{
	Human(0, 0);
	K_SetBot(5, 3, 9, 0); // a bot of the last cup goes
	K_InitGrandPrixBots();
	const std::vector<int32_t> bots = Bots();
	ASSERT_EQ(bots, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
	// The top rung is the starting difficulty for speed 1. Slot 5 is bots[4] and must show 3; a 9
	// there would mean the old bot had been kept.
	const uint8_t ladder[] = {6, 5, 4, 3, 3, 2, 2};
	// Seeded with the human's skin, so a final size of eight also proves that no bot copied the
	// human.
	std::set<int32_t> used = {players[0].skin};
	for (std::size_t i = 0; i < bots.size(); i++)
	{
		EXPECT_EQ(players[bots[i]].botstate.difficulty, ladder[i]) << i;
		EXPECT_FALSE(players[bots[i]].spectator);
		used.insert(players[bots[i]].skin);
	}
	EXPECT_EQ(players[1].skin, 6) << "the first rival";
	EXPECT_EQ(players[2].skin, 7) << "the second rival";
	EXPECT_EQ(used.size(), 8u) << "eight skins for eight places: none shared";

	Scoped<bool> master(grandprixinfo.masterbots, true);
	K_InitGrandPrixBots();
	ASSERT_EQ(Bots().size(), 7u);
	for (int32_t slot : Bots())
		EXPECT_EQ(players[slot].botstate.difficulty, MAXBOTDIFFICULTY);
}

// A level with no character loaded has none to give a bot: the cup's field
// stays empty instead of stopping the game.
TEST_F(GrandPrixTest, WithoutCharactersTheHumanRacesAlone)
{
	Human(0, 0);
	K_SetBot(5, 3, 9, 0);
	// The bot was placed while characters were still loaded, so the empty list below shows that
	// the level start removes it, not that there never was one.
	R_ClearSkins();
	K_LevelStartBots();
	EXPECT_TRUE(Bots().empty());
	EXPECT_TRUE(playeringame[0]);
	EXPECT_FALSE(grandprixinfo.initialize);
}

TEST_F(GrandPrixTest, FourHumansFillSixteenPlacesAndAFifthWatches)
{
	for (int32_t slot = 0; slot < 5; slot++)
		Human(slot, slot);
	// Speed 2 raises the top of the ladder to 9.
	grandprixinfo.gamespeed = 2;
	K_InitGrandPrixBots();
	EXPECT_TRUE(players[4].spectator) << "only four humans compete";
	const std::vector<int32_t> bots = Bots();
	// Twelve bots are wanted; the watching fifth holds a slot, so eleven fit.
	ASSERT_EQ(bots.size(), 11u);
	EXPECT_EQ(bots.front(), 5);
	const uint8_t ladder[] = {9, 8, 7, 6, 6, 5, 5, 5, 4, 4, 4};
	for (std::size_t i = 0; i < bots.size(); i++)
		EXPECT_EQ(players[bots[i]].botstate.difficulty, ladder[i]) << i;
	// Four skins are left for eleven bots: the rest take the default bot's.
	std::set<int32_t> drawn;
	// The order of the draw is not fixed, so the four skins are compared as a set. Skin 4 is among
	// them although the fifth human wears it: a spectator does not reserve a character.
	for (std::size_t i = 0; i < 4; i++)
		drawn.insert(players[bots[i]].skin);
	EXPECT_EQ(drawn, (std::set<int32_t>{4, 5, 6, 7})) << "the untaken skins go first";
	for (std::size_t i = 4; i < bots.size(); i++)
		EXPECT_EQ(players[bots[i]].skin, R_BotDefaultSkin()) << i;
}

TEST_F(GrandPrixTest, RisesApplyAfterAWonRoundWithinTheScale)
{
	Human(0);
	Bot(1, 12);
	Bot(2, 2);
	Bot(3, 5);
	players[1].botstate.diffincrease = 4;
	// The field is unsigned but carries a signed step: -3 is stored as 253 and must be read back
	// as -3, taking 2 to -1, which is raised to 1.
	players[2].botstate.diffincrease = static_cast<uint8_t>(-3);
	players[3].botstate.diffincrease = 2;
	grandprixinfo.initialize = false;
	K_UpdateGrandPrixBots();
	// The pending steps must survive this call, since the next update still has to apply them.
	EXPECT_EQ(players[1].botstate.difficulty, 12) << "no rise without a won round";

	grandprixinfo.wonround = true;
	K_UpdateGrandPrixBots();
	EXPECT_EQ(players[1].botstate.difficulty, MAXBOTDIFFICULTY);
	EXPECT_EQ(players[2].botstate.difficulty, 1);
	EXPECT_EQ(players[3].botstate.difficulty, 7);
	// A step is used up once applied; left in place, it would count again after the next won
	// round.
	for (int32_t slot = 1; slot <= 3; slot++)
		EXPECT_EQ(players[slot].botstate.diffincrease, 0) << slot;
}

TEST_F(GrandPrixTest, TheRivalMarkMovesOnlyToAClearlyBetterBot)
{
	// Both bots have the same difficulty, so points alone decide: a lead of 4 leaves the mark
	// where it is, a lead of 5 moves it.
	struct Case
	{
		uint32_t challenger;
		bool moves;
	} cases[] = {{14, false}, {15, true}};
	for (const Case &c : cases)
	{
		Human(0);
		Bot(1, 1, 10); // value 10: the weakest difficulty, ten points
		Bot(2, 1, c.challenger);
		players[1].botstate.rival = true;
		players[2].botstate.rival = false;
		K_UpdateGrandPrixBots();
		EXPECT_EQ(players[1].botstate.rival, !c.moves) << c.challenger;
		EXPECT_EQ(players[2].botstate.rival, c.moves) << c.challenger;
	}
	// Scores are still 10 and 15 from the last case, so the second bot is the best one.
	players[1].botstate.rival = players[2].botstate.rival = false;
	K_UpdateGrandPrixBots();
	EXPECT_TRUE(players[2].botstate.rival) << "with no rival the best bot takes the mark";
}

// In a cup's round queue the rounds left weigh a bot's difficulty and the rounds done its points: early on the
// hardest bot is the rival, late the best scorer; without a queue both weigh one.
TEST_F(GrandPrixTest, TheRivalOfACupsQueueWeighsDifficultyEarlyAndPointsLate)
{
	cupheader_t cup{};
	cup.numlevels = 5;
	// The cup lives on this test's stack, so the global pointer has to be put back before the test
	// ends.
	Scoped<cupheader_t *> incup(grandprixinfo.cup, &cup);
	Scoped<roundqueue_t> queue(roundqueue, roundqueue_t{});
	// With equal weights six points outweigh four steps of difficulty, so slot 2 wins; one round
	// into five the difficulty wins, and at the fourth the points do.
	struct Case
	{
		uint8_t size, position;
		int32_t rival;
	} cases[] = {{0, 0, 2}, {5, 1, 1}, {5, 4, 2}};
	for (const Case &c : cases)
	{
		Human(0);
		Bot(1, 5, 0); // the hardest, no points
		Bot(2, 1, 6); // the weakest, six points
		// With no holder the best bot simply takes the mark; a holder left from the previous case
		// would have to be clearly beaten first.
		players[1].botstate.rival = players[2].botstate.rival = false;
		roundqueue.size = c.size;
		roundqueue.position = c.position;
		K_UpdateGrandPrixBots();
		EXPECT_EQ(players[c.rival].botstate.rival, true) << "queue position " << int{c.position};
		// The slots are 1 and 2, so 3 minus the rival is the other bot.
		EXPECT_EQ(players[3 - c.rival].botstate.rival, false) << "queue position " << int{c.position};
	}
}

TEST_F(GrandPrixTest, RiseByFinishAgainstTheHumansAndTheirGrade)
{
	struct Case
	{
		uint8_t botposition, humanposition;
		int32_t grade;
		int8_t rise;
	} cases[] = {
		{2, 1, GRADE_C, 0},  // behind the human as expected
		{8, 1, GRADE_C, 4},  // far below the place its difficulty expects
		{1, 8, GRADE_C, -1}, // beat the human: a step easier
		{8, 1, GRADE_E, 2},
		{8, 1, GRADE_D, 3},
		{8, 1, GRADE_A, 5},
		{8, 1, GRADE_S, 5},
	};
	for (const Case &c : cases)
	{
		Human(0);
		players[0].position = c.humanposition;
		// Bots take the places in order and skip the human's. For a bot wanted at 8 with the human
		// at 1, slots 1 to 7 get 2 to 8; slot 7 then takes slot 1's 2, and slot 1 becomes 8.
		// Positions stay unique.
		uint8_t place = 1;
		for (int32_t slot = 1; slot < 8; slot++)
		{
			Bot(slot, 5);
			if (place == c.humanposition)
				place++;
			players[slot].position = place++;
		}
		// The bot under test takes the position asked for; the one there takes its place.
		for (int32_t slot = 2; slot < 8; slot++)
			if (players[slot].position == c.botposition)
				players[slot].position = players[1].position;
		// Must follow the swap, which still reads this bot's old place.
		players[1].position = c.botposition;
		const int32_t grade = c.grade;
		// The hook is a plain function pointer, so its lambda cannot capture the case; the grade
		// travels through this global.
		tallygrade = grade;
		Scoped<int32_t (*)(const player_t *)> tally(grandprixhooks.tally_grade,
			[](const player_t *) { return tallygrade; });
		K_IncreaseBotDifficulty(&players[1]);
		EXPECT_EQ(static_cast<int8_t>(players[1].botstate.diffincrease), c.rise)
			<< int{c.botposition} << " vs " << int{c.humanposition} << " grade " << grade;
	}
	Scoped<bool> master(grandprixinfo.masterbots, true);
	// A leftover step shows that the call clears the field instead of merely leaving it alone.
	players[1].botstate.diffincrease = 7;
	K_IncreaseBotDifficulty(&players[1]);
	EXPECT_EQ(players[1].botstate.diffincrease, 0) << "master bots never rise";
}

TEST_F(GrandPrixTest, FakeResultsFinishTheNearBotsAndRuleOutTheLast)
{
	Human(0);
	Bot(1, 5);
	Bot(2, 5);
	// Slot 2 has the longest way left of all three, which is what rules it out later; slot 1 is
	// nearer than the human.
	players[0].distancetofinish = 4000;
	players[1].distancetofinish = 1000;
	players[2].distancetofinish = 5000;
	K_FakeBotResults(&players[1]);
	EXPECT_EQ(players[1].exiting, 0u) << "nobody finished: nothing to measure against";

	players[0].exiting = 1;
	players[1].realtime = 100;
	Scoped<fixed16_t> tiny(mapobjectscale, 1); // a map so small the per-tic distance rounds to 0
	K_FakeBotResults(&players[1]);
	EXPECT_EQ(players[1].exiting, 1u);
	EXPECT_EQ(players[1].distancetofinish, 0u);
	// The 1000 units left, at one unit a tic, add 1000 tics to the 100 already run.
	EXPECT_EQ(players[1].realtime, 1100u) << "at least one unit a tic";
	K_FakeBotResults(&players[2]);
	EXPECT_EQ(players[2].exiting, 0u);
	EXPECT_TRUE(players[2].pflags & PF_NOCONTEST) << "the furthest bot does not finish";
}

TEST_F(GrandPrixTest, RetiredBotsComeBackAsOtherCharacters)
{
	Human(0, 0);
	for (int32_t slot = 1; slot < 4; slot++)
		Bot(slot, 9, 30);
	players[1].skin = 1;
	players[2].skin = 2;
	players[3].skin = 3;
	players[2].pflags |= PF_NOCONTEST;
	players[3].pflags |= PF_NOCONTEST;
	roundqueue.size = 5;
	roundqueue.position = 2;

	// The bonus round comes first on the same flagged bots, so the second call differs only in the
	// event mode.
	grandprixinfo.eventmode = GPEVENT_BONUS;
	K_RetireBots();
	EXPECT_EQ(players[2].skin, 2) << "no retirement in a bonus round";

	grandprixinfo.eventmode = GPEVENT_NONE;
	K_RetireBots();
	for (int32_t slot : {2, 3})
	{
		EXPECT_GE(players[slot].skin, 4) << "a skin no racer uses";
		EXPECT_EQ(players[slot].botstate.difficulty, 6 - 4 + 2) << "the start, less four, plus the rounds played";
		EXPECT_EQ(players[slot].score, 0u);
		EXPECT_FALSE(players[slot].pflags & PF_NOCONTEST);
		EXPECT_EQ(players[slot].dye, skins[players[slot].skin].prefcolor);
		EXPECT_STREQ(player_names[slot], skins[players[slot].skin].realname);
	}
	// The second replacement has to see the skin the first one just took.
	EXPECT_NE(players[2].skin, players[3].skin);
	EXPECT_EQ(players[1].skin, 1) << "a bot that finished stays";
	EXPECT_EQ(players[1].score, 30u);
}

TEST_F(GrandPrixTest, LivesGoOncePerRoundFromHumansOnly)
{
	Human(0);
	Bot(1, 5);
	players[0].lives = 3;
	players[1].lives = 3;
	K_PlayerLoseLife(&players[0]);
	K_PlayerLoseLife(&players[0]);
	EXPECT_EQ(players[0].lives, 2) << "a retry and a time over in one round cost one life";
	K_PlayerLoseLife(&players[1]);
	EXPECT_EQ(players[1].lives, 3);
	// Without clearing the flag, the next call could be stopped by the life already lost this
	// round instead of by the count of zero.
	players[0].pflags &= ~PF_LOSTLIFE;
	players[0].lives = 0;
	K_PlayerLoseLife(&players[0]);
	EXPECT_EQ(players[0].lives, 0);
	grandprixinfo.gp = false;
	players[0].lives = 3;
	K_PlayerLoseLife(&players[0]);
	EXPECT_EQ(players[0].lives, 3) << "no lives outside a Grand Prix";
}

TEST_F(GrandPrixTest, ASaveIsRestoredAndABrokenOneRefused)
{
	Human(0);
	consoleplayer = 0;
	// A restore uses the save up, so it is filled again before another attempt. Each bot entry
	// holds in use, skin, difficulty, rival mark and score, in that order.
	auto fill = [] {
		savedata = savedata_t{};
		savedata.lives = 4;
		savedata.score = 27;
		savedata.totalring = 55;
		savedata.bots[3] = {1, 2, 7, 1, 18};
		savedata.bots[4] = {1, 5, 3, 0, 9};
	};
	fill();
	// Skins run from 0 to 7, so this is the first number past the end; one bad bot refuses the
	// whole save.
	savedata.bots[4].skin = kSkins; // no such character
	const std::string said = yrvo::test::Captured([] { K_LevelStartBots(); });
	EXPECT_NE(said.find("cannot be restored"), std::string::npos) << said;
	EXPECT_EQ(savedata.lives, 0) << "the save is used up either way";
	EXPECT_NE(players[0].lives, 4) << "nothing of a refused save is taken";
	EXPECT_FALSE(grandprixinfo.initialize) << "the cup starts afresh instead";
	EXPECT_EQ(Bots().size(), 7u);

	// The fresh start filled slots 1 to 7; they are emptied so that only the save's bots can
	// appear next.
	for (int32_t slot : Bots())
		CL_RemovePlayer(slot, KR_LEAVE);
	fill();
	K_LevelStartBots();
	EXPECT_EQ(players[0].lives, 4);
	EXPECT_EQ(players[0].score, 27u);
	EXPECT_EQ(players[0].totalring, 55);
	ASSERT_EQ(Bots(), (std::vector<int32_t>{3, 4}));
	EXPECT_EQ(players[3].skin, 2);
	EXPECT_EQ(players[3].botstate.difficulty, 7);
	EXPECT_TRUE(players[3].botstate.rival);
	EXPECT_EQ(players[3].score, 18u);
	EXPECT_EQ(players[4].botstate.difficulty, 3);

	fill();
	savedata.bots[0] = {1, 1, 5, 0, 0}; // a human's slot
	EXPECT_FALSE(K_LoadGrandPrixSaveGame());
	EXPECT_FALSE(players[0].bot);
	// Emptied again, so that the difficulty, one above the top of 13, is the only new fault in the
	// second attempt.
	savedata.bots[0] = {};
	savedata.bots[3].difficulty = 14;
	EXPECT_FALSE(K_LoadGrandPrixSaveGame());
}

} // namespace unity_race_k_grandprix_test
