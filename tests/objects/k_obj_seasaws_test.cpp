// See-saws: their pieces round the arm, the catch of a fast kart from either
// side, the swing (and the two-armed kind's whip back) and the throw at three
// times the entry speed; a rider lost mid-swing frees the see-saw.
#include <gtest/gtest.h>

#include <deque>

#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "render/r_things.h"
#include "world/r_geometry.h"

namespace unity_objects_k_obj_seasaws_test
{

class Seasaws : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}

	// A see-saw of the type at (x, 64) facing angle degrees, placed from a thing with the options.
	mobj_t *Placed(mobjtype_t type, int x, int16_t angle, uint16_t options = 0)
	{
		mapthing_t &thing = things_.emplace_back();
		thing.angle = angle;
		thing.options = options;
		mobj_t *centre = InMap([&] { return P_SpawnMobj(x * U, 64 * U, 0, type); });
		centre->spawnpoint = &thing;
		centre->angle = angle * ANG1;
		return centre;
	}
	static std::vector<mobj_t *> Hitboxes(mobj_t *centre) { return behave::ChainLinks(centre->hprev, &mobj_t::hprev); }
	static std::vector<mobj_t *> Visuals(mobj_t *centre) { return behave::ChainLinks(centre->hnext, &mobj_t::hnext); }
	// A kart at the hitbox, moving at speed (whole units a tic) toward angle degrees.
	player_t *FastKart(int32_t n, const mobj_t *hitbox, int32_t degrees, int32_t speed)
	{
		player_t *kart = AddPlayer(n, 64, 64);
		InMap([&] { P_SetOrigin(kart->mo, hitbox->x, hitbox->y, hitbox->z); });
		P_InstaThrust(kart->mo, degrees * ANG1, speed * U);
		kart->speed = speed * U;
		return kart;
	}
	// A kart moving at 30 units a tic caught on the first arm of a two-armed see-saw facing east.
	player_t *CaughtOnTwoArms(mobj_t **centre)
	{
		*centre = Placed(MT_DLZ_SEASAW_SPAWN, 256, 0);
		Think(*centre);
		mobj_t *hitbox = Hitboxes(*centre)[1];
		player_t *kart = FastKart(0, hitbox, 0, 30);
		Collide(kart->mo, hitbox);
		return kart;
	}
	static void Collide(mobj_t *kart, mobj_t *hitbox)
	{
		InMap([&] {
			if (hitbox->type == MT_DLZ_SEASAW_HITBOX)
				Obj_DLZSeasawCollide(kart, hitbox);
			else
				Obj_GPZSeasawCollide(kart, hitbox);
		});
	}

	std::deque<mapthing_t> things_;
};

// The two-armed kind: a base, two pictures and eight hitboxes an arm, at 16 to 128 units; the one-armed kind: four
// hitboxes at 64 to 112 units and a wheel of four pictures 32 units round the point 96 units out, and a fifth there.
TEST_F(Seasaws, EachKindLaysOutItsArm)
{
	mobj_t *dlz = Placed(MT_DLZ_SEASAW_SPAWN, 256, 0);
	Think(dlz);
	EXPECT_EQ(dlz->scale, 2 * FRACUNIT);
	ASSERT_NE(dlz->tracer, nullptr);
	EXPECT_EQ(dlz->tracer->sprite, SPR_DLZS);
	EXPECT_EQ(Visuals(dlz).size(), 4u);
	const std::vector<mobj_t *> arms = Hitboxes(dlz);
	ASSERT_EQ(arms.size(), 16u);
	for (std::size_t i = 0; i < arms.size(); i++)
	{
		const int32_t along = 16 * static_cast<int32_t>(i % 8 + 1) * 2; // at the centre's scale of 2
		EXPECT_EQ(arms[i]->extravalue1, i < 8 ? 0 : 1) << i;
		EXPECT_NEAR(arms[i]->x, dlz->x, 2) << i;
		EXPECT_NEAR(arms[i]->y, dlz->y + (i < 8 ? along : -along) * U, 8) << "across the facing " << i;
		EXPECT_EQ(arms[i]->z, dlz->z + 8 * U) << i;
	}

	mobj_t *gpz = Placed(MT_GPZ_SEASAW_SPAWN, 256, 0);
	Think(gpz);
	EXPECT_EQ(gpz->tracer->sprite, SPR_GPPS);
	const std::vector<mobj_t *> wheel = Visuals(gpz);
	ASSERT_EQ(wheel.size(), 5u);
	const uint32_t frames[] = {0, 3, 1, 3, 2};
	for (std::size_t k = 0; k < wheel.size(); k++)
	{
		EXPECT_EQ(wheel[k]->sprite, SPR_GPZS) << k;
		EXPECT_EQ(wheel[k]->frame, frames[k] | FF_PAPERSPRITE) << k;
		const fixed16_t from_hub = R_PointToDist2(gpz->x, gpz->y + 192 * U, wheel[k]->x, wheel[k]->y);
		EXPECT_NEAR(from_hub, k == 4 ? 0 : 64 * U, 8) << k;
	}
	const std::vector<mobj_t *> hitboxes = Hitboxes(gpz);
	ASSERT_EQ(hitboxes.size(), 4u);
	for (std::size_t i = 0; i < hitboxes.size(); i++)
		EXPECT_NEAR(hitboxes[i]->y, gpz->y + (128 + 32 * static_cast<int32_t>(i)) * U, 8) << i;
}

// A kart slower than a third of its top speed, one respawning or cooling down, or a second kart while the see-saw
// holds one, is not caught.
TEST_F(Seasaws, OnlyAFastFreeKartIsCaught)
{
	mobj_t *centre = Placed(MT_DLZ_SEASAW_SPAWN, 256, 0);
	Think(centre);
	mobj_t *hitbox = Hitboxes(centre)[2];
	player_t *kart = FastKart(0, hitbox, 0, 1);
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	kart->speed = top / 3 - 1;
	Collide(kart->mo, hitbox);
	EXPECT_EQ(kart->seasaw, 0) << "too slow";
	kart->speed = top / 3;
	kart->seasawcooldown = 1;
	Collide(kart->mo, hitbox);
	EXPECT_EQ(kart->seasaw, 0) << "cooling down";
	kart->seasawcooldown = 0;
	kart->respawn.timer = 3;
	Collide(kart->mo, hitbox);
	EXPECT_EQ(kart->seasaw, 0) << "respawning";
	kart->respawn.timer = 0;
	Collide(kart->mo, hitbox);
	EXPECT_EQ(kart->seasaw, 1);
	EXPECT_EQ(centre->target, kart->mo);
	EXPECT_EQ(kart->seasawcooldown, 17);
	EXPECT_NE(kart->pflags & PF_STASIS, 0u);
	EXPECT_EQ(Played(sfx_v3u88), 1);
	player_t *second = FastKart(1, hitbox, 0, 40);
	Collide(second->mo, hitbox);
	EXPECT_EQ(second->seasaw, 0) << "taken";
}

// A kart driving into an arm is caught by the move's position check, and drives on through the hitboxes.
TEST_F(Seasaws, AKartDrivingIntoAnArmIsCaught)
{
	for (const mobjtype_t type : {MT_DLZ_SEASAW_SPAWN, MT_GPZ_SEASAW_SPAWN})
	{
		mobj_t *centre = Placed(type, 256, 90); // its arm reaches west
		Think(centre);
		mobj_t *hitbox = Hitboxes(centre)[0];
		player_t *kart = FastKart(0, hitbox, 90, 40);
		InMap([&] { P_SetOrigin(kart->mo, hitbox->x, hitbox->y - 40 * U, hitbox->z); });
		const bool moved = InMap([&] { return P_TryMove(kart->mo, hitbox->x, hitbox->y, true, nullptr); });
		EXPECT_TRUE(moved) << type << ": the hitbox blocks nothing";
		EXPECT_EQ(kart->seasaw, 1) << type;
		EXPECT_EQ(centre->target, kart->mo) << type;
		kart->seasaw = 0;
		kart->seasawcooldown = 0;
		P_SetTarget2(&centre->target, static_cast<mobj_t *>(nullptr));
	}
}

// The approach in whole degrees against the facing, wrapped across 0: more than 60 off turns the two-armed kind round
// onto its other arm.
TEST_F(Seasaws, TheApproachChoosesTheArm)
{
	struct row
	{
		int16_t facing;
		int32_t moving;
		bool turned;
	};
	const row rows[] = {{0, 0, false}, {350, 10, false}, {10, 350, false}, {0, 60, false}, {0, 61, true},
		{90, 270, true}, {180, 90, true}};
	int32_t n = 0;
	for (const row &r : rows)
	{
		mobj_t *centre = Placed(MT_DLZ_SEASAW_SPAWN, 256, r.facing);
		Think(centre);
		mobj_t *hitbox = Hitboxes(centre)[0]; // arm 0
		player_t *kart = FastKart(n++, hitbox, r.moving, 60);
		Collide(kart->mo, hitbox);
		ASSERT_EQ(kart->seasaw, 1) << r.facing << " " << r.moving;
		EXPECT_EQ(centre->angle, r.facing * ANG1 + (r.turned ? ANGLE_180 : 0)) << r.facing << " " << r.moving;
		EXPECT_EQ(centre->extravalue2, r.turned ? 1 : 0) << r.facing << " " << r.moving;
		kart->seasaw = 0;
		kart->seasawcooldown = 0;
		P_SetTarget2(&centre->target, static_cast<mobj_t *>(nullptr));
	}
}

// The two-armed kind swings its kart round until the swing is spent, whips it back and throws it along its facing at
// three times its entry speed, with tyre grease; the arm is back at rest and the kart may not be caught for 17 tics.
TEST_F(Seasaws, TheTwoArmedKindSwingsWhipsAndThrows)
{
	mobj_t *centre = nullptr;
	player_t *kart = CaughtOnTwoArms(&centre);
	ASSERT_EQ(kart->seasaw, 1);
	int tics = 0;
	while (kart->seasaw && kart->seasawdir == 0 && tics++ < 200)
	{
		Think(centre);
		const fixed16_t dist = R_PointToDist2(centre->x, centre->y, kart->mo->x, kart->mo->y);
		EXPECT_NEAR(dist, kart->seasawdist * U, 4 * U) << "carried round at its distance " << tics;
	}
	EXPECT_EQ(kart->seasawdir, 1) << "whipping back";
	EXPECT_EQ(kart->seasawmoreangle, -170);
	EXPECT_EQ(Played(sfx_s3ka2), 1);
	while (kart->seasaw && tics++ < 400)
		Think(centre);
	ASSERT_EQ(kart->seasaw, 0) << "thrown";
	EXPECT_EQ(centre->target, nullptr);
	EXPECT_EQ(centre->extravalue1, static_cast<int32_t>(centre->angle)) << "the arm at rest";
	EXPECT_NEAR(kart->mo->momx, 90 * U, 2) << "three times the entry speed along the facing";
	EXPECT_NEAR(kart->mo->momy, 0, 2);
	EXPECT_EQ(kart->tiregrease, 105);
	EXPECT_EQ(Played(sfx_cdfm62), 1);
	for (int tic = 0; tic < 17; tic++)
		Obj_CourseObjectInputs(kart);
	EXPECT_EQ(kart->seasawcooldown, 0) << "counted down once off the see-saw";
}

// The one-armed kind swings its kart through one turn and throws it along its facing, or back the other way when
// it was entered from behind.
TEST_F(Seasaws, TheOneArmedKindSwingsOneTurn)
{
	for (const bool behind : {false, true})
	{
		mobj_t *centre = Placed(MT_GPZ_SEASAW_SPAWN, 256, 0);
		Think(centre);
		mobj_t *hitbox = Hitboxes(centre)[1];
		player_t *kart = FastKart(0, hitbox, behind ? 180 : 0, 40);
		Collide(kart->mo, hitbox);
		ASSERT_EQ(kart->seasaw, 1) << behind;
		EXPECT_EQ(centre->threshold, behind ? 1 : 0);
		EXPECT_EQ(Played(sfx_v3u3c), behind ? 2 : 1);
		int tics = 0;
		while (kart->seasaw && tics++ < 200)
			Think(centre);
		ASSERT_EQ(kart->seasaw, 0) << behind;
		EXPECT_GE(tics, 360 / 15) << "a whole turn at 15 degrees a tic";
		EXPECT_NEAR(kart->mo->momx, (behind ? -120 : 120) * U, 2) << behind;
		EXPECT_EQ(Played(sfx_s3kb6), behind ? 2 : 1);
		kart->seasawcooldown = 0;
	}
}

// A rider removed mid-swing frees the see-saw and its arm snaps back; one that respawns is let go.
TEST_F(Seasaws, ALostRiderFreesTheSeeSaw)
{
	mobj_t *centre = nullptr;
	player_t *kart = CaughtOnTwoArms(&centre);
	for (int tic = 0; tic < 5; tic++)
		Think(centre);
	EXPECT_NE(centre->extravalue1, static_cast<int32_t>(centre->angle)) << "swung";
	kart->respawn.state = RESPAWNST_MOVE;
	Think(centre);
	EXPECT_EQ(kart->seasaw, 0);
	EXPECT_EQ(centre->target, nullptr);
	EXPECT_EQ(centre->extravalue1, static_cast<int32_t>(centre->angle)) << "back at rest";

	kart->respawn.state = RESPAWNST_NONE;
	kart->seasawcooldown = 0;
	mobj_t *ring = Make(MT_RING, 256, 0);
	P_SetTarget2(&centre->target, ring);
	P_RemoveMobj(ring);
	Think(centre);
	EXPECT_EQ(centre->target, nullptr) << "a removed rider";
}

} // namespace unity_objects_k_obj_seasaws_test
