// The items lying on the track and the companions riding on a zuda: landing,
// tumbling, spinning drop targets, dropped items and their cooldowns,
// shields that follow their owner and go with the shield.
#include <gtest/gtest.h>

#include "behave_fixture.h"
#include "kart/k_zuda_round.h"
#include "render/r_things.h"

namespace unity_playsim_item_behaviour_test
{

namespace
{

// Drives single objects through their thinker and compares the fields left behind. A test usually
// adjusts the type's row with Row, builds the object with Make, sets by hand the fields play would
// have set, and calls Think once for every tic it wants to see. Think returns false once the
// object is gone, so tests of removal expect that and then ask P_MobjWasRemoved. Companion tests
// also need a player, whose mo becomes the target and whose counters decide whether the companion
// stays. The bumper test instead runs P_MobjThinker in a loop, because it follows one fuse through
// several stages.
class ItemBehaviour : public BehaviourTest
{
};

TEST_F(ItemBehaviour, ThrownItemsLandOnceAndTumbleInTheAir)
{
	struct Case
	{
		mobjtype_t type;
		int32_t health;
		int z;
		fixed16_t momz;
		int sounds;        // the landing sound (activesound 77)
		int32_t healthout; // health afterwards
		binangle_t angle;  // turned by the tumble
	};
	// Health doubles as the mark for having landed: a fresh banana at 2 or mine at 3 drops to 1 on
	// touching down, and one that starts at 1 stays silent. The two rows at 64 units never touch
	// the floor, so they keep health 2 and tumble instead.
	const Case cases[] = {
		{MT_BANANA, 2, 0, 0, 1, 1, 0},                // lands: sound, still, health 1
		{MT_BANANA, 1, 0, 0, 0, 1, 0},                // already landed: no second sound
		{MT_BANANA, 2, 64, -8 * U, 0, 2, 0x30000000}, // a full tumble step at 8 units a tic
		{MT_BANANA, 2, 64, -4 * U, 0, 2, 0x18000000}, // half as fast, half the turn
		{MT_LANDMINE, 3, 0, 0, 1, 1, 0},
		{MT_LANDMINE, 1, 0, 0, 0, 1, 0},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.type * 1000 + c.health * 100 + c.z);
		Row(c.type, 0, c.health).activesound = 77;
		mobj_t *mo = Make(c.type, 64, c.z);
		// Sideways speed gives the landing something to stop; only rows that expect a sound check
		// that it went.
		mo->momx = 3 * U;
		mo->momz = c.momz;
		// Recording starts anew for every row, so Played(77) counts this object alone: the second
		// row expects 0 right after the first row's 1.
		CallTrace_Start();
		yrvo::test::RecordSounds();
		EXPECT_TRUE(Think(mo));
		EXPECT_EQ(Played(77), c.sounds);
		EXPECT_EQ(mo->health, c.healthout);
		EXPECT_EQ(mo->friction, 15680);
		EXPECT_EQ(mo->angle, c.angle);
		// The roll runs opposite to the turn and wraps as an unsigned angle: 0x30000000 is matched
		// by 0xD0000000. A mine does not roll.
		EXPECT_EQ(mo->rollangle, c.type == MT_BANANA ? 0u - c.angle : 0u);
		if (c.sounds)
		{
			EXPECT_EQ(mo->momx, 0);
		}
		P_RemoveMobj(mo);
	}
}

TEST_F(ItemBehaviour, ThrownItemsTakeTheirThrowersColourAndCountTheirThresholdDown)
{
	mobj_t *thrower = Make(MT_FIRSTFREESLOT, 200);
	thrower->color = 12;
	mobj_t *mine = Make(MT_LANDMINE);
	mine->threshold = 2;
	Think(mine);
	EXPECT_EQ(mine->color, 79) << "no thrower: sapphire";
	P_SetTarget2(&mine->target, thrower);
	// With the call above this makes three thinks against a threshold of 2, so the count has to
	// hold at 0 and not go on to -1.
	Think(mine);
	Think(mine);
	EXPECT_EQ(mine->color, 12);
	EXPECT_EQ(mine->threshold, 0) << "stops at 0";
	mobj_t *ssmine = Make(MT_SSMINE_SHIELD);
	Think(ssmine);
	EXPECT_EQ(ssmine->color, 27) << "no thrower: ketchup";
}

TEST_F(ItemBehaviour, MineDeploysOnTheGroundAfterItsDelay)
{
	Hold(S_SSMINE_AIR1);
	Hold(S_SSMINE_DEPLOY1);
	Row(MT_SSMINE_SHIELD).activesound = 55;
	mobj_t *mine = Make(MT_SSMINE_SHIELD);
	P_SetMobjState(mine, S_SSMINE_AIR1);
	// A delay of 1 lasts one tic: the first Think brings it to 0 and keeps the air state, the
	// second finds 0 and deploys.
	mine->extravalue1 = 1;
	mine->momx = 2 * U;
	mine->momy = -3 * U;
	Think(mine);
	EXPECT_EQ(StateOf(mine), S_SSMINE_AIR1) << "counts its delay first";
	EXPECT_EQ(mine->extravalue1, 0);
	Think(mine);
	EXPECT_EQ(StateOf(mine), S_SSMINE_DEPLOY1);
	EXPECT_EQ(mine->momx, 0);
	EXPECT_EQ(mine->momy, 0) << "it stops where it landed, sideways too";
	EXPECT_EQ(Played(55), 1);
}

TEST_F(ItemBehaviour, HitDropTargetSpinsFastThenSlowsAndAlternatesItsBrightness)
{
	Row(MT_DROPTARGET, 0, 4);
	struct Case
	{
		int32_t reactiontime;
		bool ambush;
		int32_t health;
		int32_t degrees; // turn this tic, signed
	};
	// The turn is capped at 128 degrees, which both 200 and 128 reach; shorter counts turn less,
	// 22 degrees at 20 and 16 at 15. Ambush and a health of 3 each reverse the direction, so
	// together they cancel out and the turn is positive again.
	const Case cases[] = {
		{200, false, 4, 128},
		{128, false, 4, 128},
		{20, false, 4, 22},
		{15, false, 4, 16},
		{200, true, 4, -128},
		{200, true, 3, 128},
		{200, false, 3, -128},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.reactiontime * 10 + c.ambush);
		mobj_t *target = Make(MT_DROPTARGET);
		target->reactiontime = c.reactiontime;
		target->health = c.health;
		if (c.ambush)
			target->flags2 |= MF2_AMBUSH;
		Think(target);
		// The angle is read after one tic only, as the next would add to it. Seen as signed, a
		// backward turn is negative, and 128 degrees stays below the half turn where the sign
		// would flip.
		EXPECT_EQ(static_cast<int32_t>(target->angle), c.degrees * static_cast<int32_t>(ANG1));
		EXPECT_EQ(target->reactiontime, c.reactiontime - 1);
		EXPECT_EQ(target->friction, 63658);
		// Semibright comes first for an even count such as 200 and for an odd one such as 15, so
		// the order does not follow the parity of reactiontime.
		EXPECT_EQ(target->renderflags & RF_BRIGHTMASK, RF_SEMIBRIGHT);
		Think(target);
		EXPECT_EQ(target->renderflags & RF_BRIGHTMASK, RF_FULLBRIGHT);
		P_RemoveMobj(target);
	}
}

TEST_F(ItemBehaviour, DropTargetAtFourHealthStartsItsMorphWhenTheSpinEnds)
{
	Row(MT_DROPTARGET, 0, 4);
	mobj_t *target = Make(MT_DROPTARGET);
	// Any state but the spawn state will do here; it makes the return to S_STAY visible.
	P_SetMobjState(target, S_OTHER);
	target->reactiontime = 1;
	Think(target);
	EXPECT_EQ(StateOf(target), S_STAY) << "back to its spawn state";
	EXPECT_EQ(OfType(MT_DROPTARGET_MORPH).size(), 1u);
	// One more tic after the spin shows that the morph is spawned once and not again while the
	// target rests.
	Think(target);
	EXPECT_EQ(target->friction, 15680) << "resting again";
	EXPECT_EQ(OfType(MT_DROPTARGET_MORPH).size(), 1u);
}

TEST_F(ItemBehaviour, DroppedShrinkAndSpbKeepTheirKindOffTheRouletteWhileTheyLie)
{
	for (const int32_t item : {11, 13, 4})
	{
		SCOPED_TRACE(item);
		mobj_t *drop = Make(MT_FLOATINGITEM);
		drop->threshold = item;
		drop->movecount = 1;
		// Clearing the round after the drop is made and before its first tic means that a cooldown
		// of 700 can only come from Think. Item 4 is the control that sets none.
		K_ResetRoundState();
		Think(drop);
		Think(drop);
		EXPECT_EQ(K_GetItemCooldown(item), item == 4 ? 0 : 700);
		EXPECT_EQ(drop->frame & FF_FRAMEMASK, static_cast<uint32_t>(item)) << "the icon shows its kind";
		P_RemoveMobj(drop);
	}
}

TEST_F(ItemBehaviour, DroppedItemStartsFloatingOnTheGroundAndBobsAboveIt)
{
	mobj_t *drop = Make(MT_FLOATINGITEM, 64, 0, MF_NOCLIPTHING);
	drop->flags |= MF_NOCLIPTHING;
	drop->pitch = drop->roll = ANGLE_45;
	Think(drop);
	EXPECT_EQ(drop->momx, 1);
	EXPECT_TRUE(drop->flags & MF_NOGRAVITY);
	EXPECT_FALSE(drop->flags & MF_NOCLIPTHING);
	EXPECT_EQ(drop->pitch, 0u);
	// The step 0x2D82D82 is a ninetieth of a full circle, 4 degrees a tic. The height is 8 units
	// times 1 - cos, so it runs from 0 to 16 units above the floor; after the 20 tics here, at 80
	// degrees, it is about 6.6. The Think above only starts the floating and adds no step.
	binangle_t expect = 0;
	for (int tic = 0; tic < 20; tic++)
	{
		Think(drop);
		expect += 0x2D82D82;
		const fixed16_t bob = FixedMul(FRACUNIT - finecosine[expect >> ANGLETOFINESHIFT], 8 * mapobjectscale);
		ASSERT_EQ(drop->z, drop->floorz + bob) << tic;
	}
}

TEST_F(ItemBehaviour, PulledItemGoesWhenItsPullerDiesOrItShrinksAway)
{
	mobj_t *puller = Make(MT_FIRSTFREESLOT, 200);
	mobj_t *drop = Make(MT_FLOATINGITEM, 64, 0, MF_NOGRAVITY);
	drop->flags2 |= MF2_VESPRAPULL;
	P_SetTarget2(&drop->tracer, puller);
	EXPECT_TRUE(Think(drop));
	// The puller is still there, so it is the small scale alone, a sixteenth of the map's, that
	// removes the item.
	drop->scale = mapobjectscale / 16;
	EXPECT_FALSE(Think(drop));
	EXPECT_TRUE(P_MobjWasRemoved(drop));
}

TEST_F(ItemBehaviour, BananaSparkHopsAndCollapsesOnce)
{
	mobj_t *spark = Make(MT_BANANA_SPARK);
	// Health 1 is spent by the hop. A destscale of 0 then makes the spark shrink to nothing.
	spark->health = 1;
	Think(spark);
	EXPECT_EQ(spark->health, 0);
	EXPECT_EQ(spark->tics, 1);
	EXPECT_EQ(spark->destscale, 0);
	EXPECT_GT(spark->momz, 0);
}

TEST_F(ItemBehaviour, SinkGoesWithItsSoundWhenItLands)
{
	Row(MT_SINK).deathsound = 66;
	mobj_t *sink = Make(MT_SINK, 64, 40);
	EXPECT_TRUE(Think(sink));
	// Putting the sink on its floor by hand saves running the fall; the Think before it shows that
	// it survives in the air.
	sink->z = sink->floorz;
	EXPECT_FALSE(Think(sink));
	EXPECT_TRUE(P_MobjWasRemoved(sink));
	EXPECT_EQ(Played(66), 1);
}

TEST_F(ItemBehaviour, MagicianBoxLivesItsCountAndBlinksAtTheEnd)
{
	mobj_t *box = Make(MT_MAGICIANBOX);
	box->extravalue2 = 12;
	Think(box);
	EXPECT_EQ(box->extravalue2, 11);
	EXPECT_TRUE(box->renderflags & RF_DONTDRAW) << "odd count hidden";
	Think(box);
	EXPECT_FALSE(box->renderflags & RF_DONTDRAW);
	// The tic that would bring the count from 2 to 1 already removes the box, so the count is not
	// run down to 0.
	box->extravalue2 = 2;
	EXPECT_FALSE(Think(box));
	EXPECT_TRUE(P_MobjWasRemoved(box));
}

// ------------------------------------------------------------------ companions

TEST_F(ItemBehaviour, ShieldFollowsItsZudaAndGoesAtOnceWhenSwapped)
{
	player_t *player = AddPlayer(0, 300, 64);
	struct Case
	{
		mobjtype_t type;
		uint8_t shield;
	};
	for (const Case c : {Case{MT_LIGHTNINGSHIELD, 1}, Case{MT_BUBBLESHIELD, 2}, Case{MT_FLAMESHIELD, 3}})
	{
		SCOPED_TRACE(c.type);
		Hold(S_BUBBLESHIELD1);
		Hold(S_FLAMESHIELD1);
		player->curshield = c.shield;
		// It is made at x 64, far from the player at 300, so an equal x afterwards proves that
		// Think moved it.
		mobj_t *shield = Make(c.type, 64, 0, MF_NOGRAVITY);
		P_SetTarget2(&shield->target, player->mo);
		EXPECT_TRUE(Think(shield));
		EXPECT_EQ(shield->x, player->mo->x);
		EXPECT_EQ(shield->scale, 5 * player->mo->scale / 4);
		// The new value is another shield, not 0, and differs from the row's own in all three
		// cases: 1 becomes 2, while 2 and 3 become 1. A mismatch alone must remove the object.
		player->curshield = c.shield == 1 ? 2 : 1;
		EXPECT_FALSE(Think(shield));
		EXPECT_TRUE(P_MobjWasRemoved(shield));
	}
}

TEST_F(ItemBehaviour, CompanionsGoWithTheirEffect)
{
	player_t *player = AddPlayer(0, 300, 64);
	struct Case
	{
		mobjtype_t type;
		void (*on)(player_t *);
		void (*off)(player_t *);
	};
	// Trick panels are told apart by value, not just by being set: 3 keeps the side trick, yet the
	// same 3 ends the forward trick, which needs 2.
	const Case cases[] = {
		{MT_INVULNFLASH, [](player_t *p) { p->invincibilitytimer = 5; },
			[](player_t *p) { p->invincibilitytimer = 0; }},
		{MT_INSTASHIELDA, [](player_t *p) { p->instashield = 3; }, [](player_t *p) { p->instashield = 0; }},
		{MT_TIREGREASE, [](player_t *p) { p->tiregrease = 50; }, [](player_t *p) { p->tiregrease = 0; }},
		{MT_SIDETRICK, [](player_t *p) { p->trickpanel = 3; }, [](player_t *p) { p->trickpanel = 1; }},
		{MT_FORWARDTRICK, [](player_t *p) { p->trickpanel = 2; }, [](player_t *p) { p->trickpanel = 3; }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.type);
		c.on(player);
		mobj_t *fx = Make(c.type, 64, 0, MF_NOGRAVITY);
		P_SetTarget2(&fx->target, player->mo);
		EXPECT_TRUE(Think(fx));
		c.off(player);
		EXPECT_FALSE(Think(fx));
		EXPECT_TRUE(P_MobjWasRemoved(fx));
	}
	mobj_t *orphan = Make(MT_BOOSTFLAME);
	EXPECT_FALSE(Think(orphan)) << "a companion without a target goes";
}

TEST_F(ItemBehaviour, DriftSparkBurstColoursByItsFuse)
{
	player_t *player = AddPlayer(0, 300, 64);
	struct Case
	{
		int32_t fuse, stage;
		uint16_t color;
	};
	// The last row keeps the long fuse of 40 and changes only the stage, so stage 0 overrides the
	// colour the fuse would give.
	for (const Case c : {Case{10, 1, 36}, Case{20, 1, 27}, Case{40, 1, 79}, Case{40, 0, 2}})
	{
		mobj_t *burst = Make(MT_DRIFTEXPLODE, 64, 0, MF_NOGRAVITY);
		P_SetTarget2(&burst->target, player->mo);
		burst->fuse = c.fuse;
		burst->extravalue1 = c.stage;
		player->driftboost = 33;
		Think(burst);
		EXPECT_EQ(burst->color, c.color) << c.fuse;
		EXPECT_EQ(burst->movecount, 33);
		P_RemoveMobj(burst);
	}
}

// A popped bumper breaks up as its fuse runs out: crystal and shell through three stages, then ten pieces of debris,
// and the bumper goes with its shell.
TEST_F(ItemBehaviour, APoppedBumperBreaksUpIntoDebris)
{
	player_t *player = AddPlayer(0, 300, 64);
	mobj_t *bumper = P_SpawnMobj(player->mo->x, player->mo->y, player->mo->z + 64 * U, MT_BATTLEBUMPER);
	P_SetTarget2(&bumper->target, player->mo);
	bumper->color = 7;
	bumper->shadowscale = FRACUNIT;
	InMap([&] { P_KillMobj(bumper, nullptr, nullptr, 0); });
	// The kill must leave the bumper in place, since its fuse and its link to the shell drive
	// everything below.
	ASSERT_FALSE(P_MobjWasRemoved(bumper));
	mobj_t *shell = bumper->tracer;
	ASSERT_FALSE(P_MobjWasRemoved(shell));
	EXPECT_EQ(shell->type, MT_OVERLAY);
	EXPECT_EQ(shell->color, 7) << "the shell takes the bumper's colour";
	const auto tic = [&] { InMap([&] { P_MobjThinker(&bumper->thinker); }); };
	struct Stage
	{
		int32_t tics, crystal, shell;
		fixed16_t shadow;
	};
	// The tics count from the previous change, not from the kill: the changes come 8, 20 and 44
	// tics after it. The shadow doubles each time, from 1 to 8.
	const Stage stages[] = {{8, S_BATTLEBUMPER_EXCRYSTALA1, S_BATTLEBUMPER_EXSHELLA1, 2 * FRACUNIT},
		{12, S_BATTLEBUMPER_EXCRYSTALB1, S_BATTLEBUMPER_EXSHELLB1, 4 * FRACUNIT},
		{24, S_BATTLEBUMPER_EXCRYSTALC1, S_BATTLEBUMPER_EXSHELLC1, 8 * FRACUNIT}};
	for (const Stage &stage : stages)
	{
		SCOPED_TRACE(stage.crystal);
		// Stops one tic short of the change, so the check before and the check after pin it to a
		// single tic.
		for (int32_t i = 1; i < stage.tics; i++)
			tic();
		EXPECT_NE(StateOf(bumper), stage.crystal) << "not before the fuse runs out";
		tic();
		ASSERT_FALSE(P_MobjWasRemoved(bumper));
		EXPECT_EQ(StateOf(bumper), stage.crystal);
		EXPECT_EQ(StateOf(shell), stage.shell);
		EXPECT_EQ(bumper->shadowscale, stage.shadow);
	}
	EXPECT_GE(Played(664), 1) << "the popped bumper's sound";
	EXPECT_TRUE(OfType(MT_BATTLEBUMPER_DEBRIS).empty());
	for (int32_t i = 1; i < 32; i++)
		tic();
	// The position is taken before the last of the 32 tics, because that tic removes the bumper.
	const fixed16_t burstx = bumper->x, bursty = bumper->y;
	tic();
	EXPECT_TRUE(P_MobjWasRemoved(bumper));
	EXPECT_TRUE(P_MobjWasRemoved(shell));
	const std::vector<mobj_t *> debris = OfType(MT_BATTLEBUMPER_DEBRIS);
	ASSERT_EQ(debris.size(), 10u);
	for (const mobj_t *piece : debris)
	{
		EXPECT_EQ(piece->destscale, 2 * piece->scale);
		EXPECT_LE(std::abs(piece->x - burstx), 64 * piece->scale) << "within 64 units of where it burst";
		EXPECT_LE(std::abs(piece->y - bursty), 64 * piece->scale);
	}
}

} // namespace

} // namespace unity_playsim_item_behaviour_test
