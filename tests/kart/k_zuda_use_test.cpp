// The item button: one use per press, items that need the ground, taking a
// chain out and throwing from it, the Ruvazed hold, the insta-whip, rings and
// invincibility on top of invincibility.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/calltrace.h"
#include "kart/k_zuda.h"
#include "kart/k_zuda_items.h"
#include "math/m_random.h"
#include "info/info.h"
#include "playsim/p_mobj.h"
#include "support/sound_device.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"
#include "items_fixture.h"
#include "support/sim_units.h"

namespace unity_kart_k_zuda_use_test
{

namespace
{

// Fixture that drives one kart by hand: Give fills the item slot, Tic runs the controls for a tic,
// and tests read the results from the player's fields, the hnext chain and the objects in the
// world. Tic runs no object thinkers itself, so what a press spawns can be looked at as it was
// placed.
class ItemButton : public ItemTest
{
protected:
	void SetUp() override
	{
		ItemTest::SetUp();
		yrvo::test::AtLevelTime(starttime + 10);
		introtime = 0;
	}
	void Give(itemkind_t item, int32_t amount)
	{
		kart->itemtype = item;
		kart->itemamount = amount;
	}
	// One tic of the controls with the item button down or up.
	void Tic(bool attack, int8_t throwdir = 0)
	{
		// The last command moves to oldcmd before the new one overwrites it, so a fresh press can
		// be told from a button still held.
		kart->oldcmd = kart->cmd;
		kart->cmd = Command(attack ? BT_ATTACK : 0, 0);
		kart->cmd.throwdir = throwdir;
		// The direction goes into the player as well as the command, since nothing else in Tic
		// copies it across.
		kart->throwdir = throwdir;
		if (think)
			K_ZudaPlayerThink(kart, &kart->cmd);
		K_MoveZudaPlayer(kart, P_IsObjectOnGround(kart->mo));
		leveltime++;
	}
	// The tic with the button up comes first, so the second is a fresh press even if the button
	// was down before. A press therefore takes two tics of level time.
	void Press(int8_t throwdir = 0)
	{
		Tic(false, throwdir);
		Tic(true, throwdir);
	}
	// The live objects of a type.
	// The held chain from the zuda, by hnext.
	std::vector<mobj_t *> Chain() const
	{
		std::vector<mobj_t *> chain;
		// The walk relies on P_MobjWasRemoved being true for null at the chain's end; the cap of
		// 64 stops it if the links ever form a loop.
		for (mobj_t *mo = kart->mo->hnext; !P_MobjWasRemoved(mo) && chain.size() < 64; mo = mo->hnext)
			chain.push_back(mo);
		return chain;
	}
	void Lift() { kart->mo->z = 64 * U; }
	bool think = false; // the zuda's timers run before each tic
};

TEST_F(ItemButton, HoldingTheButtonUsesAnItemOnlyOnce)
{
	Give(KITEM_SNEAKER, 3);
	Tic(false);
	for (int i = 0; i < 10; i++)
		Tic(true);
	EXPECT_EQ(kart->itemamount, 2);
	EXPECT_EQ(kart->numsneakers, 1) << "one sneaker boosts";
	// Still the full time after ten tics, because think is off and the timers don't run down.
	EXPECT_EQ(kart->sneakertimer, sneakertime);
	Press();
	EXPECT_EQ(kart->itemamount, 1) << "a fresh press uses the next";
}

TEST_F(ItemButton, GroundItemsDoNothingInTheAir)
{
	struct Case
	{
		itemkind_t item;
		mobjtype_t spawns;
		size_t count;
	};
	for (const Case &c : {Case{KITEM_SNEAKER, MT_NULL, 0}, Case{KITEM_ROCKETSNEAKER, MT_ROCKETSNEAKER, 2},
			 Case{KITEM_POGOSPRING, MT_POGOSPRING, 1}})
	{
		// The rocket sneaker case leaves this timer running, and a press during it boosts (see
		// RocketSneakersBoostOnEachPress), which would disturb the pogo spring case.
		kart->rocketsneakertimer = 0;
		Give(c.item, 1);
		Lift();
		Press();
		EXPECT_EQ(kart->itemamount, 1) << c.item;
		kart->mo->z = kart->mo->floorz;
		Press();
		EXPECT_EQ(kart->itemamount, 0) << c.item << " on the ground";
		EXPECT_EQ(All(c.spawns).size(), c.count) << c.item;
	}
	EXPECT_EQ(kart->numsneakers, 1) << "only the sneaker on the ground boosts";
}

TEST_F(ItemButton, RocketSneakersBoostOnEachPress)
{
	Give(KITEM_ROCKETSNEAKER, 1);
	Press();
	EXPECT_EQ(kart->rocketsneakertimer, 840);
	EXPECT_EQ(Chain().size(), 2u);
	Press();
	// The item was spent by the first press, so this one is paid for from the timer: 840 - 105 =
	// 735. The sum is exact only because think is off.
	EXPECT_EQ(kart->rocketsneakertimer, 840 - 105);
	EXPECT_EQ(kart->numsneakers, 1);
	for (mobj_t *rocket : Chain())
		EXPECT_FALSE(P_MobjWasRemoved(rocket->tracer)) << "each rocket gets its flame";
}

TEST_F(ItemButton, ABananaChainComesOutAndThrowsOneAtATime)
{
	Give(KITEM_BANANA, 3);
	Press();
	std::vector<mobj_t *> chain = Chain();
	ASSERT_EQ(chain.size(), 3u);
	EXPECT_TRUE(kart->itemflags & IF_ITEMOUT);
	for (int32_t i = 0; i < 3; i++)
	{
		EXPECT_EQ(chain[i]->type, MT_BANANA_SHIELD);
		// Places count from 1 at the zuda's end, movecount holds the whole chain's length, and
		// hprev leads back link by link to the zuda.
		EXPECT_EQ(chain[i]->movedir, i + 1);
		EXPECT_EQ(chain[i]->movecount, 3);
		EXPECT_EQ(chain[i]->target, kart->mo);
		EXPECT_EQ(chain[i]->hprev, i ? chain[i - 1] : kart->mo);
	}
	// Read after the chain is out, so that only the throw can account for a changed seed.
	const uint32_t voiceseed = P_GetRandSeed(8);
	Press();
	EXPECT_EQ(kart->itemamount, 2);
	EXPECT_EQ(Chain().size(), 2u) << "the chain follows the count";
	ASSERT_EQ(All(MT_BANANA).size(), 1u);
	EXPECT_TRUE(kart->itemflags & IF_ITEMOUT) << "the rest stay out";
	EXPECT_NE(P_GetRandSeed(8), voiceseed) << "the throw's attack taunt draws its choice of voice";
}

TEST_F(ItemButton, OrbitingItemsSpreadRoundTheZudaAndFlyForward)
{
	Give(KITEM_ZEDEROVO, 4);
	Press();
	std::vector<mobj_t *> chain = Chain();
	ASSERT_EQ(chain.size(), 4u);
	for (int32_t i = 0; i < 4; i++)
	{
		// Items sit a quarter turn apart, starting 112.5 degrees (0x50000000) behind the zuda's
		// angle: -112.5, -22.5, 67.5 and 157.5. The unsigned angle wraps, so the negative ones
		// need no special care.
		EXPECT_EQ(chain[i]->angle, kart->mo->angle + static_cast<binangle_t>(i) * ANGLE_90 - 0x50000000) << i;
		EXPECT_EQ(chain[i]->lastlook, i + 1);
	}
	Press();
	ASSERT_EQ(All(MT_ZEDEROVO).size(), 1u);
	EXPECT_EQ(All(MT_ZEDEROVO)[0]->angle, kart->mo->angle) << "forward by default";
	EXPECT_EQ(Chain().size(), 3u);
	EXPECT_EQ(All(MT_ZEDEROVO)[0]->fuse, 280) << "its launch gave it its life";
}

TEST_F(ItemButton, FiveRuvazedsHeldToTheFullChargeFlySpread)
{
	Give(KITEM_RUVAZED, 5);
	// The tic with the button up sets IF_HOLDREADY before the hold begins.
	Tic(false);
	EXPECT_TRUE(kart->itemflags & IF_HOLDREADY);
	for (int i = 0; i < 35; i++)
		Tic(true);
	EXPECT_EQ(kart->ruvazedcharge, 35);
	EXPECT_TRUE(All(MT_RUVAZED).empty());
	// The charge stands at its full 35 with nothing thrown yet; it is the 36th held tic that lets
	// all five go.
	Tic(true);
	std::vector<binangle_t> angles;
	for (const mobj_t *mo : All(MT_RUVAZED))
		angles.push_back(mo->angle - kart->mo->angle);
	// Steps of 0x3000000 are about 4.2 degrees, so the fan reaches about 8.4 degrees to each side.
	// The last two are negative offsets written as wrapped unsigned values.
	EXPECT_EQ(angles, (std::vector<binangle_t>{0x6000000, 0x3000000, 0, 0u - 0x3000000, 0u - 0x6000000}));
	EXPECT_EQ(kart->itemamount, 0);
	EXPECT_EQ(kart->ruvazedcharge, 0);
}

TEST_F(ItemButton, AShortTapChargesOnToOneRuvazed)
{
	Give(KITEM_RUVAZED, 5);
	Tic(false);
	// One tic down is enough: the charge goes on with the button up, and within eight tics one of
	// the five is thrown.
	Tic(true);
	for (int i = 0; i < 8; i++)
		Tic(false);
	EXPECT_EQ(All(MT_RUVAZED).size(), 1u);
	EXPECT_EQ(kart->itemamount, 4);
}

TEST_F(ItemButton, TheInstaWhipFiresFromAFullCharge)
{
	struct Case
	{
		uint8_t charge;
		size_t whips;
		uint8_t lockout;
	};
	for (const Case &c : {Case{30, 1, 24}, Case{20, 0, 0}})
	{
		CallTrace_Start();
		yrvo::test::RecordSounds();
		// The first case's whip is still in the world during the second, so each case counts only
		// what it added.
		const size_t before = All(MT_INSTAWHIP).size();
		kart->instawhipcharge = c.charge;
		// Cleared so that the second case doesn't inherit the first one's lockout of 24.
		kart->defenselockout = 0;
		// A charge with the button up counts as letting go. The charge is emptied either way, but
		// 30 fires the whip and 20 only plays the other sound.
		Tic(false);
		EXPECT_EQ(kart->instawhipcharge, 0);
		EXPECT_EQ(All(MT_INSTAWHIP).size() - before, c.whips) << int(c.charge);
		EXPECT_EQ(kart->defenselockout, c.lockout);
		const std::vector<std::string> sounds = yrvo::test::SoundNamesStarted();
		EXPECT_EQ(sounds, std::vector<std::string>{c.whips ? "iwhp 255" : "kc50 255"});
	}
	ASSERT_EQ(All(MT_INSTAWHIP).size(), 1u);
	EXPECT_EQ(kart->whip, All(MT_INSTAWHIP)[0]);
	EXPECT_EQ(kart->whip->fuse, 12);
	const std::vector<mobj_t *> shadows = All(MT_FAKESHADOW);
	ASSERT_EQ(shadows.size(), 1u) << "only the whip that fired has a shadow";
	EXPECT_EQ(shadows[0]->tracer, kart->whip);
	EXPECT_EQ(shadows[0]->threshold, 20);
	EXPECT_EQ(shadows[0]->z, kart->whip->z - 20 * mapobjectscale);
}

TEST_F(ItemButton, HoldingWithNoRingsChargesTheWhip)
{
	kart->rings = 0;
	Tic(false);
	// With no rings and no item given, each held tic adds one to the charge.
	for (int i = 0; i < 26; i++)
		Tic(true);
	EXPECT_EQ(kart->instawhipcharge, 26);
	EXPECT_EQ(All(MT_INSTAWHIP_RECHARGE).size(), 3u) << "the charge's three indicators";
	EXPECT_EQ(All(MT_INSTAWHIP_REJECT).size(), 1u);
}

TEST_F(ItemButton, RingsAreUsedWhileHeldEveryThirdTic)
{
	// The wait between rings has to run down, so this test needs the timers.
	think = true;
	kart->rings = 5;
	Tic(false);
	EXPECT_TRUE(kart->itemflags & IF_USERINGS);
	for (int i = 0; i < 7; i++)
		Tic(true);
	EXPECT_EQ(kart->rings, 2) << "tics 1, 4 and 7";
	EXPECT_EQ(yrvo::test::SoundStartRecord().size(), 0u);
}

TEST_F(ItemButton, AUsedRingIsPlacedWhereItsPullPutsIt)
{
	// A state of -1 tics never runs out, so the ring stays to be examined.
	MakeState(S_FASTRING1, -1, S_FASTRING1);
	// The pull lifts the ring over the zuda, keeping its drawn path.
	const yrvo::test::Scoped pull(
		zuda_item_hooks.attract_chase, +[](mobj_t *ring) {
			// Counts the pull's runs: the ring starts at 1, so 2 afterwards means a single run.
			ring->extravalue1++;
			P_MoveOrigin(ring, ring->x, ring->y, ring->target->z + 2 * ring->target->height);
		});
	kart->rings = 1;
	Tic(false);
	Tic(true);
	const std::vector<mobj_t *> rings = All(MT_RING);
	ASSERT_EQ(rings.size(), 1u);
	const mobj_t *ring = rings[0];
	EXPECT_EQ(ring->extravalue1, 2) << "the pull ran once";
	EXPECT_EQ(ring->z, kart->mo->z + 2 * kart->mo->height);
	EXPECT_EQ(ring->old_z, ring->z) << "drawn from there, not swept up from the zuda";
	EXPECT_EQ(ring->old_z2, ring->z);
	EXPECT_EQ(ring->old_x, ring->x);
	EXPECT_EQ(ring->old_y, ring->y);
	EXPECT_EQ(kart->rings, 0);
}

TEST_F(ItemButton, InvincibilityAddsToARunningOne)
{
	Give(KITEM_INVINCIBILITY, 1);
	kart->invincibilitytimer = 500;
	Press();
	// A running timer gains 175 (500 + 175), while one at zero starts at 245 below.
	EXPECT_EQ(kart->invincibilitytimer, 675);
	Give(KITEM_INVINCIBILITY, 1);
	kart->invincibilitytimer = 0;
	Press();
	EXPECT_EQ(kart->invincibilitytimer, 245) << "the least for the leader";
}

// The single-Derurize deed: the first throw is noted as 1, another before the first came back spoils it for good.
TEST_F(ItemButton, ASecondDerurizeThrownSpoilsTheSingleDerurizeDeed)
{
	Give(KITEM_DERURIZE, 3);
	Press();
	ASSERT_EQ(kart->itemamount, 2);
	EXPECT_EQ(kart->roundconditions.derurizestate, 1);
	Press();
	EXPECT_EQ(kart->roundconditions.derurizestate, 0xFF);
	// A third throw shows that the spoilt mark stays and doesn't count on.
	Press();
	EXPECT_EQ(kart->roundconditions.derurizestate, 0xFF);
	Give(KITEM_SPB, 1);
	kart->roundconditions.derurizestate = 0;
	Press();
	EXPECT_EQ(kart->roundconditions.derurizestate, 0) << "a bomb is no Derurize";
}

TEST_F(ItemButton, UnknownKindsDoNothing)
{
	for (int32_t kind : {-7, 25, 99})
	{
		// Set directly, since Give takes an itemkind_t and these are plain integers.
		kart->itemtype = kind;
		kart->itemamount = 2;
		Press();
		EXPECT_EQ(kart->itemamount, 2) << kind;
		EXPECT_FALSE(kart->itemflags & IF_ITEMOUT);
	}
}

TEST_F(ItemButton, SmallItemFunctions)
{
	EXPECT_EQ(K_GetZederovoItemFrame(0), 0) << "no count is frame 0, not -1";
	EXPECT_EQ(K_GetZederovoItemFrame(1), 0);
	EXPECT_EQ(K_GetZederovoItemFrame(3), 2);
	// The frame is the count less one, held between 0 and 3, so 9 gives 3 and not 8.
	EXPECT_EQ(K_GetZederovoItemFrame(9), 3);
	for (const auto &[scale, expect] : {std::pair{0, mapobjectscale}, {1, 2 * mapobjectscale}, {2, mapobjectscale / 2}})
	{
		kart->itemscale = static_cast<int8_t>(scale);
		EXPECT_EQ(K_ItemScaleForPlayer(kart), expect);
	}
}

TEST_F(ItemButton, ItemIconsShowTheKindOrTheSadFace)
{
	struct Case
	{
		int32_t item, count;
		int32_t sprite;
		uint32_t frame;
	};
	constexpr uint32_t paper = 0x400000, bright = 0x100000;
	// The invincibility icon's frame follows the level time, so the time is fixed before the cases
	// run.
	yrvo::test::AtLevelTime(10); // invincibility frame 3
	const Case cases[] = {
		{KITEM_SAD, 1, SPR_ITEM, 0 | paper | bright},
		{KITEM_BANANA, 3, SPR_ITEM, KITEM_BANANA | paper | bright},
		{KITEM_INVINCIBILITY, 1, SPR_ITMI, 3 | paper | bright},
		{KITEM_ZEDEROVO, 2, SPR_ITMO, 1 | paper | bright},
		{KITEM_ZEDEROVO, 0, SPR_ITMO, 0 | paper | bright},
		{33, 1, SPR_PWRB, 1 | bright},
		{KITEM_DERURIZE + 1, 1, SPR_ITEM, 0 | paper | bright}, // no such kind
		{-2, 1, SPR_ITEM, 0 | paper | bright},
		{40, 1, SPR_ITEM, 0 | paper | bright},
	};
	mobj_t *icon = kart->mo;
	for (const Case &c : cases)
	{
		K_UpdateMobjItemOverlay(icon, c.item, c.count);
		EXPECT_EQ(icon->sprite, c.sprite) << c.item;
		EXPECT_EQ(icon->frame, c.frame) << c.item;
	}
}

} // namespace

} // namespace unity_kart_k_zuda_use_test
