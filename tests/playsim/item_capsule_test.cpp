// Item capsules: their icon and ten panels built on the first tic, the amount
// digits, panel colours, growth, and parts that leave with their capsule.
#include <gtest/gtest.h>

#include "behave_fixture.h"
#include "render/r_things.h"

namespace unity_playsim_item_capsule_test
{

namespace
{

// Builds capsules, lets them think, and reads their parts back through the object links. The
// capsule's tracer is its icon, the digits hang from the icon in a chain of tracers, and the
// panels form the capsule's hnext chain. These exist only after the first Think, so item, amount
// and flags must be set before it. Parts do not move when the capsule thinks: tests call
// P_ItemCapsulePartThinker for them inside InMap.
class ItemCapsule : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		for (int32_t s : {S_ITEMICON, S_ITEMCAPSULE_BOTTOM_SIDE_AIR, S_ITEMCAPSULE_BOTTOM_SIDE_GROUND,
				 S_ITEMCAPSULE_TOP_SIDE, S_INVISIBLE})
			Hold(s);
		// The top panels' offset is the difference of these two heights, 48 - 8 = 40 units;
		// changing either changes the movefactor expected further down.
		Row(MT_ITEMCAPSULE).height = 48 * U;
		Row(MT_ITEMCAPSULE_PART, MF_SCENERY | MF_NOGRAVITY).height = 8 * U;
		Row(MT_OVERLAY, MF_SCENERY | MF_NOGRAVITY | MF_NOBLOCKMAP);
	}
	mobj_t *Capsule(int32_t item, int32_t amount, int z = 0)
	{
		mobj_t *capsule = Make(MT_ITEMCAPSULE, 64, z);
		capsule->threshold = item;
		capsule->movecount = amount;
		// extravalue1 is the full scale to grow to. Setting it to the present scale keeps growth
		// out of tests that are about something else.
		capsule->extravalue1 = capsule->scale;
		Think(capsule);
		return capsule;
	}
	// The digits shown, lowest first, with their offsets in whole units.
	static std::vector<std::pair<int, int>> Digits(const mobj_t *capsule)
	{
		std::vector<std::pair<int, int>> out;
		// The first tracer is the icon and not a digit, so the walk begins one link further on.
		for (const mobj_t *d = capsule->tracer->tracer; d; d = d->tracer)
			out.push_back({static_cast<int>(d->frame & FF_FRAMEMASK), d->spritexoffset / U});
		return out;
	}
	static std::vector<mobj_t *> Panels(const mobj_t *capsule)
	{
		std::vector<mobj_t *> out;
		for (mobj_t *p = capsule->hnext; p; p = p->hnext)
			out.push_back(p);
		return out;
	}
};

using DigitList = std::vector<std::pair<int, int>>;

TEST_F(ItemCapsule, AmountDigitsShowTheCount)
{
	struct Case
	{
		int32_t item, amount;
		bool strongbox;
		DigitList digits;
	};
	// Super rings show what they are worth: an amount of 4 reads 20, or 80 in a strongbox. The
	// list starts with the ones, so 20 is 0 at offset 0 and then 2 at offset 13. A single item,
	// the SPB, the lightning shield and item 0 show no digits at all.
	const Case cases[] = {
		{KITEM_BANANA, 1, false, {}},
		{KITEM_BANANA, 3, false, {{3, 0}}},
		{KITEM_SNEAKER, 12, false, {{2, 0}, {1, 13}}},
		{KITEM_SUPERRING, 4, false, {{0, 0}, {2, 13}}},
		{KITEM_SUPERRING, 4, true, {{0, 0}, {8, 13}}},
		{KITEM_SPB, 3, false, {}},
		{KITEM_LIGHTNINGSHIELD, 3, false, {}},
		{0, 5, false, {}},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.item * 100 + c.amount);
		// Built here without Capsule, because the strongbox flag has to be set before the first
		// Think makes the digits.
		mobj_t *capsule = Make(MT_ITEMCAPSULE);
		capsule->threshold = c.item;
		capsule->movecount = c.amount;
		if (c.strongbox)
			capsule->flags2 |= MF2_STRONGBOX;
		Think(capsule);
		ASSERT_FALSE(P_MobjWasRemoved(capsule->tracer));
		EXPECT_EQ(Digits(capsule), c.digits);
		EXPECT_EQ(Panels(capsule).size(), 10u);
		for (const mobj_t *d = capsule->tracer->tracer; d; d = d->tracer)
		{
			EXPECT_EQ(d->sprite, SPR_ITMN);
			EXPECT_EQ(d->spriteyoffset, 10 * U);
		}
		P_RemoveMobj(capsule);
	}
}

TEST_F(ItemCapsule, ChangingTheAmountRefreshesTheDigitsAndDropsTheSpareOnes)
{
	mobj_t *capsule = Capsule(KITEM_SNEAKER, 12);
	// Icon, ones, tens: the tens digit is held by pointer, so that its removal can be checked once
	// the chain no longer reaches it.
	mobj_t *second = capsule->tracer->tracer->tracer;
	ASSERT_NE(second, nullptr);
	capsule->movecount = 3;
	Think(capsule);
	EXPECT_EQ(Digits(capsule), (DigitList{{3, 0}}));
	EXPECT_TRUE(P_MobjWasRemoved(second));
	// An amount of 1 needs no digit, so the last one goes too, while the icon stays and carries
	// the amount.
	capsule->movecount = 1;
	Think(capsule);
	EXPECT_EQ(Digits(capsule), DigitList{});
	EXPECT_EQ(capsule->tracer->movecount, 1);
}

TEST_F(ItemCapsule, PanelsTakeTheItemsColour)
{
	struct Case
	{
		int32_t item, override, args3;
		uint16_t color;
		uint32_t bright;
	};
	// An override wins over the item's own colour: the SPB's 78 becomes 44. The banana has no
	// colour of its own, so its panels are left plain unless args[3] gives one.
	for (const Case c : {Case{KITEM_SUPERRING, 0, 0, 36, RF_SEMIBRIGHT}, Case{KITEM_SPB, 0, 0, 78, 0},
			 Case{KITEM_BANANA, 0, 2, 79, 0}, Case{KITEM_BANANA, 0, 0, 0, 0}, Case{KITEM_SPB, 44, 0, 44, 0}})
	{
		SCOPED_TRACE(c.item);
		mobj_t *capsule = Make(MT_ITEMCAPSULE);
		capsule->threshold = c.item;
		capsule->movecount = 1;
		capsule->extravalue2 = c.override;
		capsule->args[3] = c.args3;
		Think(capsule);
		for (const mobj_t *panel : Panels(capsule))
		{
			EXPECT_EQ(panel->color, c.color);
			EXPECT_EQ(panel->colorized, c.color != 0);
			EXPECT_EQ(panel->renderflags & RF_BRIGHTMASK, c.bright);
		}
		EXPECT_EQ(capsule->renderflags & RF_BRIGHTMASK, RF_SEMIBRIGHT);
		P_RemoveMobj(capsule);
	}
}

TEST_F(ItemCapsule, CapsuleInTheAirSpinsItsPanelsWithoutTheGroundScale)
{
	mobj_t *ground = Capsule(KITEM_BANANA, 1);
	mobj_t *air = Capsule(KITEM_BANANA, 1, 40);
	for (const mobj_t *p : Panels(ground))
	{
		EXPECT_EQ(p->movedir, 0);
		const bool bottom = p->state == &states[S_ITEMCAPSULE_BOTTOM_SIDE_GROUND];
		// 0x14CCC is 1.3 in fixed point, and only bottom panels on the ground have it; the others
		// hold 0.
		EXPECT_EQ(p->extravalue1, bottom ? 0x14CCC : 0);
	}
	for (const mobj_t *p : Panels(air))
	{
		EXPECT_NE(p->movedir, 0);
		EXPECT_EQ(p->extravalue1, 0);
		EXPECT_NE(p->state, &states[S_ITEMCAPSULE_BOTTOM_SIDE_GROUND]);
	}
	EXPECT_EQ(Panels(air)[1]->movefactor, 40 * U) << "top panels sit at the capsule's top";
}

TEST_F(ItemCapsule, PartsFollowTheirCapsuleAndLeaveWithIt)
{
	mobj_t *capsule = Capsule(KITEM_BANANA, 3);
	// The parts are copied out first, since the chain starts at the capsule and cannot be walked
	// after its removal.
	std::vector<mobj_t *> parts = Panels(capsule);
	parts.push_back(capsule->tracer);
	for (mobj_t *p : parts)
		InMap([&] { P_ItemCapsulePartThinker(p); });
	EXPECT_EQ(capsule->tracer->x, capsule->x) << "the icon is centred";
	// 0x1C000 is 1.75 times the capsule's scale.
	EXPECT_EQ(capsule->tracer->scale, FixedMul(capsule->scale, 0x1C000));
	EXPECT_NE(parts[0]->y, capsule->y) << "panels stand out by their radius";
	P_RemoveMobj(capsule);
	for (mobj_t *p : parts)
	{
		InMap([&] { P_ItemCapsulePartThinker(p); });
		EXPECT_TRUE(P_MobjWasRemoved(p));
	}
}

TEST_F(ItemCapsule, CapsuleGrowsToItsFullScale)
{
	mobj_t *capsule = Make(MT_ITEMCAPSULE);
	capsule->threshold = KITEM_BANANA;
	capsule->movecount = 1;
	P_SetScale(capsule, U / 2);
	capsule->extravalue1 = U;
	capsule->scalespeed = U / 3;
	Think(capsule);
	EXPECT_EQ(capsule->scale, U / 2 + U / 3);
	// From 1/2 the first step reaches 5/6; a second full third would give 7/6, so the scale is
	// held at 1.
	Think(capsule);
	EXPECT_EQ(capsule->scale, U) << "the last step stops at full size";
}

TEST_F(ItemCapsule, BrokenPartBlinksOutItsFuse)
{
	mobj_t *capsule = Capsule(KITEM_BANANA, 1);
	mobj_t *panel = capsule->hnext;
	// Counts 3 to 2 hidden, 2 to 1 shown, and is removed as it reaches 0.
	panel->fuse = 3;
	InMap([&] { P_ItemCapsulePartThinker(panel); });
	EXPECT_TRUE(panel->renderflags & RF_DONTDRAW);
	InMap([&] { P_ItemCapsulePartThinker(panel); });
	EXPECT_FALSE(panel->renderflags & RF_DONTDRAW);
	InMap([&] { P_ItemCapsulePartThinker(panel); });
	EXPECT_TRUE(P_MobjWasRemoved(panel));
}

} // namespace

} // namespace unity_playsim_item_capsule_test
