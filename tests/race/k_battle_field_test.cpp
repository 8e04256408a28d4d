// The battle on a level: orbiting bumpers, point indicators, flung emeralds,
// the item spots' monitors and sphere boxes, the UFO's schedule, overtime tic by
// tic with the barrier's kill, moving capsules and the prison break's start.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/cvar_table.h"
#include "game/g_game.h"
#include "info/info.h"
#include "objects/k_objects.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_user_round.h"
#include "race/k_battle.h"
#include "state/g_state.h"
#include "support/engine_states.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_race_k_battle_field_test
{

namespace
{
std::vector<std::string> echoes;
int32_t ufos = 0;

class BattleField : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		echoes.clear();
		ufos = 0;
		leveltime = 1000;
		starttime = 100;
	}
	// Two players' zudas, their bumpers spawned with them.
	void TwoPlayers()
	{
		AddPlayer(0, 64, 64);
		AddPlayer(1, 192, 64);
	}
	// One tic of the object as the level ticker runs it.
	static void Tic(mobj_t *mo)
	{
		InMap([&] { P_MobjThinker(&mo->thinker); });
	}
	static void Overtime(fixed16_t radius)
	{
		battleovertime = {};
		battleovertime.enabled = 1;
		battleovertime.radius = battleovertime.initial_radius = radius;
	}
	yrvo::test::Scoped<uint32_t> rules{gametyperules, GTR_BUMPERS | GTR_PAPERITEMS | GTR_POWERSTONES | GTR_OVERTIME};
	yrvo::test::Scoped<void (*)(player_t *, const char *, int32_t)> echo{round_hooks.titlecard_echo,
		[](player_t *, const char *text, int32_t tics) {
			echoes.push_back(text + std::string(" ") + std::to_string(tics));
		}};
	yrvo::test::Scoped<mobj_t *(*)()> ufo{battle_hooks.spawn_ufo, [] {
											  ufos++;
											  return static_cast<mobj_t *>(nullptr);
										  }};
};

// Each player starts with the starting count's bumpers, numbered from 0, orbiting its zuda 32 units out; when the
// zuda loses one the highest-numbered pops.
TEST_F(BattleField, BumpersOrbitTheirZudaAndPopFromTheTop)
{
	TwoPlayers();
	mobj_t *zuda = players[0].mo;
	const int32_t bumpers = K_StartingBumperCount();
	ASSERT_GE(bumpers, 2);
	EXPECT_EQ(zuda->health, K_BumpersToHealth(bumpers));
	std::vector<mobj_t *> mine;
	for (mobj_t *mo : OfType(MT_BATTLEBUMPER))
		if (mo->target == zuda)
			mine.push_back(mo);
	ASSERT_EQ(static_cast<int32_t>(mine.size()), bumpers);
	for (int32_t i = 0; i < bumpers; i++)
		EXPECT_EQ(mine[i]->threshold, i);
	Tic(mine[0]);
	const int64_t dx = static_cast<int64_t>(mine[0]->x - zuda->x) >> FRACBITS;
	const int64_t dy = static_cast<int64_t>(mine[0]->y - zuda->y) >> FRACBITS;
	EXPECT_NEAR(static_cast<double>(dx * dx + dy * dy), 32.0 * 32.0, 2 * 32.0 + 1) << "32 units out";
	zuda->health--;
	Tic(mine.back());
	EXPECT_LE(mine.back()->health, 0) << "the top bumper pops";
	Tic(mine[0]);
	EXPECT_GT(mine[0]->health, 0);
	gametyperules = GTR_CIRCUIT;
	AddPlayer(2, 320, 64);
	EXPECT_EQ(players[2].mo->health, 1) << "a race has no bumpers";
}

// Points of 1 to 3 float over the scorer in the victim's colour; other amounts show nothing.
TEST_F(BattleField, PointsShowOverTheScorer)
{
	TwoPlayers();
	players[1].dye = 35;
	for (uint8_t amount : {0, 4, 255})
		K_SpawnBattlePoints(&players[0], &players[1], amount);
	EXPECT_TRUE(OfType(MT_BATTLEPOINT).empty());
	K_SpawnBattlePoints(&players[0], &players[1], 2);
	const std::vector<mobj_t *> shown = OfType(MT_BATTLEPOINT);
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(StateOf(shown[0]), S_BATTLEPOINT2A);
	EXPECT_EQ(shown[0]->target, players[0].mo);
	EXPECT_EQ(shown[0]->color, 35);
}

// A flung emerald keeps its bit and colour; a bad bit says so and gives a plain one. A player drops the lowest held
// of bits 0-6, the eighth only when none of those is held, and nothing before 35 tics in control.
TEST_F(BattleField, EmeraldsAreFlungAndDroppedLowestFirst)
{
	struct
	{
		uint32_t bit;
		uint16_t color;
	} const colors[] = {{1, 146}, {2, 147}, {64, 152}, {0, 0}, {3, 0}, {128, 0}};
	for (const auto &c : colors)
		EXPECT_EQ(K_GetChaosEmeraldColor(c.bit), c.color) << c.bit;
	mobj_t *bad = nullptr;
	const std::string said = yrvo::test::Captured([&] { bad = K_SpawnChaosEmerald(64 * U, 64 * U, 0, 0, 1, 3); });
	EXPECT_NE(said.find("Invalid emerald type 3"), std::string::npos) << said;
	ASSERT_NE(bad, nullptr);
	EXPECT_EQ(bad->extravalue1, 0);
	TwoPlayers();
	player_t &p = players[0];
	struct
	{
		uint8_t held, asked;
		int16_t incontrol;
		uint8_t left;
	} const drops[] = {
		{0x8A, 0xFF, 35, 0x88},
		{0x8A, 0xFF, 34, 0x8A},
		{0x80, 0x7F, 35, 0x80},
		{0x80, 0xFF, 35, 0x00}, // keeps its bit
		{0x0C, 0x08, 35, 0x04},
	};
	for (const auto &d : drops)
	{
		p.emeralds = d.held;
		p.incontrol = d.incontrol;
		const size_t before = OfType(MT_EMERALD).size();
		K_DropEmeraldsFromPlayer(&p, d.asked);
		EXPECT_EQ(p.emeralds, d.left) << int(d.held) << " " << int(d.asked);
		const std::vector<mobj_t *> loose = OfType(MT_EMERALD);
		ASSERT_EQ(loose.size(), before + (d.left != d.held)) << int(d.held);
		if (d.left != d.held)
		{
			EXPECT_EQ(loose.back()->extravalue1, d.held & ~d.left);
		}
	}
}

// Every 140 tics after the start a free spot gets a monitor holding the lowest missing emerald, while fewer spots
// are busy than half the lobby: a duel map never holds two. Nothing before the start or in a prison break.
TEST_F(BattleField, ItemSpotsGetMonitorsOnSchedule)
{
	P_AllocMapHeader(0);
	mapheaderinfo[0]->lobbysize = 2;
	yrvo::test::UseGameMap(1);
	TwoPlayers();
	players[0].emeralds = 0x01;
	for (int x : {32, 96, 160})
		P_SpawnMobj(x * U, 32 * U, 0, MT_PAPERITEMSPOT);
	for (uint32_t tic : {starttime + 139, starttime + 140, starttime + 280, starttime + 420})
	{
		leveltime = tic;
		InMap([] { K_RunPaperItemSpawners(); });
	}
	const std::vector<mobj_t *> monitors = OfType(MT_MONITOR);
	ASSERT_EQ(monitors.size(), 1u) << "a duel's spots hold one monitor";
	EXPECT_EQ(Obj_MonitorGetEmerald(monitors[0]), 0x02) << "the lowest missing";
	mapheaderinfo[0]->lobbysize = 16;
	leveltime = starttime + 560;
	battleprisons = true;
	InMap([] { K_RunPaperItemSpawners(); });
	EXPECT_EQ(OfType(MT_MONITOR).size(), 1u) << "a prison break has none";
	battleprisons = false;
	InMap([] { K_RunPaperItemSpawners(); });
	EXPECT_EQ(OfType(MT_MONITOR).size(), 2u);
}

// With spheres, every 2240 tics each active player brings a sphere box of 10 at a different spot.
TEST_F(BattleField, SphereBoxesComeOnePerActivePlayer)
{
	gametyperules = GTR_BUMPERS | GTR_PAPERITEMS | GTR_SPHERES;
	TwoPlayers();
	for (int x : {32, 96, 160, 224})
		P_SpawnMobj(x * U, 32 * U, 0, MT_PAPERITEMSPOT);
	leveltime = starttime + 2240;
	InMap([] { K_RunPaperItemSpawners(); });
	const std::vector<mobj_t *> boxes = OfType(MT_SPHEREBOX);
	ASSERT_EQ(boxes.size(), 2u);
	EXPECT_EQ(boxes[0]->extravalue2, 10);
	EXPECT_FALSE(boxes[0]->x == boxes[1]->x && boxes[0]->y == boxes[1]->y) << "different spots";
	EXPECT_EQ(boxes[0]->flags & MF_NOGRAVITY, 0);
}

// The battle start schedules the UFO for the start tic; it comes then unless the barrier is closing.
TEST_F(BattleField, TheUFOIsDueAtTheStart)
{
	K_BattleInit(false);
	EXPECT_EQ(g_battleufo.nexttic, starttime);
	EXPECT_EQ(g_battleufo.lastspawnerid, -1) << "no spawners";
	leveltime = starttime;
	InMap([] { K_RunPaperItemSpawners(); });
	EXPECT_EQ(ufos, 1);
	battleovertime.enabled = 350;
	InMap([] { K_RunPaperItemSpawners(); });
	EXPECT_EQ(ufos, 1) << "not once the barrier closes";
}

// "HURRY UP!!" 34 tics after overtime began, the barrier's start at 350, then its radius eases down to 768 units
// over the barrier time; the counter stops at 875.
TEST_F(BattleField, OvertimeRunsTicByTic)
{
	const yrvo::test::Scoped<int32_t> barrier(cv_barriertime.value, 2);
	TwoPlayers();
	Overtime(4096 * mapobjectscale);
	for (int32_t step = 1; step < 34; step++)
		K_RunBattleOvertime();
	EXPECT_TRUE(echoes.empty());
	K_RunBattleOvertime();
	EXPECT_EQ(echoes, std::vector<std::string>(2, "HURRY UP!! 70")) << "to each player";
	while (battleovertime.enabled < 350)
	{
		EXPECT_EQ(battleovertime.radius, 4096 * mapobjectscale);
		K_RunBattleOvertime();
	}
	EXPECT_EQ(battleovertime.start, leveltime);
	fixed16_t last = battleovertime.radius;
	for (int32_t t = 1; t <= 70; t++)
	{
		leveltime++;
		K_RunBattleOvertime();
		EXPECT_LE(battleovertime.radius, last) << t;
		last = battleovertime.radius;
	}
	EXPECT_EQ(battleovertime.radius, 768 * mapobjectscale);
	for (int32_t t = 0; t < 600; t++)
		K_RunBattleOvertime();
	EXPECT_EQ(battleovertime.enabled, 875);
}

// With the barrier at its minimum an object 769 units out dies and one 767 out does not; none before it closes.
TEST_F(BattleField, TheBarrierKillsWhatIsOutside)
{
	Overtime(768 * mapobjectscale);
	battleovertime.x = (64 - 769) * U;
	battleovertime.y = 64 * U;
	mobj_t *outside = Make(MT_FIRSTFREESLOT, 64);
	mobj_t *inside = Make(MT_FIRSTFREESLOT, 64 - 769 + 767);
	EXPECT_FALSE(K_BattleOvertimeKiller(outside)) << "the barrier does not move yet";
	battleovertime.enabled = 350;
	EXPECT_FALSE(K_BattleOvertimeKiller(inside));
	EXPECT_TRUE(InMap([&] { return K_BattleOvertimeKiller(outside); }));
	EXPECT_TRUE(P_MobjWasRemoved(outside) || outside->health <= 0);
	EXPECT_GT(inside->health, 0);
}

// A capsule rides its thing's tube sequence (first argument less one) from its first waypoint, or from its last
// backwards; a sequence with no waypoint says so and leaves it still.
TEST_F(BattleField, MovingCapsulesRideTheirTube)
{
	mobj_t *first = Make(MT_FIRSTFREESLOT, 32), *last = Make(MT_FIRSTFREESLOT, 96);
	first->health = 0;
	last->health = 1;
	P_AddTubeWaypoint(3, 0, first);
	P_AddTubeWaypoint(3, 1, last);
	mapthing_t thing{};
	thing.args[0] = 4;
	thing.args[1] = 5;
	thing.args[2] = 3; // ambush, backwards
	mobj_t *capsule = Make(MT_BATTLECAPSULE, 200);
	K_SetupMovingCapsule(&thing, capsule);
	EXPECT_EQ(capsule->target, last);
	EXPECT_EQ(capsule->lastlook, 3);
	EXPECT_EQ(capsule->movecount, 1);
	EXPECT_EQ(capsule->movefactor, 5 * 8192);
	EXPECT_EQ(capsule->cvmem, -1);
	EXPECT_NE(capsule->flags2 & MF2_AMBUSH, 0u);
	thing.args[0] = 9;
	mobj_t *still = Make(MT_BATTLECAPSULE, 300);
	const std::string said = yrvo::test::Captured([&] { K_SetupMovingCapsule(&thing, still); });
	EXPECT_NE(said.find("No target waypoint found for moving capsule (seq: #8)"), std::string::npos) << said;
	EXPECT_EQ(still->target, nullptr);
}

// A lone player's start in a prison gametype spawns the capsules and counts the map's prisons, unless
// "battletest" is on.
TEST_F(BattleField, ALoneStartIsAPrisonBreak)
{
	gametyperules = GTR_BUMPERS | GTR_PRISONS;
	Info(MT_CDUFO).doomednum = 2334;
	std::vector<mapthing_t> things(3);
	things[0].type = static_cast<uint16_t>(mobjinfo[MT_CDUFO].doomednum);
	things[1].type = static_cast<uint16_t>(mobjinfo[MT_CDUFO].doomednum);
	things[2].type = 1;
	const yrvo::test::Scoped<mapthing_t *> list(mapthings, things.data());
	const yrvo::test::Scoped<std::size_t> count(nummapthings, things.size());
	{
		const yrvo::test::Scoped<int32_t> test(cv_battletest.value, 1);
		K_BattleInit(true);
		EXPECT_FALSE(battleprisons);
	}
	K_BattleInit(false);
	EXPECT_FALSE(battleprisons);
	maptargets = 0;
	K_BattleInit(true);
	EXPECT_TRUE(battleprisons);
	EXPECT_EQ(maptargets, 2);
}

} // namespace

} // namespace unity_race_k_battle_field_test
