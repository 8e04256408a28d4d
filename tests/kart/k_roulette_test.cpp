// The item roulette: odds columns by distance, reels filled from the tables,
// the spin and its stops, and the results handed over.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "kart/k_zuda_position.h"
#include "kart/k_zuda_round.h"
#include "math/m_random.h"
#include "playsim/d_player.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_kart_k_roulette_test
{

using Counts = std::map<int32_t, int32_t>;
using BoolHook = yrvo::test::Scoped<bool (*)()>;

// Cases that need the last stretch of the race override it, such as 1000 for the leader near the
// finish or 57343 in the SPB weights.
constexpr uint32_t kFar = 200000; // the leader's distance to the finish: far from it

// The fixture for roulette tests in a plain race. Field seats the racers, Fill builds a reel into
// a record of its own, and Spin runs K_ZudaItemRoulette on the roulette stored in the player, so
// Spin has nothing to turn until K_StartItemRoulette has run. Globals such as franticitems are
// shared with the code under test, so the loops over cases set them anew for each case.
class Roulette : public TestWorld
{
protected:
	void SetUp() override
	{
		TestWorld::SetUp();
		G_SetGametype(0);
		yrvo::test::WithStartTime(100);
		// Level time 2100 is 2000 tics after the start, past the first 30 seconds (1050 tics at 35
		// a second), so the early slow-down does not touch the spin speed unless a test moves the
		// clock.
		yrvo::test::AtLevelTime(100 + 2000);
	}
	// count racers in positions 1, 2, ...: the leader kFar from the finish, the others gap behind the one ahead;
	// all with rings, so no Super Rings join the reel.
	void Field(int32_t count, uint32_t gap = 0)
	{
		for (int32_t i = 0; i < count; i++)
		{
			yrvo::test::JoinPlayer(i);
			players[i].position = static_cast<uint8_t>(i + 1);
			// With gap 5000, players[3] stands at 215000. With the default gap of 0 they all tie
			// at kFar, so a racer is behind only once a test moves it, and a later Field call
			// undoes that move.
			players[i].distancetofinish = kFar + gap * static_cast<uint32_t>(i);
			players[i].rings = 5;
		}
	}
	static Counts CountReel(const roulettedata_t &r)
	{
		// A result missing from the reel has no key in the map, so count() answers 0 or 1 for
		// absent or present, while operator[] gives the number of slots.
		Counts counts;
		for (uint64_t i = 0; i < r.reellength; i++)
			counts[r.reel[i]]++;
		return counts;
	}
	static std::vector<int32_t> Reel(const roulettedata_t &r)
	{
		// Copying stops at reellength, so two reels compare equal whatever lies in the unused
		// slots behind it.
		return std::vector<int32_t>(r.reel, r.reel + r.reellength);
	}
	roulettedata_t Fill(const player_t *p, bool ringbox = false)
	{
		// The record starts zeroed and is not the player's own roulette, so Fill can be repeated
		// in the middle of a test without restarting a spin.
		roulettedata_t r{};
		K_FillItemRouletteData(p, &r, ringbox);
		return r;
	}
	// Spins the player's roulette for tics with the buttons held.
	void Spin(player_t *p, int32_t tics, uint16_t buttons = 0, uint8_t latency = 0)
	{
		ticcmd_t cmd{};
		cmd.buttons = buttons;
		cmd.latency = latency;
		// The same command goes in on every tic, so the buttons stay held for the whole run. The
		// loop does not look at active, so tics after a stop are run as well.
		for (int32_t i = 0; i < tics; i++)
			K_ZudaItemRoulette(p, &cmd);
	}
	static void OnlyItems(std::initializer_list<int32_t> on)
	{
		// Results start at 1 and their switches at index 0, hence r - 1. All the switches are
		// written, so a call replaces the selection of the call before.
		for (int32_t r = 1; r < NUMKARTRESULTS; r++)
			CV_StealthSetValue(&cv_items[r - 1], std::find(on.begin(), on.end(), r) != on.end());
	}
};

TEST_F(Roulette, TheDistanceBehindTheLeaderPicksTheOddsColumn)
{
	// Eight racers: the distance is taken whole; player 2 is the one asking.
	struct Case
	{
		uint32_t behind;
		uint8_t column;
	};
	// The upper bound of a column belongs to it: 2048 is still column 1 and 2049 is column 2;
	// 24576 is column 6 and 24577 is column 7. The last column has no end, as 1000000 still lands
	// there.
	const Case cases[] = {{0, 0}, {1, 1}, {2048, 1}, {2049, 2}, {6144, 3}, {8192, 3}, {10240, 4}, {14336, 5},
		{20480, 6}, {24576, 6}, {24577, 7}, {1000000, 7}};
	Field(8);
	for (const Case &c : cases)
	{
		// Only this racer moves, and the leader stays at kFar. A racer level with the leader reads
		// column 0 even though its position is 3.
		players[2].distancetofinish = kFar + c.behind;
		const roulettedata_t r = Fill(&players[2]);
		EXPECT_EQ(r.oddsdistance, c.behind);
		EXPECT_EQ(r.oddscolumn, c.column) << c.behind << " behind";
	}
}

TEST_F(Roulette, TheDistanceScalesWithTheFieldFranticItemsAndTheLevelSkull)
{
	struct Case
	{
		int32_t racers;
		bool frantic, skull;
		uint32_t distance;
	};
	// 8000 behind: x1.75 for two racers, x1.5 for four, x1 for eight, x0.875 for sixteen; x1.2 each for frantic
	// items and the level skull.
	const Case cases[] = {{2, false, false, 14000}, {4, false, false, 12000}, {8, false, false, 8000},
		{16, false, false, 7000}, {8, true, false, 9599}, {8, false, true, 9599}, {4, true, true, 17277}};
	for (const Case &c : cases)
	{
		Field(c.racers);
		franticitems = c.frantic;
		CV_StealthSetValue(&cv_levelskull, c.skull);
		// This has to follow Field, which has just put the racer back at kFar.
		players[1].distancetofinish = kFar + 8000;
		// In 16.16 fixed point 1.2 is 78643/65536, a little less than 1.2, so 8000 becomes 9599
		// and not 9600. With each step cut to a whole number, 8000 x 1.2 x 1.2 x 1.5 runs 9599,
		// 11518, 17277. Taking 1.5 first would run 12000, 14399, 17278, so the order of the
		// factors shows in the result.
		EXPECT_EQ(K_GetItemRouletteDistance(&players[1], static_cast<uint8_t>(c.racers)), c.distance)
			<< c.racers << " racers, frantic " << c.frantic << ", skull " << c.skull;
	}
	franticitems = false;
	// Both a missing player and the leader count as no distance at all, which is column 0.
	EXPECT_EQ(K_GetItemRouletteDistance(nullptr, 8), 0u);
	EXPECT_EQ(K_GetItemRouletteDistance(&players[0], 8), 0u) << "the leader";
}

// Counts and order are checked apart: the counts follow from the weights of the column, the order
// from the shuffle. A change to a weight breaks the first half, a change to the shuffle only the
// second.
TEST_F(Roulette, AReelHoldsEachResultAsOftenAsItsOddsInAnOrderTheSeedFixes)
{
	struct Case
	{
		int32_t racers;
		bool frantic;
		uint32_t behind;
		Counts expected;
	};
	// Column 3 (6144 behind): the power results grow with a small field and frantic items, and round up.
	const Case cases[] = {
		{8, false, 6144,
			{{KITEM_SNEAKER, 3}, {KITEM_ZEDEROVO, 2}, {KITEM_RIDU, 1}, {KITEM_MINE, 2}, {KITEM_RUVAZED, 2},
				{KITEM_BUBBLESHIELD, 1}, {KITEM_GARDENTOP, 1}, {KRITEM_DUALSNEAKER, 3}, {KRITEM_QUADZEDEROVO, 2},
				{KRITEM_DUALJAWZ, 2}}},
		{8, true, 6144 * 5 / 6,
			{{KITEM_SNEAKER, 3}, {KITEM_ZEDEROVO, 2}, {KITEM_RIDU, 2}, {KITEM_MINE, 4}, {KITEM_RUVAZED, 4},
				{KITEM_BUBBLESHIELD, 2}, {KITEM_GARDENTOP, 2}, {KRITEM_DUALSNEAKER, 3}, {KRITEM_QUADZEDEROVO, 4},
				{KRITEM_DUALJAWZ, 4}}},
		{16, false, 6144 * 8 / 7,
			{{KITEM_SNEAKER, 3}, {KITEM_ZEDEROVO, 2}, {KITEM_RIDU, 1}, {KITEM_MINE, 2}, {KITEM_RUVAZED, 2},
				{KITEM_BUBBLESHIELD, 1}, {KITEM_GARDENTOP, 1}, {KRITEM_DUALSNEAKER, 3}, {KRITEM_QUADZEDEROVO, 2},
				{KRITEM_DUALJAWZ, 2}}},
		// The leader's column 0 with eight racers.
		{8, false, 0,
			{{KITEM_BANANA, 2}, {KITEM_BOLZAN, 1}, {KITEM_ZEDEROVO, 5}, {KITEM_LANDMINE, 3}, {KITEM_LIGHTNINGSHIELD, 1},
				{KITEM_VEDEVAR, 3}, {KITEM_SUPERRING, 2}, {KITEM_DROPTARGET, 3}}},
	};
	for (const Case &c : cases)
	{
		Field(c.racers);
		franticitems = c.frantic;
		// The cases pick distances that the scaling brings back to about 6144: 5120 x 1.2 with
		// frantic items and 7021 x 0.875 for sixteen racers both give 6143. So the first three
		// cases read the same column and differ only in their weights.
		players[2].distancetofinish = kFar + c.behind;
		const roulettedata_t r = Fill(c.behind ? &players[2] : &players[0]);
		EXPECT_EQ(CountReel(r), c.expected) << c.racers << " racers, frantic " << c.frantic;
	}
	franticitems = false;
	// The order comes from the constant seed alone: the same on every fill, whatever the stream held before.
	Field(8);
	players[2].distancetofinish = kFar + 6144;
	P_SetRandSeed(13, 12345);
	// Stream 13 holds a different seed before each of the two fills. Equal reels show that the
	// shuffle takes nothing from what the stream held.
	const roulettedata_t first = Fill(&players[2]);
	P_SetRandSeed(13, 999);
	const roulettedata_t again = Fill(&players[2]);
	EXPECT_EQ(Reel(first), Reel(again));
	// The 19 slots are the counts of the first case above, with SNEAKER as the 1 that appears
	// three times. Being written out, the list also catches a change in the seed or in the order
	// in which results join the reel.
	const std::vector<int32_t> order = {1, 1, 10, 10, 1, 22, 29, 24, 6, 15, 8, 24, 24, 7, 28, 29, 8, 6, 28};
	EXPECT_EQ(Reel(first), order);
}

TEST_F(Roulette, NearTheFinishFarResultsAreDroppedAndTheLeaderInDebtSeesSuperRings)
{
	Field(8);
	// The leader is now close enough to the finish that banana and BOLZAN, which column 0 gave at
	// kFar, drop out.
	players[0].distancetofinish = 1000;
	players[0].rings = 0;
	const roulettedata_t r = Fill(&players[0]);
	const Counts counts = CountReel(r);
	EXPECT_EQ(counts.count(KITEM_BANANA) + counts.count(KITEM_BOLZAN), 0u) << "no far result near the finish";
	// Zero rings already count as debt. A Super Ring follows each result, so the odd slots 1, 3, 5
	// and so on all hold one.
	for (uint64_t i = 1; i < r.reellength; i += 2)
		EXPECT_EQ(r.reel[i], KITEM_SUPERRING) << "after every result, slot " << i;
	// The rule removes the results that the table itself gives as well as the added ones: column 0
	// normally holds two Super Rings, and here none is left.
	gametyperules |= GTR_SPHERES;
	EXPECT_EQ(CountReel(Fill(&players[0])).count(KITEM_SUPERRING), 0u) << "not where spheres are collected";
}

TEST_F(Roulette, OneShieldOfEachKindAndNoTopOnAnAutoRoulette)
{
	Field(8);
	players[2].distancetofinish = kFar + 6144; // column 3: a bubble shield and a top
	ASSERT_EQ(CountReel(Fill(&players[2]))[KITEM_BUBBLESHIELD], 1);
	// Another racer holding the shield is enough to take it off this reel, although players[2] has
	// none itself.
	players[5].itemtype = KITEM_BUBBLESHIELD;
	EXPECT_EQ(CountReel(Fill(&players[2])).count(KITEM_BUBBLESHIELD), 0u);
	players[2].pflags |= PF_AUTOROULETTE;
	const roulettedata_t r = Fill(&players[2]);
	EXPECT_TRUE(r.autoroulette);
	EXPECT_EQ(CountReel(r).count(KITEM_GARDENTOP), 0u);
}

TEST_F(Roulette, DisabledItemsLeaveTheRestOrOneResultOrNothing)
{
	Field(8);
	players[2].distancetofinish = kFar + 6144;
	OnlyItems({KITEM_SNEAKER, KITEM_MINE, KITEM_BANANA});
	// Banana is enabled but has no weight in column 3, so it adds no slot. The other two keep the
	// counts they have with all items on.
	EXPECT_EQ(CountReel(Fill(&players[2])), (Counts{{KITEM_SNEAKER, 3}, {KITEM_MINE, 2}}));
	OnlyItems({KITEM_BANANA, KITEM_LANDMINE});
	// Neither item weighs in column 3, where 6144 normally lands. The distance has to be mapped to
	// a lower column, or the reel would be empty.
	const roulettedata_t spread = Fill(&players[2]);
	EXPECT_LT(spread.oddscolumn, 3) << "the distance spreads over the columns that weigh";
	EXPECT_EQ(CountReel(spread).count(KITEM_BANANA), 1u);
	// With the two enabled items cooling down, no column has a weight left to spread over, and the
	// reel falls back to a single KITEM_SAD.
	K_SetItemCooldown(KITEM_BANANA, 10);
	K_SetItemCooldown(KITEM_LANDMINE, 10);
	EXPECT_EQ(Reel(Fill(&players[2])), std::vector<int32_t>{KITEM_SAD}) << "nothing weighs in any column";
	OnlyItems({KITEM_GROW});
	// A lone enabled result fills the reel by itself, even though column 3 gives it no weight.
	EXPECT_EQ(Reel(Fill(&players[2])), std::vector<int32_t>{KITEM_GROW});
	OnlyItems({});
	EXPECT_EQ(Reel(Fill(&players[2])), std::vector<int32_t>{KITEM_SAD});
	EXPECT_FALSE(K_ItemEnabled(KITEM_GROW));
	// Valid results run from 1 to NUMKARTRESULTS - 1. Numbers outside that range have no switch in
	// cv_items, so they must answer false without looking one up.
	EXPECT_FALSE(K_ItemEnabled(0));
	EXPECT_FALSE(K_ItemEnabled(NUMKARTRESULTS));
	EXPECT_FALSE(K_ItemEnabled(-5));
}

TEST_F(Roulette, TheSPBWeighsTheGapBehindTheLeader)
{
	struct Case
	{
		uint8_t position;
		uint32_t leader, gap;
		fixed16_t weight;
	};
	// Between gaps of 16384 and 32768 the weight climbs in a straight line from 0 to 20: at 24576,
	// half-way, it is 10. Beyond that it stays at 20. First place and a leader close to the finish
	// get 0 whatever the gap.
	const Case cases[] = {{1, kFar, 40000, 0}, {2, 57343, 40000, 0}, {2, kFar, 16384, 0},
		{3, kFar, 16384 + 8192, 10 * FRACUNIT}, {5, kFar, 32768, 20 * FRACUNIT}, {8, kFar, 900000, 20 * FRACUNIT}};
	for (const Case &c : cases)
	{
		roulettedata_t r{};
		r.leaderdistance = c.leader;
		r.leadgap = c.gap;
		EXPECT_EQ(K_AdjustSPBOdds(&r, c.position), c.weight) << int(c.position) << " " << c.gap;
	}
	// Far enough behind a lone leader, second place gets the bomb alone; not while one is out or cooling.
	Field(8, 5000);
	// Positions are not sorted again, so this alone opens a gap of 40000 between first and second
	// place, above the 32768 where the weight reaches its top.
	players[1].distancetofinish = kFar + 40000;
	EXPECT_EQ(Reel(Fill(&players[3])), std::vector<int32_t>{KITEM_SPB});
	// spbplace names the position being hunted while a bomb is out, and -1 means that none is. It
	// is put back before the cooldown check, so that each condition is tested by itself.
	spbplace = 1;
	EXPECT_NE(Reel(Fill(&players[3])), std::vector<int32_t>{KITEM_SPB});
	spbplace = -1;
	K_SetItemCooldown(KITEM_SPB, 1);
	EXPECT_NE(Reel(Fill(&players[3])), std::vector<int32_t>{KITEM_SPB});
}

TEST_F(Roulette, AReelWithTheSPBOrShrinkCoolsThemAndGettingOneCoolsLonger)
{
	Field(8);
	players[4].distancetofinish = kFar + 20480; // column 6: SPB and Shrink
	// This fills the player's own roulette, unlike Fill, and it starts the cooldowns that are read
	// below.
	K_StartItemRoulette(&players[4], false);
	const Counts counts = CountReel(players[4].roulette);
	ASSERT_GT(counts.count(KITEM_SHRINK), 0u);
	EXPECT_EQ(K_GetItemCooldown(KITEM_SHRINK), 560);
	// Whether the SPB joins depends on the leader's gap, so the expectation follows what the reel
	// holds. Shrink has no such condition and is asserted outright above.
	EXPECT_EQ(K_GetItemCooldown(KITEM_SPB), counts.count(KITEM_SPB) ? 560 : 0);
	EXPECT_EQ(K_GetItemCooldown(KITEM_SNEAKER), 0);
	K_ZudaGetItemResult(&players[4], KITEM_SPB);
	// Receiving the item replaces the 560 tics (16 seconds) of the reel with 700 (20 seconds).
	EXPECT_EQ(K_GetItemCooldown(KITEM_SPB), 700);
	EXPECT_EQ(players[4].itemtype, KITEM_SPB);
	EXPECT_EQ(CountReel(Fill(&players[4])).count(KITEM_SPB), 0u) << "cooling down";
}

TEST_F(Roulette, SpecialRoundsHaveTheirOwnReels)
{
	Field(8);
	players[1].distancetofinish = kFar + 3000;
	{
		// The hook lasts until the end of its block, so the boss case and the plain cases after it
		// do not see a special stage.
		const BoolHook special(racehooks.special_stage, [] { return true; });
		EXPECT_EQ(Reel(Fill(&players[1])), std::vector<int32_t>{KITEM_SUPERRING}) << "nothing to chase";
	}
	{
		const BoolHook boss(racehooks.boss_intro, [] { return true; });
		const yrvo::test::Scoped<int32_t (*)()> bar(racehooks.boss_healthbar, [] { return 55; });
		const roulettedata_t r = Fill(&players[1]);
		EXPECT_EQ(Reel(r), (std::vector<int32_t>{23, 6, 6, 6, 6, 23, 6, 6, 6}));
		EXPECT_EQ(r.speed, 7u) << "2 + 10 x the bar's half";
		EXPECT_EQ(r.tics, 7u);
	}
	const roulettedata_t box = Fill(&players[1], true);
	EXPECT_TRUE(box.ringbox);
	// These are slot numbers and not item results, which is why 0 is a valid entry here.
	EXPECT_EQ(Reel(box), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
	G_SetGametype(1);
	// The racer is 3000 behind, which a race with eight players would not read as column 0.
	const roulettedata_t battle = Fill(&players[1]);
	EXPECT_EQ(battle.oddscolumn, 0) << "battles always use their first column";
	EXPECT_EQ(CountReel(battle)[KITEM_DERURIZE], 5);
}

TEST_F(Roulette, TimeAttacksRollFixedReels)
{
	Field(1);
	const roulettedata_t alone = Fill(&players[0]);
	// Without other racers there is no distance to derive a speed from, so the spin takes the
	// default of 9.
	EXPECT_EQ(alone.speed, 9u) << "time-attack rules keep the slow default";
	Counts all;
	// Starts at 1 because result 0 stands for nothing and is never put on a reel here.
	for (int32_t r = 1; r < NUMKARTRESULTS; r++)
		all[r] = 1;
	EXPECT_EQ(CountReel(alone), all) << "a lone racer sees every enabled result once";
	yrvo::test::UseAttackMode(ATTACKING_SPB);
	EXPECT_EQ(Reel(Fill(&players[0])), (std::vector<int32_t>{KITEM_DROPTARGET, KITEM_SUPERRING}));
	yrvo::test::UseAttackMode(1);
	EXPECT_EQ(Reel(Fill(&players[0])), (std::vector<int32_t>{KITEM_SNEAKER, KITEM_SUPERRING})) << "rules fixed";
}

TEST_F(Roulette, TheDebugItemFillsTheReelAndItsAmountIsGiven)
{
	Field(8);
	// Cheats guard both settings; the test gives them their values directly.
	const yrvo::test::Scoped<int32_t> item(cv_kartdebugitem.value, KITEM_BANANA);
	// The amount belongs to the debug item alone: a banana comes as 4, while the triple result
	// below still unpacks to its own 3.
	const yrvo::test::Scoped<int32_t> amount(cv_kartdebugamount.value, 4);
	const roulettedata_t r = Fill(&players[3]);
	EXPECT_EQ(Reel(r), std::vector<int32_t>{KITEM_BANANA});
	K_ZudaGetItemResult(&players[3], KITEM_BANANA);
	EXPECT_EQ(players[3].itemamount, 4);
	K_ZudaGetItemResult(&players[3], KRITEM_TRIPLEZEDEROVO);
	EXPECT_EQ(players[3].itemtype, KITEM_ZEDEROVO);
	EXPECT_EQ(players[3].itemamount, 3) << "another kind keeps its own amount";
}

TEST_F(Roulette, ResultsAreHandedOverAndBadOnesGiveNothing)
{
	Field(2);
	struct Case
	{
		int32_t result, type, amount;
	};
	// Multiple results unpack into a base item and an amount, so itemtype never holds a KRITEM
	// value: KRITEM_QUADZEDEROVO becomes KITEM_ZEDEROVO with amount 4.
	const Case cases[] = {{KITEM_SNEAKER, KITEM_SNEAKER, 1}, {KRITEM_TRIPLESNEAKER, KITEM_SNEAKER, 3},
		{KRITEM_TRIPLEBANANA, KITEM_BANANA, 3}, {KRITEM_QUADZEDEROVO, KITEM_ZEDEROVO, 4},
		{KRITEM_DUALJAWZ, KITEM_RIDU, 2}, {KRITEM_TRIPLEDERURIZE, KITEM_DERURIZE, 3}, {KITEM_SAD, KITEM_SAD, 1}};
	for (const Case &c : cases)
	{
		K_ZudaGetItemResult(&players[1], c.result);
		EXPECT_EQ(players[1].itemtype, c.type) << c.result;
		EXPECT_EQ(players[1].itemamount, c.amount) << c.result;
	}
	for (int32_t bad : {0, 31, 100, -7})
	{
		// The player starts with an item in hand, so that a bad result which clears or overwrites
		// it would show.
		players[1].itemtype = KITEM_MINE;
		players[1].itemamount = 1;
		const std::string printed = yrvo::test::Captured([&] { K_ZudaGetItemResult(&players[1], bad); });
		EXPECT_EQ(players[1].itemtype, KITEM_MINE) << bad;
		const std::string error = "Item roulette gave bad item (" + std::to_string(bad) + ") :(";
		// The two sides must agree: 31, 100 and -7 print the error, while 0 is refused without a
		// message.
		EXPECT_EQ(printed.find(error) != std::string::npos, bad != 0) << printed;
	}
	// Player and roulette may be null here because a result or column out of range is answered
	// with 0 before either is needed. Columns run from 0 to 7.
	EXPECT_EQ(K_ZudaGetItemOdds(nullptr, nullptr, 0, 0), 0);
	EXPECT_EQ(K_ZudaGetItemOdds(nullptr, nullptr, 0, NUMKARTRESULTS), 0);
	EXPECT_EQ(K_ZudaGetItemOdds(nullptr, nullptr, 8, KITEM_SNEAKER), 0) << "a column outside the table";
	EXPECT_EQ(K_ZudaGetItemOdds(nullptr, nullptr, -1, KITEM_SNEAKER), 0);
	EXPECT_EQ(K_GetBotItemPriority(KITEM_SPB), 6);
	EXPECT_EQ(K_GetBotItemPriority(KRITEM_TRIPLESNEAKER), 3);
	EXPECT_EQ(K_GetBotItemPriority(0), 0);
	EXPECT_EQ(K_GetBotItemPriority(99), 0);
}

TEST_F(Roulette, TheSpinIsSlowerFarBehindAndEarly)
{
	struct Case
	{
		uint32_t leveltime, own, leader;
		uint32_t speed;
	};
	const Case cases[] = {
		{50, 100000, 100000, 20},          // before the start: the slowest
		{2100, 20000, 20000, 2},           // near the finish in front: the quickest
		{2100, 28672 + 307200, 0, 20},     // far from the finish and behind
		{2100, 28672 + 153600, 180000, 7}, // 2 + 18 x (0.25 + 0.04)
		{100 + 525, 20000, 20000, 11},     // half-way through the first 30 seconds
	};
	Field(8);
	// The speed runs from 2 to 20. In the last case 525 of 1050 tics have passed, so half of the
	// 18 is left: 2 + 9 = 11. In the fourth, 153600 of 307200 gives a half, which counts for 0.25,
	// and the small gap to the leader adds the rest.
	for (const Case &c : cases)
	{
		yrvo::test::AtLevelTime(c.leveltime);
		players[0].distancetofinish = c.leader;
		players[1].distancetofinish = c.own;
		const roulettedata_t r = Fill(&players[1]);
		EXPECT_EQ(r.speed, c.speed) << c.leveltime << " " << c.own;
		EXPECT_EQ(r.tics, c.speed);
	}
	// The clock and distances are still those of the last case, which gave 11, so the flag
	// overrides the early slow-down.
	players[1].pflags |= PF_AUTOROULETTE;
	EXPECT_EQ(Fill(&players[1]).speed, 2u);
}

TEST_F(Roulette, TheButtonStopsTheReelAfterEighteenTicsRewindingTheLatency)
{
	Field(8);
	player_t *p = &players[2];
	K_StartItemRoulette(p, false);
	roulettedata_t &r = p->roulette;
	// Set after the start, which computes its own speed. A slot lasts speed + 1 tics: tics runs 3,
	// 2, 1, 0 and the next tic moves on. So 17 tics end in slot 4, and the 20th enters slot 5.
	r.speed = r.tics = 3;
	Spin(p, 17, BT_ATTACK);
	ASSERT_TRUE(r.active) << "too early to stop";
	EXPECT_EQ(r.elapsed, 17u);
	EXPECT_EQ(r.index, 4u) << "a slot every four tics";
	Spin(p, 2);
	EXPECT_EQ(r.index, 4u);
	EXPECT_EQ(r.tics, 0u);
	// Latency 0 takes the slot under the window.
	const int32_t under = r.reel[r.index];
	// The stop is judged before the reel moves. With tics at 0 this call would otherwise step to
	// slot 5, but the item comes from slot 4.
	Spin(p, 1, BT_ATTACK, 0);
	EXPECT_FALSE(r.active);
	EXPECT_EQ(p->itemtype, K_ItemResultToType(under));
	EXPECT_EQ(p->karthud[khud_itemblink], 35);

	// A latency longer than the time in this slot takes an earlier one.
	p->itemtype = KITEM_NONE;
	K_StartItemRoulette(p, false);
	r.speed = r.tics = 3;
	Spin(p, 20);
	ASSERT_EQ(r.index, 5u);
	ASSERT_EQ(r.tics, 3u);
	// Read before the press, while the reel is known to be the one that is spinning.
	const int32_t earlier = r.reel[3];
	Spin(p, 1, BT_ATTACK, 5); // 0 tics in this slot: back one with 5 left, back again with 2
	EXPECT_EQ(r.index, 3u);
	EXPECT_EQ(r.tics, 2u);
	EXPECT_EQ(p->itemtype, K_ItemResultToType(earlier));
}

TEST_F(Roulette, AStopWaitsForTheItemFlagsAndComesAfterFiveHundredSixtyTics)
{
	Field(8);
	player_t *p = &players[2];
	K_StartItemRoulette(p, false);
	p->itemflags = IF_ITEMOUT;
	// 600 tics put both the button and the time limit past due. The elapsed time keeps running
	// while the stop is blocked, which is why a single tic is enough once the flag is cleared.
	Spin(p, 600, BT_ATTACK);
	EXPECT_TRUE(p->roulette.active) << "an item held out blocks every stop";
	p->itemflags = 0;
	Spin(p, 1);
	EXPECT_FALSE(p->roulette.active) << "past 560 tics it stops without the button";
	EXPECT_NE(p->itemtype, KITEM_NONE);
}

TEST_F(Roulette, AnAutoRouletteStartsAnywhereAndStopsAfterSeventyTics)
{
	Field(8);
	player_t *p = &players[2];
	p->pflags |= PF_AUTOROULETTE;
	P_SetRandSeed(26, 4242);
	// Peeking reads the next number without using it up, so the start below draws the same one for
	// its first slot.
	const uint32_t next = P_RandomPeek(26);
	K_StartItemRoulette(p, false);
	roulettedata_t &r = p->roulette;
	EXPECT_EQ(r.index, next % r.reellength);
	EXPECT_EQ(r.speed, 2u);
	// The button and a latency of 200 are given on purpose: either would change the outcome of a
	// roulette stopped by hand.
	Spin(p, 70, BT_ATTACK, 200);
	ASSERT_TRUE(r.active) << "the button does not stop an auto-roulette";
	const uint64_t at = r.index;
	const uint32_t tics = r.tics;
	Spin(p, 1, BT_ATTACK, 200);
	EXPECT_FALSE(r.active);
	EXPECT_EQ(r.index, at) << "no latency rewind";
	EXPECT_EQ(r.tics, tics % r.speed);
	EXPECT_EQ(p->itemtype, K_ItemResultToType(r.reel[at]));
}

TEST_F(Roulette, TheBolzanRouletteEndsInTheBombAndARingBoxPaysItsSlot)
{
	Field(8);
	player_t *p = &players[2];
	K_StartBolzanRoulette(p);
	EXPECT_TRUE(p->roulette.bolzan);
	// The spin ends on tic 142, so 141 tics are the last moment at which it must still run.
	Spin(p, 141);
	EXPECT_TRUE(p->roulette.active);
	Spin(p, 1);
	EXPECT_FALSE(p->roulette.active);
	EXPECT_EQ(p->bolzanexplode, 210);
	EXPECT_EQ(p->itemtype, KITEM_NONE);

	K_StartItemRoulette(p, true);
	// At two tics a slot the index passes the six slots of the box and wraps. The press has to
	// wait for 18 tics here as on an item reel.
	p->roulette.speed = p->roulette.tics = 1;
	Spin(p, 18);
	const uint64_t slot = p->roulette.index;
	Spin(p, 1, BT_ATTACK);
	EXPECT_FALSE(p->roulette.active);
	// The award is the number of the slot, which equals its content because the box is filled with
	// 0 to 5 in order.
	EXPECT_EQ(p->ringboxaward, slot);
	EXPECT_EQ(p->ringboxdelay, 35);
	EXPECT_EQ(p->itemtype, KITEM_NONE) << "a ring box gives rings, not an item";
}

TEST_F(Roulette, HoldTicsFreezeTheReelAndStopClearsIt)
{
	Field(8);
	player_t *p = &players[2];
	K_StartItemRoulette(p, false);
	p->roulette.holdtics = 3;
	// Three hold tics use up three calls. The elapsed time stays at 0, so the wait of 18 tics
	// before a press counts only starts afterwards.
	Spin(p, 3, BT_ATTACK);
	EXPECT_EQ(p->roulette.elapsed, 0u);
	EXPECT_EQ(p->roulette.holdtics, 0);
	K_StopRoulette(&p->roulette);
	EXPECT_FALSE(p->roulette.active);
	Spin(p, 30, BT_ATTACK);
	EXPECT_EQ(p->itemtype, KITEM_NONE);
	// An empty reel ends on its next tic; a record from elsewhere with its index past the end stays on the reel.
	p->roulette.active = 1;
	p->roulette.reellength = 0;
	Spin(p, 1);
	EXPECT_FALSE(p->roulette.active);
	K_StartItemRoulette(p, false);
	// A speed of 0 together with a latency of 255 is the hardest input for the rewind: it must
	// still come to an end, on a slot inside the reel.
	p->roulette.index = 1000;
	p->roulette.speed = 0;
	p->roulette.tics = 0;
	Spin(p, 30, BT_ATTACK, 255);
	EXPECT_FALSE(p->roulette.active);
	EXPECT_NE(p->itemtype, KITEM_NONE);
}

TEST_F(Roulette, TheLargestReelTheTablesMakeFits)
{
	// The strongest weights: two racers, frantic items, rival bots under the level skull, far from the finish.
	Field(2);
	franticitems = true;
	CV_StealthSetValue(&cv_levelskull, 1);
	for (player_t *bot : {&players[0], &players[1]})
		bot->bot = true, bot->botstate.rival = 1;
	// The record is built by hand so that the inputs of the weights sit at their extremes
	// together. A lead gap of 900000 puts the SPB at its full weight.
	roulettedata_t r{};
	r.playing = 2;
	r.owndistance = r.leaderdistance = kFar;
	r.leadgap = 900000;
	int64_t largest = 0;
	for (int16_t type : {0, 1})
	{
		G_SetGametype(type);
		for (int32_t column = 0; column < ROULETTE_RACE_COLUMNS; column++)
		{
			// A result takes as many slots as its weight, so the sum over a column is the length
			// of its reel.
			int64_t sum = 0;
			for (int32_t result = 1; result < NUMKARTRESULTS; result++)
				sum += K_ZudaGetItemOdds(&players[1], &r, column, result);
			largest = std::max(largest, sum);
		}
	}
	EXPECT_LE(largest, ITEM_LIST_SIZE) << "the weights of one column";
	// The leader's column in ring debt: a Super Ring after every result.
	G_SetGametype(0);
	players[0].rings = 0;
	const roulettedata_t leader = Fill(&players[0]);
	EXPECT_EQ(leader.oddscolumn, 0);
	EXPECT_LE(leader.reellength, static_cast<uint64_t>(ITEM_LIST_SIZE));
	// One Super Ring joins each result, so the length is even. This doubling is why the column is
	// measured again here through a real fill.
	EXPECT_EQ(leader.reellength % 2, 0u);
	franticitems = false;

	roulettedata_t full{};
	// Fills the list to exactly its size, which must still work. The call after that has to end
	// the program, and the death test runs it in a process of its own, so full stays as it is
	// here.
	for (int32_t i = 0; i < ITEM_LIST_SIZE; i++)
		K_AddItemToReel(nullptr, &full, KITEM_BANANA);
	EXPECT_EQ(full.reellength, static_cast<uint64_t>(ITEM_LIST_SIZE));
	EXPECT_DEATH(K_AddItemToReel(nullptr, &full, KITEM_BANANA), "Out of space for item reel!");
}

TEST_F(Roulette, TheOffsetsFollowTheSlotsTimeAndTheLatency)
{
	roulettedata_t r{};
	r.speed = 9;
	r.tics = 9;
	// A slot lasts ten tics at speed 9, centred half-way. With 9 left the offset is (4.5 - 9) / 10
	// of 36, or -16.2. With none left and a full fraction of a tic it is 5.5 / 10 of the slot's
	// 40, or 22.
	EXPECT_EQ(K_GetRouletteOffset(&r, 0, 0), FixedMul(FixedDiv(-9 * FRACUNIT / 2, 10 * FRACUNIT), 36 * FRACUNIT));
	r.tics = 0;
	EXPECT_EQ(K_GetSlotOffset(&r, FRACUNIT, 0), FixedMul(FixedDiv(FRACUNIT * 11 / 2, 10 * FRACUNIT), 40 * FRACUNIT));
	EXPECT_EQ(K_GetRouletteOffset(&r, FRACUNIT, 3) - K_GetRouletteOffset(&r, FRACUNIT, 0), 30);
}

TEST_F(Roulette, TheReelCanBeReadAsTextWithoutMovingTheStreams)
{
	Field(8);
	players[2].distancetofinish = kFar + 6144;
	P_SetRandSeed(13, 777);
	const std::string text = K_ItemReelText(&players[2]);
	EXPECT_EQ(P_GetRandSeed(13), 777u) << "the preview leaves the game's stream alone";
	// rfind from position 0 matches at the start only, so this pins the heading and the first
	// results. They agree with the order 1, 1, 10 in the order test above.
	EXPECT_EQ(text.rfind("Item reel, odds column 3, distance 6144, 19 results:\n  SNEAKER SNEAKER RUVAZED", 0), 0u)
		<< text;
	EXPECT_NE(text.find("QUADZEDEROVO"), std::string::npos);
	EXPECT_EQ(K_ItemReelText(nullptr).rfind("Item reel, odds column 0", 0), 0u) << "a preview without a player";
}

} // namespace unity_kart_k_roulette_test
