// The visuals that follow a zuda: the insta-whip's turn and blink, its
// recharge indicator, the guard's ring and body by spheres, guarding and the
// Mega Barrier, and a battle power-up's aura, icon and barrier.
#include <gtest/gtest.h>

#include "info/sfx_numbers.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_mobj_behave.h"
#include "race/k_powerup.h"
#include "state/g_state.h"

namespace unity_objects_k_obj_powerfx_test
{

class PowerEffects : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		kart = AddPlayer(0, 64, 64);
		kart->mo->color = 40;
	}
	mobj_t *Follower(mobjtype_t type)
	{
		mobj_t *mo = P_SpawnMobj(kart->mo->x, kart->mo->y, kart->mo->z, type);
		P_SetTarget2(&mo->target, kart->mo);
		return mo;
	}
	template <typename Think>
	static void Run(mobj_t *mo, Think think)
	{
		InMap([&] { think(mo); });
	}
	void Guard(bool on)
	{
		kart->spheres = 30;
		kart->cmd.buttons = on ? BT_ACCELERATE | BT_BRAKE : 0;
	}
	static bool Hidden(const mobj_t *mo) { return (mo->renderflags & RF_DONTDRAW) == RF_DONTDRAW; }
	player_t *kart = nullptr;
};

// The whip turns a sixth of a turn per fuse tic from the zuda's facing, and the zuda's drawn facing turns with it; it
// shows only on odd tics and never while told to hide; it goes with its zuda.
TEST_F(PowerEffects, TheWhipSpinsWithItsFuseAndBlinks)
{
	mobj_t *whip = Follower(MT_INSTAWHIP);
	kart->mo->angle = ANGLE_90;
	whip->fuse = 5;
	leveltime = 11;
	Run(whip, Obj_InstaWhipThink);
	EXPECT_EQ(whip->angle, ANGLE_90 + 5 * ANG60);
	EXPECT_EQ(kart->drawangle, whip->angle);
	EXPECT_TRUE(kart->pflags & PF_GAINAX);
	EXPECT_EQ(kart->glancedir, -2);
	EXPECT_EQ(whip->z, kart->mo->z + kart->mo->height / 2 - whip->height / 2);
	EXPECT_TRUE(whip->flags & MF_NOCLIPTHING) << "touching nothing but on its move";
	EXPECT_FALSE(Hidden(whip));
	leveltime = 12;
	Run(whip, Obj_InstaWhipThink);
	EXPECT_TRUE(Hidden(whip));
	leveltime = 13;
	whip->extravalue2 = 1;
	Run(whip, Obj_InstaWhipThink);
	EXPECT_TRUE(Hidden(whip));
	P_RemoveMobj(kart->mo);
	Run(whip, Obj_InstaWhipThink);
	EXPECT_TRUE(behave::Gone(whip));
}

// The indicator sits at the zuda's middle, twice its scale, at its own angle from the zuda's facing, blinking, and
// leaves when the charge is spent.
TEST_F(PowerEffects, TheRechargeIndicatorLastsWhileTheWhipCharges)
{
	kart->instawhipcharge = 10;
	InMap([&] { Obj_SpawnInstaWhipRecharge(kart, ANGLE_45); });
	const std::vector<mobj_t *> marks = OfType(MT_INSTAWHIP_RECHARGE);
	ASSERT_EQ(marks.size(), 1u);
	mobj_t *mark = marks[0];
	const bool hidden = Hidden(mark);
	Run(mark, Obj_InstaWhipRechargeThink);
	EXPECT_EQ(mark->scale, 2 * kart->mo->scale);
	EXPECT_EQ(mark->angle, kart->mo->angle + ANGLE_45);
	EXPECT_NE(Hidden(mark), hidden);
	kart->instawhipcharge = 0;
	Run(mark, Obj_InstaWhipRechargeThink);
	EXPECT_TRUE(behave::Gone(mark));
}

// The guard grows by a thirtieth of the zuda's scale per sphere from half of it (30 spheres: 1.5 times); the ring
// shows on odd tics and the body on even ones while the player guards, and neither shows without guarding or under
// the Mega Barrier.
TEST_F(PowerEffects, TheGuardGrowsWithSpheresAndShowsOnlyWhileGuarding)
{
	mobj_t *ring = Follower(MT_BLOCKRING), *body = Follower(MT_BLOCKBODY);
	struct row
	{
		const char *name;
		bool guard;
		uint16_t barrier;
		uint32_t tic;
		bool ring_shown, body_shown;
	};
	const row rows[] = {
		{"guarding, odd", true, 0, 7, true, false},
		{"guarding, even", true, 0, 8, false, true},
		{"not guarding", false, 0, 7, false, false},
		{"not guarding, even", false, 0, 8, false, false},
		{"under the barrier", true, 100, 7, false, false},
		{"under the barrier, even", true, 100, 8, false, false},
	};
	for (const row &r : rows)
	{
		Guard(r.guard);
		kart->barriertics = r.barrier;
		leveltime = r.tic;
		Run(ring, Obj_BlockRingThink);
		Run(body, Obj_BlockBodyThink);
		EXPECT_NEAR(ring->scale, 3 * (kart->mo->scale / 2), 30) << r.name;
		EXPECT_EQ(body->color, 40) << r.name;
		EXPECT_EQ(!Hidden(ring), r.ring_shown) << r.name;
		EXPECT_EQ(!Hidden(body), r.body_shown) << r.name;
	}
	EXPECT_EQ(ring->angle, kart->mo->angle + 8 * ANG15);
}

// Six aura parts form a hexagon around the zuda and hide when the barrier is the only power-up left; they leave when
// no power-up is left.
TEST_F(PowerEffects, ThePowerUpAuraHidesUnderTheBarrierAloneAndLeavesWithTheLast)
{
	kart->smonitortics = 50;
	kart->barriertics = 50;
	InMap([&] { Obj_SpawnPowerUpAura(kart); });
	const std::vector<mobj_t *> parts = OfType(MT_POWERUP_AURA);
	ASSERT_EQ(parts.size(), 6u);
	for (mobj_t *part : parts)
		Run(part, Obj_PowerUpAuraThink);
	const fixed16_t out = FixedDiv(32 * parts[0]->scale, 2 * finetangent[2730]);
	EXPECT_EQ(parts[0]->sprxoff, out);
	EXPECT_EQ(parts[0]->spryoff, 0);
	EXPECT_EQ(parts[3]->sprxoff, -out);
	EXPECT_FALSE(Hidden(parts[0]));
	kart->smonitortics = 0;
	Run(parts[0], Obj_PowerUpAuraThink);
	EXPECT_TRUE(Hidden(parts[0])) << "the barrier alone";
	kart->barriertics = 0;
	Run(parts[0], Obj_PowerUpAuraThink);
	EXPECT_TRUE(behave::Gone(parts[0]));
}

// The icon's sound plays once, 20 tics after its spawn, and never for an icon of 20 tics or less; the icon leaves
// at the end of its duration.
TEST_F(PowerEffects, ThePowerUpIconSoundsOnce20TicsInAndLeavesAtItsEnd)
{
	yrvo::test::ListenAt(0, 0, 0);
	for (const int32_t duration : {70, 21, 20})
	{
		const int before = Played(sfx_bpwrua);
		InMap([&] { Obj_SpawnPowerUpSpinner(kart->mo, POWERUP_SMONITOR, duration); });
		mobj_t *icon = OfType(MT_GOTPOWERUP).back();
		int tics = 0;
		while (!behave::Gone(icon) && tics < 100)
		{
			Obj_TickPowerUpSpinner(icon);
			tics++;
		}
		EXPECT_EQ(tics, duration);
		EXPECT_EQ(Played(sfx_bpwrua) - before, duration > 20 ? 1 : 0) << duration;
	}
}

// The barrier's six parts are made once while they stand; they show, blinking their translucency, only while the
// player guards (always under the barrier, but not when locked out after a whip), and leave when the power-up ends.
TEST_F(PowerEffects, TheMegaBarrierIsMadeOnceAndShowsWhileGuarding)
{
	kart->barriertics = 100;
	InMap([&] { Obj_SpawnMegaBarrier(kart); });
	InMap([&] { Obj_SpawnMegaBarrier(kart); });
	const std::vector<mobj_t *> parts = OfType(MT_MEGABARRIER);
	ASSERT_EQ(parts.size(), 6u);
	EXPECT_EQ(StateOf(parts[0]), S_MEGABARRIER1);
	EXPECT_EQ(StateOf(parts[3]), S_MEGABARRIER2);
	EXPECT_EQ(StateOf(parts[5]), S_MEGABARRIER3);
	EXPECT_EQ(parts[5]->angle, kart->mo->angle + 5 * ANG20);
	mobj_t *part = parts[0];
	kart->defenselockout = 10;
	EXPECT_TRUE(InMap([&] { return Obj_MegaBarrierThink(part); }));
	EXPECT_TRUE(Hidden(part));
	kart->defenselockout = 0;
	InMap([&] { return Obj_MegaBarrierThink(part); });
	EXPECT_FALSE(Hidden(part));
	const uint32_t trans = part->renderflags & RF_TRANSMASK;
	InMap([&] { return Obj_MegaBarrierThink(part); });
	EXPECT_NE(part->renderflags & RF_TRANSMASK, trans);
	EXPECT_EQ(part->scale, FixedMul(8 * FRACUNIT / 9, kart->mo->scale));
	kart->barriertics = 0;
	EXPECT_FALSE(InMap([&] { return Obj_MegaBarrierThink(part); }));
	EXPECT_TRUE(behave::Gone(part));
}

// Through the object thinker (they are scenery), the aura and the barrier follow their zuda as it moves and the icon
// counts down; each leaves when its power-up or time is over.
TEST_F(PowerEffects, ThePowerUpVisualsFollowAndLeaveThroughTheObjectThinker)
{
	kart->smonitortics = 50;
	kart->barriertics = 50;
	InMap([&] {
		Obj_SpawnPowerUpAura(kart);
		Obj_SpawnMegaBarrier(kart);
		Obj_SpawnPowerUpSpinner(kart->mo, POWERUP_SMONITOR, 5);
	});
	std::vector<mobj_t *> parts = OfType(MT_POWERUP_AURA);
	const std::vector<mobj_t *> barrier = OfType(MT_MEGABARRIER);
	parts.insert(parts.end(), barrier.begin(), barrier.end());
	mobj_t *icon = OfType(MT_GOTPOWERUP).back();
	ASSERT_EQ(parts.size(), 12u);
	const auto tic = [](const std::vector<mobj_t *> &mos) {
		for (mobj_t *mo : mos)
			if (!behave::Gone(mo))
				InMap([&] { P_MobjThinker(&mo->thinker); });
	};
	InMap([&] { P_MoveOrigin(kart->mo, 160 * U, 96 * U, kart->mo->z); });
	tic(parts);
	tic({icon});
	for (const mobj_t *part : parts)
	{
		ASSERT_FALSE(behave::Gone(part)) << part->type;
		EXPECT_EQ(part->x, kart->mo->x) << part->type;
		EXPECT_EQ(part->y, kart->mo->y) << part->type;
	}
	EXPECT_EQ(icon->fuse, 4);
	kart->smonitortics = 0;
	kart->barriertics = 0;
	for (int i = 0; i < 5; i++)
	{
		tic(parts);
		tic({icon});
	}
	for (const mobj_t *part : parts)
		EXPECT_TRUE(behave::Gone(part)) << part->type;
	EXPECT_TRUE(behave::Gone(icon));
}

} // namespace unity_objects_k_obj_powerfx_test
