// The ring shooter: built round a kart standing still with its button held, frozen in place while the device springs
// up and counts down, the builder sent back at the count's end, the finished device showing its face and sending back
// another racer that touches it (never the same one twice in a row), and a device let go too early vanishing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "info/sfx_numbers.h"
#include "kart/k_respawn.h"
#include "objects/k_objects.h"
#include "objects/k_objects_inter.h"
#include "objects/k_objects_think.h"
#include "playsim/behave_fixture.h"
#include "playsim/d_ticcmd.h"
#include "playsim/p_mobj_behave.h"
#include "state/g_state.h"

namespace unity_objects_k_obj_ringshooter_test
{

class RingShooter : public BehaviourTest
{
protected:
	void SetUp() override
	{
		BehaviourTest::SetUp();
		LoadRow(16);
		builder = AddPlayer(0, 64, 64);
		starttime = 0;
		leveltime = 1000;
	}
	void Hold(player_t *player, bool held) { player->cmd.buttons = held ? BT_RESPAWNPRESS : 0; }
	// One tic of the button and of the device with its digits.
	void Tic(player_t *player)
	{
		leveltime++;
		InMap([&] { Obj_RingShooterInput(player); });
		for (mobj_t *base : OfType(MT_RINGSHOOTER))
			InMap([&] { P_MobjThinker(&base->thinker); });
		for (mobj_t *digit : Digits())
			InMap([&] { P_MobjThinker(&digit->thinker); });
	}
	// Holds the button until the device sends its builder back; the tics it took, or -1.
	int32_t HoldUntilSentBack(player_t *player, int32_t limit = 600)
	{
		Hold(player, true);
		for (int32_t tic = 1; tic <= limit; tic++)
		{
			Tic(player);
			if (player->respawn.state != RESPAWNST_NONE)
				return tic;
		}
		return -1;
	}
	// The screen's digit overlays (the kart's trick indicator has an overlay of its own).
	static std::vector<mobj_t *> Digits()
	{
		std::vector<mobj_t *> digits;
		for (mobj_t *overlay : OfType(MT_OVERLAY))
			if (!overlay->target || overlay->target->type != MT_TRICKINDICATOR)
				digits.push_back(overlay);
		return digits;
	}
	mobj_t *Device() const
	{
		const std::vector<mobj_t *> bases = OfType(MT_RINGSHOOTER);
		return bases.empty() ? nullptr : bases.front();
	}
	player_t *builder = nullptr;
};

// Holding the button builds the device with every part, and the kart is held in place until its count ends.
TEST_F(RingShooter, HoldingTheButtonBuildsTheDeviceAndFreezesTheKart)
{
	Hold(builder, true);
	Tic(builder);
	mobj_t *base = Device();
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(builder->ringshooter, base);
	EXPECT_EQ(base->cusval, 0);
	EXPECT_EQ(base->scale, 2 * mapobjectscale);
	EXPECT_EQ(OfType(MT_RINGSHOOTER_PART).size(), 6u) << "two posts and four side panels";
	EXPECT_EQ(OfType(MT_RINGSHOOTER_SCREEN).size(), 1u);
	EXPECT_EQ(OfType(MT_TIREGRABBER).size(), 4u);
	EXPECT_EQ(Digits().size(), 2u) << "the screen's two digits";
	EXPECT_TRUE(Obj_PlayerRingShooterFreeze(builder));
	builder->mo->momx = 5 * FRACUNIT;
	Tic(builder);
	EXPECT_EQ(builder->mo->momx, 0) << "the device holds the kart";
	EXPECT_EQ(builder->mo->x, base->x);
}

// The builder is sent back when the front digit reaches its first frame, three steps of 35 tics after the device
// closed; the device then shows the builder's face and stays touchable.
TEST_F(RingShooter, TheCountdownSendsTheBuilderBackAndShowsItsFace)
{
	const int32_t tics = HoldUntilSentBack(builder);
	ASSERT_GT(tics, 105);
	EXPECT_LT(tics, 105 + 35);
	EXPECT_TRUE(builder->respawn.fromshooter);
	EXPECT_EQ(builder->ringshooter, nullptr) << "a used device is no longer the builder's";
	mobj_t *base = Device();
	ASSERT_NE(base, nullptr);
	EXPECT_TRUE(base->flags & MF_SPECIAL);
	EXPECT_EQ(base->watertop, 0);
	EXPECT_EQ(Played(sfx_s3ka7), 3);
	EXPECT_EQ(Played(sfx_s3kad), 1);
	EXPECT_FALSE(Obj_PlayerRingShooterFreeze(builder));
	Hold(builder, false);
	for (int32_t tic = 0; tic < 36; tic++)
		Tic(builder);
	std::vector<mobj_t *> faces;
	for (mobj_t *digit : Digits())
		if (digit->state == &states[S_RINGSHOOTER_FACE])
			faces.push_back(digit);
	ASSERT_EQ(faces.size(), 1u);
	EXPECT_EQ(faces[0]->skin, builder->mo->skin);
	EXPECT_EQ(faces[0]->threshold, 5);
	EXPECT_EQ(faces[0]->color, builder->mo->color);
}

// Another racer touching the finished device is sent back; the same racer is not sent back twice in a row; a use
// gives the device 140 tics again, and it blinks out in its last 16.
TEST_F(RingShooter, AnotherRacerTouchingTheDeviceIsSentBackOnce)
{
	ASSERT_GT(HoldUntilSentBack(builder), 0);
	mobj_t *base = Device();
	player_t *other = AddPlayer(1, 300, 64);
	base->fuse = 40;
	InMap([&] { Obj_PlayerUsedRingShooter(base, other); });
	EXPECT_NE(other->respawn.state, RESPAWNST_NONE);
	EXPECT_EQ(base->fuse, 140);
	EXPECT_EQ(base->watertop, 1);
	other->respawn.state = RESPAWNST_NONE;
	InMap([&] { Obj_PlayerUsedRingShooter(base, other); });
	EXPECT_EQ(other->respawn.state, RESPAWNST_NONE) << "not twice in a row";

	Hold(builder, false);
	base->fuse = 16;
	Tic(builder);
	const bool first = base->renderflags & RF_DONTDRAW;
	Tic(builder);
	EXPECT_NE(first, static_cast<bool>(base->renderflags & RF_DONTDRAW)) << "it blinks in its last 16 tics";
	for (int32_t tic = 0; tic < 20 && Device(); tic++)
		Tic(builder);
	EXPECT_EQ(Device(), nullptr);
	EXPECT_TRUE(OfType(MT_RINGSHOOTER_PART).empty()) << "its parts go with it";
	EXPECT_TRUE(OfType(MT_TIREGRABBER).empty());
	EXPECT_TRUE(Digits().empty());
}

// Letting go before the grabbers close abandons the device: it vanishes within 17 tics, sends nobody back, and the
// player may build again.
TEST_F(RingShooter, LettingGoEarlyAbandonsTheDevice)
{
	Hold(builder, true);
	for (int32_t tic = 0; tic < 4; tic++)
		Tic(builder);
	mobj_t *base = Device();
	ASSERT_NE(base, nullptr);
	Hold(builder, false);
	Tic(builder);
	EXPECT_EQ(base->cvmem, 1);
	EXPECT_FALSE(Obj_PlayerRingShooterFreeze(builder));
	for (int32_t tic = 0; tic < 17 && Device(); tic++)
		Tic(builder);
	EXPECT_EQ(Device(), nullptr);
	EXPECT_EQ(builder->respawn.state, RESPAWNST_NONE);
	EXPECT_EQ(builder->ringshooter, nullptr);
	Hold(builder, true);
	Tic(builder);
	EXPECT_NE(Device(), nullptr) << "a new device can be built";
}

// Moving, drifting, a bump, the air or the countdown before the start stop the building.
TEST_F(RingShooter, OnlyAStillKartOnTheGroundBuilds)
{
	struct Case
	{
		const char *name;
		void (*set)(player_t *);
	};
	const Case cases[] = {
		{"moving", [](player_t *p) { p->speed = 6 * p->mo->scale; }},
		{"drifting", [](player_t *p) { p->drift = 1; }},
		{"bumped", [](player_t *p) { p->justbumped = 1; }},
		{"airborne", [](player_t *p) { p->mo->z += 64 * FRACUNIT; }},
		{"before the start", [](player_t *) { starttime = leveltime + 100; }},
	};
	for (const Case &c : cases)
	{
		SCOPED_TRACE(c.name);
		player_t *p = AddPlayer(2, 600, 64);
		starttime = 0;
		c.set(p);
		Hold(p, true);
		Tic(p);
		EXPECT_EQ(p->ringshooter, nullptr);
		EXPECT_TRUE(OfType(MT_RINGSHOOTER).empty());
	}
}

} // namespace unity_objects_k_obj_ringshooter_test
