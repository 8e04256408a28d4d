// The Shrink item on a looping waypoint track with three players: the drones
// it sends (shared by players bound for the same stretch, seven more for the
// leader), a drone's flight, hover and departure with its guns, lasers and
// chains, and the laser's hit rule for rivals and for the user.
#include <gtest/gtest.h>

#include <vector>

#include "game/g_game.h"
#include "info/sfx_numbers.h"
#include "kart/k_zuda_round.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "race/k_waypoint.h"
#include "race/waypoint_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"

namespace unity_objects_k_obj_shrink_test
{

constexpr int32_t S_WAYPOINTSTAY = S_FIRSTFREESLOT + 720;

class Shrink : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		LoadRow(16);
		// An eighth of the scale: the drones' stretches of 4,096 and 2,048 units become 512 and 256.
		mapobjectscale = FRACUNIT / 8;
		MakeState(S_WAYPOINTSTAY, -1, S_WAYPOINTSTAY);
		ASSERT_TRUE(yrvo::test::SpawnWaypointLoop(Info(MT_WAYPOINT), S_WAYPOINTSTAY, 16));
		user = AddPlayer(0, 100, 64);
		rival = AddPlayer(1, 110, 64);
		leader = AddPlayer(2, 1200, 64);
		user->position = 3;
		rival->position = 2;
		leader->position = 1;
		leveltime = 100;
		for (player_t *player : {user, rival, leader})
			player->nextwaypoint = K_GetBestWaypointForMobj(player->mo, nullptr);
	}
	void TearDown() override
	{
		mapobjectscale = FRACUNIT;
		BehaviourTest::TearDown();
	}
	static std::vector<mobj_t *> Guns(const mobj_t *drone) { return behave::ChainLinks(drone->hnext, &mobj_t::hnext); }
	// One whole tic of the object: its behaviour, its move and its state's count.
	static void Tic(mobj_t *mo)
	{
		InMap([&] { P_MobjThinker(&mo->thinker); });
	}
	// A hovering drone of the user's with one gun, and the gun.
	mobj_t *HoveringGun()
	{
		InMap([&] { Obj_CreateShrinkPohbees(user); });
		mobj_t *drone = OfType(MT_SHRINK_POHBEE).at(0);
		drone->cusval = 1;
		return drone->hnext;
	}
	player_t *user = nullptr, *rival = nullptr, *leader = nullptr;
};

// The user and the rival beside it are bound for the same stretch and share one drone with two guns; the leader gets
// its own and seven single-gun drones further down the track. The level darkens for 1,058 tics.
TEST_F(Shrink, PlayersBoundForOneStretchShareADroneAndTheLeaderGetsSevenMore)
{
	InMap([&] { Obj_CreateShrinkPohbees(user); });
	EXPECT_EQ(g_darkness.start, 100u);
	EXPECT_EQ(g_darkness.end, 1158u);
	const std::vector<mobj_t *> drones = OfType(MT_SHRINK_POHBEE);
	ASSERT_EQ(drones.size(), 9u);
	std::vector<std::size_t> guns;
	for (const mobj_t *drone : drones)
	{
		guns.push_back(Guns(drone).size());
		EXPECT_EQ(drone->cvmem, 0);
		EXPECT_EQ(drone->reactiontime, 1050);
	}
	std::sort(guns.begin(), guns.end());
	EXPECT_EQ(guns, (std::vector<std::size_t>{1, 1, 1, 1, 1, 1, 1, 1, 2}));
	// Gun i hangs i steps of links, as many as its chain length says.
	for (const mobj_t *drone : drones)
	{
		const std::vector<mobj_t *> chain = Guns(drone);
		for (std::size_t i = 0; i < chain.size(); i++)
		{
			const mobj_t *gun = chain[i];
			EXPECT_EQ(gun->target, drone);
			EXPECT_EQ(gun->tracer ? gun->tracer->type : -1, MT_SHRINK_LASER);
			EXPECT_EQ(behave::ChainLinks(gun->hprev, &mobj_t::hprev).size(),
				static_cast<std::size_t>(gun->extravalue1));
			EXPECT_EQ(gun->extravalue1, static_cast<int32_t>(i + 1) * chain[0]->extravalue1);
		}
	}
}

// A flying drone reaches its stretch within its 128 units a tic, turns to hover for 1,050 tics with its lasers on
// (one particle a tic and the beam sound), then rises away on a fuse of 175; its removal takes every gun, laser,
// overlay and chain link with it.
TEST_F(Shrink, ADroneFliesHoversFiresAndLeavesWithAllItsParts)
{
	leader->position = 4; // the user leads nobody: one drone
	rival->position = 4;
	InMap([&] { Obj_CreateShrinkPohbees(user); });
	const std::vector<mobj_t *> drones = OfType(MT_SHRINK_POHBEE);
	ASSERT_EQ(drones.size(), 1u);
	mobj_t *drone = drones[0];
	mobj_t *laser = drone->hnext->tracer;
	int tics = 0;
	while (drone->cusval == 0 && tics < 200)
	{
		Tic(drone);
		for (mobj_t *gun : Guns(drone))
			Tic(gun);
		EXPECT_LE(FixedHypot(FixedHypot(drone->momx, drone->momy), drone->momz), 128 * mapobjectscale + 4);
		if (drone->cusval == 0)
		{
			EXPECT_TRUE(laser->renderflags & RF_DONTDRAW) << "no laser in flight";
			EXPECT_TRUE(OfType(MT_SHRINK_PARTICLE).empty());
			EXPECT_EQ(Played(sfx_beam01), 0);
		}
		tics++;
	}
	ASSERT_EQ(drone->cusval, 1) << "it arrived";
	EXPECT_GT(tics, 2);

	const std::size_t particles = OfType(MT_SHRINK_PARTICLE).size();
	InMap([&] { P_SetOrigin(user->mo, laser->x, laser->y, user->mo->z); }); // the listener, within earshot
	Tic(drone);
	EXPECT_FALSE(laser->renderflags & RF_DONTDRAW);
	EXPECT_EQ(OfType(MT_SHRINK_PARTICLE).size(), particles + 1);
	EXPECT_GT(Played(sfx_beam01), 0);
	EXPECT_GE(K_GetItemCooldown(KITEM_SHRINK), 2000);

	for (int i = 0; i < 1050 && drone->cusval == 1; i++)
		Tic(drone);
	EXPECT_EQ(drone->cusval, 2);
	EXPECT_LE(drone->fuse, 175);
	const fixed16_t z = drone->z;
	Tic(drone);
	EXPECT_GT(drone->z, z) << "it rises away";
	EXPECT_TRUE(laser->renderflags & RF_DONTDRAW);

	P_RemoveMobj(drone);
	for (const mobjtype_t type : {MT_SHRINK_GUN, MT_SHRINK_LASER, MT_SHRINK_CHAIN})
		EXPECT_TRUE(OfType(type).empty()) << type;
	for (const mobj_t *overlay : OfType(MT_OVERLAY))
		EXPECT_NE(overlay->state, &states[S_SHRINK_GUN_OVERLAY]);
	for (int i = 0; i < 60; i++)
		for (mobj_t *particle : OfType(MT_SHRINK_PARTICLE))
			Tic(particle);
	EXPECT_TRUE(OfType(MT_SHRINK_PARTICLE).empty()) << "the particles shrink away";
}

// A rival under a full laser shrinks by 175 tics, a grown one loses 52 of its tics but keeps one, and a touch within
// 35 tics of the last does nothing; a particle hits by its shrink since spawning and not at all below a third; a drone
// that does not hover hits nobody.
TEST_F(Shrink, TheLaserShrinksRivalsByItsStrengthOncePer35Tics)
{
	mobj_t *gun = HoveringGun();
	ASSERT_NE(gun, nullptr);
	mobj_t *drone = gun->target;
	mobj_t *particle = P_SpawnMobj(rival->mo->x, rival->mo->y, rival->mo->z, MT_SHRINK_PARTICLE);
	P_SetTarget2(&particle->target, drone);
	particle->cusval = 2 * FRACUNIT;
	struct row
	{
		const char *name;
		mobj_t *source;
		fixed16_t particle_scale;
		int16_t timer_before;
		uint8_t grace;
		int32_t mode;
		int16_t timer_after;
		int kc59, v3u40;
	};
	const row rows[] = {
		{"a gun shrinks", gun, 0, 0, 0, 1, -175, 1, 0},
		{"more shrinks a shrunk one", gun, 0, -100, 0, 1, -275, 1, 0},
		{"a grown rival keeps at least a tic", gun, 0, 10, 0, 1, 1, 0, 1},
		{"a grown rival loses 52", gun, 0, 100, 0, 1, 48, 0, 1},
		{"within the grace", gun, 0, 0, 3, 1, 0, 0, 0},
		{"a half-shrunk particle", particle, FRACUNIT, 0, 0, 1, -51, 1, 0},
		{"a particle under a third", particle, 2 * FRACUNIT / 3 - 2, 0, 0, 1, 0, 0, 0},
		{"a flying drone", gun, 0, 0, 0, 0, 0, 0, 0},
	};
	for (const row &r : rows)
	{
		rival->growshrinktimer = r.timer_before;
		rival->shrinklaserdelay = r.grace;
		rival->mo->destscale = rival->mo->scale;
		drone->cusval = r.mode;
		if (r.particle_scale)
			P_SetScale(particle, r.particle_scale);
		const int kc59 = Played(sfx_kc59), v3u40 = Played(sfx_v3u40);
		EXPECT_TRUE(Obj_ShrinkLaserCollide(r.source, rival->mo)) << r.name;
		EXPECT_EQ(rival->growshrinktimer, r.timer_after) << r.name;
		EXPECT_EQ(Played(sfx_kc59) - kc59, r.kc59) << r.name;
		EXPECT_EQ(Played(sfx_v3u40) - v3u40, r.v3u40) << r.name;
		EXPECT_EQ(rival->shrinklaserdelay, r.mode == 1 ? 35 : r.grace) << r.name;
		const bool starts_shrinking = r.timer_before == 0 && r.timer_after < 0;
		EXPECT_EQ(rival->mo->destscale, starts_shrinking ? mapobjectscale / 2 : rival->mo->scale) << r.name;
	}
}

// The user's own laser grows it by 210 tics a touch (a running shrink ends first), counting the touches in a row; a
// user whose slot left the game is nobody's, and its laser then shrinks the kart in that slot like any other.
TEST_F(Shrink, TheUsersOwnLaserGrowsIt)
{
	mobj_t *gun = HoveringGun();
	ASSERT_NE(gun, nullptr);
	user->growshrinktimer = -50;
	EXPECT_TRUE(Obj_ShrinkLaserCollide(gun, user->mo));
	EXPECT_EQ(user->growshrinktimer, 210);
	EXPECT_EQ(user->mo->destscale, 2 * mapobjectscale);
	EXPECT_EQ(Played(sfx_kc5a), 2) << "the shrink's end and the grow";
	user->shrinklaserdelay = 0;
	EXPECT_TRUE(Obj_ShrinkLaserCollide(gun, user->mo));
	EXPECT_EQ(user->growshrinktimer, 420);
	EXPECT_EQ(user->roundconditions.growbeams, 2);

	gun->target->cvmem = 16; // nobody's
	user->shrinklaserdelay = 0;
	user->growshrinktimer = 0;
	EXPECT_TRUE(Obj_ShrinkLaserCollide(gun, user->mo));
	EXPECT_EQ(user->growshrinktimer, -175);
}

} // namespace unity_objects_k_obj_shrink_test
