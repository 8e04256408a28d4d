// How a zuda answers hits: spin-outs, tumbles, stumbles, explosions, stings,
// the landing stumble, tripwires, and the kinds of damage through the damage
// routine.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/calltrace.h"
#include "game/g_game.h"
#include "kart/k_zuda_damage.h"
#include "info/info.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "items_fixture.h"
#include "support/sound_device.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_damage_test
{

namespace
{

class ZudaDamage : public ItemTest
{
protected:
	bool Sounded(const std::string &sound) const
	{
		const std::vector<std::string> played = yrvo::test::SoundNamesStarted();
		return std::any_of(played.begin(), played.end(),
			[&](const std::string &s) { return s.rfind(sound + " ", 0) == 0; });
	}
	mobj_t *Hazard(fixed16_t momx)
	{
		mobj_t *mo = P_SpawnMobj(kart->mo->x + 100 * U, kart->mo->y, kart->mo->z, MT_BANANA);
		mo->momx = momx;
		return mo;
	}
};

TEST_F(ZudaDamage, ASpinOutPushesOnlyWithItsThrustBit)
{
	struct Case
	{
		int32_t kind;
		fixed16_t speed;
		bool pushed;
	};
	const fixed16_t quarter = K_GetZudaSpeed(kart, true, true) / 4;
	const Case cases[] = {
		{KSPIN_SPINOUT, 0, true},
		{KSPIN_SPINOUT, quarter, false}, // not slower than a quarter
		{KSPIN_WIPEOUT, 0, false},
	};
	for (const Case &c : cases)
	{
		CallTrace_Start();
		yrvo::test::RecordSounds();
		Roll(c.speed);
		K_SpinPlayer(kart, nullptr, nullptr, c.kind);
		EXPECT_EQ(kart->spinouttype, c.kind);
		EXPECT_EQ(kart->spinouttimer, 54) << "whatever the kind";
		EXPECT_EQ(kart->mo->momx, c.pushed ? FixedMul(quarter, kart->mo->scale) : c.speed) << c.kind;
		EXPECT_EQ(Sounded("slip"), (c.kind & KSPIN_THRUST) != 0) << c.kind;
		EXPECT_EQ(kart->mo->state, &states[S_ZUDA_SPINOUT]);
	}
}

TEST_F(ZudaDamage, TumblesLaunchByTheHitsSpeedUpToTheCap)
{
	struct Case
	{
		fixed16_t hazardspeed; // -1: no inflictor
		bool soft;
		uint8_t bounces;
		uint16_t height;
	};
	// Half the zuda's speed once it is cut to 40, against a standing hazard.
	const fixed16_t part = FixedHypot(0, 20 * U);
	const Case cases[] = {
		{-1, false, 1, 30}, {0, false, 1, static_cast<uint16_t>(30 + part / U)},
		{0, true, 2, static_cast<uint16_t>(30 + FixedMul(part, 0x9999) / U)}, // 60% of it
		{2000 * U, false, 1, 200},                                            // capped
	};
	for (const Case &c : cases)
	{
		Roll(60 * U);
		kart->tumblebounces = 3; // a second hit while tumbling starts afresh
		mobj_t *hazard = c.hazardspeed < 0 ? nullptr : Hazard(c.hazardspeed);
		K_TumblePlayer(kart, hazard, hazard, c.soft);
		EXPECT_EQ(kart->tumblebounces, c.bounces) << c.hazardspeed;
		EXPECT_EQ(kart->tumbleheight, c.height) << c.hazardspeed;
		EXPECT_EQ(kart->mo->momx, 40 * U) << "two thirds of the speed";
		const fixed16_t k = FixedDiv(P_GetMobjGravity(kart->mo), FixedMul(0xCCCC, 4 * U));
		EXPECT_EQ(kart->mo->momz, FixedMul(c.height * U, -k));
		EXPECT_GT(kart->mo->momz, 0);
	}
	// Through a tripwire the launch is higher and keeps the speed.
	Roll(60 * U);
	kart->tripwirestate = 1;
	K_TumblePlayer(kart, nullptr, nullptr, false);
	EXPECT_EQ(kart->tumbleheight, 50);
	EXPECT_EQ(kart->mo->momx, 60 * U);
}

TEST_F(ZudaDamage, AnInterruptTurnsATumbleIntoAWipeOut)
{
	K_TumbleInterrupt(kart);
	EXPECT_EQ(kart->spinouttimer, 0) << "nothing to interrupt";
	K_TumblePlayer(kart, nullptr, nullptr, false);
	kart->mo->rollangle = ANGLE_90;
	kart->pflags |= PF_TUMBLELASTBOUNCE;
	K_TumbleInterrupt(kart);
	EXPECT_EQ(kart->tumblebounces, 0);
	EXPECT_FALSE(kart->pflags & PF_TUMBLELASTBOUNCE);
	EXPECT_EQ(kart->mo->rollangle, 0u);
	EXPECT_EQ(kart->spinouttype, KSPIN_WIPEOUT);
	EXPECT_EQ(kart->spinouttimer, 37);
	EXPECT_EQ(kart->wipeoutslow, 37);
}

TEST_F(ZudaDamage, ExplosionsGrowWithTheBombsStrength)
{
	struct Case
	{
		fixed16_t movefactor; // of a bomb's explosion; 0: a plain blast
		uint16_t tics;
		int32_t rings;
		fixed16_t momz;
	};
	const Case cases[] = {
		{0, 54, 10, 18 * U}, {U / 2, 54, 10, 18 * U}, // at least 1.0
		{3 * U, 216, 20, 54 * U}, {-U, 0, 0, 0},      // a stumble
	};
	for (const Case &c : cases)
	{
		kart->spinouttimer = 0;
		kart->tumblebounces = 0;
		Roll(30 * U);
		kart->mo->momz = 0;
		mobj_t *blast = P_SpawnMobj(kart->mo->x, kart->mo->y, kart->mo->z, MT_SPBEXPLOSION);
		blast->movefactor = c.movefactor;
		EXPECT_EQ(K_ExplodePlayer(kart, blast, blast), c.rings) << c.movefactor;
		EXPECT_EQ(kart->spinouttimer, c.tics) << c.movefactor;
		if (c.movefactor < 0)
		{
			EXPECT_EQ(kart->tumblebounces, 2) << "stumbles instead";
			EXPECT_EQ(kart->mo->momx, 30 * U);
			continue;
		}
		EXPECT_EQ(kart->spinouttype, KSPIN_EXPLOSION);
		EXPECT_EQ(kart->mo->momz, FixedMul(c.momz, mapobjectscale));
		EXPECT_EQ(kart->mo->momx, 0);
	}
}

TEST_F(ZudaDamage, AStingLastsByTheWeightOfTheSource)
{
	player_t *light = AddPlayer(1, 200, 64);
	light->kartweight = 1;
	kart->kartweight = 9;
	K_DebtStingPlayer(kart, light->mo);
	EXPECT_EQ(kart->spinouttype, KSPIN_STUNG);
	EXPECT_EQ(kart->spinouttimer, 3) << "35 - 4 x 8";
	EXPECT_EQ(kart->wipeoutslow, 2);
	EXPECT_EQ(kart->ringvisualwarning, 70);
	EXPECT_EQ(kart->stingfx, 1);
	K_DebtStingPlayer(kart, nullptr);
	EXPECT_EQ(kart->spinouttimer, 35);
	EXPECT_EQ(kart->wipeoutslow, 21);
}

TEST_F(ZudaDamage, StumblesLaunchALittleAndLevelTheZuda)
{
	Roll(30 * U);
	kart->mo->pitch = ANGLE_45;
	K_StumblePlayer(kart);
	EXPECT_EQ(kart->tumblebounces, 2);
	EXPECT_EQ(kart->tumbleheight, 20);
	EXPECT_EQ(kart->mo->momx, 30 * U) << "the horizontal speed stays";
	EXPECT_GT(kart->mo->momz, 0);
	EXPECT_EQ(kart->mo->pitch, 0u);
	EXPECT_EQ(K_StumbleSlope(0, 0, 0xC0000000), K_StumbleSlope(0, 0, 0x40000000)) << "the absolute tilt";
	EXPECT_GT(K_StumbleSlope(0, 0, 0x40000000), 0x3F000000u);
}

TEST_F(ZudaDamage, LandingsStumbleOnlyFromASteepTilt)
{
	struct Case
	{
		binangle_t oldroll;
		bool fromair;
		uint32_t airtime;
		uint8_t tumbling;
		bool stumbles;
	};
	const Case cases[] = {
		{0x40000000, false, 0, 0, true},  // 90 degrees over 80
		{0x30000000, false, 0, 0, false}, // 67.5 is below 80 on the ground
		{0x30000000, true, 40, 0, true},  // but over 60 from the air
		{0x30000000, true, 20, 0, false}, // 20 tics of air do nothing
		{0x40000000, false, 0, 1, false}, // tumbling already
		{0, false, 0, 0, false},          // as it is now
	};
	for (const Case &c : cases)
	{
		kart->tumblebounces = c.tumbling;
		kart->airtime = c.airtime;
		kart->mo->angle = kart->mo->pitch = kart->mo->roll = 0;
		EXPECT_EQ(K_CheckStumble(kart, 0, c.oldroll, c.fromair), c.stumbles) << c.oldroll << " " << c.airtime;
		EXPECT_EQ(kart->tumblebounces, c.stumbles ? 2 : c.tumbling);
	}
}

// The floor contact asks the stumble check: a stumbling landing does not count, and a kart in the air long
// enough to count its landing as one from the air is judged by the steeper limit.
TEST_F(ZudaDamage, ASteepLandingStumblesThroughTheFloorContact)
{
	struct Case
	{
		uint32_t airtime;
		bool counts;
	};
	const Case cases[] = {{40, false}, {20, true}};
	for (const Case &c : cases)
	{
		kart->tumblebounces = 0;
		kart->airtime = c.airtime;
		kart->mo->angle = kart->mo->pitch = kart->mo->roll = 0;
		kart->mo->momz = -4 * U;
		EXPECT_EQ(P_PlayerHitFloor(kart, true, 0, 0x30000000), c.counts) << c.airtime;
		EXPECT_EQ(kart->tumblebounces, c.counts ? 0 : 2) << c.airtime;
	}
}

TEST_F(ZudaDamage, TripwiresLendAPassAndTumbleTheFast)
{
	K_ApplyTripWire(kart, 1);
	EXPECT_EQ(kart->tripwireleniency, 17);
	EXPECT_EQ(kart->tripwirestate, 1);
	EXPECT_EQ(kart->mo->hitlag, 10);
	EXPECT_EQ(kart->tripwireunstuck, 10);
	kart->mo->hitlag = 0;
	K_ApplyTripWire(kart, 1);
	EXPECT_EQ(kart->tripwireleniency, 34);
	EXPECT_EQ(kart->mo->hitlag, 10 - 10 / 4) << "being stuck shortens the hold";
	// Spinning out far over the top speed tumbles.
	kart->spinouttimer = 10;
	kart->speed = 2 * K_GetZudaSpeed(kart, false, false) + 1;
	K_ApplyTripWire(kart, 1);
	EXPECT_EQ(kart->tumblebounces, 1);
	// A bounce sets the rebound delay, longer with the bubble shield.
	kart->tumblebounces = 0;
	kart->curshield = KSHIELD_BUBBLE;
	K_ApplyTripWire(kart, 2);
	EXPECT_EQ(kart->tripwirerebounddelay, 120);
	EXPECT_EQ(kart->tripwirestate, 2);
	EXPECT_EQ(kart->tumblebounces, 0) << "not fast enough to rebound into a tumble";
	// Under Vedevar no hit-lag holds it, and the pass is noted once.
	kart->mo->hitlag = 0;
	kart->vedevartimer = 10;
	K_ApplyTripWire(kart, 1);
	EXPECT_EQ(kart->mo->hitlag, 0);
	EXPECT_TRUE(kart->roundconditions.tripwirehyuu);
	for (int i = 0; i < 30; i++)
		K_ApplyTripWire(kart, 1);
	EXPECT_GT(kart->tripwireleniency, 255) << "the pass is counted in 16 bits";
	EXPECT_EQ(kart->tripwireunstuck, 255) << "the unstuck count saturates at a byte";
	for (int i = 0; i < 4000; i++)
		K_ApplyTripWire(kart, 1);
	EXPECT_EQ(kart->tripwireleniency, UINT16_MAX) << "the pass saturates";
}

// Each kind of damage reaches its response through the damage routine.
TEST_F(ZudaDamage, EachKindOfDamageHasItsResponse)
{
	struct Case
	{
		uint8_t kind;
		int8_t rings;
		uint8_t spinouttype; // 0: a tumble or stumble
		uint8_t bounces;
	};
	const Case cases[] = {
		{DMG_NORMAL, 5, KSPIN_SPINOUT, 0},
		{DMG_VOLTAGE, 5, KSPIN_SPINOUT, 0},
		{DMG_WIPEOUT, 5, KSPIN_WIPEOUT, 0},
		{DMG_EXPLODE, 5, KSPIN_EXPLOSION, 0},
		{DMG_KARMA, 5, KSPIN_EXPLOSION, 0},
		{DMG_TUMBLE, 5, 0, 1},
		{DMG_STING, 0, KSPIN_STUNG, 0},
		{DMG_STUMBLE, 5, 0, 2},
		{DMG_WHUMBLE, 5, 0, 2},
	};
	for (const Case &c : cases)
	{
		player_t *victim = AddPlayer(2, 300, 64);
		// The last case's hit leaves the player in pain and flashing.
		victim->flashing = victim->spinouttimer = victim->wipeoutslow = 0;
		victim->spinouttype = victim->tumblebounces = 0;
		victim->rings = c.rings;
		EXPECT_TRUE(P_DamageMobj(victim->mo, nullptr, nullptr, 1, c.kind)) << int(c.kind);
		EXPECT_EQ(victim->spinouttype, c.spinouttype) << int(c.kind);
		EXPECT_EQ(victim->tumblebounces, c.bounces) << int(c.kind);
		EXPECT_EQ(victim->mo->state, &states[S_ZUDA_SPINOUT]) << int(c.kind);
	}
}

TEST_F(ZudaDamage, ABlockedHitFlashesTheInstaShieldOnce)
{
	K_DoInstashield(kart);
	EXPECT_EQ(kart->instashield, 15);
	ASSERT_EQ(All(MT_INSTASHIELDA).size(), 1u);
	ASSERT_EQ(All(MT_INSTASHIELDB).size(), 1u);
	EXPECT_EQ(All(MT_INSTASHIELDA)[0]->target, kart->mo);
	K_DoInstashield(kart);
	EXPECT_EQ(All(MT_INSTASHIELDA).size(), 1u) << "not while it cools down";
}

} // namespace

} // namespace unity_kart_k_zuda_damage_test
