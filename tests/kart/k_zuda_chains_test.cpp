// Thrown items (arc heights, drops behind, missile speeds, punted mines) and
// the held chains: dropping, repairing, stripping and a chain closed into a ring.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/calltrace.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "info/info.h"
#include "playsim/p_inter.h"
#include "playsim/p_mobj.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "items_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_chains_test
{

namespace
{

// Chains are built by hand here, so a test can choose how many objects hang out apart from how
// many items are in stock.
class ItemChains : public ItemTest
{
protected:
	// A held chain of count objects of type behind the zuda, spaced 40 units back.
	std::vector<mobj_t *> Hold(itemkind_t item, mobjtype_t type, int32_t count, int32_t amount = -1)
	{
		kart->itemtype = item;
		// Without an amount the stock equals the objects hanging out. The mine tests pass a larger
		// one: one mine out, two or three held.
		kart->itemamount = amount < 0 ? count : amount;
		K_SetItemOut(kart);
		std::vector<mobj_t *> chain;
		mobj_t *prev = kart->mo;
		for (int32_t i = 1; i <= count; i++)
		{
			mobj_t *mo = P_SpawnMobj(kart->mo->x - 40 * i * U, kart->mo->y, kart->mo->z, type);
			// Positions in the chain count from 1 at the object nearest the zuda. The repair after
			// a death has to close the gaps in this numbering.
			mo->movedir = i;
			mo->lastlook = i;
			P_SetTarget2(&mo->target, kart->mo);
			P_SetTarget2(&mo->hprev, prev);
			// The chain is linked both ways and starts at the kart's own object: kart->mo->hnext
			// is the first item, and that item's hprev is the kart.
			P_SetTarget2(&prev->hnext, mo);
			chain.push_back(prev = mo);
		}
		return chain;
	}
	// Speed along the ground only; momz is left out.
	fixed16_t Speed(const mobj_t *mo) const { return FixedHypot(mo->momx, mo->momy); }
};

TEST_F(ItemChains, LobbedItemsRiseByTheirThrowDirection)
{
	struct Case
	{
		zudaitemobj_t kind;
		int32_t altthrow;
		int8_t throwdir;
		fixed16_t rise; // map units; 0: dropped behind
	};
	// With altthrow 0 a neutral stick drops the item. With 1 or 2 it lobs at 30 and forward at 40,
	// and the two differ backward: the mine is dropped, while the sink is still lobbed at 30.
	const Case cases[] = {
		{ZITEM_BANANA, 0, 1, 30}, // forward
		{ZITEM_BANANA, 0, 0, 0},  // the default, behind
		{ZITEM_SINK, 2, 1, 40},   // a sink thrown forward goes further
		{ZITEM_SINK, 2, 0, 30},
		{ZITEM_SINK, 2, -1, 30},
		{ZITEM_SSMINE, 1, 1, 40},
		{ZITEM_SSMINE, 1, 0, 30},
		{ZITEM_SSMINE, 1, -1, 0},
	};
	for (const Case &c : cases)
	{
		kart->throwdir = c.throwdir;
		mobj_t *item = K_ThrowZudaItem(kart, false, c.kind, -1, c.altthrow, 0);
		ASSERT_NE(item, nullptr);
		EXPECT_EQ(item->type, K_ItemType(c.kind));
		// The rise is a plain number and mapobjectscale a fixed-point one, so 30 becomes a climb
		// of 30 units a tic at the map's scale.
		EXPECT_EQ(item->momz, c.rise * mapobjectscale) << c.kind << " " << int(c.throwdir);
		EXPECT_EQ(item->target, kart->mo);
		EXPECT_EQ(item->threshold, 10);
		if (c.rise == 0)
		{
			// The kart faces east, so behind it means a smaller x.
			EXPECT_LT(item->x, kart->mo->x) << "behind the zuda";
		}
		P_RemoveMobj(item);
	}
}

TEST_F(ItemChains, AnItemDroppedBehindGoesWhereTheLastOfTheChainHangs)
{
	std::vector<mobj_t *> chain = Hold(KITEM_BANANA, MT_BANANA_SHIELD, 3);
	// The last banana is moved 20 units out of line. A drop worked out from the kart's position
	// and facing alone would then miss it in y.
	P_MoveOrigin(chain[2], chain[2]->x, chain[2]->y + 20 * U, chain[2]->z);
	kart->throwdir = 0;
	mobj_t *banana = K_ThrowZudaItem(kart, false, ZITEM_BANANA, -1, 0, 0);
	ASSERT_NE(banana, nullptr);
	EXPECT_EQ(banana->x, chain[2]->x);
	EXPECT_EQ(banana->y, chain[2]->y);
}

TEST_F(ItemChains, AZederovoThrownBackFliesAtAQuarterOfItsSpeed)
{
	// Both are thrown from a kart that does not move, so the two speeds differ by the throw
	// direction alone.
	kart->throwdir = 1;
	mobj_t *ahead = K_ThrowZudaItem(kart, true, ZITEM_ZEDEROVO, 1, 0, 0);
	kart->throwdir = -1;
	mobj_t *back = K_ThrowZudaItem(kart, true, ZITEM_ZEDEROVO, 1, 0, 0);
	ASSERT_NE(ahead, nullptr);
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(ahead->angle, kart->mo->angle);
	// The launch takes 45 degrees off the half turn, which leaves 135 degrees from the kart's
	// facing.
	EXPECT_EQ(back->angle, kart->mo->angle + ANGLE_180 - ANGLE_45) << "its launch turns it to curve back";
	EXPECT_NEAR(Speed(back), Speed(ahead) / 4, 2);
	EXPECT_EQ(Speed(ahead), FixedMul(mobjinfo[MT_ZEDEROVO].speed, mapobjectscale));
}

TEST_F(ItemChains, AMissileFromAFastZudaOutrunsIt)
{
	const fixed16_t base = FixedMul(mobjinfo[MT_RIDU].speed, mapobjectscale);
	// Read before the kart rolls, as the measure for a speed well beyond what it reaches by
	// itself.
	const fixed16_t top = K_GetZudaSpeed(kart, false, true);
	Roll(2 * top);
	kart->throwdir = 1;
	mobj_t *ridu = K_ThrowZudaItem(kart, true, ZITEM_RIDU, 1, 0, 0);
	ASSERT_NE(ridu, nullptr);
	// The Ridu must fly at no less than twice its own map-scaled speed plus the kart's speed of 2
	// * top. The 4 allows for rounding.
	EXPECT_GE(Speed(ridu), 2 * base + 2 * top - 4);
	EXPECT_GT(ridu->movefactor, 0) << "its launch set its top speed";
}

TEST_F(ItemChains, APuntedHeldMineLeavesOneFewerAndNoneOut)
{
	// One mine hangs out while two are in stock, so one has to be left after the punt.
	std::vector<mobj_t *> chain = Hold(KITEM_MINE, MT_SSMINE_SHIELD, 1, 2);
	mobj_t *punter = P_SpawnMobj(kart->mo->x + 64 * U, kart->mo->y, kart->mo->z, MT_THOK);
	K_PuntMine(chain[0], punter);
	EXPECT_TRUE(P_MobjWasRemoved(chain[0])) << "a free mine takes its place and flies";
	EXPECT_EQ(kart->itemamount, 1);
	EXPECT_EQ(kart->itemtype, KITEM_MINE);
	// The mine that is left is in stock only and no longer hangs behind the zuda, so the out flag
	// has to go together with the chain.
	EXPECT_FALSE(kart->itemflags & IF_ITEMOUT);
	EXPECT_EQ(kart->mo->hnext, nullptr);
}

TEST_F(ItemChains, ThreeBananasDroppedStayWhereTheyHung)
{
	std::vector<mobj_t *> chain = Hold(KITEM_BANANA, MT_BANANA_SHIELD, 3);
	std::vector<fixed16_t> xs;
	// Copied before the drop, because dropping replaces the held objects with new ones of the free
	// type.
	for (const mobj_t *mo : chain)
		xs.push_back(mo->x);
	K_DropHnextList(kart);
	std::vector<fixed16_t> dropped;
	for (const mobj_t *mo : All(MT_BANANA))
	{
		dropped.push_back(mo->x);
		EXPECT_EQ(mo->threshold, 10);
		EXPECT_EQ(mo->target, kart->mo);
		// With this flag still set the banana would lie on the track and pass through other
		// objects.
		EXPECT_FALSE(mo->flags & MF_NOCLIPTHING);
	}
	// Comparing the lists checks the order as well as the places: the bananas must be listed from
	// the nearest to the farthest.
	EXPECT_EQ(dropped, xs);
	EXPECT_TRUE(All(MT_BANANA_SHIELD).empty());
	EXPECT_EQ(kart->itemtype, KITEM_NONE);
	EXPECT_EQ(kart->itemamount, 0);
	EXPECT_FALSE(kart->itemflags & IF_ITEMOUT);
	EXPECT_EQ(kart->mo->hnext, nullptr);
}

TEST_F(ItemChains, OneOfTwoMinesDroppedLeavesTheOtherHeldNotOut)
{
	Hold(KITEM_MINE, MT_SSMINE_SHIELD, 1, 2);
	K_DropHnextList(kart);
	EXPECT_EQ(All(MT_SSMINE).size(), 1u);
	EXPECT_EQ(kart->itemtype, KITEM_MINE);
	EXPECT_EQ(kart->itemamount, 1);
	EXPECT_FALSE(kart->itemflags & IF_ITEMOUT);
	// A later step of the player's tic, run to show that an empty chain does not cost the zuda the
	// mine still in stock.
	K_ZudaPlayerAfterThink(kart);
	EXPECT_EQ(kart->itemamount, 1) << "the after-think keeps the mine";
}

TEST_F(ItemChains, DroppedOrbitersAreFlungOut)
{
	Hold(KITEM_RIDU, MT_RIDU_SHIELD, 2);
	K_DropHnextList(kart);
	ASSERT_EQ(All(MT_RIDU).size(), 2u);
	// Orbiters do not stay where they hung as bananas do: each becomes a Ridu with a limited life
	// and a small upward push of 3 units at map scale.
	for (const mobj_t *ridu : All(MT_RIDU))
	{
		EXPECT_EQ(ridu->fuse, 280);
		EXPECT_EQ(ridu->movecount, 2);
		EXPECT_TRUE(ridu->flags2 & MF2_AMBUSH);
		EXPECT_EQ(ridu->momz, 3 * mapobjectscale);
	}
}

TEST_F(ItemChains, ATopRiderKeepsChainAndItems)
{
	// The top shield decides this case: the same call that empties the other chains must leave
	// chain, stock and out flag as they were.
	kart->curshield = KSHIELD_TOP;
	std::vector<mobj_t *> chain = Hold(KITEM_GARDENTOP, MT_GARDENTOP, 1);
	K_DropHnextList(kart);
	EXPECT_FALSE(P_MobjWasRemoved(chain[0]));
	EXPECT_EQ(kart->mo->hnext, chain[0]);
	EXPECT_EQ(kart->itemtype, KITEM_GARDENTOP);
	EXPECT_EQ(kart->itemamount, 1);
	EXPECT_TRUE(kart->itemflags & IF_ITEMOUT);
}

TEST_F(ItemChains, ADestroyedOrbiterLeavesTheRestRenumbered)
{
	std::vector<mobj_t *> chain = Hold(KITEM_ZEDEROVO, MT_ZEDEROVO_SHIELD, 3);
	// The front orbiter dies, so the two behind it move up from places 2 and 3 to 1 and 2, and the
	// link between kart and chain is joined again in both directions.
	P_KillMobj(chain[0], nullptr, nullptr, 0);
	EXPECT_EQ(kart->itemamount, 2);
	EXPECT_EQ(chain[1]->movedir, 1);
	EXPECT_EQ(chain[2]->movedir, 2);
	EXPECT_EQ(kart->mo->hnext, chain[1]);
	EXPECT_EQ(chain[1]->hprev, kart->mo);
}

// An orbiter that dies beside one already dying is trimmed off the chain by the repair, inside its own death: the
// death stops there, with the owner let go.
TEST_F(ItemChains, AnOrbiterTrimmedByItsOwnRepairEndsItsDeathThere)
{
	std::vector<mobj_t *> chain = Hold(KITEM_ZEDEROVO, MT_ZEDEROVO_SHIELD, 3);
	// Marked as dying by hand and left in the chain, so the repair that starts with the last
	// orbiter's death meets a second gap.
	chain[1]->health = 0;
	P_KillMobj(chain[2], nullptr, nullptr, 0);
	EXPECT_TRUE(P_MobjWasRemoved(chain[2]));
	// Only the orbiter that was killed is taken off the stock, 3 - 1 = 2. The one with its health
	// set to 0 by hand costs nothing here.
	EXPECT_EQ(kart->itemamount, 2);
	EXPECT_FALSE(P_MobjWasRemoved(chain[0]));
}

TEST_F(ItemChains, TheHeldCountTrimsTheChain)
{
	std::vector<mobj_t *> chain = Hold(KITEM_BANANA, MT_BANANA_SHIELD, 3);
	// Only the stock changes here, and the chain still has three objects until the update compares
	// the two and removes those beyond the first.
	kart->itemamount = 1;
	K_UpdateHnextList(kart, false);
	EXPECT_FALSE(P_MobjWasRemoved(chain[0]));
	EXPECT_TRUE(P_MobjWasRemoved(chain[1]));
	EXPECT_TRUE(P_MobjWasRemoved(chain[2]));
	// With true the update clears the chain completely, although the stock still stands at 1.
	K_UpdateHnextList(kart, true);
	EXPECT_TRUE(P_MobjWasRemoved(chain[0]));
	EXPECT_EQ(kart->mo->hnext, nullptr);
}

TEST_F(ItemChains, StrippingLeavesABolzanRouletteRunning)
{
	Hold(KITEM_BANANA, MT_BANANA_SHIELD, 2);
	kart->roulette.active = 1;
	kart->roulette.bolzan = true;
	K_StripItems(kart);
	EXPECT_EQ(kart->roulette.active, 1);
	EXPECT_EQ(kart->itemtype, KITEM_NONE);
	EXPECT_TRUE(All(MT_BANANA_SHIELD).empty());
	// Nothing but this mark changes before the second strip, so it alone kept the roulette running
	// through the first.
	kart->roulette.bolzan = false;
	K_StripItems(kart);
	EXPECT_EQ(kart->roulette.active, 0);
}

TEST_F(ItemChains, DroppingItemsMakesAPaperItemOfTheRest)
{
	// The three mines split up: the one hanging out becomes a free mine, and the other two become
	// a single paper item with the kind in threshold and the amount in movecount.
	Hold(KITEM_MINE, MT_SSMINE_SHIELD, 1, 3);
	K_DropItems(kart);
	EXPECT_EQ(All(MT_SSMINE).size(), 1u);
	const std::vector<mobj_t *> paper = All(MT_FLOATINGITEM);
	ASSERT_EQ(paper.size(), 1u);
	EXPECT_EQ(paper[0]->threshold, KITEM_MINE);
	EXPECT_EQ(paper[0]->movecount, 2);
	EXPECT_EQ(kart->itemamount, 0);
}

TEST_F(ItemChains, ChainWalksEndOnACircularChain)
{
	std::vector<mobj_t *> chain = Hold(KITEM_BANANA, MT_BANANA_SHIELD, 3);
	// The last banana leads back to the first, so a walk that follows hnext until it finds null
	// would never end. Exactly three bananas below mean that none was dropped twice.
	P_SetTarget2(&chain[2]->hnext, chain[0]);
	K_DropHnextList(kart);
	EXPECT_EQ(All(MT_BANANA).size(), 3u);
	chain = Hold(KITEM_ZEDEROVO, MT_ZEDEROVO_SHIELD, 3);
	// This loop closes on the second orbiter and leaves the first outside it, so waiting to meet
	// the first object again would not end a walk either.
	P_SetTarget2(&chain[2]->hnext, chain[1]);
	P_KillMobj(chain[0], nullptr, nullptr, 0);
	EXPECT_EQ(kart->itemamount, 2);
	K_StripItems(kart);
	EXPECT_TRUE(P_MobjWasRemoved(chain[1]));
	EXPECT_TRUE(P_MobjWasRemoved(chain[2]));
}

TEST_F(ItemChains, RocketSneakersFlyOff)
{
	std::vector<mobj_t *> chain = Hold(KITEM_ROCKETSNEAKER, MT_ROCKETSNEAKER, 2);
	kart->rocketsneakertimer = 300;
	K_DropRocketSneaker(kart);
	EXPECT_EQ(kart->rocketsneakertimer, 0);
	EXPECT_EQ(kart->mo->hnext, nullptr);
	// The shoes are let go, not removed: the same objects live on, marked through extravalue2 and
	// moving at more than 15 units a tic.
	for (const mobj_t *shoe : chain)
	{
		EXPECT_EQ(shoe->extravalue2, 1);
		EXPECT_GT(Speed(shoe), 15 * U);
	}
}

TEST_F(ItemChains, TheRiduChasesThePlayerAheadWithinItsAngle)
{
	gametyperules |= GTR_CIRCUIT;
	player_t *other = AddPlayer(1, 200, 64);
	kart->position = 2;
	other->position = 1;
	mobj_t *ridu = P_SpawnMobj(kart->mo->x, kart->mo->y, kart->mo->z, MT_RIDU);
	struct Case
	{
		binangle_t facing;
		uint8_t position;
		bool found;
	};
	// Each refused case differs from the accepted one in a single value, first the Ridu's facing
	// and then the other player's position, so each condition is tested by itself.
	const Case cases[] = {
		{0, 1, true},          // ahead, in front
		{ANGLE_180, 1, false}, // behind the Ridu's angle range
		{0, 3, false},         // last place: the owner is already ahead
	};
	for (const Case &c : cases)
	{
		ridu->angle = c.facing;
		other->position = c.position;
		// The last argument is the angle range. The other player stands due east, so facing 0
		// looks straight at them and ANGLE_180 straight away.
		EXPECT_EQ(K_FindRiduTarget(ridu, kart, ANGLE_45), c.found ? other->mo : nullptr)
			<< c.facing << " " << int(c.position);
	}
}

TEST_F(ItemChains, ABolzanBombCannotBounceStraightBack)
{
	player_t *other = AddPlayer(1, 200, 64);
	// The time left differs from 210, so the check below shows that the receiver gets a full new
	// countdown and not the remaining 100.
	kart->bolzanexplode = 100;
	other->itemtype = KITEM_SNEAKER;
	other->itemamount = 2;
	K_BolzanTransfer(kart, other);
	EXPECT_EQ(other->bolzanexplode, 210);
	// Blame holds the giver's player number, here 0 for the kart. The giver's own goes back to -1,
	// which stands for nobody.
	EXPECT_EQ(other->bolzanblame, 0);
	EXPECT_EQ(other->itemamount, 0) << "its items are knocked out";
	const std::vector<mobj_t *> paper = All(MT_FLOATINGITEM);
	ASSERT_EQ(paper.size(), 1u);
	EXPECT_EQ(paper[0]->threshold, KITEM_SNEAKER);
	EXPECT_EQ(paper[0]->movecount, 2);
	EXPECT_EQ(kart->bolzanexplode, 0);
	EXPECT_EQ(kart->bolzanblame, -1);
	EXPECT_EQ(kart->bolzantransferdelay, 25);
	EXPECT_EQ(other->bolzantransferdelay, 15);
	EXPECT_EQ(kart->mo->hitlag, 5);
	// Three attempts to pass the bomb back follow. The first meets both delays, the second only
	// the one left on the player who now holds the bomb, and the third none. Either delay is
	// enough to stop the transfer.
	K_BolzanTransfer(other, kart);
	EXPECT_EQ(kart->bolzanexplode, 0) << "the giver waits";
	kart->bolzantransferdelay = 0;
	K_BolzanTransfer(other, kart);
	EXPECT_EQ(kart->bolzanexplode, 0) << "and so does the receiver";
	other->bolzantransferdelay = 0;
	K_BolzanTransfer(other, kart);
	EXPECT_EQ(kart->bolzanexplode, 210);
}

// The bomb's blast stands twice the zuda's height on its floor side (the ceiling side upside down), its source the
// player who passed it on.
TEST_F(ItemChains, ABolzanBlastStandsOnTheZudaAndBlamesTheGiver)
{
	player_t *other = AddPlayer(1, 200, 64);
	for (const bool flipped : {false, true})
	{
		kart->mo->eflags = flipped ? MFE_VERTICALFLIP : 0;
		// The upside-down case also passes no giver, so it covers a blast without a source as
		// well.
		K_SpawnBolzanExplosion(kart, flipped ? nullptr : other);
		const std::vector<mobj_t *> blasts = All(MT_SPBEXPLOSION);
		ASSERT_EQ(blasts.size(), 1u) << flipped;
		mobj_t *blast = blasts[0];
		EXPECT_EQ(blast->height, 2 * kart->mo->height);
		// The blast is twice as tall as the zuda, so only one side can line up: the bases normally
		// and the tops when upside down, where z + height is compared.
		EXPECT_EQ(flipped ? blast->z + blast->height : blast->z,
			flipped ? kart->mo->z + kart->mo->height : kart->mo->z);
		EXPECT_EQ(blast->threshold, 5);
		EXPECT_EQ(blast->tracer, kart->mo);
		EXPECT_EQ(blast->target, flipped ? nullptr : other->mo);
		// The next round expects exactly one blast in the world.
		P_RemoveMobj(blast);
	}
}

TEST_F(ItemChains, TireGreaseSpawnsOnlyWhenItStarts)
{
	K_SetTireGrease(kart, 70);
	EXPECT_EQ(kart->tiregrease, 70);
	ASSERT_EQ(All(MT_TIREGREASE).size(), 2u);
	// The pair is told apart by extravalue1, which is 1 on the second.
	EXPECT_EQ(All(MT_TIREGREASE)[1]->extravalue1, 1);
	EXPECT_EQ(All(MT_TIREGREASE)[0]->target, kart->mo);
	// Grease is already running, so this call only changes the time: 200 replaces 70, and the two
	// objects stay the only ones.
	K_SetTireGrease(kart, 200);
	EXPECT_EQ(kart->tiregrease, 200);
	EXPECT_EQ(All(MT_TIREGREASE).size(), 2u);
}

TEST_F(ItemChains, WhoMayPunt)
{
	EXPECT_FALSE(K_PlayerCanPunt(kart));
	kart->invincibilitytimer = 1;
	EXPECT_TRUE(K_PlayerCanPunt(kart));
	kart->invincibilitytimer = 0;
	kart->tripwirepass = TRIPPASS_POWER;
	// The tripwire pass alone is not enough, the kart must also reach this speed, and reaching it
	// exactly counts.
	Roll(K_PlayerTripwireSpeedThreshold(kart));
	EXPECT_TRUE(K_PlayerCanPunt(kart)) << "at the tripwire speed";
	// Slower by the smallest fixed-point step while the pass stays set, which pins the limit to
	// the exact value.
	Roll(kart->speed - 1);
	EXPECT_FALSE(K_PlayerCanPunt(kart));
}

TEST_F(ItemChains, ASelfPropelledBombIsInPlayHeldOrFlying)
{
	EXPECT_FALSE(K_IsSPBInGame());
	kart->itemtype = KITEM_SPB;
	EXPECT_TRUE(K_IsSPBInGame()) << "held";
	kart->itemtype = KITEM_NONE;
	mobj_t *spb = P_SpawnMobj(0, 0, 0, MT_SPB);
	// A flying bomb counts only if its type is one the tracker follows, so the expected answer is
	// taken from there instead of being fixed as true.
	EXPECT_EQ(K_IsSPBInGame(), P_IsTrackerType(MT_SPB)) << "flying";
	P_RemoveMobj(spb);
	EXPECT_FALSE(K_IsSPBInGame());
}

TEST_F(ItemChains, APickupComesBackLater)
{
	mobj_t *box = P_SpawnMobj(0, 0, 0, MT_RING);
	mobj_t *punted = P_SpawnMobj(0, 0, 0, MT_RING);
	// The punted object stands in for the box it came from. The return time has to be written to
	// the box through this reference, not to the copy that flew off.
	P_SetTarget2(&punted->punt_ref, box);
	yrvo::test::AtLevelTime(100);
	K_MakeObjectReappear(punted);
	// Level time 100 plus a wait of 1050 tics.
	EXPECT_EQ(box->reappear, 1150);
	EXPECT_EQ(punted->reappear, 0);
}

TEST_F(ItemChains, DirectionalInfluenceBendsTheMomentumAndKeepsTheSpeed)
{
	Roll(20 * U); // east, facing east
	kart->cmd.throwdir = 0;
	kart->cmd.turning = -800; // the stick's side axis is the negated turning
	K_HandleDirectionalInfluence(kart);
	EXPECT_EQ(kart->justdi, 30);
	EXPECT_GT(kart->mo->momy, U) << "bent toward the stick";
	EXPECT_GT(kart->mo->momx, 0);
	// Only the direction may change. The tolerance of 64 is about a thousandth of one unit and
	// covers rounding.
	EXPECT_NEAR(FixedHypot(kart->mo->momx, kart->mo->momy), 20 * U, 64);
	const fixed16_t bent = kart->mo->momy;
	// Sends the kart due east again at the same speed, because the last call bent its path and the
	// two bends must start alike to be compared.
	Roll(20 * U);
	kart->tumblebounces = 1;
	K_HandleDirectionalInfluence(kart);
	EXPECT_GT(kart->mo->momy, bent) << "three times as much while tumbling";
	Roll(20 * U);
	// The kart is still tumbling, so this also shows that the stronger bend does nothing without a
	// stick direction.
	kart->cmd.turning = 0;
	K_HandleDirectionalInfluence(kart);
	EXPECT_EQ(kart->mo->momy, 0) << "no stick, no change";
}

} // namespace

namespace
{

// A plane through the three points, in whole units.
pslope_t *Plane(const vector3_t &a, const vector3_t &b, const vector3_t &c)
{
	// Turns whole map units into fixed point, so that the planes below can be written with small
	// numbers.
	auto units = [](const vector3_t &v) { return vector3_t{v.x * U, v.y * U, v.z * U}; };
	pslope_t *slope = P_AddSlope(0);
	P_ReconfigureViaVertexes(slope, units(a), units(b), units(c));
	return slope;
}

// Room 0 with a floor rising east, a ceiling falling north and one 3D floor
// whose top rises north; an object that tilts stands at (32, 64).
class BananaSlope : public ItemTest
{
protected:
	void SetUp() override
	{
		ItemTest::SetUp();
		// At (32, 64), where the object stands, the three planes give whole heights: the floor
		// rises 16 over 64 units and is at 8, the ceiling has fallen from 120 to 104, and the
		// raised plane has climbed from 24 to 40. The cases rely on these heights.
		floor = Plane({0, 0, 0}, {0, 64, 0}, {64, 0, 16});
		ceiling = Plane({0, 0, 120}, {64, 0, 120}, {0, 64, 104});
		raised = Plane({0, 0, 24}, {64, 0, 24}, {0, 64, 40});
		room().f_slope = floor;
		room().c_slope = ceiling;
		// The 3D floor reads its heights and slopes through pointers to the fixture's members, so
		// a case changes it by writing to top, bottom or topslope.
		rover.topheight = &top;
		rover.bottomheight = &bottom;
		rover.t_slope = &topslope;
		rover.b_slope = &bottomslope;
		rover.target = &room();
		banana = Spawn(32, 64, 8);
		banana->flags |= MF_SLOPE;
		// A second object with the same flag, used only to work out expected tilts, so that
		// computing them never touches the one under test.
		reference = Spawn(32, 64, 8);
		reference->flags |= MF_SLOPE;
	}
	void TearDown() override
	{
		// The sectors are not part of the fixture, but rover is and ends with it. The room must
		// let go of it and of the slopes before the base class tears down.
		room().ffloors = nullptr;
		room().f_slope = room().c_slope = nullptr;
		ItemTest::TearDown();
	}
	static sector_t &room() { return sectors[0]; }
	// The tilt the object takes lying in the plane.
	std::pair<binangle_t, binangle_t> TiltOf(const pslope_t *slope)
	{
		// The expected tilt comes from the engine's own conversion, so these tests check which
		// plane is chosen and not the arithmetic of the tilt. A null slope gives the level pose.
		P_SetPitchRollFromSlope(reference, slope);
		return {reference->pitch, reference->roll};
	}

	pslope_t *floor = nullptr, *ceiling = nullptr, *raised = nullptr;
	ffloor_t rover{};
	fixed16_t top = 0, bottom = 0;
	pslope_t *topslope = nullptr, *bottomslope = nullptr;
	mobj_t *banana = nullptr, *reference = nullptr;
};

TEST_F(BananaSlope, TheObjectLiesInThePlaneItRestsOn)
{
	// The values index the planes array below, so both must keep the same order, with LEVEL
	// picking the null slope.
	enum Want
	{
		FLOOR,
		CEILING,
		RAISED,
		LEVEL
	};
	constexpr uint32_t kSolid = FOF_EXISTS | FOF_SOLID;
	struct Case
	{
		const char *what;
		uint32_t fofflags; // 0: no 3D floor
		int top, bottom;   // the 3D floor's planes; unless flat its top is the plane 40 high here
		bool flat, flip, player;
		int z; // the object's base, 32 high
		Want want;
	};
	// The object is 32 high. With its base at 8 its top is at 40, level with the 3D floor's top,
	// while the base is 32 below it, so that floor counts as overhead. Quicksand from 0 to 40
	// levels an object whose base is at 20 but not one at 50.
	const Case cases[] = {
		{"on the sloped floor", 0, 0, 0, false, false, false, 8, FLOOR},
		{"upside down: the ceiling", 0, 0, 0, false, true, false, 80, CEILING},
		{"on a solid 3D floor's top", kSolid, 40, 30, false, false, false, 40, RAISED},
		{"under a solid 3D floor: its top is nearer the object's top", kSolid, 40, 30, false, false, false, 8, FLOOR},
		{"a 3D floor below the floor is no floor", kSolid, -4, -8, true, false, false, 8, FLOOR},
		{"on a flat 3D floor", kSolid, 40, 30, true, false, false, 40, LEVEL},
		{"upside down under a flat 3D floor's bottom", kSolid, 100, 96, true, true, false, 62, LEVEL},
		{"a 3D floor that stops only players: an item", FOF_EXISTS | FOF_BLOCKPLAYER, 40, 30, false, false, false, 40,
			FLOOR},
		{"a 3D floor that stops only players: a player", FOF_EXISTS | FOF_BLOCKPLAYER, 40, 30, false, false, true, 40,
			RAISED},
		{"a swimmable 3D floor", kSolid | FOF_SWIMMABLE, 40, 30, false, false, false, 40, FLOOR},
		{"a 3D floor that does not exist", FOF_SOLID, 40, 30, false, false, false, 40, FLOOR},
		{"sunk in quicksand", FOF_EXISTS | FOF_QUICKSAND, 40, 0, false, false, false, 20, LEVEL},
		{"above quicksand", FOF_EXISTS | FOF_QUICKSAND, 40, 0, false, false, false, 50, FLOOR},
	};
	const pslope_t *const planes[] = {floor, ceiling, raised, nullptr};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.what);
		rover.fofflags = c.fofflags;
		top = c.top * U;
		bottom = c.bottom * U;
		topslope = c.flat ? nullptr : raised;
		room().ffloors = c.fofflags ? &rover : nullptr;
		// A steep tilt that none of the planes gives, so a call that changed nothing could not
		// pass, not even where the result should be level.
		banana->pitch = banana->roll = ANGLE_90; // a tilt left from before
		// The case's height goes in as an argument only. The object itself stays where SetUp put
		// it.
		K_CalculateBananaSlope(banana, banana->x, banana->y, c.z * U, banana->radius, 32 * U, c.flip, c.player);
		const auto [pitch, roll] = TiltOf(planes[c.want]);
		EXPECT_EQ(banana->pitch, pitch);
		EXPECT_EQ(banana->roll, roll);
		if (c.want != LEVEL)
		{
			// Guards the comparison: if the plane gave no tilt, the case could not tell it from
			// level ground.
			EXPECT_NE(pitch | roll, 0u) << "the case's plane is tilted";
		}
	}
}

TEST_F(BananaSlope, FlatGroundLevelsTheObjectOut)
{
	room().f_slope = nullptr;
	// Without a slope there is nothing to copy a tilt from, so the old one must be cleared and not
	// just left.
	banana->pitch = banana->roll = ANGLE_90;
	K_CalculateBananaSlope(banana, banana->x, banana->y, 0, banana->radius, 32 * U, false, false);
	EXPECT_EQ(banana->pitch, 0u);
	EXPECT_EQ(banana->roll, 0u);
}

TEST_F(BananaSlope, ThePlaneIsTheOneUnderThePointAsked)
{
	// (160, 64) lies in room 1, whose floor is flat: the object is levelled
	// though it stands over the slope.
	banana->pitch = ANGLE_90;
	K_CalculateBananaSlope(banana, 160 * U, 64 * U, 0, banana->radius, 32 * U, false, false);
	EXPECT_EQ(banana->pitch, 0u);
	// The same object, now asked about its own spot, takes the floor's tilt again. The level
	// result before it therefore came from the point passed in.
	K_CalculateBananaSlope(banana, banana->x, banana->y, 8 * U, banana->radius, 32 * U, false, false);
	EXPECT_EQ(banana->pitch, TiltOf(floor).first);
}

} // namespace

} // namespace unity_kart_k_zuda_chains_test
