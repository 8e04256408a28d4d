// Battle monitors on their item spots: the 16.16 damage of each kind of hit,
// a monitor broken by fractional hits, the items its sides show and release
// from its own seed on two simulated machines, and the spot's wait.
#include <gtest/gtest.h>

#include <vector>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "math/m_random.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj_behave.h"
#include "playsim/p_user_round.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

namespace unity_objects_k_obj_monitor_test
{

using Odds = yrvo::test::Scoped<int32_t (*)(int32_t, int32_t)>;

class Monitors : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 1000;
		spot = P_SpawnMobj(256 * U, 64 * U, 0, MT_PAPERITEMSPOT);
	}
	mobj_t *Monitor(uint8_t items = 3)
	{
		mobj_t *monitor = InMap([&] { return Obj_SpawnMonitor(spot, items, 0); });
		Obj_ItemSpotAssignMonitor(spot, monitor);
		return monitor;
	}
	// Several results with odds, so that draws differ.
	static int32_t SomeOdds(int32_t, int32_t result) { return result >= 1 && result <= 6 ? result : 0; }
	mobj_t *spot = nullptr;
};

// A hit with no inflictor takes a quarter, a voltage hit leaves exactly 16383, a whip a third (everything from the
// wanted player's), an item everything; a second hit within 35 tics takes a whole monitor's worth. The share stands
// even past the health left: it sets the hit-lag.
TEST_F(Monitors, EachKindOfHitTakesItsShare)
{
	mobj_t *monitor = Monitor();
	EXPECT_EQ(monitor->health, FRACUNIT);
	mobj_t *item = Make(MT_BANANA, 200);
	struct row
	{
		const char *name;
		mobj_t *inflictor;
		uint8_t type;
		int32_t health;
		uint32_t since;
		int32_t damage;
	};
	const row rows[] = {
		{"nothing", nullptr, 0, FRACUNIT, 100, FRACUNIT / 4},
		{"voltage", nullptr, DMG_VOLTAGE, FRACUNIT, 100, FRACUNIT - 16383},
		{"voltage, weak", nullptr, DMG_VOLTAGE, 1000, 100, FRACUNIT / 4},
		{"an item", item, 0, FRACUNIT, 100, FRACUNIT},
		{"again soon", nullptr, 0, 40000, 10, FRACUNIT},
		{"a quarter of a little", nullptr, 0, 100, 100, FRACUNIT / 4},
	};
	for (const row &r : rows)
	{
		monitor->health = r.health;
		monitor->cusval = static_cast<int32_t>(leveltime - r.since);
		EXPECT_EQ(Obj_MonitorGetDamage(monitor, r.inflictor, r.type), r.damage) << r.name;
	}
}

// Quarter hits 35 tics apart break it on the fourth: its health steps down to exactly 0, it dies once, and its spot
// frees 141 tics later. Each hit restarts its fuse and gives it hit-lag by its share.
TEST_F(Monitors, FractionalHitsBreakItOnceAndFreeItsSpot)
{
	const Odds odds(zuda_item_hooks.item_odds, SomeOdds);
	mobj_t *monitor = Monitor();
	EXPECT_FALSE(Obj_ItemSpotIsAvailable(spot));
	const std::vector<int32_t> healths = {49152, 32768, 16384, 0};
	for (const int32_t health : healths)
	{
		leveltime += 40;
		InMap([&] { P_DamageMobj(monitor, nullptr, nullptr, 1, 0); });
		EXPECT_EQ(monitor->health, health);
		if (health > 0)
		{
			EXPECT_EQ(monitor->fuse, 525);
			EXPECT_EQ(monitor->target, spot) << "a hit leaves the monitor on its spot";
		}
	}
	EXPECT_EQ(OfType(MT_FLOATINGITEM).empty(), false) << "it broke open";
	const std::size_t flung = OfType(MT_FLOATINGITEM).size();
	InMap([&] { P_DamageMobj(monitor, nullptr, nullptr, 1, 0); });
	EXPECT_EQ(OfType(MT_FLOATINGITEM).size(), flung) << "once";
	EXPECT_EQ(monitor->health, 0);
	EXPECT_EQ(spot->threshold, static_cast<int32_t>(leveltime));
	leveltime += 140;
	EXPECT_FALSE(Obj_ItemSpotIsAvailable(spot));
	leveltime += 1;
	EXPECT_TRUE(Obj_ItemSpotIsAvailable(spot));
}

// A quick second hit takes the whole share: the monitor breaks, frozen by the whole share's hit-lag of 12 tics.
TEST_F(Monitors, AQuickSecondHitBreaksItWithTheWholeHitLag)
{
	const Odds odds(zuda_item_hooks.item_odds, SomeOdds);
	mobj_t *monitor = Monitor();
	leveltime += 40;
	InMap([&] { P_DamageMobj(monitor, nullptr, nullptr, 1, 0); });
	ASSERT_EQ(monitor->health, 49152);
	const int32_t quarter = monitor->hitlag; // a quarter's 3 tics on top of the damage's own
	monitor->hitlag = 0;
	leveltime += 10;
	InMap([&] { P_DamageMobj(monitor, nullptr, nullptr, 1, 0); });
	EXPECT_LE(monitor->health, 0);
	EXPECT_EQ(monitor->extravalue2, FRACUNIT);
	EXPECT_EQ(monitor->hitlag, quarter - 3 + 12) << "the whole share's 12 tics, not the 9 of the three quarters left";
	EXPECT_FALSE(OfType(MT_FLOATINGITEM).empty()) << "it broke open";
}

// Two machines with the same seeds spawn the same monitor: its three sides show three of its items at once, rotate
// every 64 tics, and are the items it releases, in order; showing them leaves the game's stream alone.
TEST_F(Monitors, ItsSidesShowWhatItReleasesAlikeOnEveryMachine)
{
	const Odds odds(zuda_item_hooks.item_odds, SomeOdds);
	std::vector<std::vector<int32_t>> shown, released;
	for (int machine = 0; machine < 2; machine++)
	{
		P_ClearRandom(12345);
		mobj_t *monitor = Monitor();
		const uint32_t game = P_GetRandSeed(13);
		std::vector<int32_t> sides;
		for (int32_t side = 0; side < 3; side++)
			sides.push_back(Obj_MonitorShownResult(monitor, side));
		EXPECT_EQ(P_GetRandSeed(13), game) << "the game's stream stays";
		leveltime += 64;
		EXPECT_EQ(Obj_MonitorShownResult(monitor, 0), sides[1]) << "the sides rotate";
		leveltime -= 64;
		shown.push_back(sides);
		const std::size_t before = OfType(MT_FLOATINGITEM).size();
		InMap([&] { P_KillMobj(monitor, nullptr, nullptr, 0); });
		std::vector<int32_t> kinds;
		const std::vector<mobj_t *> papers = OfType(MT_FLOATINGITEM);
		for (std::size_t i = before; i < papers.size(); i++)
			kinds.push_back(papers[i]->threshold);
		released.push_back(kinds);
		std::vector<int32_t> expected;
		for (const int32_t result : sides)
			expected.push_back(K_ItemResultToType(result));
		EXPECT_EQ(kinds, expected) << "side by side, the items released";
	}
	EXPECT_EQ(shown[0], shown[1]);
	EXPECT_EQ(released[0], released[1]);
}

// A hit's reaction: the fuse restarts, hit-lag of three tics per quarter taken, the push of the attacker's speed.
TEST_F(Monitors, AHitShakesItByItsShare)
{
	mobj_t *monitor = Monitor();
	mobj_t *item = Make(MT_BANANA, 200);
	item->momx = 32 * U;
	item->radius = 16 * U;
	Obj_MonitorOnDamage(monitor, item, nullptr, FRACUNIT / 2);
	EXPECT_EQ(monitor->fuse, 525);
	EXPECT_EQ(monitor->hitlag, 6);
	EXPECT_EQ(monitor->extravalue2, FRACUNIT / 2);
	EXPECT_EQ(monitor->movefactor, FRACUNIT / 2);
}

// Each tic a monitor holding an emerald sheds a sparkle every third tic, one without sheds none; once the overtime
// barrier closes past it, the barrier breaks it.
TEST_F(Monitors, ItSparklesWithAnEmeraldAndTheClosingBarrierBreaksIt)
{
	mobj_t *plain = Monitor();
	mobj_t *holder = InMap([&] { return Obj_SpawnMonitor(P_SpawnMobj(-256 * U, 64 * U, 0, MT_PAPERITEMSPOT), 3, 1); });
	ASSERT_EQ(Obj_MonitorGetEmerald(holder), 1);
	for (leveltime = 999; leveltime < 1005; leveltime++)
	{
		Think(plain);
		Think(holder);
	}
	EXPECT_EQ(OfType(MT_EMERALDSPARK).size(), 2u) << "tics 999 and 1002, from the holder only";

	const yrvo::test::Scoped<battleovertime_t> overtime(battleovertime,
		battleovertime_t{350, 64 * U, 4096 * U, 0, -256 * U, 64 * U, 0});
	const int32_t health = plain->health;
	Think(holder);
	Think(plain);
	EXPECT_GT(holder->health, 0) << "inside the barrier";
	EXPECT_LT(plain->health, health) << "outside it";
}

// A monitor stands on five legs with three sides of screen, icon and two cracks; each side's icon shows the item of
// that side's turn, alike on two machines; broken, the parts fly off for 35 tics, the icons go and the screens burst
// into shards.
TEST_F(Monitors, ItsPartsShowItsItemsAndFlyOffWhenItBreaks)
{
	const Odds odds(zuda_item_hooks.item_odds, SomeOdds);
	std::vector<std::vector<uint32_t>> icons;
	for (int machine = 0; machine < 2; machine++)
	{
		P_ClearRandom(777);
		mobj_t *monitor = Monitor();
		std::vector<mobj_t *> parts;
		for (mobj_t *part : OfType(MT_MONITOR_PART))
			if (part->target == monitor)
				parts.push_back(part);
		ASSERT_EQ(parts.size(), 17u);
		int legs = 0;
		std::vector<uint32_t> shown;
		for (mobj_t *part : parts)
		{
			legs += part->extravalue1 == S_MONITOR_STAND;
			InMap([&] { Obj_MonitorPartThink(part); });
			if (part->extravalue1 == S_ITEMICON)
				shown.push_back(static_cast<uint32_t>(part->sprite) << 16 | (part->frame & FF_FRAMEMASK));
		}
		EXPECT_EQ(legs, 5);
		ASSERT_EQ(shown.size(), 3u);
		icons.push_back(shown);
		InMap([&] { P_KillMobj(monitor, nullptr, nullptr, 0); });
		for (mobj_t *part : parts)
			InMap([&] { Obj_MonitorPartThink(part); });
		for (mobj_t *part : parts)
		{
			if (part->extravalue1 == S_ITEMICON)
				EXPECT_TRUE(behave::Gone(part));
			else
				EXPECT_EQ(part->fuse, 35);
		}
		EXPECT_EQ(OfType(MT_MONITOR_SHARD).size() % 9, 0u);
		EXPECT_GE(OfType(MT_MONITOR_SHARD).size(), 9u) << "three screens, a triple each from no health left";
	}
	EXPECT_EQ(icons[0], icons[1]);
}

// A monitor broken by a player's kart marks its items with that player's colour for 175 tics.
TEST_F(Monitors, ItemsBrokenOutByAPlayerWearItsColour)
{
	const Odds odds(zuda_item_hooks.item_odds, SomeOdds);
	player_t *kart = AddPlayer(0, 64, 64);
	kart->mo->color = 40;
	mobj_t *monitor = Monitor(1);
	InMap([&] { P_KillMobj(monitor, kart->mo, kart->mo, 0); });
	const std::vector<mobj_t *> papers = OfType(MT_FLOATINGITEM);
	ASSERT_FALSE(papers.empty());
	EXPECT_EQ(papers.back()->tracer, kart->mo);
	EXPECT_EQ(papers.back()->extravalue1, 175);
	EXPECT_EQ(papers.back()->color, 40);
	EXPECT_TRUE(papers.back()->colorized);
}

} // namespace unity_objects_k_obj_monitor_test
