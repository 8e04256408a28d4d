// Determinism of the enemy, boss and creature actions: a chasing boss that
// fires and turns to volleys at its pinch health, jets and buzzers after two
// karts, an archer, a trap shooter, a hovering flyer and a dragon whose
// segments follow a hovering head, for 1,400 tics of scripted driving. The digest
// must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "math/m_random.h"
#include "objects/p_enemy.h"
#include "playsim/p_tick.h"
#include "playsim/player_fixture.h"
#include "support/digest_trace.h"
#include "world/p_setup.h"

namespace unity_objects_p_enemy_arena_digest_test
{

// The types are consecutive slots counted from T_BOSS, so moving that base moves the block
// together. SetUp fills each row before anything spawns.
constexpr mobjtype_t T_BOSS = MT_FIRSTFREESLOT + 50, T_BOLT = T_BOSS + 1, T_JET = T_BOSS + 2, T_BUZZ = T_BOSS + 3,
					 T_ARCHER = T_BOSS + 4, T_TRAP = T_BOSS + 5, T_FLYER = T_BOSS + 6, T_DRAGON = T_BOSS + 7;
constexpr int32_t S_BOSS_CHASE = S_FIRSTFREESLOT + 160, S_BOSS_FIRE = S_BOSS_CHASE + 1, S_BOSS_PINCH = S_BOSS_CHASE + 2,
				  S_BOLT = S_BOSS_CHASE + 3, S_JET = S_BOSS_CHASE + 4, S_BUZZ = S_BOSS_CHASE + 5,
				  S_ARCHER = S_BOSS_CHASE + 6, S_ARCHER_FIRE = S_BOSS_CHASE + 7, S_TRAP = S_BOSS_CHASE + 8,
				  S_FLYER = S_BOSS_CHASE + 9, S_SEGMENT = S_BOSS_CHASE + 10, S_SEGMENT_WAIT = S_BOSS_CHASE + 12;

int32_t Packed(int32_t high, int32_t low)
{
	// The low half is masked so a negative value can't spill sign bits into the high half, and the
	// shift is done unsigned. Packed(8, 20) gives 8 * 65536 + 20 = 524308; Packed(8, -1) gives
	// 0x0008FFFF.
	return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

class ArenaDigest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		karts[0] = AddPlayer(0, 64, 48);
		karts[1] = AddPlayer(1, 64, 96);
		for (player_t *kart : karts)
			kart->mo->flags |= MF_SHOOTABLE;
		Loop(S_BOSS_CHASE, 2, A_Boss1Chase, 0, 0, S_BOSS_CHASE);
		// Firing and volley states run once and fall back to the chase, which loops on itself.
		Loop(S_BOSS_FIRE, 6, A_FireShot, T_BOLT, -30, S_BOSS_CHASE);
		Loop(S_BOSS_PINCH, 8, A_MultiShot, Packed(T_BOLT, 5), -30, S_BOSS_CHASE);
		// A bolt that hits nothing runs out after 70 tics, as S_NULL removes it.
		Loop(S_BOLT, 70, nullptr, 0, 0, S_NULL);
		Loop(S_JET, 1, A_JetChase, 0, 0, S_JET);
		Loop(S_BUZZ, 1, A_BuzzFly, 0, 20, S_BUZZ);
		Loop(S_ARCHER, 2, A_HoodThink, 0, 0, S_ARCHER);
		Loop(S_ARCHER_FIRE, 4, A_HoodFire, T_BOLT, 0, S_ARCHER);
		Loop(S_TRAP, 35, A_TrapShot, T_BOLT, Packed(8, 20), S_TRAP);
		Loop(S_FLYER, 1, A_PterabyteHover, 0, 0, S_FLYER);
		Loop(S_SEGMENT, 1, A_DragonSegment, 0, 0, S_SEGMENT);
		// Segments spawn here, without an action, so the test can set their target before
		// A_DragonSegment first runs.
		Loop(S_SEGMENT_WAIT, 1, nullptr, 0, 0, S_SEGMENT);

		mobjinfo_t &boss = Row(T_BOSS, S_BOSS_CHASE, MF_BOSS | MF_SHOOTABLE | MF_NOGRAVITY | MF_FLOAT, 16, 32);
		boss.seestate = S_BOSS_CHASE;
		boss.missilestate = boss.meleestate = S_BOSS_FIRE;
		boss.raisestate = S_BOSS_PINCH;
		boss.spawnhealth = 10;
		// The test lowers the boss's health to this same 4 at tic 700 to bring on the raisestate
		// volleys.
		boss.damage = 4;
		boss.speed = 3;
		boss.reactiontime = 3;
		Row(T_BOLT, S_BOLT, MF_MISSILE | MF_NOGRAVITY, 4, 8).speed = 8 * FRACUNIT;
		Row(T_JET, S_JET, MF_NOGRAVITY | MF_SHOOTABLE, 10, 16).speed = 3 * FRACUNIT;
		// Speed is a plain number for the buzzer and the boss, but fixed point for the bolt, jet,
		// flyer and dragon.
		Row(T_BUZZ, S_BUZZ, MF_NOGRAVITY | MF_SHOOTABLE, 8, 12).speed = 2;
		mobjinfo_t &archer = Row(T_ARCHER, S_ARCHER, MF_SHOOTABLE, 12, 24);
		archer.missilestate = archer.raisestate = S_ARCHER_FIRE;
		archer.reactiontime = 20;
		Row(T_TRAP, S_TRAP, MF_NOGRAVITY, 8, 16);
		Row(T_FLYER, S_FLYER, MF_NOGRAVITY, 10, 16).speed = 2 * FRACUNIT;
		Row(T_DRAGON, S_SEGMENT_WAIT, MF_NOGRAVITY | MF_NOCLIP, 6, 12).speed = 2 * FRACUNIT;
	}
	void Loop(int32_t state, int32_t tics, actionfn_t action, int32_t arg1, int32_t arg2, int32_t next)
	{
		State(state) = state_t{0, 0, tics, action, arg1, arg2, next};
	}
	mobjinfo_t &Row(mobjtype_t type, int32_t spawnstate, uint32_t flags, int r, int h)
	{
		mobjinfo_t &row = Info(type);
		// Clears whatever the slot held, so states a caller doesn't set stay S_NULL. The returned
		// reference is the table's own row, which callers go on filling.
		row = {};
		row.doomednum = -1;
		row.spawnstate = spawnstate;
		row.spawnhealth = 1;
		row.radius = r * FRACUNIT;
		row.height = h * FRACUNIT;
		row.flags = static_cast<int32_t>(flags);
		return row;
	}
	static mobj_t *At(int x, int y, int z, mobjtype_t type)
	{
		return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, z * FRACUNIT, type);
	}
	player_t *karts[2] = {};
};

TEST_F(ArenaDigest, BossEnemiesAndCreaturesFor1400TicsGiveTheRecordedDigest)
{
	mobj_t *boss = At(420, 64, 40, T_BOSS);
	P_SetTarget2(&boss->target, karts[0]->mo);
	for (int32_t i = 0; i < 3; i++)
	{
		// Jets chase karts 0, 1, 0 and buzzers karts 1, 0, 1, so both karts are hunted by both
		// kinds.
		P_SetTarget2(&At(200 + 60 * i, 30 + 30 * i, 32, T_JET)->target, karts[i % 2]->mo);
		P_SetTarget2(&At(260 + 50 * i, 100 - 20 * i, 24, T_BUZZ)->target, karts[(i + 1) % 2]->mo);
	}
	P_SetTarget2(&At(300, 110, 0, T_ARCHER)->target, karts[1]->mo);
	At(480, 20, 8, T_TRAP)->angle = ANGLE_180;
	At(150, 64, 60, T_FLYER);
	mobj_t *ahead = At(350, 40, 50, T_FLYER);
	for (int32_t i = 0; i < 3; i++)
	{
		// Builds a chain behind the flyer at x 350: segments at 362, 374 and 386, each targeting
		// the one before it.
		mobj_t *segment = At(350 + 12 * (i + 1), 40, 50, T_DRAGON);
		P_SetTarget2(&segment->target, ahead);
		ahead = segment;
	}

	yrvo::test::DigestTrace trace;
	bool pinched = false;
	std::size_t bolts = 0;
	for (int tic = 0; tic < 1400; tic++)
	{
		for (int32_t n = 0; n < 2; n++)
		{
			// Steering steps through -350, 0 and 350 every 90 tics, with kart 1 one step ahead: at
			// tic 0 the karts get -350 and 0, at tic 90 they get 0 and 350.
			const int16_t turning = static_cast<int16_t>(((tic / 90 + n) % 3 - 1) * 350);
			// Brakes for the last 40 tics of every 240, first at tics 200 to 239.
			karts[n]->cmd = Command((tic / 40) % 6 == 5 ? BT_BRAKE : BT_ACCELERATE, turning);
		}
		if (tic == 700 && !P_MobjWasRemoved(boss))
			boss->health = 4;
		RunTic({karts[0], karts[1]});
		// Latched, because the boss leaves the volley state again after 8 tics.
		pinched = pinched || (!P_MobjWasRemoved(boss) && boss->state == &states[S_BOSS_PINCH]);
		bolts = std::max(bolts, OfType(T_BOLT).size());
		trace.Tic(yrvo::digest::AddWorld);
	}
	// These two checks keep the digest from passing for a run in which no bolt or volley was seen.
	EXPECT_GT(bolts, 0u) << "the shooters fired";
	EXPECT_TRUE(pinched) << "the boss reached its pinch volleys";
	// The value depends on the tables, spawns and driving above, so changing any of them can
	// change it.
	trace.Finish(yrvo::digest::AddWorld, 0x30719afe787fe862ull);
}

} // namespace unity_objects_p_enemy_arena_digest_test
