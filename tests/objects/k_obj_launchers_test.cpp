// Launchers and boosters: dash rings pull a zuda to their centre and fling it
// along their pitch, the air booster turns and boosts it through its power
// levels, sneaker panels give a sneaker to a zuda driving over them, trick
// balloons pop and throw it up, ark arrows bob and warn of a bad symbol.
#include <gtest/gtest.h>

#include <string>

#include "console/cvar_table.h"
#include "info/sfx_numbers.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "objects/p_enemy.h"
#include "playsim/behave_fixture.h"
#include "playsim/p_user_round.h"
#include "render/r_things.h"
#include "support/scoped_value.h"
#include "support/test_world.h"

namespace unity_objects_k_obj_launchers_test
{

constexpr uint16_t kWhite = 1, kGrey = 3, kPink = 17, kCreamsicle = 30, kTangerine = 33, kTan = 34, kYellow = 40,
				   kGreen = 55, kRed = 22, kKetchup = 27, kTurtle = 57, kTurquoise = 64, kUltramarine = 80, kBlue = 82,
				   kThistle = 85, kMoonset = 88;

class Launchers : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}

	static mapthing_t Thing(int32_t arg0 = 0, int32_t arg1 = 0, uint16_t options = 0)
	{
		mapthing_t thing{};
		thing.args[0] = arg0;
		thing.args[1] = arg1;
		thing.options = options;
		return thing;
	}
	// A map-placed object of the type at (x, 64, z), set up from its thing.
	static mobj_t *Placed(mobjtype_t type, const mapthing_t &thing, int x = 256, int z = 0)
	{
		mobj_t *mo = P_SpawnMobj(x * U, 64 * U, z * U, type);
		switch (type)
		{
		case MT_DASHRING:
		case MT_RAINBOWDASHRING: Obj_DashRingSetup(mo, &thing); break;
		case MT_ADVENTUREAIRBOOSTER: Obj_AdventureAirBoosterSetup(mo, &thing); break;
		case MT_SNEAKERPANEL: Obj_SneakerPanelSetup(mo, &thing); break;
		case MT_SNEAKERPANELSPAWNER: Obj_SneakerPanelSpawnerSetup(mo, &thing); break;
		case MT_ARKARROW: Obj_ArkArrowSetup(mo, &thing); break;
		default: break;
		}
		return mo;
	}
	static void Touch(mobj_t *special, mobj_t *toucher)
	{
		InMap([&] { P_TouchSpecialThing(special, toucher, false); });
	}
	static void HoldTic(player_t *player)
	{
		InMap([&] { Obj_DashRingPlayerThink(player); });
	}
};

// The pitch kind chooses the ring's state and its flash's, the power its colour (the last from 6 on) and launch
// power; a ring is half as large again, with its picture raised by half its type's height.
TEST_F(Launchers, ADashRingTakesItsPitchPowerAndColourFromItsThing)
{
	struct row
	{
		int32_t kind, power;
		int32_t state, flash;
		uint16_t color;
		int32_t cusval;
	};
	const row rows[] = {
		{0, 0, S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL_FLASH1, kGrey, 4},
		{1, 1, S_DASHRING_30DEGREES, S_DASHRING_30DEGREES_FLASH1, kTan, 5},
		{4, 2, S_DASHRING_60DEGREES, S_DASHRING_60DEGREES_FLASH1, kYellow, 6},
		{8, 3, S_DASHRING_VERTICAL, S_DASHRING_VERTICAL_FLASH1, kTangerine, 7},
		{2, 4, S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL_FLASH1, kKetchup, 8},
		{5, 5, S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL_FLASH1, kMoonset, 9},
		{0, 6, S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL_FLASH1, kUltramarine, 10},
		{0, 9, S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL_FLASH1, kUltramarine, 13},
		{0, 0x102, S_DASHRING_HORIZONTAL, S_DASHRING_HORIZONTAL_FLASH1, kYellow, 6},
	};
	for (const row &r : rows)
	{
		const std::string what = std::to_string(r.kind) + "/" + std::to_string(r.power);
		mobj_t *ring = Placed(MT_DASHRING, Thing(r.kind, r.power));
		EXPECT_EQ(StateOf(ring), r.state) << what;
		EXPECT_EQ(ring->color, r.color) << what;
		EXPECT_EQ(ring->cusval, r.cusval) << what;
		EXPECT_EQ(ring->extravalue1, r.kind) << what;
		EXPECT_EQ(ring->scale, 3 * FRACUNIT / 2) << what;
		EXPECT_EQ(ring->destscale, ring->scale) << what;
		EXPECT_EQ(ring->spriteyoffset, mobjinfo[MT_DASHRING].height / 2) << what;
		EXPECT_EQ(ring->renderflags & RF_BRIGHTMASK, RF_SEMIBRIGHT) << what;
		ASSERT_NE(ring->tracer, nullptr) << what;
		EXPECT_EQ(ring->tracer->type, MT_OVERLAY) << what;
		EXPECT_EQ(ring->tracer->target, ring) << what;
		EXPECT_EQ(StateOf(ring->tracer), r.flash) << what;
		EXPECT_EQ(ring->tracer->color, kWhite) << what;
		P_RemoveMobj(ring->tracer);
		P_RemoveMobj(ring);
	}
}

// A rainbow ring is fully bright, has no flash and cycles its six colours, two tics each.
TEST_F(Launchers, ARainbowRingCyclesItsColours)
{
	mobj_t *ring = Placed(MT_RAINBOWDASHRING, Thing());
	EXPECT_EQ(ring->tracer, nullptr);
	EXPECT_EQ(ring->renderflags & RF_BRIGHTMASK, RF_FULLBRIGHT);
	const uint16_t cycle[] = {kPink, kCreamsicle, kTan, kTurtle, kTurquoise, kThistle, kPink};
	for (uint32_t step = 0; step < 7; step++)
	{
		leveltime = step * 2 + 1;
		Obj_RainbowDashRingThink(ring);
		EXPECT_EQ(ring->color, cycle[step]) << leveltime;
	}
}

// Pulled for five tics (a third of the way to the ring's centre each tic, weightless), then placed at the centre and
// flung along the ring's facing at twelve times its power, with the spring stars of its colour and its sound; pushed
// for 17 tics after, weightless for the first five, then let go.
TEST_F(Launchers, ADashRingPullsAKartToItsCentreAndLaunchesIt)
{
	mobj_t *ring = Placed(MT_DASHRING, Thing(0, 2), 300, 0);
	ring->angle = ANGLE_90;
	player_t *kart = AddPlayer(0, 200, 64);
	mobj_t *mo = kart->mo;
	Touch(ring, mo);
	EXPECT_EQ(kart->carry, CR_DASHRING);
	EXPECT_EQ(kart->dashringpulltics, 5);
	EXPECT_EQ(mo->tracer, ring);
	EXPECT_TRUE(Obj_DashRingPlayerHasNoGravity(kart));

	for (int tic = 0; tic < 4; tic++)
	{
		HoldTic(kart);
		EXPECT_EQ(mo->momx, FixedMul(21845, ring->x - mo->x)) << tic;
		EXPECT_EQ(mo->momz, FixedMul(21845, ring->z + ring->height / 2 - (mo->z + mo->height / 2))) << tic;
		EXPECT_EQ(kart->dashringpushtics, 0) << tic;
	}
	const std::size_t ghosts = OfType(MT_GHOST).size();
	leveltime = 11; // odd: the push leaves an after-image
	HoldTic(kart);
	EXPECT_EQ(kart->dashringpulltics, 0);
	EXPECT_EQ(kart->dashringpushtics, 16) << "the push's first tic runs in the launch's";
	EXPECT_EQ(mo->x, ring->x);
	EXPECT_EQ(mo->y, ring->y);
	EXPECT_EQ(mo->z + mo->height / 2, ring->z + ring->height / 2);
	const fixed16_t speed = 6 * 12 * mapobjectscale;
	EXPECT_NEAR(mo->momx, 0, 2);
	EXPECT_NEAR(mo->momy, speed, 2) << "along the ring's facing";
	EXPECT_EQ(mo->momz, 0) << "a level ring";
	EXPECT_EQ(kart->springstars, 17);
	EXPECT_EQ(kart->springcolor, kYellow);
	EXPECT_EQ(Played(sfx_dashr), 1);
	EXPECT_EQ(OfType(MT_GHOST).size(), ghosts + 2) << "the ring's growing ghost and the kart's after-image";
	EXPECT_TRUE(Obj_DashRingPlayerHasNoGravity(kart));

	for (int tic = 0; tic < 16; tic++)
	{
		EXPECT_EQ(kart->carry, CR_DASHRING) << tic;
		EXPECT_EQ(Obj_DashRingPlayerHasNoGravity(kart), kart->dashringpushtics >= 12) << tic;
		HoldTic(kart);
	}
	EXPECT_EQ(kart->carry, CR_NONE);
	EXPECT_EQ(mo->tracer, nullptr);
	EXPECT_FALSE(Obj_DashRingPlayerHasNoGravity(kart));
}

// The launch pitch of each kind: 30 and 60 degrees up, straight up, and flat.
TEST_F(Launchers, EachPitchKindLaunchesAtItsAngle)
{
	struct row
	{
		int32_t kind;
		binangle_t pitch;
	};
	const row rows[] = {{0, 0}, {1, 0x1555555E}, {4, 0x2AAAAABC}, {8, 0x4000001A}};
	int32_t slot = 0;
	for (const row &r : rows)
	{
		mobj_t *ring = Placed(MT_DASHRING, Thing(r.kind, 0), 64 + 96 * slot, 0);
		player_t *kart = AddPlayer(slot++, ring->x / U, 64);
		Touch(ring, kart->mo);
		for (int tic = 0; tic < 5; tic++)
			HoldTic(kart);
		const fixed16_t speed = 4 * 12 * mapobjectscale;
		EXPECT_EQ(kart->mo->momz, FixedMul(speed, finesine[r.pitch >> ANGLETOFINESHIFT])) << r.kind;
		EXPECT_NEAR(kart->mo->momx, FixedMul(speed, finecosine[r.pitch >> ANGLETOFINESHIFT]), 2) << r.kind;
	}
}

// A ring removed during the pull lets the kart go without a launch.
TEST_F(Launchers, ARingRemovedDuringThePullFreesTheKart)
{
	mobj_t *ring = Placed(MT_DASHRING, Thing(), 300);
	player_t *kart = AddPlayer(0, 200, 64);
	Touch(ring, kart->mo);
	HoldTic(kart);
	P_RemoveMobj(ring->tracer);
	P_RemoveMobj(ring);
	HoldTic(kart);
	EXPECT_EQ(kart->carry, CR_NONE);
	EXPECT_EQ(kart->dashringpulltics, 0);
	EXPECT_EQ(kart->dashringpushtics, 0);
	EXPECT_EQ(Played(sfx_dashr), 0);
}

// A kart that respawns or turns spectator while held is let go at once: neither pulled back to the ring nor pushed.
TEST_F(Launchers, ARespawnOrSpectatingLetsTheKartGo)
{
	for (const bool spectating : {false, true})
	{
		mobj_t *ring = Placed(MT_DASHRING, Thing(), 300);
		player_t *kart = AddPlayer(0, 200, 64);
		Touch(ring, kart->mo);
		HoldTic(kart);
		if (spectating)
			kart->spectator = true;
		else
			kart->respawn.state = RESPAWNST_MOVE;
		const fixed16_t momx = kart->mo->momx;
		HoldTic(kart);
		EXPECT_EQ(kart->carry, CR_NONE) << spectating;
		EXPECT_EQ(kart->dashringpulltics, 0) << spectating;
		EXPECT_EQ(kart->mo->tracer, nullptr) << spectating;
		EXPECT_EQ(kart->mo->momx, momx) << spectating;
		kart->spectator = false;
		kart->respawn.state = RESPAWNST_NONE;
	}
}

// Who a ring may catch: a free kart; not one held otherwise or still pulled; during a push not by the ring that
// launched it, nor by another one near it, unless far enough away along the ground or in height.
TEST_F(Launchers, WhoARingMayCatch)
{
	mobj_t *launcher = Placed(MT_DASHRING, Thing(), 64);
	player_t *kart = AddPlayer(0, 64, 64);
	P_SetTarget2(&kart->mo->tracer, launcher);
	struct row
	{
		const char *name;
		uint8_t carry, pull, push;
		int x, z;
		bool usable;
	};
	const row rows[] = {
		{"free", CR_NONE, 0, 0, 300, 0, true},
		{"held by another carrier", CR_DASHRING + 1, 0, 0, 300, 0, false},
		{"still pulled", CR_DASHRING, 3, 0, 300, 0, false},
		{"push over", CR_DASHRING, 0, 0, 300, 0, true},
		{"near in a push", CR_DASHRING, 0, 10, 300, 0, false},
		{"far along the ground", CR_DASHRING, 0, 10, 600, 0, true},
		{"high above", CR_DASHRING, 0, 10, 300, 400, true},
		{"the launcher itself", CR_DASHRING, 0, 10, 0, 0, false},
	};
	for (const row &r : rows)
	{
		kart->carry = r.carry;
		kart->dashringpulltics = r.pull;
		kart->dashringpushtics = r.push;
		mobj_t *ring = launcher;
		if (r.x)
		{
			ring = Placed(MT_DASHRING, Thing(), 64);
			ring->x = r.x * U;
			ring->z = r.z * U;
		}
		EXPECT_EQ(Obj_DashRingIsUsableByPlayer(ring, kart), r.usable) << r.name;
	}
	kart->carry = CR_DASHRING;
	kart->dashringpushtics = 10;
	P_SetTarget2(&kart->mo->tracer, static_cast<mobj_t *>(nullptr));
	EXPECT_TRUE(Obj_DashRingIsUsableByPlayer(launcher, kart)) << "the launcher is gone";
}

// The booster: its arch of six parts chained behind it, its hitbox, the first power level and its green; a thing
// with args[0] makes it twice as large.
TEST_F(Launchers, AnAirBoosterBuildsItsArchAndHitbox)
{
	for (const int32_t big : {0, 1})
	{
		mobj_t *booster = Placed(MT_ADVENTUREAIRBOOSTER, Thing(big), 200, 32);
		const fixed16_t scale = big ? 2 * FRACUNIT : FRACUNIT;
		EXPECT_EQ(booster->scale, scale);
		EXPECT_EQ(booster->movefactor, scale);
		EXPECT_EQ(booster->scalespeed, scale / 4);
		EXPECT_EQ(booster->extravalue1, 1);
		int parts = 0;
		mobj_t *prev = booster;
		for (mobj_t *part = booster->hnext; part; part = part->hnext)
		{
			EXPECT_EQ(part->type, MT_ADVENTUREAIRBOOSTER_PART);
			EXPECT_EQ(part->target, booster);
			EXPECT_EQ(part->hprev, prev);
			EXPECT_EQ(part->color, kGreen);
			prev = part;
			parts++;
		}
		EXPECT_EQ(parts, 6);
		ASSERT_NE(booster->tracer, nullptr);
		EXPECT_EQ(booster->tracer->type, MT_ADVENTUREAIRBOOSTER_HITBOX);
		EXPECT_EQ(booster->tracer->target, booster);
		EXPECT_EQ(booster->tracer->z, booster->z - booster->tracer->height / 2);
		EXPECT_EQ(booster->color, kGreen);
	}
}

// Each launch throws the kart at a speed that grows with the power level, pushes it 52 tics, shrinks the booster
// away and steps its level 1, 2, 3, 0 with its colours (the return to 0 sounds), with twelve shines and three exhausts.
TEST_F(Launchers, AnAirBoosterLaunchesThroughItsFourLevels)
{
	mobj_t *booster = Placed(MT_ADVENTUREAIRBOOSTER, Thing(), 200, 0);
	mobj_t *hitbox = booster->tracer;
	player_t *kart = AddPlayer(0, 100, 64);
	struct row
	{
		int32_t level, next;
		uint16_t color;
		int supert;
	};
	const row rows[] = {{1, 2, kRed, 0}, {2, 3, kBlue, 0}, {3, 0, kYellow, 1}, {0, 1, kGreen, 1}};
	for (const row &r : rows)
	{
		kart->carry = CR_NONE;
		kart->mo->momx = 20 * U;
		kart->mo->momz = 5 * U;
		const std::size_t shines = OfType(MT_DVDPARTICLE).size(), exhausts = OfType(MT_PARTICLE).size();
		Touch(hitbox, kart->mo);
		const fixed16_t speed = FixedMul(0x370000 + r.level * 0x294000, mapobjectscale);
		EXPECT_NEAR(FixedHypot(kart->mo->momx, kart->mo->momy), speed, 4) << r.level;
		EXPECT_EQ(kart->mo->momz, 0) << r.level;
		EXPECT_EQ(kart->carry, CR_DASHRING) << r.level;
		EXPECT_EQ(kart->dashringpushtics, 52) << r.level;
		EXPECT_EQ(kart->mo->tracer, booster) << r.level;
		EXPECT_EQ(booster->extravalue1, r.next) << r.level;
		EXPECT_EQ(booster->color, r.color) << r.level;
		EXPECT_EQ(booster->hnext->color, r.color) << r.level;
		EXPECT_EQ(booster->fuse, 17) << r.level;
		EXPECT_EQ(booster->destscale, 1) << r.level;
		EXPECT_EQ(OfType(MT_DVDPARTICLE).size(), shines + 12) << r.level;
		EXPECT_EQ(OfType(MT_PARTICLE).size(), exhausts + 3) << r.level;
		EXPECT_EQ(Played(sfx_supert), r.supert) << r.level;
		// The booster regrows at its fuse's end.
		Obj_AdventureAirBoosterFuse(booster);
		EXPECT_EQ(booster->destscale, booster->movefactor) << r.level;
	}
	EXPECT_EQ(Played(sfx_spdpad), 4);
}

// The panel's picture by its scale: tiny below a quarter, small below a half, else its own size.
TEST_F(Launchers, ASneakerPanelDrawsItsPictureForItsScale)
{
	struct row
	{
		fixed16_t scale;
		int32_t state;
		fixed16_t sprite;
	};
	const row rows[] = {{FRACUNIT / 8, S_SNEAKERPANEL_TINY, 4 * FRACUNIT},
		{FRACUNIT / 4, S_SNEAKERPANEL_TINY, 4 * FRACUNIT}, {FRACUNIT / 3, S_SNEAKERPANEL_SMALL, 2 * FRACUNIT},
		{FRACUNIT / 2, S_SNEAKERPANEL_SMALL, 2 * FRACUNIT}, {FRACUNIT / 2 + 1, S_SNEAKERPANEL, FRACUNIT},
		{2 * FRACUNIT, S_SNEAKERPANEL, FRACUNIT}};
	mobj_t *panel = Placed(MT_SNEAKERPANEL, Thing());
	EXPECT_EQ(panel->renderflags & (RF_OBJECTSLOPESPLAT | RF_NOSPLATBILLBOARD),
		RF_OBJECTSLOPESPLAT | RF_NOSPLATBILLBOARD);
	for (const row &r : rows)
	{
		panel->scale = r.scale;
		Obj_SneakerPanelSpriteScale(panel);
		EXPECT_EQ(StateOf(panel), r.state) << r.scale;
		EXPECT_EQ(panel->spritexscale, r.sprite) << r.scale;
		EXPECT_EQ(panel->spriteyscale, r.sprite) << r.scale;
	}
}

// A kart on the ground inside the panel's square, the same way up, gets a sneaker: floorboost 3 on the first
// contact, 2 on the next; airborne, flipped or outside the square it gets none.
TEST_F(Launchers, ASneakerPanelBoostsAKartDrivingOverIt)
{
	mobj_t *panel = Placed(MT_SNEAKERPANEL, Thing(), 256);
	panel->angle = ANGLE_45;
	struct row
	{
		const char *name;
		int dx, dy, z;
		bool flipped, boosted;
	};
	const row rows[] = {
		{"centre", 0, 0, 0, false, true},
		{"corner of the turned square", 85, 0, 0, false, true},
		{"outside the turned square", 50, 50, 0, false, false},
		{"airborne", 0, 0, 40, false, false},
		{"flipped", 0, 0, 0, true, false},
	};
	int32_t slot = 0;
	for (const row &r : rows)
	{
		player_t *kart = AddPlayer(slot++, 256, 64);
		mobj_t *mo = kart->mo;
		P_SetOrigin(mo, panel->x + r.dx * U, panel->y + r.dy * U, r.z * U);
		if (r.flipped)
			mo->eflags |= MFE_VERTICALFLIP;
		// (The move itself checks the contact: what counts is the call below.)
		kart->floorboost = 0;
		kart->sneakertimer = 0;
		Obj_SneakerPanelCollide(panel, mo);
		EXPECT_EQ(kart->sneakertimer > 0, r.boosted) << r.name;
		EXPECT_EQ(kart->floorboost, r.boosted ? 3 : 0) << r.name;
		if (!r.boosted)
			continue;
		Obj_SneakerPanelCollide(panel, mo);
		EXPECT_EQ(kart->floorboost, 2) << r.name << ": a second contact";
	}
}

// A spawner lays a panel with its facing each period (its thing's args[0], else its type's), starting a period in.
TEST_F(Launchers, ASneakerPanelSpawnerLaysAPanelEachPeriod)
{
	mobj_t *spawner = Placed(MT_SNEAKERPANELSPAWNER, Thing(40), 200);
	EXPECT_EQ(spawner->fuse, 40);
	EXPECT_EQ(spawner->reactiontime, 40);
	spawner->angle = ANGLE_180;
	spawner->fuse = 1;
	InMap([&] { P_FuseThink(spawner); });
	const std::vector<mobj_t *> panels = OfType(MT_SNEAKERPANEL);
	ASSERT_EQ(panels.size(), 1u);
	EXPECT_EQ(panels[0]->angle, ANGLE_180);
	EXPECT_EQ(StateOf(panels[0]), S_SNEAKERPANEL);
	EXPECT_EQ(spawner->fuse, 40);
	mobj_t *plain = Placed(MT_SNEAKERPANELSPAWNER, Thing(), 300);
	EXPECT_EQ(plain->fuse, mobjinfo[MT_SNEAKERPANELSPAWNER].reactiontime);
}

// A balloon in its idle states pops under a kart, throwing it up (higher for red) and forward into a trick; while
// popped it does nothing. Each balloon has its anchor point.
TEST_F(Launchers, ATrickBalloonPopsAndThrowsTheKartIntoATrick)
{
	struct row
	{
		mobjtype_t type, point;
		int32_t pop;
	};
	const row rows[] = {{MT_TRICKBALLOON_RED, MT_TRICKBALLOON_RED_POINT, S_TRICKBALLOON_RED_POP1},
		{MT_TRICKBALLOON_YELLOW, MT_TRICKBALLOON_YELLOW_POINT, S_TRICKBALLOON_YELLOW_POP1}};
	fixed16_t lift[2] = {};
	int32_t slot = 0;
	for (const row &r : rows)
	{
		mobj_t *balloon = P_SpawnMobj((128 + 128 * slot) * U, 64 * U, 0, r.type);
		EXPECT_EQ(OfType(r.point).size(), 1u);
		player_t *kart = AddPlayer(slot, 64 + 128 * slot, 64);
		kart->mo->angle = 0;
		Touch(balloon, kart->mo);
		EXPECT_EQ(kart->trickpanel, 1);
		EXPECT_NE(kart->pflags & PF_TRICKDELAY, 0u);
		EXPECT_GT(kart->mo->momz, 0);
		EXPECT_NEAR(kart->mo->momx, balloon->scale * 42, 2);
		EXPECT_EQ(StateOf(balloon), r.pop);
		lift[slot++] = kart->mo->momz;
		kart->trickpanel = 0;
		kart->mo->momz = 0;
		Touch(balloon, kart->mo);
		EXPECT_EQ(kart->trickpanel, 0) << "popped";
		EXPECT_EQ(kart->mo->momz, 0) << "popped";
	}
	EXPECT_GT(lift[0], lift[1]) << "red throws higher";
	EXPECT_EQ(Played(sfx_v3u77), 2);
}

// The symbol ID picks the arrow's state; 42 and more, and below 0, are warned of and show symbol 0. The arrow turns a
// quarter, grows eightfold, rises and bobs 0 to 64 units; with reduced effects it stops.
TEST_F(Launchers, AnArkArrowShowsItsSymbolAndBobs)
{
	struct row
	{
		int32_t id, state;
		bool warned;
	};
	const row rows[] = {{0, S_ARKARROW_0, false}, {17, S_ARKARROW_17, false}, {41, S_ARKARROW_41, false},
		{42, S_ARKARROW_0, true}, {-1, S_ARKARROW_0, true}, {-100000, S_ARKARROW_0, true}};
	for (const row &r : rows)
	{
		mobj_t *arrow = nullptr;
		const std::string log = yrvo::test::Captured([&] { arrow = Placed(MT_ARKARROW, Thing(r.id), 200); });
		EXPECT_EQ(StateOf(arrow), r.state) << r.id;
		const std::string warning = "Ark Arrow with symbol ID " + std::to_string(r.id) +
			" is larger than maximum symbol ID (41)!";
		EXPECT_EQ(log.find(warning) != std::string::npos, r.warned) << r.id << ": " << log;
		EXPECT_EQ(arrow->angle, ANGLE_90) << r.id;
		EXPECT_EQ(arrow->scale, 8 * FRACUNIT) << r.id;
		EXPECT_EQ(arrow->extravalue1, 4 * 19 * FRACUNIT) << r.id;
		P_RemoveMobj(arrow);
	}
	mobj_t *arrow = Placed(MT_ARKARROW, Thing(3), 200);
	fixed16_t low = INT32_MAX, high = INT32_MIN;
	for (uint32_t t = 0; t < 72; t++)
	{
		leveltime = t;
		Obj_ArkArrowThink(arrow);
		low = std::min(low, arrow->z - arrow->extravalue1);
		high = std::max(high, arrow->z - arrow->extravalue1);
		EXPECT_NE(arrow->frame & FF_ANIMATE, 0u);
	}
	EXPECT_NEAR(low, 0, FRACUNIT);
	EXPECT_NEAR(high, 64 * FRACUNIT, FRACUNIT);
	const yrvo::test::Scoped<int32_t> reduced(cv_reducevfx.value, 1);
	const fixed16_t z = arrow->z;
	arrow->frame |= 5;
	leveltime = 100;
	Obj_ArkArrowThink(arrow);
	EXPECT_EQ(arrow->z, z) << "stays at its last height";
	EXPECT_EQ(arrow->frame & (FF_ANIMATE | FF_FRAMEMASK), 0u);
}

} // namespace unity_objects_k_obj_launchers_test
