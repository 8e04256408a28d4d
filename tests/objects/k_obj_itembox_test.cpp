// Item boxes in a row of rooms: the colour of the nearest player who may take
// one, the ring-box look turning into the item-box look, boxes hidden at the
// level start and revealed (or replaced) at the start signal, the debris and
// dust of a popped box, and the drop target's colour morph.
#include <gtest/gtest.h>

#include <vector>

#include "game/g_game.h"
#include "kart/k_zuda.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "race/k_battle.h"
#include "race/k_specialstage.h"
#include "render/r_things.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_objects_k_obj_itembox_test
{

using yrvo::test::Scoped;

class ItemBoxes : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		leveltime = 10;
	}
	mobj_t *Box(int x = 200) { return P_SpawnMobj(x * U, 64 * U, 0, MT_RANDOMITEM); }
	static int32_t Look(const mobj_t *box) { return StateOf(box); }
};

// The nearest player who may take the box colours it; one holding an item,
// or one too far, does not; with nobody left it is black.
TEST_F(ItemBoxes, TheNearestPlayerWhoMayTakeTheBoxColoursIt)
{
	player_t *near = AddPlayer(0, 100, 64);
	player_t *far = AddPlayer(1, 400, 64);
	near->mo->color = 40;
	far->mo->color = 70;
	mobj_t *box = Box(200);
	Obj_RandomItemVisuals(box);
	EXPECT_EQ(box->color, 40);
	EXPECT_FALSE(box->colorized);

	near->itemamount = 1;
	Obj_RandomItemVisuals(box);
	EXPECT_EQ(box->color, 70) << "the player holding an item may not take it";

	far->itemamount = 1;
	Obj_RandomItemVisuals(box);
	EXPECT_EQ(box->color, 5) << "black";

	near->itemamount = 0;
	P_SetScale(box, FRACUNIT / 100);
	Obj_RandomItemVisuals(box);
	EXPECT_EQ(box->color, 5) << "out of a small box's range";
}

// The box bobs over 70 tics and pulses between 2/3 and 1 over 87.
TEST_F(ItemBoxes, TheBoxBobsAndPulsesOverItsPeriods)
{
	mobj_t *box = Box();
	box->cvmem = 0;
	Obj_RandomItemVisuals(box);
	EXPECT_EQ(box->spriteyoffset, 12 * U);
	EXPECT_NEAR(box->spritexscale, 5 * U / 6, 2);
	EXPECT_EQ(box->spritexscale, box->spriteyscale);
	fixed16_t lowest = U, highest = 0, lowbob = 100 * U, highbob = 0;
	for (int tic = 1; tic < 87; tic++)
	{
		Obj_RandomItemVisuals(box);
		lowest = std::min(lowest, box->spritexscale);
		highest = std::max(highest, box->spritexscale);
		lowbob = std::min(lowbob, box->spriteyoffset);
		highbob = std::max(highbob, box->spriteyoffset);
	}
	EXPECT_NEAR(lowest, 2 * U / 3, 64);
	EXPECT_NEAR(highest, U, 64);
	EXPECT_NEAR(lowbob, 0, U / 64) << "the peaks fall between tics";
	EXPECT_NEAR(highbob, 24 * U, U / 64);
	EXPECT_EQ(box->cvmem, 87);
}

// A respawned ring box shows the item-box look of the same frame exactly 105
// tics later; at once in a special stage; never in time attack; at once at the
// level's first tic.
TEST_F(ItemBoxes, ARingBoxTurnsIntoAnItemBoxAfterItsTics)
{
	struct row
	{
		const char *name;
		uint8_t attacking;
		bool special;
		uint32_t time;
		int32_t tics; // -1: never within 200
	};
	const row rows[] = {
		{"race", 0, false, 10, 105},
		{"SPB attack", ATTACKING_SPB, false, 10, 105},
		{"time attack", 1, false, 10, -1},
		{"special stage", 0, true, 10, 1},
		{"level start", 0, false, 0, 1},
	};
	Scoped rules(gametyperules, static_cast<uint32_t>(GTR_CIRCUIT));
	for (const row &r : rows)
	{
		Scoped attacking(modeattacking, r.attacking);
		Scoped special(specialstageinfo.valid, r.special);
		leveltime = r.time;
		mobj_t *box = Box();
		ASSERT_EQ(Look(box), S_RINGBOX1) << r.name;
		P_SetMobjState(box, S_RINGBOX1 + 5);
		box->extravalue1 = 0;
		int32_t tics = -1;
		for (int tic = 1; tic <= 200 && tics < 0; tic++)
		{
			Obj_RandomItemVisuals(box);
			if (Look(box) >= S_RANDOMITEM1 && Look(box) <= S_RANDOMITEM12)
				tics = tic;
		}
		EXPECT_EQ(tics, r.tics) << r.name;
		if (tics > 0)
		{
			EXPECT_EQ(Look(box), S_RANDOMITEM1 + 5) << r.name << ": the same frame";
		}
		P_RemoveMobj(box);
	}
}

// At the level start a battle box is hidden; at the start signal it gives way
// to a paper item spot (which takes its map thing), or, in a prison break, is
// revealed and counted. A race box stays as it is.
TEST_F(ItemBoxes, HiddenBoxesAreRevealedOrReplacedAtTheStartSignal)
{
	struct row
	{
		const char *name;
		uint32_t rules;
		bool prisons;
		bool replaced;
		bool counted;
	};
	const row rows[] = {
		{"paper items", GTR_BUMPERS | GTR_PAPERITEMS, false, true, false},
		{"prison break", GTR_BUMPERS | GTR_PAPERITEMS, true, false, true},
		{"battle without paper items", GTR_BUMPERS, false, false, true},
		{"race", GTR_CIRCUIT, false, false, false},
	};
	for (const row &r : rows)
	{
		Scoped rules(gametyperules, r.rules);
		Scoped prisons(battleprisons, r.prisons);
		Scoped start(starttime, 50u);
		Scoped boxes(nummapboxes, 0);
		mapthing_t thing{};
		leveltime = 0;
		mobj_t *box = Box();
		box->spawnpoint = &thing;
		thing.mobj = box;
		const bool intangible = (box->flags & MF_NOCLIPTHING) != 0;
		EXPECT_EQ(intangible, !(r.rules & GTR_CIRCUIT)) << r.name;
		EXPECT_TRUE(box->flags2 & MF2_BOSSFLEE) << r.name;
		leveltime = 49;
		EXPECT_TRUE(Obj_RandomItemSpawnIn(box)) << r.name;
		EXPECT_EQ((box->renderflags & RF_DONTDRAW) != 0, r.replaced) << r.name << ": hidden while it waits";
		leveltime = 50;
		const bool stays = Obj_RandomItemSpawnIn(box);
		EXPECT_EQ(stays, !r.replaced) << r.name;
		EXPECT_EQ(P_MobjWasRemoved(box), r.replaced) << r.name;
		EXPECT_EQ(nummapboxes, r.counted ? 1 : 0) << r.name;
		if (r.replaced)
		{
			ASSERT_NE(thing.mobj, nullptr);
			EXPECT_EQ(thing.mobj->type, MT_PAPERITEMSPOT) << r.name;
			EXPECT_EQ(thing.mobj->spawnpoint, &thing) << r.name;
			P_RemoveMobj(thing.mobj);
			continue;
		}
		if (r.counted)
		{
			EXPECT_FALSE(box->flags & (MF_NOCLIPTHING | MF_NOBLOCKMAP)) << r.name;
			EXPECT_EQ(box->renderflags & (RF_TRANSMASK | RF_BLENDMASK | RF_DONTDRAW), 0u) << r.name;
			EXPECT_FALSE(box->flags2 & MF2_BOSSFLEE) << r.name;
			EXPECT_EQ(OfType(MT_EXPLODE).size(), 1u) << r.name;
			for (mobj_t *puff : OfType(MT_EXPLODE))
				P_RemoveMobj(puff);
		}
		box->spawnpoint = nullptr;
		P_RemoveMobj(box);
	}
}

// A grown box never passes three times its scale nor a 128-unit radius.
TEST_F(ItemBoxes, AGrownBoxKeepsWithinItsCap)
{
	EXPECT_EQ(Obj_RandomItemScale(FRACUNIT), 3 * FRACUNIT);
	EXPECT_EQ(Obj_RandomItemScale(2 * FRACUNIT), FixedDiv(128 * FRACUNIT, mobjinfo[MT_RANDOMITEM].radius));
	Info(MT_RANDOMITEM).radius = 512;
	EXPECT_EQ(Obj_RandomItemScale(FRACUNIT), 3 * FRACUNIT) << "no cap for a tiny row";
	EXPECT_EQ(Obj_RandomItemScale(INT32_MAX / 2), INT32_MAX) << "saturates";
}

// A popper at twice its top speed throws the debris faster and the dust
// larger; at or below 80/75 of it the base values hold. Two large pieces and
// five small ones, white unless the box showed the item-box look.
TEST_F(ItemBoxes, APoppedBoxBurstsIntoDebrisAndDustByThePoppersSpeed)
{
	player_t *kart = AddPlayer(0, 100, 64);
	kart->mo->color = 40;
	const fixed16_t top = K_GetZudaSpeed(kart, false, false);
	struct row
	{
		fixed16_t speed;
		fixed16_t debris; // horizontal speed of each piece
		fixed16_t dust;   // dust scale, as a share of the box's
	};
	const row rows[] = {
		{2 * top, FixedMul(75 * mapobjectscale, 2 * FRACUNIT), FixedDiv(150 * FRACUNIT, 90 * FRACUNIT)},
		{FixedMul(top, FixedDiv(80, 75)), 80 * mapobjectscale, FRACUNIT},
		{0, 80 * mapobjectscale, FRACUNIT},
	};
	for (const row &r : rows)
	{
		kart->speed = r.speed;
		mobj_t *box = Box(200);
		P_SetScale(box, mapobjectscale);
		box->extravalue1 = 105;
		box->color = 40;
		Obj_SpawnItemDebrisEffects(box, kart->mo);
		const std::vector<mobj_t *> pieces = OfType(MT_ITEM_DEBRIS);
		ASSERT_EQ(pieces.size(), 7u);
		int large = 0;
		for (const mobj_t *piece : pieces)
		{
			large += piece->extravalue1 == 0;
			EXPECT_NEAR(FixedHypot(piece->momx, piece->momy), r.debris, r.debris / 500) << "speed " << r.speed;
			EXPECT_EQ(piece->threshold, 1);
			EXPECT_EQ(piece->color, 40) << "the box's colour";
			EXPECT_FALSE(piece->colorized);
		}
		EXPECT_EQ(large, 2);
		const std::vector<mobj_t *> dust = OfType(MT_SPINDASHDUST);
		ASSERT_EQ(dust.size(), 10u);
		for (const mobj_t *puff : dust)
		{
			EXPECT_NEAR(puff->scale, FixedMul(mapobjectscale, r.dust), 64) << "speed " << r.speed;
			EXPECT_EQ(puff->color, 40);
		}
		EXPECT_EQ(OfType(MT_ITEM_DEBRIS_CLOUD_SPAWNER).size(), 1u);
		for (mobj_t *mo : LiveObjects())
			if (mo->type != MT_PLAYER)
				P_RemoveMobj(mo);
	}
	mobj_t *ringbox = Box(200);
	P_SetScale(ringbox, mapobjectscale);
	Obj_SpawnItemDebrisEffects(ringbox, nullptr);
	for (const mobj_t *piece : OfType(MT_ITEM_DEBRIS))
	{
		EXPECT_EQ(piece->color, 1) << "a ring box's pieces are white";
		EXPECT_TRUE(piece->colorized);
	}
}

// A large piece bounces back at its full landing speed, a small one at half;
// at the next landing either is gone.
TEST_F(ItemBoxes, DebrisBouncesOnceThenGoes)
{
	for (const int32_t kind : {0, 1})
	{
		mobj_t *piece = P_SpawnMobj(200 * U, 64 * U, 0, MT_ITEM_DEBRIS);
		piece->extravalue1 = kind;
		piece->threshold = 1;
		EXPECT_EQ(Obj_ItemDebrisBounce(piece, -8 * U), kind == 0 ? 8 * U : 4 * U);
		EXPECT_FALSE(P_MobjWasRemoved(piece));
		EXPECT_EQ(Obj_ItemDebrisBounce(piece, -4 * U), 0);
		EXPECT_TRUE(P_MobjWasRemoved(piece) || piece->health <= 0) << "kind " << kind;
	}
}

// The morph fades over 27 tics on its target, then takes a health point and
// gives the new colour; a target hit again meanwhile keeps its old colour.
TEST_F(ItemBoxes, ADropTargetMorphsItsColourUnlessHitAgain)
{
	for (const bool hitagain : {false, true})
	{
		mobj_t *target = P_SpawnMobj(200 * U, 64 * U, 0, MT_DROPTARGET);
		target->health = 4;
		target->color = 9;
		Obj_BeginDropTargetMorph(target, 48);
		const std::vector<mobj_t *> morphs = OfType(MT_DROPTARGET_MORPH);
		ASSERT_EQ(morphs.size(), 1u);
		mobj_t *morph = morphs[0];
		EXPECT_EQ(morph->color, 48);
		int tics = 0;
		while (Obj_DropTargetMorphThink(morph))
		{
			tics++;
			ASSERT_LT(tics, 100);
			if (tics == 1)
			{
				EXPECT_EQ((morph->renderflags & RF_TRANSMASK) >> RF_TRANSSHIFT, 8u) << "80% at first";
			}
			if (hitagain && tics == 10)
				target->health = 3;
		}
		EXPECT_TRUE(P_MobjWasRemoved(morph));
		if (hitagain)
		{
			EXPECT_EQ(tics, 10);
			EXPECT_EQ(target->color, 9);
			EXPECT_EQ(target->health, 3);
		}
		else
		{
			EXPECT_EQ(tics, 26);
			EXPECT_EQ(target->color, 48);
			EXPECT_EQ(target->health, 3);
		}
		P_RemoveMobj(target);
	}
}

} // namespace unity_objects_k_obj_itembox_test
