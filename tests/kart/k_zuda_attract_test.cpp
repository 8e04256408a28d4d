// Loose rings pulled toward a zuda: which rings, how far, the ring flung
// away by a zuda that can carry no more, and the zuda's radius.
#include <gtest/gtest.h>

#include "kart/k_zuda_trails.h"
#include "info/info.h"
#include "playsim/p_maputl.h"
#include "zuda_fixture.h"

namespace unity_kart_k_zuda_attract_test
{

namespace
{

// Each test starts with the kart at a quarter of its size and three collectable types of known
// size, so that the distances in the cases can be worked out by hand. The rows are filled in
// before a test spawns its rings.
class RingAttraction : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		for (int32_t type : {MT_RING, MT_FLINGRING, MT_EMERALD})
		{
			mobjinfo_t &row = Info(type);
			row.radius = 16 * FRACUNIT;
			row.height = 24 * FRACUNIT;
			row.spawnhealth = 1;
			row.flags = MF_SPECIAL | MF_NOGRAVITY;
		}
		// The type a ring becomes when it is flung away, as the fling cases check through type and
		// info.
		Info(MT_RING).reactiontime = MT_FLINGRING;
		// Unlike the other rows this one lacks MF_NOGRAVITY, so the flags checked after a fling
		// show that the ring took them from its new type.
		Info(MT_FLINGRING).flags = MF_SPECIAL;
		// A quarter scale: the pull reaches 100 units across and 25 up and down.
		P_SetScale(kart->mo, FRACUNIT / 4);
		kart->mo->destscale = FRACUNIT / 4;
	}
	// A ring dx, dy units from the kart and z above its base.
	mobj_t *Ring(int dx, int dy = 0, int z = 0, int32_t type = MT_RING)
	{
		mobj_t *mo = kart->mo;
		return P_SpawnMobj(mo->x + dx * FRACUNIT, mo->y + dy * FRACUNIT, mo->z + z * FRACUNIT, type);
	}
	// A pulled ring is marked by its tracer, which points to the zuda it flies to.
	bool Pulled(const mobj_t *ring) const { return ring->tracer == kart->mo; }
};

TEST_F(RingAttraction, PullsLooseRingsWithinReach)
{
	mobj_t *other = Spawn(200, 100);
	struct Case
	{
		const char *what;
		mobj_t *ring;
		bool pulled;
	};
	mobj_t *thrown = Ring(20, 20);
	thrown->extravalue1 = 1;
	mobj_t *thrownemerald = Ring(-20, 20, 0, MT_EMERALD);
	thrownemerald->extravalue1 = 1;
	mobj_t *taken = Ring(10, -10);
	// A tracer that is already set marks the ring as claimed, and the search must not take it
	// over.
	P_SetTarget2(&taken->tracer, other);
	mobj_t *spent = Ring(-10, -10);
	spent->health = 0;
	// Across, the reach runs to the ring's edge: 100 + 16 = 116 is still in and 117 is out.
	// Upward, 12 units bring the ring level with the kart's top, and the 25 or 26 after them are
	// the gap.
	const Case cases[] = {
		{"50 units off", Ring(50), true},
		{"116 units off: the reach plus the ring's radius", Ring(116, 0), true},
		{"117 units off", Ring(117, 0), false},
		{"a flung ring", Ring(0, 40, 0, MT_FLINGRING), true},
		{"an emerald", Ring(-40, 0, 0, MT_EMERALD), true},
		{"a ring a player threw", thrown, false},
		{"an emerald a player threw", thrownemerald, true},
		{"a ring already pulled elsewhere", taken, false},
		{"a ring without health", spent, false},
		{"just within 25 units over the kart", Ring(0, 0, 12 + 25), true},
		{"past 25 units over the kart", Ring(0, 0, 12 + 26), false},
		{"not a ring", Spawn(64 + 20, 64), false},
	};
	K_LookForRings(kart->mo);
	for (const Case &c : cases)
	{
		ASSERT_NE(c.ring, nullptr) << c.what;
		EXPECT_EQ(Pulled(c.ring), c.pulled) << c.what;
	}
	EXPECT_EQ(taken->tracer, other);
	EXPECT_EQ(attractmo, nullptr) << "the search forgets its zuda";
}

TEST_F(RingAttraction, AZudaThatCarriesNoMoreFlingsRingsAway)
{
	struct Case
	{
		const char *what;
		int8_t rings;
		uint8_t coming;
		bool locked, flung;
	};
	// Rings carried and rings on their way count together: 19 + 1 reaches the limit of 20 just as
	// 20 + 0 does. The locked case carries none, so the lock alone must turn the ring away.
	const Case cases[] = {
		{"20 rings", 20, 0, false, true},
		{"19 rings and one on its way", 19, 1, false, true},
		{"19 rings", 19, 0, false, false},
		{"rings locked", 0, 0, true, true},
	};
	for (const Case &c : cases)
	{
		kart->rings = c.rings;
		kart->pickuprings = c.coming;
		// Only the lock bit changes, and it is cleared as well as set because the cases share one
		// kart.
		kart->pflags = c.locked ? kart->pflags | PF_RINGLOCK : kart->pflags & ~PF_RINGLOCK;
		mobj_t *ring = Ring(30);
		mobj_t *emerald = Ring(-30, 0, 0, MT_EMERALD);
		K_LookForRings(kart->mo);
		EXPECT_TRUE(Pulled(emerald)) << c.what << ": an emerald is always pulled";
		if (!c.flung)
		{
			EXPECT_TRUE(Pulled(ring)) << c.what;
			EXPECT_EQ(ring->type, MT_RING) << c.what;
		}
		else
		{
			EXPECT_FALSE(Pulled(ring)) << c.what;
			EXPECT_EQ(ring->type, MT_FLINGRING) << c.what;
			EXPECT_EQ(ring->info, &mobjinfo[MT_FLINGRING]) << c.what;
			EXPECT_EQ(ring->flags, static_cast<uint32_t>(MF_SPECIAL)) << c.what;
			EXPECT_EQ(ring->fuse, 4200) << c.what;
			EXPECT_EQ(ring->momz, 8 * FRACUNIT) << c.what;
			EXPECT_NEAR(FixedHypot(ring->momx, ring->momy), 2 * FRACUNIT, 8) << c.what;
			// The remainder is near 0 just past a multiple of 45 degrees but near ANGLE_45 just
			// short of one, so rounding either way has to pass.
			const binangle_t off = K_MomentumAngleEx(ring, 0) % ANGLE_45;
			EXPECT_TRUE(off < 0x100000 || off > ANGLE_45 - 0x100000) << c.what << ": one of eight directions";
		}
		// Leftover objects would be found again by the next case's search.
		P_RemoveMobj(ring);
		P_RemoveMobj(emerald);
	}
}

TEST_F(RingAttraction, TheLightningShieldPullsInTheAfterThink)
{
	mobj_t *ring = Ring(60);
	K_ZudaPlayerAfterThink(kart);
	EXPECT_FALSE(Pulled(ring)) << "no shield";
	kart->itemtype = KITEM_LIGHTNINGSHIELD;
	kart->itemamount = 1;
	K_ZudaPlayerAfterThink(kart);
	EXPECT_TRUE(Pulled(ring));
}

TEST_F(RingAttraction, TheSearchEndsWithoutAZuda)
{
	mobj_t *ring = Ring(10);
	// Called directly, without K_LookForRings to set attractmo first.
	EXPECT_EQ(PIT_AttractingRings(ring), BMIT_ABORT) << "no zuda set";
	EXPECT_EQ(ring->tracer, nullptr);
	K_LookForRings(ring);
	EXPECT_EQ(ring->tracer, nullptr) << "a ring is no zuda";
}

TEST_F(RingAttraction, TheRadiusIsTheTypesAtTheZudasScale)
{
	// Both results come from a type radius of 16 units: 16 / 4 = 4 here and 16 * 2 = 32 below.
	EXPECT_EQ(K_DefaultPlayerRadius(kart), 4 * FRACUNIT);
	P_SetScale(kart->mo, 2 * FRACUNIT);
	EXPECT_EQ(K_DefaultPlayerRadius(kart), 32 * FRACUNIT);
}

} // namespace

} // namespace unity_kart_k_zuda_attract_test
