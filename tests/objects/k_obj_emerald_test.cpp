// Emeralds in a row of rooms: an orbit settling onto its radius after two
// periods, its award at the fuse's end (a player's bit, a capsule broken),
// the HUD's tracking, and a catcher gametype's hand-over when the holder gives up.
#include <gtest/gtest.h>

#include "game/g_game.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "state/g_state.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_emerald_test
{

using behave::Gone;

class Emeralds : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 300;
	}
	mobj_t *Emerald(int x, uint8_t bit = 4)
	{
		mobj_t *emerald = P_SpawnMobj(x * U, 64 * U, 0, MT_EMERALD);
		emerald->extravalue1 = bit;
		return emerald;
	}
	static void Tic(mobj_t *emerald)
	{
		InMap([&] { Obj_EmeraldThink(emerald); });
		leveltime++;
	}
};

// From 96 units out, an orbit of period 20 closes to its 32-unit radius in 40 tics and then holds it, turning a
// twentieth of a turn a tic.
TEST_F(Emeralds, AnOrbitSettlesOntoItsRadiusAfterTwoPeriods)
{
	player_t *player = AddPlayer(0, 200, 64);
	mobj_t *emerald = Emerald(296);
	InMap([&] { Obj_BeginEmeraldOrbit(emerald, player->mo, 32 * U, 20, 0); });
	EXPECT_EQ(emerald->target, player->mo);
	EXPECT_EQ(emerald->tracer, player->mo);
	EXPECT_EQ(emerald->movecount, 96 * U);
	EXPECT_TRUE(emerald->flags & MF_NOGRAVITY);
	EXPECT_EQ(OfType(MT_EMERALDFLARE).size(), 1u);
	auto radius = [&] { return R_PointToDist2(player->mo->x, player->mo->y, emerald->x, emerald->y); };
	for (int tic = 0; tic < 20; tic++)
		Tic(emerald);
	EXPECT_GT(radius(), 40 * U) << "still closing in";
	for (int tic = 20; tic <= 40; tic++)
		Tic(emerald);
	EXPECT_NEAR(radius(), 32 * U, U / 8);
	const binangle_t before = emerald->angle;
	Tic(emerald);
	EXPECT_NEAR(radius(), 32 * U, U / 8);
	EXPECT_EQ(emerald->angle - before, 0xFFFFFFFFu / 20);
}

// At the fuse's end the awardee player gets the emerald's bit; an emerald aimed at a capsule breaks it and is not
// one the HUD tracks. Nothing is given when the awardee is gone.
TEST_F(Emeralds, TheFusesEndAwardsTheEmerald)
{
	player_t *player = AddPlayer(0, 200, 64);
	mobj_t *emerald = Emerald(260, 8);
	EXPECT_TRUE(Obj_EmeraldCanHUDTrack(emerald)) << "no awardee yet";
	InMap([&] { Obj_BeginEmeraldOrbit(emerald, player->mo, 16 * U, 70, 1400); });
	EXPECT_EQ(emerald->movefactor, static_cast<fixed16_t>(static_cast<uint32_t>(emerald->scale) / 1400));
	player->emeralds = 1;
	InMap([&] { Obj_GiveEmerald(emerald); });
	EXPECT_EQ(player->emeralds, 9);

	mobj_t *capsule = Make(MT_ITEMCAPSULE, 300);
	capsule->flags |= MF_SHOOTABLE;
	capsule->health = 1;
	mobj_t *aimed = Emerald(250);
	InMap([&] {
		Obj_SetEmeraldAwardee(aimed, capsule);
		Obj_BeginEmeraldOrbit(aimed, player->mo, 16 * U, 70, 100);
	});
	EXPECT_EQ(aimed->tracer, capsule) << "a set awardee stays";
	EXPECT_FALSE(Obj_EmeraldCanHUDTrack(aimed));
	InMap([&] { Obj_GiveEmerald(aimed); });
	EXPECT_LE(capsule->health, 0);
	EXPECT_EQ(player->emeralds, 9);
}

// In a catcher gametype an emerald whose holder finished with no contest moves to the remaining player nearest the
// finish; with nobody left it stays with its holder.
TEST_F(Emeralds, AGivenUpEmeraldPassesToTheNearestRemainingPlayer)
{
	gametyperules |= GTR_CATCHER;
	player_t *quitter = AddPlayer(0, 100, 64);
	mobj_t *emerald = Emerald(160);
	InMap([&] { Obj_BeginEmeraldOrbit(emerald, quitter->mo, 100 * U, 64, 0); });
	quitter->pflags |= PF_NOCONTEST;
	Tic(emerald);
	EXPECT_EQ(emerald->target, quitter->mo) << "nobody left to take it";

	player_t *far = AddPlayer(1, 300, 64), *near = AddPlayer(2, 420, 64);
	far->distancetofinish = 900;
	near->distancetofinish = 400;
	Tic(emerald);
	EXPECT_EQ(emerald->target, near->mo);
	EXPECT_EQ(emerald->tracer, near->mo);
	EXPECT_EQ(emerald->fuse, 0);
}

} // namespace unity_objects_k_obj_emerald_test
