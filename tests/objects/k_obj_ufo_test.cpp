// The special stage's catcher on a course of four waypoints along a row of
// rooms (1 -> 2 -> 3 -> 4, the finish line, -> 1) and on a map without waypoints: its
// start, its flight and distance to the finish, its damage table, its break
// and the emerald a player takes from it, and "TOO LATE...".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acs/acs_environment.h"
#include "acs/acs_thread.h"
#include "acs/map_script_probe.h"
#include "audio/s_sound.h"
#include "game/g_game.h"
#include "game/g_grandprix.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj_behave.h"
#include "race/k_pathfind.h"
#include "race/k_specialstage.h"
#include "race/waypoint_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_objects_k_obj_ufo_test
{

using behave::Gone;
using Echo = yrvo::test::Scoped<void (*)(player_t *, const char *)>;

std::vector<std::string> echoed;

class Catcher : public BehaviourTest
{
protected:
	static constexpr int32_t S_WAYPOINT_STAY = S_FIRSTFREESLOT + 410;

	void SetUp() override
	{
		BehaviourTest::SetUp();
		echoed.clear();
		MakeState(S_WAYPOINT_STAY, -1, S_WAYPOINT_STAY);
		for (const int32_t state :
			{S_SPECIAL_UFO_POD, S_SPECIAL_UFO_GLASS, S_SPECIAL_UFO_GLASS_UNDER, S_SPECIAL_UFO_ARM, S_SPECIAL_UFO_STEM,
				S_SPECIAL_UFO_OVERLAY, S_CHAOSEMERALD_UNDER, S_SUPEREMERALD1, S_SUPEREMERALD_UNDER})
			Hold(state);
		leveltime = 200;
	}
	void TearDown() override
	{
		K_ClearWaypoints();
		BehaviourTest::TearDown();
	}
	// The course 1 -> 2 -> 3 -> 4 -> 1 along y 64, 128 units apart from x 64; 4 is the finish line, so the
	// catcher starts at 1 and flies 384 units to 4.
	void Course() { ASSERT_TRUE(yrvo::test::SpawnWaypointLoop(Info(MT_WAYPOINT), S_WAYPOINT_STAY, 4)); }
	static mobj_t *Create()
	{
		return InMap([] { return Obj_CreateSpecialUFO(); });
	}
	static std::vector<mobj_t *> Parts(mobj_t *ufo) { return behave::ChainLinks(ufo->hnext, &mobj_t::hnext); }
	static bool Hurt(mobj_t *ufo, mobj_t *inflictor, uint8_t type = DMG_NORMAL)
	{
		return InMap([&] { return Obj_SpecialUFODamage(ufo, inflictor, inflictor, type); });
	}
	// The route's length from the waypoint the catcher heads for, searched afresh, plus the straight line to it.
	static int32_t SearchedDistance(const mobj_t *ufo)
	{
		waypoint_t *at = K_GetWaypointFromIndex(static_cast<std::size_t>(ufo->extravalue1));
		pathresult_t path{};
		EXPECT_TRUE(K_PathfindToWaypoint(at, K_GetFinishLineWaypoint(), &path, false, false));
		const uint32_t length = path.totaldist;
		K_FreePath(&path);
		const fixed16_t dx = (ufo->x >> FRACBITS) - (at->mobj->x >> FRACBITS);
		const fixed16_t dy = (ufo->y >> FRACBITS) - (at->mobj->y >> FRACBITS);
		const fixed16_t dz = (ufo->z >> FRACBITS) - (at->mobj->z >> FRACBITS);
		return FixedHypot(FixedHypot(dx, dy), dz) + static_cast<int32_t>(length);
	}
};

// The catcher starts on the first waypoint with 101 health, its distance to the finish (the stage's maximum), its
// seven parts in chain order and the stage's emerald in its colour.
TEST_F(Catcher, ItStartsOnTheRouteWithItsPartsAndEmerald)
{
	Course();
	mobj_t *ufo = Create();
	ASSERT_FALSE(Gone(ufo));
	EXPECT_EQ(ufo->x, 64 * U);
	EXPECT_EQ(ufo->health, 101);
	EXPECT_EQ(ufo->extravalue1, static_cast<int32_t>(K_GetWaypointHeapIndex(K_GetStartingWaypoint())));
	EXPECT_EQ(ufo->extravalue2, 384);
	EXPECT_EQ(specialstageinfo.maxdist, 384u);
	EXPECT_EQ(ufo->watertop, FixedMul(84 * FRACUNIT, K_GetZudaGameSpeedScalar(K_EffectiveGameSpeed())));
	std::vector<int32_t> kinds;
	for (const mobj_t *part : Parts(ufo))
	{
		kinds.push_back(part->extravalue1);
		EXPECT_EQ(part->target, ufo);
	}
	EXPECT_EQ(kinds, (std::vector<int32_t>{0, 1, 2, 3, 3, 3, 4}));
	ASSERT_FALSE(Gone(ufo->tracer));
	EXPECT_EQ(ufo->tracer->type, MT_EMERALD);
	EXPECT_EQ(ufo->tracer->target, ufo);
	EXPECT_EQ(ufo->color, ufo->tracer->color);

	P_RemoveMobj(Parts(ufo)[1]);
	kinds.clear();
	for (const mobj_t *part : Parts(ufo))
		kinds.push_back(part->extravalue1);
	EXPECT_EQ(kinds, (std::vector<int32_t>{0, 2, 3, 3, 3, 4})) << "a removed part leaves the chain whole";
}

// The pod's speed lines follow the catcher's flight (fast and intact), never whether its whoosh is heard: the
// simulation reads nothing of the sound device.
TEST_F(Catcher, ThePodsSpeedLinesFollowTheFlightNotTheSound)
{
	Course();
	mobj_t *ufo = Create();
	ASSERT_FALSE(Gone(ufo));
	mobj_t *pod = Parts(ufo)[0];
	ufo->watertop = 80 * U;
	const auto lines = [&] {
		const std::size_t before = OfType(MT_FASTLINE).size();
		InMap([&] { Obj_UFOPieceThink(pod); });
		return OfType(MT_FASTLINE).size() - before;
	};
	S_StopSound(ufo);
	EXPECT_EQ(lines(), 1u) << "the whoosh silent";
	S_StartSound(ufo, sfx_clawzm);
	ASSERT_TRUE(S_SoundPlaying(ufo, sfx_clawzm));
	EXPECT_EQ(lines(), 1u) << "the whoosh heard";
	ufo->health = 1;
	EXPECT_EQ(lines(), 0u) << "broken";
	ufo->health = 101;
	ufo->watertop = 60 * U;
	EXPECT_EQ(lines(), 0u) << "slow";
}

// The stage's catcher answers its distance to the finish; without a stage, or once the catcher is gone, all bits.
TEST_F(Catcher, ItsDistanceIsAnsweredWhileTheStageHasIt)
{
	Course();
	mobj_t *ufo = Create();
	specialstageinfo.ufo = ufo;
	EXPECT_EQ(K_GetSpecialUFODistance(), UINT32_MAX) << "no special stage";
	specialstageinfo.valid = true;
	EXPECT_EQ(K_GetSpecialUFODistance(), 384u);
	P_RemoveMobj(ufo);
	EXPECT_EQ(K_GetSpecialUFODistance(), UINT32_MAX);
}

// Without waypoints the catcher is told once, not again in its tics, stays at the origin and rises at its speed,
// its distance 0.
TEST_F(Catcher, WithoutWaypointsItRisesInPlace)
{
	mobj_t *ufo = nullptr;
	fixed16_t speed = 0, rise = 0;
	const std::string told = yrvo::test::Captured([&] {
		ufo = Create();
		ASSERT_FALSE(Gone(ufo));
		speed = ufo->watertop;
		for (int tic = 0; tic < 10; tic++)
		{
			InMap([&] { Obj_SpecialUFOThinker(ufo); });
			rise = tic == 0 ? ufo->momz : rise;
		}
	});
	const std::size_t first = told.find("no waypoints");
	ASSERT_NE(first, std::string::npos) << told;
	EXPECT_EQ(told.find("no waypoints", first + 1), std::string::npos) << "told once\n" << told;
	EXPECT_EQ(ufo->extravalue1, -1);
	EXPECT_EQ(ufo->x, 0);
	EXPECT_EQ(ufo->momx, 0);
	EXPECT_EQ(rise, speed);
	EXPECT_EQ(ufo->extravalue2, 0);
}

// Flying the route far ahead of its only player, the distance to the finish is each tic what a fresh
// search gives; at the finish every player is out with no contest and "TOO LATE..." is shown.
TEST_F(Catcher, ItFliesTheRouteAndArrivesTooLate)
{
	const Echo echo(inter_hooks.titlecard_echo, [](player_t *, const char *text) { echoed.push_back(text); });
	Course();
	mobj_t *ufo = Create();
	player_t *player = AddPlayer(0, 100, 32);
	player->distancetofinish = 100000; // far behind: the catcher cruises
	int tics = 0;
	for (; tics < 200 && ufo->extravalue1 >= 0; tics++)
	{
		InMap([&] { Obj_SpecialUFOThinker(ufo); });
		if (ufo->extravalue1 < 0)
			break;
		EXPECT_EQ(ufo->extravalue2, SearchedDistance(ufo)) << "tic " << tics;
		InMap([&] { P_SetOrigin(ufo, ufo->x + ufo->momx, ufo->y + ufo->momy, ufo->z + ufo->momz); });
	}
	EXPECT_EQ(ufo->extravalue1, -1);
	EXPECT_LT(tics, 200);
	EXPECT_EQ(echoed, std::vector<std::string>{"TOO LATE..."});
	EXPECT_FALSE(ufo->flags & MF_SPECIAL);
	EXPECT_TRUE(player->pflags & PF_NOCONTEST);
	EXPECT_NE(player->exiting, 0u);

	// A tic fast enough to pass two waypoints heads for the third, its distance still a fresh search's.
	mobj_t *fast = Create();
	fast->watertop = 300 * FRACUNIT;
	InMap([&] { Obj_SpecialUFOThinker(fast); });
	EXPECT_EQ(fast->extravalue1, static_cast<int32_t>(K_GetWaypointHeapIndex(K_GetFinishLineWaypoint())));
	EXPECT_EQ(fast->extravalue2, SearchedDistance(fast));
}

// The damage table: each inflictor's damage from full health, refusals leaving everything as it was, and a ram whose
// sneaker count would wrap past the byte held at 255, so it breaks the catcher at once.
TEST_F(Catcher, HitsTakeTheirTablesDamage)
{
	Course();
	struct Case
	{
		mobjtype_t type;
		uint8_t damagetype;
		int32_t damage; // -1: refused
	};
	const Case cases[] = {{MT_ZEDEROVO, DMG_NORMAL, 20}, {MT_ZEDEROVO_SHIELD, DMG_NORMAL, 10},
		{MT_RIDU, DMG_NORMAL, 15}, {MT_SPB, DMG_NORMAL, 30}, {MT_GARDENTOP, DMG_NORMAL, 10},
		{MT_INSTAWHIP, DMG_NORMAL, 10}, {MT_DERURIZE, DMG_WIPEOUT, 20}, {MT_DERURIZE, DMG_VOLTAGE, 15},
		{MT_SPECIAL_UFO, DMG_NORMAL, 1}, {MT_WAYPOINT, DMG_NORMAL, -1}};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.type);
		mobj_t *ufo = Create();
		mobj_t *inflictor = Make(c.type, 300);
		const fixed16_t speed = ufo->watertop;
		EXPECT_EQ(Hurt(ufo, inflictor, c.damagetype), c.damage >= 0);
		EXPECT_EQ(ufo->health, c.damage >= 0 ? 101 - c.damage : 101);
		EXPECT_EQ(ufo->cusval, c.damage >= 0 ? 60 : 0);
		EXPECT_EQ(ufo->watertop > speed, c.damage >= 0);
		if (c.type == MT_INSTAWHIP)
		{
			EXPECT_EQ(inflictor->extravalue2, 1);
		}
		P_RemoveMobj(ufo);
		P_RemoveMobj(inflictor);
	}

	mobj_t *ufo = Create();
	player_t *player = AddPlayer(0, 300, 64);
	// 15 a sneaker, the sum kept to a byte: 17 sneakers do 255, 18 wrap round to 14.
	const struct
	{
		uint8_t sneakers;
		int32_t damage;
	} rams[] = {{0, 15}, {3, 45}, {18, 14}};
	for (const auto &ram : rams)
	{
		player->numsneakers = ram.sneakers;
		const int32_t before = ufo->health;
		ASSERT_TRUE(Hurt(ufo, player->mo));
		EXPECT_EQ(before - ufo->health, ram.damage) << int{ram.sneakers};
	}
	player->numsneakers = 17;
	ASSERT_TRUE(Hurt(ufo, player->mo));
	EXPECT_EQ(ufo->health, 1);
	EXPECT_FALSE(Hurt(ufo, player->mo)) << "a broken catcher takes no more hits";
}

// In a Grand Prix every hit's damage is kept for the cup, and a later catcher starts worn by a sixth of it, at most
// four tenths of its 101 health; outside a Grand Prix nothing is kept or taken.
TEST_F(Catcher, AGrandPrixKeepsTheDamageAndWearsTheNextCatcher)
{
	Course();
	mobj_t *inflictor = Make(MT_ZEDEROVO, 300);
	mobj_t *ufo = Create();
	ASSERT_TRUE(Hurt(ufo, inflictor));
	EXPECT_EQ(grandprixinfo.catcherdamage, 0u) << "no Grand Prix runs";

	grandprixinfo.gp = true;
	ASSERT_TRUE(Hurt(ufo, inflictor));
	ASSERT_TRUE(Hurt(ufo, inflictor));
	EXPECT_EQ(grandprixinfo.catcherdamage, 40u);
	struct Case
	{
		uint32_t damage;
		int32_t health;
	};
	for (const Case c : {Case{0, 101}, Case{40, 95}, Case{239, 62}, Case{240, 61}, Case{100000, 61}})
	{
		grandprixinfo.catcherdamage = c.damage;
		EXPECT_EQ(Create()->health, c.health) << c.damage;
	}
	grandprixinfo.gp = false;
	EXPECT_EQ(Create()->health, 101) << "outside a Grand Prix the kept damage takes nothing";
}

// The breaking hit drops the parts and makes the catcher a pickup; for 35 tics its emerald stays, a finished player
// or one in hit-lag never takes it, and then the toucher does: it orbits them, shrinking to half.
TEST_F(Catcher, TheBrokenCatchersEmeraldGoesToItsToucher)
{
	Course();
	mobj_t *ufo = Create();
	player_t *player = AddPlayer(0, 100, 32);
	mobj_t *spb = Make(MT_SPB, 300);
	while (ufo->health > 1)
		ASSERT_TRUE(Hurt(ufo, spb));
	EXPECT_TRUE(ufo->flags & MF_SPECIAL);
	EXPECT_FALSE(ufo->flags & MF_SHOOTABLE);
	for (const mobj_t *part : Parts(ufo))
		EXPECT_EQ(part->health, 0);

	mobj_t *emerald = ufo->tracer;
	EXPECT_FALSE(Obj_UFOEmeraldCollect(ufo, player->mo)) << "the pickup waits";
	for (int tic = 0; tic < 35; tic++)
		InMap([&] { Obj_SpecialUFOThinker(ufo); });
	player->exiting = 1;
	EXPECT_FALSE(Obj_UFOEmeraldCollect(ufo, player->mo));
	player->exiting = 0;
	player->mo->hitlag = 3;
	EXPECT_FALSE(Obj_UFOEmeraldCollect(ufo, player->mo));
	player->mo->hitlag = 0;
	const fixed16_t scale = emerald->scale;
	ASSERT_TRUE(InMap([&] { return Obj_UFOEmeraldCollect(ufo, player->mo); }));
	EXPECT_EQ(emerald->target, player->mo);
	EXPECT_EQ(emerald->destscale, scale / 2);
	EXPECT_EQ(emerald->fuse, 0) << "an endless orbit";
}

// The stage as its players meet it: a kart rams the catcher to its break (the map's catcher scripts start with the
// rammer as activator); once the pickup delay is over another kart touches it, the emerald scripts start with the
// toucher, the catcher goes and its emerald orbits the toucher. The toucher alone holds it; once home, nobody who
// finishes is empty-handed.
TEST_F(Catcher, CaughtItsEmeraldIsWonByWhoeverTakesIt)
{
	yrvo::test::UseMapScripts(
		"script 8 type 8\n delaydirect 100\n terminate\nscript 9 type 9\n delaydirect 100\n terminate\n");
	const auto activators = [] {
		std::vector<mobj_t *> found;
		for (const auto &thread : ACSEnv.mapScope().threads())
			if (thread->state != yrvo::acs::vm::ThreadState::kStopped)
				found.push_back(yrvo::acs::GameThread(thread.get()).info.presentObject());
		return found;
	};
	Course();
	gametyperules = GTR_CIRCUIT | GTR_CATCHER;
	player_t *rammer = AddPlayer(0, 100, 32);
	player_t *taker = AddPlayer(1, 200, 32);
	InMap([] { K_InitSpecialStage(); });
	mobj_t *ufo = specialstageinfo.ufo;
	ASSERT_FALSE(Gone(ufo));
	mobj_t *emerald = ufo->tracer;
	ASSERT_FALSE(Gone(emerald));

	rammer->numsneakers = 7;
	ASSERT_TRUE(Hurt(ufo, rammer->mo));
	ASSERT_EQ(ufo->health, 1) << "broken at one ram";
	EXPECT_EQ(activators(), std::vector<mobj_t *>{rammer->mo});
	EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(rammer)) << "the emerald is still in the catcher";

	for (int tic = 0; tic < 35; tic++)
		InMap([&] { Obj_SpecialUFOThinker(ufo); });
	InMap([&] { P_TouchSpecialThing(ufo, taker->mo, false); });
	EXPECT_TRUE(Gone(ufo)) << "the caught catcher goes";
	EXPECT_EQ(activators(), (std::vector<mobj_t *>{rammer->mo, taker->mo}));
	InMap([] { K_TickSpecialStage(); });
	EXPECT_EQ(specialstageinfo.ufo, nullptr);
	ASSERT_FALSE(Gone(emerald));
	EXPECT_EQ(emerald->target, taker->mo);
	EXPECT_EQ(emerald->tracer, taker->mo);
	EXPECT_FALSE(K_PlayerIsEmptyHandedInSpecial(taker));
	EXPECT_TRUE(K_PlayerIsEmptyHandedInSpecial(rammer));
	taker->exiting = 1; // home with it
	EXPECT_FALSE(K_PlayerIsEmptyHandedInSpecial(rammer));
}

} // namespace unity_objects_k_obj_ufo_test
