// Vertical loops: the centre's travel and flip, the anchors linked to their
// centre and to each other, and the loop record a zuda entering fills.
#include <gtest/gtest.h>

#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_user.h"

namespace unity_objects_k_obj_loops_test
{

class Loops : public BehaviourTest
{
protected:
	// A loop centre at (x, 64, z) with its thing's arguments.
	static mobj_t *Center(std::initializer_list<int32_t> args, int x = 256, int z = 96)
	{
		mobj_t *center = P_SpawnMobj(x * U, 64 * U, z * U, MT_LOOPCENTERPOINT);
		int32_t i = 0;
		for (int32_t arg : args)
			center->args[i++] = arg;
		Obj_InitLoopCenter(center);
		return center;
	}
	// An anchor of a row at (x, y) facing angle, and one endpoint of it there.
	static mobj_t *Row(mobj_t *center, uint8_t exit, int x, int y, binangle_t angle = 0)
	{
		mobj_t *anchor = P_SpawnMobj(x * U, y * U, 0, MT_LOOPCENTERPOINT);
		Obj_LinkLoopAnchor(anchor, center, exit);
		mobj_t *endpoint = P_SpawnMobj(x * U, y * U, 0, MT_LOOPENDPOINT);
		endpoint->angle = angle;
		Obj_InitLoopEndpoint(endpoint, anchor);
		return endpoint;
	}
};

// The travel angle in turns, truncated; args[0] flips the loop.
TEST_F(Loops, ACentreKeepsItsTravelAndFlip)
{
	struct row
	{
		int32_t flip, degrees, threshold;
	};
	const row rows[] = {{0, 360, FRACUNIT}, {1, 180, FRACUNIT / 2}, {0, 1, 182}, {0, -90, -FRACUNIT / 4}};
	for (const row &r : rows)
	{
		mobj_t *center = Center({r.flip, r.degrees});
		EXPECT_EQ(center->threshold, r.threshold) << r.degrees;
		EXPECT_EQ((center->flags2 & MF2_AMBUSH) != 0, r.flip != 0) << r.degrees;
	}
}

// Each anchor names its centre and side; the centre keeps the entry anchor as its target and the exit one as its
// tracer, and the two anchors name each other. A side other than 0 and 1, or no centre, links nothing more.
TEST_F(Loops, AnchorsLinkToTheirCentreAndEachOther)
{
	mobj_t *center = Center({0, 360});
	mobj_t *entry = Row(center, 0, 128, 64)->target;
	EXPECT_EQ(center->target, entry);
	EXPECT_EQ(entry->target, center);
	EXPECT_EQ(entry->reactiontime, 0);
	EXPECT_EQ(entry->tracer, nullptr) << "no exit yet";
	mobj_t *exit = Row(center, 1, 384, 64)->target;
	EXPECT_EQ(center->tracer, exit);
	EXPECT_EQ(exit->tracer, entry);
	EXPECT_EQ(entry->tracer, exit);
	mobj_t *stray = Row(center, 2, 200, 64)->target;
	EXPECT_EQ(stray->target, center);
	EXPECT_EQ(center->target, entry);
	EXPECT_EQ(center->tracer, exit);
	mobj_t *lone = Row(nullptr, 0, 300, 64)->target;
	EXPECT_EQ(lone->target, nullptr);
}

// A kart moving along the entry row's facing fills its loop record: radius and direction from the anchor's place
// under the centre, the travel from the centre, the camera (the centre's own when it gives a distance, else the
// default one), the speed carried in; it is not entered twice, and a kart moving back or sideways passes through.
TEST_F(Loops, AKartMovingAlongTheRowEntersTheLoop)
{
	struct row
	{
		const char *name;
		std::initializer_list<int32_t> args;
		fixed16_t momx, momy;
		bool enters;
		uint32_t zoomin;
		fixed16_t dist;
	};
	const row rows[] = {
		{"default camera", {0, 360}, 20 * U, 0, true, 20, 0},
		{"its own camera", {1, 180, 7, 9, 300, 45, 2, 3, 4}, 20 * U, 0, true, 7, 300 * U},
		{"no distance: default camera", {0, 360, 7, 9, 0, 45, 2, 3, 4}, 20 * U, 0, true, 20, 0},
		{"moving back", {0, 360}, -20 * U, 0, false, 0, 0},
		{"moving sideways", {0, 360}, 5 * U, 20 * U, false, 0, 0},
		{"still", {0, 360}, 0, 0, true, 20, 0},
	};
	int32_t slot = 0;
	for (const row &r : rows)
	{
		mobj_t *center = Center(r.args, 256, 128);
		mobj_t *endpoint = Row(center, 0, 192, 64);
		player_t *kart = AddPlayer(slot++, 96, 64);
		mobj_t *mo = kart->mo;
		mo->momx = r.momx;
		mo->momy = r.momy;
		mo->momz = 2 * U;
		kart->speed = 30 * U;
		Obj_LoopEndpointCollide(endpoint, mo);
		const looprecord_t &loop = kart->loopstate;
		ASSERT_EQ(loop.radius != 0, r.enters) << r.name;
		if (!r.enters)
		{
			EXPECT_EQ(mo->momx, r.momx) << r.name;
			continue;
		}
		const fixed16_t radius = FixedHypot(64 * U, 128 * U);
		EXPECT_EQ(std::abs(loop.radius), radius) << r.name;
		EXPECT_EQ(loop.max_revolution - loop.min_revolution, (loop.radius > 0 ? 1 : -1) * center->threshold) << r.name;
		EXPECT_EQ(loop.revolution, loop.min_revolution) << r.name;
		EXPECT_EQ(loop.flip, (center->flags2 & MF2_AMBUSH) != 0) << r.name;
		EXPECT_EQ(loop.yaw, 0u) << r.name;
		EXPECT_EQ(loop.origin.z, center->z) << r.name;
		EXPECT_EQ(loop.origin.x, center->x + mo->x + 2 * r.momx - endpoint->target->x) << r.name;
		EXPECT_EQ(loop.camera.enter_tic, leveltime) << r.name;
		EXPECT_EQ(loop.camera.exit_tic, UINT32_MAX) << r.name;
		EXPECT_EQ(loop.camera.zoomintime, r.zoomin) << r.name;
		EXPECT_EQ(loop.camera.dist, r.dist ? r.dist : radius) << r.name;
		EXPECT_EQ(kart->speed, (2 * U + 30 * U) * 3 / 2) << r.name;
		EXPECT_EQ(mo->momx, 0) << r.name;
		EXPECT_EQ(mo->momy, 0) << r.name;
		const looprecord_t entered = loop;
		mo->momx = 20 * U;
		Obj_LoopEndpointCollide(endpoint, mo);
		EXPECT_EQ(kart->loopstate.min_revolution, entered.min_revolution) << r.name << ": entered once";
		EXPECT_EQ(kart->speed, (2 * U + 30 * U) * 3 / 2) << r.name << ": entered once";
	}
}

// With both rows, the kart is shifted half the sideways gap between them; with only one row the shifts stay as they
// were. A row whose tag names no centre does nothing.
TEST_F(Loops, TheSidewaysGapBetweenTheRows)
{
	mobj_t *center = Center({0, 360}, 256, 128);
	mobj_t *entry = Row(center, 0, 192, 64);
	Row(center, 1, 320, 96);
	player_t *kart = AddPlayer(0, 96, 64);
	kart->mo->momx = 20 * U;
	Obj_LoopEndpointCollide(entry, kart->mo);
	ASSERT_NE(kart->loopstate.radius, 0);
	EXPECT_EQ(kart->loopstate.shift.x, 0);
	EXPECT_NEAR(kart->loopstate.shift.y, 16 * U, U / 32) << "half of the 32 units between the rows (table sines)";

	mobj_t *lonely = Center({0, 360}, 256, 128);
	mobj_t *alone = Row(lonely, 0, 192, 64);
	player_t *other = AddPlayer(1, 96, 64);
	other->loopstate.shift = {5, 6};
	other->mo->momx = 20 * U;
	Obj_LoopEndpointCollide(alone, other->mo);
	ASSERT_NE(other->loopstate.radius, 0);
	EXPECT_EQ(other->loopstate.shift.x, 5);
	EXPECT_EQ(other->loopstate.shift.y, 6);

	mobj_t *orphan = Row(nullptr, 0, 192, 64);
	player_t *third = AddPlayer(2, 96, 64);
	third->mo->momx = 20 * U;
	Obj_LoopEndpointCollide(orphan, third->mo);
	EXPECT_EQ(third->loopstate.radius, 0);
}

// A kart that respawns or turns spectator in a loop leaves it: the orbit moves it no more.
TEST_F(Loops, ARespawnOrSpectatingEndsTheOrbit)
{
	for (const bool spectating : {false, true})
	{
		mobj_t *center = Center({0, 360}, 256, 128);
		mobj_t *entry = Row(center, 0, 192, 64);
		player_t *kart = AddPlayer(0, 96, 64);
		kart->mo->momx = 20 * U;
		kart->speed = 30 * U;
		Obj_LoopEndpointCollide(entry, kart->mo);
		ASSERT_NE(kart->loopstate.radius, 0);
		ASSERT_TRUE(InMap([&] { return P_PlayerOrbit(kart); })) << spectating;
		if (spectating)
			kart->spectator = true;
		else
			kart->respawn.state = RESPAWNST_MOVE;
		const fixed16_t x = kart->mo->x, z = kart->mo->z;
		EXPECT_FALSE(InMap([&] { return P_PlayerOrbit(kart); })) << spectating;
		EXPECT_EQ(kart->loopstate.radius, 0) << spectating;
		EXPECT_EQ(kart->loopstate.camera.exit_tic, leveltime) << spectating;
		EXPECT_EQ(kart->mo->x, x) << spectating;
		EXPECT_EQ(kart->mo->z, z) << spectating;
		kart->spectator = false;
		kart->respawn.state = RESPAWNST_NONE;
	}
}

} // namespace unity_objects_k_obj_loops_test
