// The object thinker's determinism: a thousand objects of many kinds (fuses,
// animations, pushables, rings, scenery, overlays, missiles, shrinking and
// hit-lagged objects) thinking for a thousand tics through the level ticker,
// in a grid of rooms and on the first track around two driving karts with
// their bumpers. The digest of every object in list order, the clock and the
// gameplay seeds must come out the same in every build type and with both
// compilers, and on the track whether or not the chase camera and the
// gamepad rumble run.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include "math/m_random.h"
#include "playsim/p_map.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "game/g_game.h"
#include "net/netcmd_test_util.h"
#include "playsim/p_user.h"
#include "track_fixture.h"
#include "support/sim_units.h"

namespace unity_playsim_think_digest_test
{

namespace
{

constexpr int32_t S_IDLE = S_FIRSTFREESLOT + 300, S_SPIN = S_IDLE + 1, S_SPIN2 = S_IDLE + 2, S_POP = S_IDLE + 3,
				  S_BACK = S_IDLE + 4;
constexpr mobjtype_t T_FUSED = MT_FIRSTFREESLOT + 40, T_ANIM = T_FUSED + 1, T_PUSH = T_FUSED + 2,
					 T_SCENERY = T_FUSED + 3, T_MISSILE = T_FUSED + 4;

// The rows of the thinking kinds, for a test world derived from PlaysimTest.
template <typename World>
class ThinkRows : public World
{
protected:
	void MakeRows()
	{
		this->MakeState(S_IDLE, 7, S_SPIN);
		this->MakeState(S_SPIN, 9, S_SPIN2);
		this->State(S_SPIN).frame = 1 | FF_ANIMATE;
		this->State(S_SPIN).var1 = 3;
		this->State(S_SPIN).var2 = 2;
		this->MakeState(S_SPIN2, -1, S_IDLE);
		this->State(S_SPIN2).frame = 6 | FF_ANIMATE | FF_REVERSEANIM;
		this->State(S_SPIN2).var1 = 4;
		this->State(S_SPIN2).var2 = 3;
		this->MakeState(S_POP, 4, S_BACK);
		this->MakeState(S_BACK, 5, S_IDLE);
		Row(T_FUSED, S_IDLE, 0).xdeathstate = S_POP;
		Row(T_ANIM, S_SPIN, 0);
		Row(T_PUSH, S_IDLE, MF_PUSHABLE | MF_SOLID);
		Row(T_SCENERY, S_SPIN, MF_SCENERY | MF_NOGRAVITY);
		Row(T_MISSILE, S_IDLE, MF_MISSILE | MF_NOGRAVITY);
		Row(MT_RING, S_SPIN, MF_NOGRAVITY);
		Row(MT_OVERLAY, S_SPIN, MF_SCENERY | MF_NOGRAVITY | MF_NOBLOCKMAP);
		Row(MT_SIGNSPARKLE, S_POP, MF_SCENERY);
	}

	mobjinfo_t &Row(mobjtype_t type, int32_t state, uint32_t flags)
	{
		mobjinfo_t &row = World::Info(type);
		row = {};
		row.spawnstate = state;
		row.spawnhealth = 5;
		row.radius = 12 * U;
		row.height = 24 * U;
		row.flags = static_cast<int32_t>(flags);
		return row;
	}

	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }

	// A fuse, hit-lag and shrinking drawn for some of the objects.
	static void Vary(mobj_t *mo)
	{
		mo->momx = Random(6 * U) - 3 * U;
		mo->momy = Random(6 * U) - 3 * U;
		mo->momz = Random(2 * U) - U;
		if (Random(4) == 0)
			mo->fuse = 1 + Random(400);
		if (Random(8) == 0)
			mo->hitlag = Random(6);
		if (Random(10) == 0)
		{
			mo->destscale = Random(2) ? U / 4 : 0;
			mo->scalespeed = U / (8 + Random(40));
		}
	}
	// An overlay riding on the object made before it.
	static void Overlay(mobj_t *mo, mobj_t *last)
	{
		P_SetTarget2(&mo->target, last);
		mo->movefactor = U;
		mo->movedir = Random(INT32_MAX);
	}
};

class ThinkDigest : public ThinkRows<PlaysimTest>
{
protected:
	void SetUp() override
	{
		PlaysimTest::SetUp();
		MakeRows();
		LoadGrid(8, 4);
	}

	// Inside one of the grid's rooms (128 units, 160 apart).
	static mobj_t *SpawnSomewhere(mobjtype_t type)
	{
		const fixed16_t x = (Random(8) * 160 + 16 + Random(96)) * U + Random(U);
		const fixed16_t y = (Random(4) * 160 + 16 + Random(96)) * U + Random(U);
		return P_SpawnMobj(x, y, Random(32) * U, type);
	}

	void Populate()
	{
		mobj_t *last = nullptr;
		const mobjtype_t kinds[] = {T_FUSED, T_ANIM, T_PUSH, T_SCENERY, T_MISSILE, MT_RING, MT_OVERLAY};
		for (int i = 0; i < 1000; i++)
		{
			const mobjtype_t type = kinds[Random(7)];
			mobj_t *mo = SpawnSomewhere(type);
			ASSERT_NE(mo, nullptr);
			Vary(mo);
			if (type == MT_OVERLAY && last)
				Overlay(mo, last);
			last = mo;
		}
	}
};

TEST_F(ThinkDigest, AThousandObjectsThinkingAThousandTicsGiveTheRecordedDigest)
{
	P_MapStart();
	Populate();
	P_MapEnd();
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 1000; tic++)
	{
		P_Ticker(true);
		trace.Tic(AddObjects);
	}
	EXPECT_GT(LiveObjects().size(), 100u);
	trace.Finish(AddObjects, 0x17c1a9b1ddbe8a66ull);
}

// Whether the local work of a tic runs: the chase camera of view 0 and the
// gamepad rumble of local player 0.
struct local_work_t
{
	const char *name;
	bool camera, rumble;
};

class TrackThinkDigest : public ThinkRows<Track>, public testing::WithParamInterface<local_work_t>
{
protected:
	void SetUp() override
	{
		Track::SetUp();
		MakeRows();
		Row(MT_BATTLEBUMPER, S_SPIN, MF_NOGRAVITY | MF_NOBLOCKMAP | MF_NOCLIPHEIGHT);
		RegisterClientCommandsOnce(); // the player's camera and rumble settings
		CV_StealthSet(&cv_rumble[0], GetParam().rumble ? "On" : "Off");
		CV_Set(&cv_chasecam[0], GetParam().camera ? "On" : "Off");
	}
	void TearDown() override
	{
		CV_StealthSet(&cv_rumble[0], cv_rumble[0].defaultvalue);
		CV_Set(&cv_chasecam[0], cv_chasecam[0].defaultvalue);
		Track::TearDown();
	}

	// On the ring: along one of its sides, up to 64 units off the centre line.
	static mobj_t *SpawnOnTrack(mobjtype_t type)
	{
		const int32_t side = Random(4);
		const corner_t a = kCorners[side], b = kCorners[side + 1];
		const int32_t along = Random(1025), off = Random(129) - 64;
		const fixed16_t x = (a.x + (b.x - a.x) * along / 1024 + off) * U;
		const fixed16_t y = (a.y + (b.y - a.y) * along / 1024 + off) * U;
		mobj_t *mo = P_SpawnMobj(x, y, ONFLOORZ, type);
		if (!P_MobjWasRemoved(mo))
			mo->z += Random(32) * U;
		return mo;
	}

	// A thousand objects; every fiftieth a bumper of one of the karts.
	void Populate(player_t *const karts[2])
	{
		mobj_t *last = nullptr;
		const mobjtype_t kinds[] = {T_FUSED, T_ANIM, T_PUSH, T_SCENERY, T_MISSILE, MT_RING, MT_OVERLAY};
		for (int i = 0; i < 1000; i++)
		{
			if (i % 50 == 0)
			{
				mobj_t *kart = karts[Random(2)]->mo;
				mobj_t *bumper = P_SpawnMobj(kart->x, kart->y, kart->z, MT_BATTLEBUMPER);
				ASSERT_NE(bumper, nullptr);
				P_SetTarget2(&bumper->target, kart);
				continue;
			}
			const mobjtype_t type = kinds[Random(7)];
			mobj_t *mo = SpawnOnTrack(type);
			ASSERT_NE(mo, nullptr);
			Vary(mo);
			if (type == MT_OVERLAY && last)
				Overlay(mo, last);
			last = mo;
		}
	}
};

TEST_P(TrackThinkDigest, AThousandObjectsOnTheFirstTrackGiveTheSameDigestWithOrWithoutLocalWork)
{
	G_SetGamestate(GS_LEVEL);
	player_t *karts[2] = {Start(0), Start(1)};
	ASSERT_TRUE(karts[0] && karts[1]);
	P_MapStart();
	Populate(karts);
	P_MapEnd();
	if (GetParam().camera)
		P_ResetCamera(karts[0], &camera[0]);
	ASSERT_EQ(camera[0].chase, GetParam().camera);
	std::size_t corners[2] = {};
	bool cameramoved = false;
	const auto addWorld = [&](Digest &d) {
		AddObjects(d);
		for (int32_t n = 0; n < 2; n++)
		{
			d.Record("player", n);
			d.Add("speed", karts[n]->speed);
		}
	};
	// Both runs share one trace: the local work leaves the world as it is.
	yrvo::test::DigestTrace trace(yrvo::test::DigestTrace::Chain::kEndState, "TrackThinkDigest");
	for (int tic = 0; tic < 1000; tic++)
	{
		for (int n = 0; n < 2; n++)
		{
			if (P_MobjWasRemoved(karts[n]->mo))
				continue;
			if (ReachedCorner(karts[n]->mo, corners[n] % 4))
				corners[n]++;
			Steer(karts[n], BT_ACCELERATE, TurnToCorner(karts[n]->mo, corners[n] % 4));
		}
		const fixed16_t beforex = camera[0].x, beforey = camera[0].y;
		P_Ticker(true);
		trace.Tic(addWorld);
		cameramoved |= camera[0].x != beforex || camera[0].y != beforey;
	}
	EXPECT_GT(LiveObjects().size(), 100u);
	EXPECT_EQ(cameramoved, GetParam().camera) << "the chase camera follows the kart only when it runs";
	trace.Finish(addWorld, 0xd7afea25a63cce94ull);
}

INSTANTIATE_TEST_SUITE_P(LocalWork, TrackThinkDigest,
	testing::Values(local_work_t{"CameraAndRumble", true, true}, local_work_t{"Neither", false, false}),
	[](const testing::TestParamInfo<local_work_t> &info) { return std::string(info.param.name); });

} // namespace

} // namespace unity_playsim_think_digest_test
