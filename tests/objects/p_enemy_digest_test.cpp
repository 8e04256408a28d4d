// Determinism of the core actions: chasers looking for and chasing two
// karts, loose rings pulled in and flung, capes riding the karts, spike balls
// orbiting the chasers and bubble spawners, for 700 tics of scripted driving.
// The digest must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <vector>

#include "math/m_random.h"
#include "objects/p_enemy.h"
#include "playsim/player_fixture.h"
#include "support/digest_trace.h"
#include "support/sim_units.h"
#include "world/p_specials.h"

namespace unity_objects_p_enemy_digest_test
{

constexpr mobjtype_t T_CHASER = MT_FIRSTFREESLOT + 30, T_CAPE = T_CHASER + 1, T_BALL = T_CHASER + 2,
					 T_BUBBLER = T_CHASER + 3;
constexpr int32_t S_LOOK = S_FIRSTFREESLOT + 80, S_CHASE = S_LOOK + 1, S_BITE = S_LOOK + 2, S_CAPE = S_LOOK + 3,
				  S_BALL = S_LOOK + 4, S_BUBBLER = S_LOOK + 5;

class ActionDigest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		karts[0] = AddPlayer(0, 64, 64);
		karts[1] = AddPlayer(1, 64, 96);
		for (player_t *kart : karts)
		{
			kart->mo->flags |= MF_SHOOTABLE;
			kart->itemtype = KITEM_LIGHTNINGSHIELD;
		}
		Loop(S_LOOK, 2, A_Look, 1, 0);
		Loop(S_CHASE, 3, A_Chase, 0, 0);
		Loop(S_BITE, 10, A_FaceTarget, 0, 0, S_CHASE);
		Loop(S_CAPE, 1, A_CapeChase, 0x00080001, 4);
		Loop(S_BALL, 1, A_RotateSpikeBall, 0, 0);
		Loop(S_BUBBLER, 4, A_BubbleSpawn, 2048, 0);
		TypeRow(T_CHASER, S_LOOK, MF_NOGRAVITY | MF_SHOOTABLE).seestate = S_CHASE;
		Info(T_CHASER).meleestate = S_BITE;
		Info(T_CHASER).speed = 6;
		TypeRow(T_CAPE, S_CAPE, MF_NOGRAVITY | MF_NOBLOCKMAP | MF_NOCLIP);
		TypeRow(T_BALL, S_BALL, MF_NOGRAVITY | MF_NOBLOCKMAP | MF_NOCLIP).speed = 6 * FRACUNIT;
		TypeRow(T_BUBBLER, S_BUBBLER, MF_NOGRAVITY);
	}
	void Loop(int32_t state, int32_t tics, actionfn_t action, int32_t arg1, int32_t arg2, int32_t next = -1)
	{
		State(state) = state_t{0, 0, tics, action, arg1, arg2, next < 0 ? state : next};
	}
	mobjinfo_t &TypeRow(mobjtype_t type, int32_t spawnstate, uint32_t flags)
	{
		mobjinfo_t &row = Info(type);
		row = {};
		row.doomednum = -1;
		row.spawnstate = spawnstate;
		row.spawnhealth = 1;
		row.radius = 12 * FRACUNIT;
		row.height = 24 * FRACUNIT;
		row.flags = static_cast<int32_t>(flags);
		return row;
	}
	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }
	player_t *karts[2] = {};
};

TEST_F(ActionDigest, ChasersRingsCapesAndOrbitsFor700TicsGiveTheRecordedDigest)
{
	std::vector<mobj_t *> chasers;
	for (int32_t i = 0; i < 6; i++)
	{
		mobj_t *chaser = P_SpawnMobj((200 + 50 * i) * FRACUNIT, (30 + 14 * i) * FRACUNIT, 0, T_CHASER);
		chaser->angle = ANGLE_180;
		chasers.push_back(chaser);
		mobj_t *ball = P_SpawnMobj(chaser->x, chaser->y, 0, T_BALL);
		P_SetTarget2(&ball->target, chaser);
	}
	for (player_t *kart : karts)
	{
		mobj_t *cape = P_SpawnMobj(kart->mo->x, kart->mo->y, 0, T_CAPE);
		P_SetTarget2(&cape->tracer, kart->mo);
	}
	for (int32_t i = 0; i < 40; i++)
	{
		const fixed16_t x = (40 + Random(460)) * FRACUNIT;
		const fixed16_t y = (10 + Random(108)) * FRACUNIT;
		P_SpawnMobj(x, y, 0, (i & 1) ? MT_FLINGRING : MT_RING);
	}
	P_SpawnMobj(300 * FRACUNIT, 100 * FRACUNIT, 0, T_BUBBLER)->flags2 |= MF2_AMBUSH;
	yrvo::test::DigestTrace trace;
	int32_t collected = 0;
	for (int tic = 0; tic < 700; tic++)
	{
		for (int32_t n = 0; n < 2; n++)
		{
			const int16_t turning = static_cast<int16_t>(((tic / 70 + n) % 3 - 1) * 400);
			karts[n]->cmd = Command((tic / 35) % 5 == 4 ? BT_BRAKE : BT_ACCELERATE, turning);
		}
		// Rings near a kart home in on it.
		for (mobj_t *mo : LiveObjects())
			if ((mo->type == MT_RING || mo->type == MT_FLINGRING) && !mo->tracer && !mo->extravalue1 && Random(8) == 0)
				P_SetTarget2(&mo->tracer, karts[Random(2)]->mo);
		const int32_t before = karts[0]->rings + karts[1]->rings;
		RunTic({karts[0], karts[1]});
		collected += karts[0]->rings + karts[1]->rings - before;
		trace.Tic(yrvo::test::AddWorld);
	}
	int32_t chasing = 0;
	for (const mobj_t *chaser : chasers)
		chasing += !P_MobjWasRemoved(chaser) && chaser->target != nullptr;
	EXPECT_GT(chasing, 0) << "the chasers found the karts";
	EXPECT_GT(collected, 0) << "the karts collected rings";
	trace.Finish(yrvo::test::AddWorld, 0x4970492057a4d0b6ull);
}

} // namespace unity_objects_p_enemy_digest_test
