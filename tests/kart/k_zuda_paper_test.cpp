// Paper items: random results, several items of one result, power-ups, the
// throw and the drop from a zuda.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/g_game.h"
#include "kart/k_roulette.h"
#include "kart/k_zuda_items.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "items_fixture.h"
#include "support/scoped_value.h"
#include "support/test_world.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_paper_test
{

namespace
{
// The item odds for the length of a test.
using Odds = yrvo::test::Scoped<int32_t (*)(int32_t, int32_t)>;

class PaperItems : public ItemTest
{
protected:
	// The item argument is 0, which leaves the choice to a roll over the column's odds.
	mobj_t *Random(int32_t column) { return K_CreatePaperItem(10 * U, 20 * U, 0, ANGLE_90, 1, 0, column); }
	// The icon backdrops: overlays on floating items (the kart's trick indicator has one of its own).
	static std::size_t Backdrops()
	{
		std::size_t n = 0;
		for (const mobj_t *overlay : All(MT_OVERLAY))
			n += overlay->target && overlay->target->type == MT_FLOATINGITEM;
		return n;
	}
};

TEST_F(PaperItems, ARandomResultOfSeveralItemsMakesOneEach)
{
	struct Case
	{
		int32_t result;
		itemkind_t kind;
		size_t count;
	};
	const Case cases[] = {
		{KRITEM_TRIPLEBANANA, KITEM_BANANA, 3},
		{KRITEM_QUADZEDEROVO, KITEM_ZEDEROVO, 4},
		{KITEM_RUVAZED, KITEM_RUVAZED, 5},
		{KITEM_SNEAKER, KITEM_SNEAKER, 1},
	};
	MakeState(S_ITEMBACKDROP, -1, S_ITEMBACKDROP);
	// Static, because only a lambda without captures converts to the hook's plain function
	// pointer, and such a lambda can still read a static.
	static int32_t only;
	const Odds odds(zuda_item_hooks.item_odds, [](int32_t, int32_t result) { return result == only ? 7 : 0; });
	for (const Case &c : cases)
	{
		only = c.result;
		// Items of earlier cases stay in the world, so each case looks only past the old count:
		// the second starts from 3 and must end at 7. This relies on All listing objects in spawn
		// order.
		const size_t before = All(MT_FLOATINGITEM).size();
		mobj_t *paper = Random(3);
		ASSERT_NE(paper, nullptr);
		const std::vector<mobj_t *> made = All(MT_FLOATINGITEM);
		ASSERT_EQ(made.size() - before, c.count) << c.result;
		for (size_t i = before; i < made.size(); i++)
		{
			EXPECT_EQ(made[i]->threshold, c.kind);
			// The result's number is spread over separate items worth one each, not stored as a
			// count on a single item.
			EXPECT_EQ(made[i]->movecount, 1);
			EXPECT_EQ(made[i]->x, 10 * U);
			EXPECT_EQ(made[i]->angle, ANGLE_90);
			EXPECT_TRUE(made[i]->flags & MF_NOCLIPTHING);
		}
	}
	EXPECT_EQ(Backdrops(), All(MT_FLOATINGITEM).size()) << "each with its icon backdrop";
}

TEST_F(PaperItems, TotallyRandomResultsFollowTheWeights)
{
	const Odds odds(zuda_item_hooks.item_odds,
		[](int32_t, int32_t result) { return result == 5 || result == 26 ? 1 : 0; });
	bool seen5 = false, seen26 = false;
	// With even odds, the chance that 64 rolls miss one of the two results is 2 in 2^64, so both
	// flags are as good as sure to be set.
	for (int i = 0; i < 64; i++)
	{
		const int32_t r = K_GetTotallyRandomResult(0);
		ASSERT_TRUE(r == 5 || r == 26) << r;
		(r == 5 ? seen5 : seen26) = true;
	}
	EXPECT_TRUE(seen5 && seen26);
	// Columns outside the table, weights that overflow and all-zero weights give -1.
	EXPECT_EQ(K_GetTotallyRandomResult(-1), -1);
	EXPECT_EQ(K_GetTotallyRandomResult(8), -1);
	// Two of these weights add up to 2147483646 and still fit an int32_t; the third overflows the
	// sum. The guard made above still puts the first hook back at the end of the test.
	zuda_item_hooks.item_odds = [](int32_t, int32_t) { return INT32_MAX / 2; };
	EXPECT_EQ(K_GetTotallyRandomResult(0), -1);
	// The hook takes a column and a result, so the four-argument odds function needs this wrapper.
	zuda_item_hooks.item_odds = [](int32_t column, int32_t result) {
		return K_ZudaGetItemOdds(nullptr, nullptr, column, result);
	};
	const int32_t leader = K_GetTotallyRandomResult(0);
	EXPECT_GT(K_ZudaGetItemOdds(nullptr, nullptr, 0, leader), 0) << "the race table's leader column gave " << leader;
	zuda_item_hooks.item_odds = nullptr;
	EXPECT_EQ(K_GetTotallyRandomResult(0), -1);
}

TEST_F(PaperItems, NoWeightGivesTheSadItemWithAMessage)
{
	const Odds odds(zuda_item_hooks.item_odds, [](int32_t, int32_t) { return 0; });
	mobj_t *paper = nullptr;
	const std::string printed = yrvo::test::Captured([&] { paper = Random(0); });
	ASSERT_NE(paper, nullptr);
	EXPECT_EQ(paper->threshold, KITEM_SAD);
	EXPECT_EQ(paper->movecount, 1);
	// The -1 in the message is what K_GetTotallyRandomResult returns when there is no weight to
	// roll on.
	EXPECT_NE(printed.find("Item roulette gave bad item (-1) :("), std::string::npos) << printed;
}

TEST_F(PaperItems, PowerUpsHaveNoBackdropAndAClosedRoundTimesThemOut)
{
	// The rule is added to the ones in force, so the rest of the gametype stays as it was.
	const yrvo::test::Scoped<uint32_t> rules(gametyperules, gametyperules | GTR_CLOSERPLAYERS);
	mobj_t *paper = K_CreatePaperItem(0, 0, 0, 0, 1, 32, 1);
	ASSERT_NE(paper, nullptr);
	EXPECT_FALSE(paper->flags & MF_NOCLIPTHING);
	EXPECT_EQ(Backdrops(), 0u);
	// 525 tics are 15 seconds at 35 tics a second.
	EXPECT_EQ(paper->fuse, 525);
	EXPECT_EQ(paper->scale, mapobjectscale / 16) << "grows from a sixteenth";
	EXPECT_EQ(paper->destscale, mapobjectscale * 3 / 2) << "to three halves";
}

TEST_F(PaperItems, DroppedItemsLeaveSidewaysAndHangFromAFlippedZuda)
{
	kart->mo->eflags |= MFE_VERTICALFLIP;
	K_DropPaperItem(kart, KITEM_BANANA, 2);
	const std::vector<mobj_t *> made = All(MT_FLOATINGITEM);
	ASSERT_EQ(made.size(), 1u);
	mobj_t *paper = made[0];
	EXPECT_EQ(paper->angle, kart->mo->angle + ANGLE_90);
	EXPECT_EQ(paper->movecount, 2);
	// The flip turns the toss around: it leaves at 3 map scales towards the ceiling's opposite,
	// hence the minus sign.
	EXPECT_EQ(paper->momz, -3 * mapobjectscale);
	EXPECT_NEAR(FixedHypot(paper->momx, paper->momy), 16 * mapobjectscale, 1024) << "the thrust's rounding";
	EXPECT_TRUE(paper->eflags & MFE_VERTICALFLIP);
	// A flung one rises by its flip.
	mobj_t *flung = K_FlingPaperItem(0, 0, 0, 0, 1, KITEM_SNEAKER, 1);
	ASSERT_NE(flung, nullptr);
	EXPECT_EQ(flung->momz, 3 * mapobjectscale);
	// A dead zuda drops nothing.
	kart->mo->health = 0;
	K_DropPaperItem(kart, KITEM_BANANA, 1);
	// The two are the banana dropped at first and the flung sneaker.
	EXPECT_EQ(All(MT_FLOATINGITEM).size(), 2u);
}

} // namespace

} // namespace unity_kart_k_zuda_paper_test
