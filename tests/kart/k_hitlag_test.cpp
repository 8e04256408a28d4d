// Hit-lag: the cap, the extra tics of a violent meeting, and the sound, quake
// and spark bursts of a hit from damage.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "info/info.h"
#include "kart/k_hitlag.h"
#include "playsim/p_mobj.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "support/sim_units.h"
#include "zuda_fixture.h"

namespace unity_kart_k_hitlag_test
{

namespace
{

constexpr mobjtype_t BODY = MT_FIRSTFREESLOT;

class HitLag : public ZudaTest
{
protected:
	void SetUp() override
	{
		ZudaTest::SetUp();
		mobjinfo_t &row = Info(BODY);
		row = {};
		row.radius = 16 * U;
		row.height = 32 * U;
		row.flags = MF_SOLID | MF_SHOOTABLE;
		// Sparks of nine sizes that last a while.
		for (int32_t size = 8; size >= 0; size--)
			Info(MT_HITLAG).spawnstate = MakeState(S_FIRSTFREESLOT + size, 20, S_NULL);
		sounds.clear();
	}
	mobj_t *Body(int x, fixed16_t momx = 0)
	{
		mobj_t *mo = P_SpawnMobj(x * U, 64 * U, 0, BODY);
		mo->momx = momx;
		return mo;
	}
	// The hit-lag of the sparks in spawn order (two to a cross).
	static std::vector<int32_t> Sparks()
	{
		std::vector<int32_t> lags;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (th->function == P_MobjThinker && !P_MobjWasRemoved(mo) && mo->type == MT_HITLAG)
				lags.push_back(mo->hitlag);
		}
		return lags;
	}
	static inline std::vector<std::string> sounds;
	yrvo::test::Scoped<zudahooks_t> keep{zuda_hooks, zuda_hooks};
	void HearSounds()
	{
		zuda_hooks.sound = [](const mobj_t *, const char *name, int32_t) { sounds.emplace_back(name); };
	}
};

TEST_F(HitLag, IsCappedAndSkipsObjectsThatRefuseIt)
{
	mobj_t *mine = Body(200);
	mine->flags |= MF_NOHITLAGFORME;
	kart->mo->flags |= MF_NOHITLAGFORME;
	kart->flipdi = true;
	for (int i = 0; i < 4; i++)
	{
		K_AddHitLag(kart->mo, 12, false);
		K_AddHitLag(mine, 12, false);
	}
	EXPECT_EQ(kart->mo->hitlag, MAXHITLAGTICS) << "a kart always takes it, never past the cap";
	EXPECT_FALSE(kart->flipdi);
	EXPECT_FALSE(kart->mo->eflags & MFE_DAMAGEHITLAG) << "not from damage";
	EXPECT_EQ(mine->hitlag, 0);
	K_AddHitLag(kart->mo, 1, true);
	EXPECT_TRUE(kart->mo->eflags & MFE_DAMAGEHITLAG);
	K_AddHitLag(nullptr, 5, true);
}

// The base tics grow by the speed difference (weighed by the size difference)
// and by how far apart the two were heading.
TEST_F(HitLag, GrowsWithTheViolenceOfTheMeeting)
{
	const struct
	{
		fixed16_t victimmomx, inflictormomx, inflictorscale;
		int32_t lag;
	} cases[] = {
		{10 * U, 10 * U, U, 3},      // side by side: nothing added
		{0, 40 * U, U, 3 + 5},       // 40 units a tic faster: 40 / 8
		{0, 40 * U, 2 * U, 3 + 10},  // twice the size doubles it
		{-20 * U, 20 * U, U, 3 + 8}, // head-on at the same speed: half a turn apart
	};
	for (const auto &c : cases)
	{
		mobj_t *victim = Body(100, c.victimmomx);
		mobj_t *inflictor = Body(140, c.inflictormomx);
		inflictor->scale = c.inflictorscale;
		K_SetHitLagForObjects(victim, inflictor, inflictor, 3, false);
		EXPECT_EQ(victim->hitlag, c.lag) << c.inflictormomx << " " << c.inflictorscale;
		EXPECT_EQ(inflictor->hitlag, c.lag);
		EXPECT_FALSE(inflictor->eflags & MFE_DAMAGEHITLAG);
		P_RemoveMobj(victim);
		P_RemoveMobj(inflictor);
	}
}

TEST_F(HitLag, OnlyDamageSoundsAndSparks)
{
	HearSounds();
	mobj_t *other = Body(140);
	K_SetHitLagForObjects(kart->mo, other, other, 10, false);
	EXPECT_TRUE(sounds.empty());
	EXPECT_TRUE(Sparks().empty());
	K_SetHitLagForObjects(kart->mo, other, other, 0, true);
	EXPECT_TRUE(sounds.empty()) << "no tics, no hit";
}

// A 30-tic hit bursts 9, 9, 9 and 3 sparks at levels 0, 3, 6 and 9 (a level
// freezes its sparks level + 1 tics); a 1-tic hit one spark of level 0.
TEST_F(HitLag, DamageBurstsSparksByItsStrength)
{
	HearSounds();
	mobj_t *victim = Body(100);
	K_SetHitLagForObjects(victim, nullptr, nullptr, 30, true);
	EXPECT_EQ(victim->hitlag, 30);
	EXPECT_TRUE(victim->eflags & MFE_DAMAGEHITLAG);
	EXPECT_EQ(Sparks(), (std::vector<int32_t>{0, 0, 4, 4, 7, 7, 10, 10}));
	ASSERT_EQ(sounds.size(), 1u);
	EXPECT_TRUE(sounds[0] == "sfx_dmga4" || sounds[0] == "sfx_dmgb4") << sounds[0];

	for (mobj_t *spark = nullptr; !Sparks().empty();)
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
			if (spark = reinterpret_cast<mobj_t *>(th); th->function == P_MobjThinker && spark->type == MT_HITLAG)
			{
				P_RemoveMobj(spark);
				break;
			}
	mobj_t *light = Body(300);
	K_SetHitLagForObjects(light, nullptr, nullptr, 1, true);
	EXPECT_EQ(Sparks(), (std::vector<int32_t>{0, 0}));
	EXPECT_TRUE(sounds[1] == "sfx_dmga1" || sounds[1] == "sfx_dmgb1") << sounds[1];
}

// The impact sound reaches the sound device: one of the four strengths, a thud or a crack, each a built-in effect.
TEST_F(HitLag, ADamageHitStartsItsImpactSound)
{
	const struct
	{
		int32_t tics;
		char strength;
	} cases[] = {{1, '1'}, {11, '2'}, {21, '3'}, {30, '4'}};
	for (const auto &c : cases)
	{
		yrvo::test::RecordSounds();
		K_SetHitLagForObjects(kart->mo, nullptr, nullptr, c.tics, true);
		const std::vector<std::string> started = yrvo::test::SoundNamesStarted();
		ASSERT_EQ(started.size(), 1u) << c.tics;
		const std::string a = std::string("dmga") + c.strength + " 255";
		const std::string b = std::string("dmgb") + c.strength + " 255";
		EXPECT_TRUE(started[0] == a || started[0] == b) << c.tics << ": " << started[0];
		kart->mo->hitlag = 0;
	}
}

TEST_F(HitLag, NoSparksWithoutSparkFramesThatEnd)
{
	Info(MT_HITLAG).spawnstate = MakeState(S_FIRSTFREESLOT, -1, S_FIRSTFREESLOT);
	K_SetHitLagForObjects(Body(100), nullptr, nullptr, 10, true);
	EXPECT_TRUE(Sparks().empty()) << "they would never leave";
}

// With the game's own spark row: a 30-tic damage hit bursts its crosses in the sizes of their counts (9, 9, 9 and
// 3 sparks), each frozen by its level, then drawn for its state's tics and gone.
class HitLagSparks : public ZudaTest
{
};

TEST_F(HitLagSparks, AHitBurstsTheSparksOfItsStrengthAndTheyLeave)
{
	mobj_t *victim = kart->mo;
	K_SetHitLagForObjects(victim, nullptr, nullptr, 30, true);
	std::vector<int32_t> sizes;
	for (const mobj_t *spark : OfType(MT_HITLAG))
		sizes.push_back(static_cast<int32_t>(spark->state - states) - S_HITLAG_1 + 1);
	EXPECT_EQ(sizes, (std::vector<int32_t>{9, 9, 9, 9, 9, 9, 3, 3}));
	for (int tic = 0; tic < 60 && !OfType(MT_HITLAG).empty(); tic++)
		P_Ticker(true);
	EXPECT_TRUE(OfType(MT_HITLAG).empty()) << "the sparks leave";
}

TEST_F(HitLag, ARemovedInflictorLeavesTheVictimAlone)
{
	mobj_t *victim = Body(100);
	mobj_t *gone = Body(140, 50 * U);
	P_RemoveMobj(gone);
	K_SetHitLagForObjects(victim, gone, gone, 4, true);
	EXPECT_EQ(victim->hitlag, 4) << "no meeting to weigh";
	EXPECT_EQ(Sparks(), (std::vector<int32_t>{0, 0, 2, 2})) << "4 tics: bursts of 3 and 1";
}

} // namespace

} // namespace unity_kart_k_hitlag_test
