// Conditions and condition sets: how a set's conditions combine, and what the
// kinds with a subtle rule test.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "info/info_gametypes.h"
#include "info/info_maincfg.h"
#include "kart/k_follower.h"
#include "net/d_clisrv.h"
#include "playsim/d_player.h"
#include "resources/dehacked.h"
#include "resources/r_skins.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"

namespace unity_game_conditions_test
{

namespace
{

using testing::HasSubstr;

// Tests set up progress in gamedata or a racer's round, define condition set 1 from text and ask
// whether it holds. Fresh game data for each test keeps progress from carrying over.
class Conditions : public TestWorld
{
protected:
	Conditions() { M_NewGameDataStruct(); }

	// Definitions read as a base file's; what they printed.
	static std::string Define(const std::string &text)
	{
		return yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 0, true); });
	}
	// Condition set 1 made of the lines.
	static void Set(const std::string &lines) { Define("CONDITIONSET 1\n" + lines); }
	// There are two passes. Without a player, conditions on saved progress are tested; with one,
	// conditions on that player's round. A condition that belongs to the other pass does not hold.
	static bool Holds(player_t *player = nullptr) { return M_CheckConditionSet(0, player); }
	// Set 1 in the text is index 0 in the table, and its conditions are stored in the order they
	// were written.
	static condition_t &First() { return conditionSets[0].condition[0]; }

	// A racer that crossed the line in first place.
	static player_t Finisher()
	{
		// Everything not set here is zero: no penalty flags, no rings, no time and no round
		// events. It is returned by value, so each test can change its own copy.
		player_t racer{};
		racer.exiting = 1;
		racer.position = 1;
		return racer;
	}
};

TEST_F(Conditions, OneIdGroupMixingBothPassesNeverHolds)
{
	Define("LEVEL MAP01\n");
	mapheaderinfo[0]->records.mapvisited = MV_BEATEN;
	player_t racer = Finisher();
	// MAPBEATEN counts only in the progress pass and SURVIVE only in the round pass. Both facts
	// are true here, yet in either pass one half of the group fails.
	Set("CONDITION1 = MAPBEATEN MAP01\nCONDITION1 = SURVIVE\n");
	EXPECT_FALSE(Holds());
	EXPECT_FALSE(Holds(&racer));
}

TEST_F(Conditions, SeparateIdsEachSuffice)
{
	Define("LEVEL MAP01\n");
	player_t racer = Finisher();
	Set("CONDITION1 = MAPBEATEN MAP01\nCONDITION2 = SURVIVE\n");
	EXPECT_FALSE(Holds()) << "the map is not beaten yet";
	EXPECT_TRUE(Holds(&racer)) << "the finish alone is enough";
	mapheaderinfo[0]->records.mapvisited = MV_BEATEN;
	EXPECT_TRUE(Holds()) << "the beaten map alone is enough";
	// With the finish taken away, the round pass has only the beaten map left, which it does not
	// accept.
	racer.exiting = 0;
	EXPECT_FALSE(M_CheckConditionSet(0, &racer)) << "the round pass does not test the map";
}

TEST_F(Conditions, AGroupFailsAsAWholeAndTheNextIdIsTried)
{
	gamedata->totalrings = 50;
	// With 50 rings, id 1 already fails at 100, but id 2 asks for 40 and holds on its own.
	Set("CONDITION1 = TOTALRINGS 100\nCONDITION1 = CREDITS\nCONDITION2 = TOTALRINGS 40\n");
	EXPECT_TRUE(Holds());
	// Reading set 1 again replaces the old lines; otherwise id 2 from above would still make it
	// hold.
	Set("CONDITION1 = TOTALRINGS 40\nCONDITION1 = CREDITS\n");
	EXPECT_FALSE(Holds()) << "both of id 1 must hold";
	gamedata->everfinishcredits = true;
	EXPECT_TRUE(Holds());
}

TEST_F(Conditions, SetNumbersAboveTheTableAlwaysHold)
{
	// The first argument is a table index, but the requirement counts sets from 1. Requirement 1
	// therefore reads achieved[0], and MAXCONDITIONSETS + 1 lies past the table, which counts as
	// met.
	M_AddRawCondition(0, 1, UC_CONDITIONSET, MAXCONDITIONSETS + 1, 0, 0, nullptr);
	M_AddRawCondition(1, 1, UC_CONDITIONSET, 1, 0, 0, nullptr);
	EXPECT_TRUE(M_CheckConditionSet(0, nullptr));
	EXPECT_FALSE(M_CheckConditionSet(1, nullptr)) << "set 1 is not achieved yet";
	gamedata->achieved[0] = true;
	EXPECT_TRUE(M_CheckConditionSet(1, nullptr));
}

TEST_F(Conditions, AMarkersOnlySetIsAchievedAtTheFirstCheck)
{
	// AND and COMMA only shape the sentence and never fail, so a set made of nothing else holds at
	// once.
	Set("CONDITION1 = AND\nCONDITION1 = COMMA\n");
	EXPECT_TRUE(Holds());
	M_UpdateUnlockablesAndExtraEmblems(false, true);
	EXPECT_TRUE(gamedata->achieved[0]);
}

TEST_F(Conditions, UnlockPercentCountsTheKindsAndStartsTheAchievedSideAtOne)
{
	// The unlockables use sets 5 to 8, which keeps them apart from set 1, the one being tested.
	// Set 5 is achieved[4] below.
	Define("UNLOCKABLE 1\nTYPE = SKIN\nCONDITIONSET = 5\n\nUNLOCKABLE 2\nTYPE = CUP\nCONDITIONSET = 6\n\n"
		   "UNLOCKABLE 3\nTYPE = SKIN\nCONDITIONSET = 7\n\nUNLOCKABLE 4\nTYPE = SKIN\nCONDITIONSET = 8\n");
	Set("CONDITION1 = UNLOCKPERCENT 50\n");
	// Without a kind, achieved sets are counted, starting from this 1. That gives 1 of 4, or 25
	// percent, at first, and 2 of 4, exactly the 50 asked for, after one is achieved.
	EXPECT_EQ(First().extra2, 1);
	EXPECT_FALSE(Holds()) << "1 of 4";
	gamedata->achieved[4] = true;
	EXPECT_TRUE(Holds()) << "1 + 1 of 4";

	// With a kind named, open unlockables of that kind are counted and nothing is added.
	// Unlockables 1 and 2 are open but 2 is a cup, so 1 of 3 is 33 percent; an extra one would
	// make it 66 and pass. Opening the third unlockable gives a true 2 of 3.
	Set("CONDITION1 = UNLOCKPERCENT 60 SKIN\n");
	gamedata->unlocked[0] = gamedata->unlocked[1] = true;
	EXPECT_FALSE(Holds()) << "1 of 3 characters (the cup does not count)";
	gamedata->unlocked[2] = true;
	EXPECT_TRUE(Holds());

	// The set held just before, so the session alone makes it fail.
	yrvo::test::UsePlaying(true);
	EXPECT_FALSE(Holds()) << "never during a session";
	yrvo::test::UsePlaying(false);
}

TEST_F(Conditions, RoundKindsAsATable)
{
	Define("LEVEL MAP01\nNUMLAPS = 2\n");
	G_SetGametype(0); // race
	// The setup is a plain function pointer, so the lambdas below cannot capture anything; they
	// change only the racer handed to them.
	struct Case
	{
		const char *line;
		void (*setup)(player_t &);
		bool holds;
	};
	// Exact times compare whole seconds: 35*60+17 is 2117 tics, second 60, and so are 2100 and
	// 2134, while 35*61 is already second 61. FINISHTIME with a penalty fails even though the
	// racer's time of 0 is below 700. A condition that something did not happen, such as FALLOFF
	// NO, needs the finish; FALLOFF YES holds as soon as it happened.
	const Case cases[] = {
		{"FINISHTIMEEXACT 35*60+17", [](player_t &p) { p.realtime = 35 * 60 + 34; }, true},
		{"FINISHTIMEEXACT 35*60+17", [](player_t &p) { p.realtime = 35 * 60; }, true},
		{"FINISHTIMEEXACT 35*60+17", [](player_t &p) { p.realtime = 35 * 61; }, false},
		{"FINISHTIME 700", [](player_t &p) { p.realtime = 700; }, true},
		{"FINISHTIME 700", [](player_t &p) { p.pflags |= PF_NOCONTEST; }, false},
		{"FALLOFF NO", [](player_t &p) { p.exiting = 0; }, false},
		{"FALLOFF NO", [](player_t &) {}, true},
		{"FALLOFF NO", [](player_t &p) { p.roundconditions.felloff = true; }, false},
		{"FALLOFF YES", [](player_t &p) { p.exiting = 0, p.roundconditions.felloff = true; }, true},
		{"RINGDEBT YES", [](player_t &p) { p.roundconditions.wentintodebt = true; }, true},
		{"FAULTED NO", [](player_t &p) { p.latestlap = 0; }, false},
		{"FAULTED NO", [](player_t &p) { p.latestlap = 1; }, true},
		{"TRACKHAZARD 0 2", [](player_t &p) { p.latestlap = 2; }, false},
		{"TRACKHAZARD 0 2", [](player_t &p) { p.latestlap = 3; }, true},
		{"TRACKHAZARD 0 2",
			[](player_t &p) {
				// Bit numbers are lap numbers, so 1u << 2 is lap 2. To have avoided hazards on lap
				// 2, the racer must also have left that lap, which is why latestlap 2 failed above
				// and 3 passed.
				p.latestlap = 3;
				p.roundconditions.hazardlaps = 1u << 2;
			},
			false},
		{"TRACKHAZARD 1 2",
			[](player_t &p) {
				// Touching a hazard counts at once, while lap 2 is still being driven.
				p.latestlap = 2;
				p.roundconditions.hazardlaps = 1u << 2;
			},
			true},
		{"TRACKHAZARD 1",
			[](player_t &p) {
				// With no lap given, both laps of this two-lap map need their bit: 0b110 is laps 1
				// and 2.
				p.latestlap = 2;
				p.roundconditions.hazardlaps = 0b110;
			},
			true},
		{"TRACKHAZARD 0", [](player_t &p) { p.roundconditions.hazardlaps = 1; }, false},
		{"TARGETATTACKMETHOD BANANA", [](player_t &p) { p.roundconditions.targetattackmethods = 8; }, true},
		{"TARGETATTACKMETHOD BANANA", [](player_t &p) { p.roundconditions.targetattackmethods = 8 | 4; }, false},
		{"DERURIZEMISER",
			[](player_t &p) {
				// The attack method alone is not enough here; derurizestate is looked at too.
				p.roundconditions.targetattackmethods = 128;
				p.roundconditions.derurizestate = 0xFF;
			},
			false},
		{"WETPLAYER STANDARD", [](player_t &p) { p.roundconditions.wetflags = 4; }, true},
		{"WETPLAYER STRICT", [](player_t &p) { p.roundconditions.wetflags = 4; }, false},
		{"TRIGGER 31", [](player_t &p) { p.roundconditions.triggers = 1u << 31; }, true},
		{"RINGS -3", [](player_t &p) { p.rings = -3; }, true},
		{"RINGSEXACT 5", [](player_t &p) { p.rings = 4; }, false},
		{"DRAFTDURATION 5", [](player_t &p) { p.roundconditions.drafttics = 5 * 35; }, true},
		{"SURVIVE", [](player_t &) {}, true},
		{"NOCONTEST", [](player_t &p) { p.pflags |= PF_NOCONTEST; }, true},
	};
	for (const Case &c : cases)
	{
		// The set and the racer are made anew for each row, so nothing set by one row reaches the
		// next.
		Set(std::string("CONDITION1 = ") + c.line + "\n");
		player_t racer = Finisher();
		c.setup(racer);
		EXPECT_EQ(Holds(&racer), c.holds) << c.line;
	}
}

TEST_F(Conditions, RingDebtNeverCountsWhereSpheresAre)
{
	// Gametypes are tried until one has spheres, and only that one is tested. If there is none the
	// test fails instead of passing without having checked anything.
	for (int16_t type = 0; type < numgametypes; type++)
	{
		G_SetGametype(type);
		if (!(gametyperules & GTR_SPHERES))
			continue;
		Set("CONDITION1 = RINGDEBT YES\n");
		player_t racer = Finisher();
		// In the table above this same racer meets RINGDEBT YES, so the sphere rule is what turns
		// it down here.
		racer.roundconditions.wentintodebt = true;
		EXPECT_FALSE(Holds(&racer)) << type;
		return;
	}
	FAIL() << "no gametype has spheres";
}

TEST_F(Conditions, ProgressKinds)
{
	Define("LEVEL MAP01\n\nLEVEL MAP02\n");
	// Without a gametype the rounds are added up, 3 + 2 = 5. With one, only its own count is used,
	// so 3 race rounds miss 4.
	gamedata->roundsplayed[GDGT_RACE] = 3;
	gamedata->roundsplayed[GDGT_BATTLE] = 2;
	gamedata->totalplaytime = 100;
	gamedata->everendedabnormally = true;
	// MAP02 was visited and played in encore but not beaten, and MAP01 has no record, so each map
	// condition is seen to read its own flag.
	mapheaderinfo[1]->records.mapvisited = MV_VISITED | MV_ENCORE;
	struct Case
	{
		const char *line;
		bool holds;
	};
	const Case cases[] = {
		{"ROUNDSPLAYED 5", true},
		{"ROUNDSPLAYED 4 RACE", false},
		{"ROUNDSPLAYED 2 BATTLE", true},
		{"PLAYTIME 101", false},
		{"MAPVISITED MAP02", true},
		{"MAPENCORE MAP02", true},
		{"MAPBEATEN MAP02", false},
		{"MAPVISITED MAP01", false},
		{"GAMECLEAR", false},
		{"CRASH", true},
		{"UNLOCKABLE 3", false},
		{"EMBLEM 2", false},
		{"TOTALMEDALS 0", true},
	};
	for (const Case &c : cases)
	{
		Set(std::string("CONDITION1 = ") + c.line + "\n");
		EXPECT_EQ(Holds(), c.holds) << c.line;
	}
	// This comes after the loop because the change is a side effect of testing the CRASH row.
	EXPECT_EQ(gamedata->menumusicstate, 2u) << "testing for a crash raises the menu music";
}

TEST_F(Conditions, OverallTimeSumsEveryTimeAttackMap)
{
	// MAP03 takes no part in time attack, so its missing time does not count against the total.
	Define("LEVEL MAP01\n\nLEVEL MAP02\n\nLEVEL MAP03\nNOTIMEATTACK = TRUE\n");
	mapheaderinfo[0]->records.timeattack_besttime = 1000;
	// A map without a time fails the test whatever the limit is; it is not counted as zero.
	EXPECT_FALSE(M_GotLowEnoughTime(5000)) << "MAP02 has no time";
	mapheaderinfo[1]->records.timeattack_besttime = 2000;
	// 1000 + 2000 is 3000, and a total equal to the limit is still low enough.
	EXPECT_TRUE(M_GotLowEnoughTime(3000));
	EXPECT_FALSE(M_GotLowEnoughTime(2999));
}

TEST_F(Conditions, CupEmeraldsTakeTheFirstCupOfEachEmerald)
{
	// A file with its own progress makes its cups the base ones.
	Define("MAINCFG\nGAMEDATA = conditions.dat\n\nCUP RING\nEMERALDNUM = 1\n\nCUP SNEAKER\nEMERALDNUM = 1\n\n"
		   "CUP SPRING\nEMERALDNUM = 9\n");
	// This has to be an ASSERT, as the next line follows two links of the cup list and needs three
	// cups to be there.
	ASSERT_EQ(basenumkartcupheaders, 3);
	// The list keeps the order of the text, which settles which of the two cups with emerald 1
	// comes first.
	cupheader_t *ring = kartcupheaders, *sneaker = ring->next, *spring = sneaker->next;
	// The windata index is the difficulty. This win is in the second cup with emerald 1, so it is
	// not counted.
	sneaker->windata[1].got_emerald = true;
	spring->windata[3].got_emerald = true;
	EXPECT_EQ(M_CheckCupEmeralds(0), 0);
	EXPECT_EQ(M_CheckCupEmeralds(1), 0) << "the ring cup decides emerald 1";
	ring->windata[1].got_emerald = true;
	EXPECT_EQ(M_CheckCupEmeralds(1), 1);
	// Emerald n is bit n - 1, so emerald 9 gives 1u << 8. Difficulty 9 is read as 3, where only
	// the spring cup has its win; the ring cup's win at difficulty 1 does not show up.
	EXPECT_EQ(M_CheckCupEmeralds(9), 1u << 8) << "difficulties above 3 read record 3";
}

TEST_F(Conditions, GameTrulyStartedAfterTheFirstRunOrWithoutAStartChallenge)
{
	EXPECT_FALSE(M_GameTrulyStarted());
	gamedata->gonerlevel = GDGONER_DONE;
	EXPECT_TRUE(M_GameTrulyStarted());
	gamedata->gonerlevel = 2;
	// MAXUNLOCKABLES is outside the unlockable indexes, so there is no start challenge left to
	// wait for.
	gamestartchallenge = MAXUNLOCKABLES;
	EXPECT_TRUE(M_GameTrulyStarted());
}

TEST_F(Conditions, FreePlayIsASoloRoundWithChangeableRules)
{
	EXPECT_FALSE(M_NotFreePlay());
	grandprixinfo.gp = true;
	EXPECT_TRUE(M_NotFreePlay()) << "the Grand Prix fixes the rules";
}

// Reading the characters at start-up resolves the names the condition sets wait on.
TEST_F(Conditions, TheCharactersStartUpPassResolvesTheNames)
{
	// Reading the definition keeps only the name. It can be looked up once the characters are
	// known, so the warning appears in the next step and not here.
	Set("CONDITION1 = ISCHARACTER nobody\n");
	const std::string printed = yrvo::test::Captured([] { R_InitSkins(); });
	EXPECT_THAT(printed, HasSubstr("UC TYPE 43: Invalid character NOBODY"));
	EXPECT_EQ(First().requirement, -1);
}

TEST_F(Conditions, PendingNamesResolveOrWarn)
{
	Set("CONDITION1 = ISCHARACTER nobody\nCONDITION2 = WETPLAYER STRICT Toxic Sludge\n");
	const std::string printed = yrvo::test::Captured([] { M_UpdateConditionSetsPending(); });
	EXPECT_THAT(printed, HasSubstr("UC TYPE 43: Invalid character NOBODY for condition ID 2"));
	EXPECT_EQ(First().requirement, -1);
	// Conditions of different ids lie one after another in the same array, so CONDITION2 is index
	// 1.
	const condition_t &wet = conditionSets[0].condition[1];
	// The terrain name was changed to lower case, while the character name in the warning is in
	// capitals.
	EXPECT_STREQ(wet.text, "toxic sludge");
	EXPECT_EQ(wet.extra1, 0);
}

} // namespace

} // namespace unity_game_conditions_test
