// The enemy and boss actions add-on authors build from: lobbed, aimed and
// patterned shots, the end of a boss fight, the knight's lunge, turrets,
// chains that loop back on themselves, and bad arguments that reach only the
// debug lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "playsim/p_inter.h"
#include "resources/dehacked.h"
#include "math/tables.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj_think.h"
#include "playsim/player_fixture.h"
#include "support/scoped_value.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"
#include "world/taglist.h"

namespace unity_objects_p_enemy_enemies_test
{

constexpr mobjtype_t T_ENEMY = MT_FIRSTFREESLOT + 30, T_SHOT = T_ENEMY + 1, T_BALL = T_ENEMY + 2;
constexpr int32_t S_IDLE = S_FIRSTFREESLOT + 300, S_JUMP = S_IDLE + 1, S_FLEE = S_IDLE + 2;

class EnemyActions : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(3);
		MakeState(S_IDLE, -1, S_IDLE);
		MakeState(S_JUMP, -1, S_JUMP);
		MakeState(S_FLEE, -1, S_FLEE);
		mobjinfo_t &enemy = Info(T_ENEMY);
		enemy = {};
		enemy.spawnstate = S_IDLE;
		enemy.xdeathstate = S_FLEE;
		enemy.spawnhealth = 3;
		enemy.reactiontime = 2;
		enemy.radius = 16 * FRACUNIT;
		enemy.height = 32 * FRACUNIT;
		enemy.flags = MF_NOGRAVITY | MF_SHOOTABLE;
		mobjinfo_t &shot = Info(T_SHOT);
		shot = {};
		shot.spawnstate = S_IDLE;
		shot.spawnhealth = 1;
		shot.speed = 10 * FRACUNIT;
		shot.radius = 4 * FRACUNIT;
		shot.height = 8 * FRACUNIT;
		shot.flags = MF_NOGRAVITY | MF_MISSILE | MF_NOBLOCKMAP;
		Info(T_BALL) = shot;
		Info(T_BALL).flags = MF_NOGRAVITY | MF_NOCLIP;
		kart = AddPlayer(0, 300, 64);
		actor = Make(T_ENEMY, 64, 64, 8);
		P_SetTarget2(&actor->target, kart->mo);
	}
	static mobj_t *Make(mobjtype_t type, int x, int y, int z = 0)
	{
		return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, z * FRACUNIT, type);
	}
	static void Run(actionfn_t action, mobj_t *mo, int32_t arg1 = 0, int32_t arg2 = 0)
	{
		var1 = arg1;
		var2 = arg2;
		action(mo);
	}
	template <typename Fn>
	static std::string Debug(Fn fn)
	{
		cht_debug = DBG_GAMELOGIC;
		std::string text = yrvo::test::Captured(fn);
		cht_debug = 0;
		return text;
	}
	static int32_t Packed(int32_t high, int32_t low)
	{
		return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
	}
	// Reads a definition file as an add-on's lump; false (with what it printed) on a warning.
	static testing::AssertionResult LoadDefinitions(const std::string &text)
	{
		testing::internal::CaptureStderr();
		DEH_LoadDehackedText(text.data(), text.size(), 1, false);
		const std::string printed = testing::internal::GetCapturedStderr();
		if (printed.find("Warning") != std::string::npos)
			return testing::AssertionFailure() << printed;
		return testing::AssertionSuccess();
	}
	void TearDown() override
	{
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
		PlayerTest::TearDown();
	}
	player_t *kart = nullptr;
	mobj_t *actor = nullptr;
};

// ------------------------------------------------------------------ shots

// The cannon's lob flies the distance in its flight time on an arc of half
// the time's gravity; a flight time of 0 fires nothing and says so.
TEST_F(EnemyActions, LobShotCrossesTheDistanceInItsFlightTime)
{
	Run(A_LobShot, actor, T_SHOT, 140);
	const std::vector<mobj_t *> shots = OfType(T_SHOT);
	ASSERT_EQ(shots.size(), 1u);
	const fixed16_t dist = R_PointToDist2(actor->x, actor->y, kart->mo->x, kart->mo->y);
	EXPECT_NEAR(shots[0]->momx, dist / 140, 2);
	EXPECT_EQ(shots[0]->momz, 70 * gravity);
	EXPECT_EQ(shots[0]->target, actor);
	EXPECT_EQ(actor->reactiontime, 2 * 70) << "a non-boss waits after its shot";

	const std::string text = Debug([&] { Run(A_LobShot, actor, T_SHOT, Packed(16, 0)); });
	EXPECT_EQ(text, "A_LobShot: flight time 0, no shot\n");
	EXPECT_EQ(OfType(T_SHOT).size(), 1u);
}

// A volley of n + 1 shots turns a full circle, the first and last the same
// way; none fires without a count, and a huge count stops at the cap.
TEST_F(EnemyActions, MultiShotSpreadsItsVolleyAndHoldsItsCap)
{
	struct row
	{
		int32_t count;
		std::size_t shots;
		bool capped;
	};
	const row rows[] = {{0, 0, false}, {4, 5, false}, {0xFFFF, MAXPATTERNSHOTS + 1, true}};
	for (const row &r : rows)
	{
		for (mobj_t *shot : OfType(T_SHOT))
			P_RemoveMobj(shot);
		actor->reactiontime = 0;
		const std::string text = Debug([&] { Run(A_MultiShot, actor, Packed(T_SHOT, r.count), -40); });
		const std::vector<mobj_t *> shots = OfType(T_SHOT);
		EXPECT_EQ(shots.size(), r.shots) << r.count;
		EXPECT_EQ(text.find("above its cap") != std::string::npos, r.capped) << text;
		EXPECT_EQ(actor->reactiontime, 2 * 70) << r.count;
		if (r.count != 4 || shots.size() != 5)
			continue;
		EXPECT_EQ(shots[0]->momx, shots[4]->momx);
		EXPECT_EQ(shots[0]->momy, shots[4]->momy);
		for (int i = 1; i < 4; i++)
		{
			const binangle_t before = R_PointToAngle2(0, 0, shots[i - 1]->momx, shots[i - 1]->momy);
			const binangle_t after = R_PointToAngle2(0, 0, shots[i]->momx, shots[i]->momy);
			EXPECT_NEAR(static_cast<double>(static_cast<int32_t>(after - before - ANGLE_90)), 0.0, 4.0 * ANG1)
				<< "shot " << i;
		}
	}
}

// The volley waits for a player within 1,600 units.
TEST_F(EnemyActions, MultiShotDistFiresOnlyWithAPlayerNear)
{
	const fixed16_t x = kart->mo->x;
	kart->mo->x = actor->x + 1600 * FRACUNIT;
	Run(A_MultiShotDist, actor, Packed(T_SHOT, 2), 0);
	EXPECT_TRUE(OfType(T_SHOT).empty());
	kart->mo->x = x;
	Run(A_MultiShotDist, actor, Packed(T_SHOT, 2), 0);
	EXPECT_EQ(OfType(T_SHOT).size(), 3u);
}

// A trap shot climbs at its angle, or comes level with the shooter's base at
// its range; a range shorter than a tic's flight fires nothing.
TEST_F(EnemyActions, TrapShotClimbsOrLandsAtItsRange)
{
	actor->angle = 0;
	Run(A_TrapShot, actor, T_SHOT, 30);
	std::vector<mobj_t *> shots = OfType(T_SHOT);
	ASSERT_EQ(shots.size(), 1u);
	EXPECT_NEAR(shots[0]->momz, 5 * FRACUNIT, 512);
	EXPECT_NEAR(shots[0]->momx, FixedMul(10 * FRACUNIT, finecosine[(ANG1 * 30) >> ANGLETOFINESHIFT]), 512);
	P_RemoveMobj(shots[0]);

	Run(A_TrapShot, actor, T_SHOT, Packed(20, 0x8000 | 100));
	shots = OfType(T_SHOT);
	ASSERT_EQ(shots.size(), 1u);
	EXPECT_EQ(shots[0]->target, actor);
	EXPECT_EQ(shots[0]->momz, -20 * FRACUNIT / 10) << "20 units down over 10 tics";
	P_RemoveMobj(shots[0]);

	const std::string text = Debug([&] { Run(A_TrapShot, actor, T_SHOT, 0x8000 | 5); });
	EXPECT_NE(text.find("A_TrapShot: range 5 is shorter than one tic's flight, no shot\n"), std::string::npos) << text;
	EXPECT_TRUE(OfType(T_SHOT).empty());
}

// A dying boss's explosions are the named type within the table, the default otherwise.
TEST_F(EnemyActions, BossScreamSpawnsItsExplosionType)
{
	Info(MT_VELKO3KBOSSEXPLODE) = Info(T_BALL);
	const std::pair<int32_t, mobjtype_t> rows[] = {{0, MT_VELKO3KBOSSEXPLODE}, {T_SHOT, T_SHOT},
		{NUMMOBJTYPES, MT_VELKO3KBOSSEXPLODE}};
	for (const auto &[arg, type] : rows)
	{
		const std::size_t before = OfType(type).size();
		Run(A_BossScream, actor, 0, arg);
		EXPECT_EQ(OfType(type).size(), before + 1) << arg;
	}
	EXPECT_EQ(actor->movecount, (3 * 64) % 360);
}

// ------------------------------------------------------------------ boss death

// A dying boss fires the executors of its third map argument; the last boss
// down also fires those of its fourth (cut to a tag's width) and opens the
// exit (the elevators of a binary map, or every player's exit for a boss that
// sets no trap) and flees to its fly point; one
// of two only flees; with every player down it only marks itself dead; a
// script that handles the death keeps it where it is.
TEST_F(EnemyActions, BossDeathOpensTheWayOnceTheLastBossIsDown)
{
	struct row
	{
		const char *name;
		bool second_boss, players_down, no_trap, handled;
		bool elevator, exit, flees, last_trigger;
	};
	const row rows[] = {
		{"the last boss", false, false, false, false, true, false, true, true},
		{"one of two", true, false, false, false, false, false, true, false},
		{"every player down", false, true, false, false, false, false, false, false},
		{"no trap", false, false, true, false, false, true, true, true},
		{"handled by a script", false, false, false, true, true, false, false, true},
	};
	const yrvo::test::Scoped<bool> binary(udmf, false);
	static mapthing_t flyspot{};
	flyspot.tid = 7;
	Info(MT_BOSSFLYPOINT) = Info(T_BALL);
	Tag_SectorAdd(1, 681);
	mobj_t *flypoint = Make(MT_BOSSFLYPOINT, 300, 100, 40);
	flypoint->spawnpoint = &flyspot;
	for (const row &r : rows)
	{
		SCOPED_TRACE(r.name);
		const bool handled = r.handled;
		static bool handled_now;
		handled_now = handled;
		const yrvo::test::Scoped<bool (*)(mobj_t *)> hook(action_hooks.boss_death,
			[](mobj_t *) { return handled_now; });
		mobj_t *boss = Make(T_ENEMY, 64, 64, 8);
		boss->flags |= MF_BOSS;
		boss->args[0] = 7;
		boss->args[2] = 11;
		boss->args[3] = 0x10000 + 12;
		if (r.no_trap)
			boss->flags2 |= MF2_BOSSNOTRAP;
		mobj_t *other = r.second_boss ? Make(T_ENEMY, 200, 64, 8) : nullptr;
		if (other)
			other->flags |= MF_BOSS;
		sectors[1].floordata = sectors[1].ceilingdata = nullptr;
		kart->exiting = 0;
		kart->mo->health = r.players_down ? 0 : 1;
		const yrvo::test::Scoped<uint8_t> lives(kart->lives, r.players_down ? uint8_t{0} : kart->lives);

		const std::string text = Debug([&] { Run(A_BossDeath, boss); });
		EXPECT_NE(text.find("Executing trigger linedefs of tag 11\n"), std::string::npos) << text;
		EXPECT_EQ(text.find("Executing trigger linedefs of tag 12\n") != std::string::npos, r.last_trigger) << text;
		EXPECT_EQ(boss->health, 0);
		EXPECT_TRUE(boss->flags2 & MF2_BOSSDEAD);
		EXPECT_EQ(sectors[1].floordata != nullptr, r.elevator);
		EXPECT_EQ(kart->exiting != 0, r.exit);
		EXPECT_EQ((boss->flags2 & MF2_BOSSFLEE) != 0, r.flees);
		EXPECT_EQ(boss->state == &states[S_FLEE], r.flees || (!r.players_down && !r.handled));
		if (r.flees)
		{
			EXPECT_EQ(boss->target, flypoint);
			EXPECT_TRUE(boss->flags & MF_NOCLIP);
			EXPECT_EQ(boss->momz, 2 * FRACUNIT);
		}
		P_RemoveMobj(boss);
		if (other)
			P_RemoveMobj(other);
		kart->mo->health = 1;
		kart->exiting = 0;
	}
}

// A boss without a fly point, and with tags no line or sector has, still flees upward.
TEST_F(EnemyActions, BossDeathWithoutFlyPointOrTaggedLinesFleesUpward)
{
	actor->flags |= MF_BOSS;
	for (int32_t &arg : actor->args)
		arg = -12345;
	Run(A_BossDeath, actor);
	EXPECT_TRUE(actor->flags2 & MF2_BOSSFLEE);
	EXPECT_EQ(actor->target, nullptr);
	EXPECT_EQ(actor->movedir, 0);
}

// ------------------------------------------------------------------ walkers

// The knight's lunge grows from 4 units by one a call up to 26, only while
// the target lies within 45 degrees of its facing.
TEST_F(EnemyActions, FaceStabLungeGrowsToItsCap)
{
	actor->angle = 0;
	std::vector<int32_t> seen;
	for (int call = 0; call < 30; call++)
	{
		P_MoveOrigin(actor, 64 * FRACUNIT, actor->y, actor->z);
		Run(A_FaceStabHurl, actor, 0, S_JUMP);
		seen.push_back(actor->extravalue2);
	}
	EXPECT_EQ(seen[0], 4);
	EXPECT_EQ(seen[4], 8) << "the fifth lunge";
	EXPECT_EQ(seen[29], 26);
	EXPECT_EQ(actor->state, &states[S_JUMP]);
	EXPECT_EQ(actor->reactiontime, 2);

	actor->extravalue2 = 0;
	actor->angle = ANG1 * 50;
	P_SetMobjState(actor, S_IDLE);
	const fixed16_t x = actor->x;
	Run(A_FaceStabHurl, actor, 0, S_JUMP);
	EXPECT_EQ(actor->extravalue2, 0);
	EXPECT_EQ(actor->x, x);
	EXPECT_EQ(actor->state, &states[S_JUMP]);
}

// The roller brakes by halves and stops once no component is above 2.
TEST_F(EnemyActions, SharpDecelHalvesUntilItStops)
{
	Info(T_ENEMY).xdeathstate = S_JUMP;
	actor->momx = 12;
	actor->momy = 0;
	Run(A_SharpDecel, actor);
	EXPECT_EQ(actor->momx, 6);
	EXPECT_EQ(actor->state, &states[S_IDLE]);
	actor->momx = -10 * FRACUNIT;
	Run(A_SharpDecel, actor);
	EXPECT_EQ(actor->state, &states[S_JUMP]);
}

// A turret starts firing at a player within its range (2,048 units by default);
// beyond it, it keeps its last pick as target but does not fire.
TEST_F(EnemyActions, TurretFiresOnlyAtAPlayerInRange)
{
	P_SetTarget2(&actor->target, static_cast<mobj_t *>(nullptr));
	Run(A_TurretFire, actor, 0, 1);
	EXPECT_FALSE(actor->flags2 & MF2_FIRING);
	EXPECT_EQ(actor->target, kart->mo);
	Run(A_SuperTurretFire, actor, T_SHOT, 0);
	EXPECT_TRUE(actor->flags2 & MF2_FIRING);
	EXPECT_TRUE(actor->flags2 & MF2_SUPERFIRE);
	EXPECT_EQ(actor->extravalue1, T_SHOT);
	Run(A_TurretStop, actor, 1);
	EXPECT_FALSE(actor->flags2 & (MF2_FIRING | MF2_SUPERFIRE));
}

// A spike ring whose tracer chain loops back on itself places each ball once and ends.
TEST_F(EnemyActions, SpikeRingChainThatLoopsEnds)
{
	Info(T_ENEMY).reactiontime = 2;
	mobj_t *first = Make(T_BALL, 64, 64, 8), *second = Make(T_BALL, 64, 64, 8);
	P_SetTarget2(&actor->tracer, first);
	P_SetTarget2(&first->tracer, second);
	P_SetTarget2(&second->tracer, first);
	Run(A_PointyThink, actor);
	EXPECT_EQ(actor->target, kart->mo);
	const fixed16_t radius = 2 * 16 * FRACUNIT;
	for (const mobj_t *ball : {first, second})
		EXPECT_NEAR(
			FixedHypot(FixedHypot(ball->x - actor->x, ball->y - actor->y), ball->z - (actor->z + actor->height / 2)),
			radius, 64);
	P_SetTarget2(&second->tracer, second);
	Run(A_PointyThink, actor);
}

// ------------------------------------------------------------------ bad arguments

// Types outside the table (0 and one past the last) reach only the debug
// lines: nothing spawns and the game goes on.
TEST_F(EnemyActions, BadTypesOnlyPrintTheirDebugLines)
{
	struct row
	{
		const char *name;
		actionfn_t action;
		int32_t arg1, arg2;
	};
	const row rows[] = {
		{"A_FireShot", A_FireShot, 0, 0},
		{"A_SuperFireShot", A_SuperFireShot, NUMMOBJTYPES, 0},
		{"A_LobShot", A_LobShot, NUMMOBJTYPES, 140},
		{"A_BossFireShot", A_BossFireShot, 0, 2},
		{"A_Boss7FireMissiles", A_Boss7FireMissiles, NUMMOBJTYPES, 0},
		{"A_SplitShot", A_SplitShot, 8, NUMMOBJTYPES},
		{"A_MissileSplit", A_MissileSplit, 0, 10},
		{"A_MultiShot", A_MultiShot, Packed(NUMMOBJTYPES, 3), 0},
		{"A_TrapShot", A_TrapShot, NUMMOBJTYPES, 10},
		{"A_HoodFire", A_HoodFire, 0, 0},
		{"A_TurretFire", A_TurretFire, NUMMOBJTYPES, 0},
	};
	const std::size_t objects = LiveObjects().size();
	for (const row &r : rows)
	{
		const std::string text = Debug([&] { Run(r.action, actor, r.arg1, r.arg2); });
		EXPECT_NE(text.find(std::string(r.name) + ": object type"), std::string::npos) << r.name << ": " << text;
		EXPECT_EQ(LiveObjects().size(), objects) << r.name;
		ASSERT_FALSE(P_MobjWasRemoved(actor));
	}
	Info(T_ENEMY).raisestate = NUMMOBJTYPES;
	for (actionfn_t action : {A_DropMine, A_JetgShoot, A_ShootBullet, A_StatueBurst})
	{
		actor->reactiontime = 0;
		Info(T_ENEMY).painchance = 4096;
		const std::string text = Debug([&] { Run(action, actor, action == A_StatueBurst ? T_BALL : 0, 0); });
		EXPECT_NE(text.find("object type " + std::to_string(NUMMOBJTYPES)), std::string::npos) << text;
	}
}

// ------------------------------------------------------------------ definitions

// A boss built only from a definition file chases and fires at the kart,
// enters its pinch state once its health falls to the pinch line, and dies
// through its explosions into the end of the fight.
TEST_F(EnemyActions, ADefinedBossFightsToItsPinchAndDies)
{
	const std::string text =
		"FREESLOT\nMT_TESTBOSS\nMT_TESTBOLT\nS_TB_LOOK\nS_TB_CHASE\nS_TB_FIRE\nS_TB_PINCH\n"
		"S_TB_DIE\nS_TB_DEAD\nS_TB_FLEE\nS_TB_BOLT\n\n"
		"THING MT_TESTBOLT\nSPAWNSTATE = S_TB_BOLT\nSPAWNHEALTH = 1\nSPEED = 8*FRACUNIT\n"
		"RADIUS = 4*FRACUNIT\nHEIGHT = 8*FRACUNIT\nFLAGS = MF_NOGRAVITY|MF_MISSILE\n\n"
		"THING MT_TESTBOSS\nSPAWNSTATE = S_TB_LOOK\nSEESTATE = S_TB_CHASE\nMISSILESTATE = S_TB_FIRE\n"
		"MELEESTATE = S_TB_FIRE\nRAISESTATE = S_TB_PINCH\nDEATHSTATE = S_TB_DIE\n"
		"XDEATHSTATE = S_TB_FLEE\nSPAWNHEALTH = 8\nDAMAGE = 3\nSPEED = 2\nREACTIONTIME = 1\n"
		"RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_BOSS|MF_SHOOTABLE|MF_NOGRAVITY\n\n"
		"FRAME S_TB_LOOK\nACTION = A_Look\nDURATION = 1\nNEXT = S_TB_LOOK\n\n"
		"FRAME S_TB_CHASE\nACTION = A_Boss1Chase\nDURATION = 1\nNEXT = S_TB_CHASE\n\n"
		"FRAME S_TB_FIRE\nACTION = A_FireShot\nVAR1 = MT_TESTBOLT\nVAR2 = -40\nDURATION = 1\n"
		"NEXT = S_TB_CHASE\n\n"
		"FRAME S_TB_PINCH\nACTION = A_MultiShot\nVAR1 = (MT_TESTBOLT<<16)|3\nVAR2 = -40\n"
		"DURATION = 1\nNEXT = S_TB_CHASE\n\n"
		"FRAME S_TB_DIE\nACTION = A_BossScream\nVAR1 = 0\nVAR2 = MT_TESTBOLT\nDURATION = 1\n"
		"NEXT = S_TB_DEAD\n\n"
		"FRAME S_TB_DEAD\nACTION = A_BossDeath\nDURATION = -1\nNEXT = S_TB_DEAD\n\n"
		"FRAME S_TB_FLEE\nDURATION = -1\nNEXT = S_TB_FLEE\n\n"
		"FRAME S_TB_BOLT\nDURATION = -1\nNEXT = S_TB_BOLT\n";
	ASSERT_TRUE(LoadDefinitions(text));
	const auto boss_type = static_cast<mobjtype_t>(get_number("MT_TESTBOSS"));
	const auto bolt_type = static_cast<mobjtype_t>(get_number("MT_TESTBOLT"));
	mobj_t *boss = Make(boss_type, 64, 64, 8);
	bool pinched = false;
	for (int tic = 0; tic < 400 && OfType(bolt_type).empty(); tic++)
		RunTic({kart});
	EXPECT_FALSE(OfType(bolt_type).empty()) << "the chase ends in a shot";
	EXPECT_EQ(boss->target, kart->mo);

	boss->health = 3;
	for (int tic = 0; tic < 400 && !pinched; tic++)
	{
		RunTic({kart});
		pinched = boss->state == &states[get_number("S_TB_PINCH")];
	}
	EXPECT_TRUE(pinched) << "at its pinch health it attacks from its pinch state";

	const yrvo::test::Scoped<bool> binary(udmf, false);
	P_KillMobj(boss, kart->mo, kart->mo, 0);
	for (int tic = 0; tic < 5; tic++)
		RunTic({kart});
	ASSERT_FALSE(P_MobjWasRemoved(boss));
	EXPECT_TRUE(boss->flags2 & MF2_BOSSDEAD);
	EXPECT_TRUE(boss->flags2 & MF2_BOSSFLEE);
	EXPECT_EQ(boss->state, &states[get_number("S_TB_FLEE")]);
}

// A boss whose flight state runs the boss death again enters it once and flees.
TEST_F(EnemyActions, BossDeathWhoseFlightStateDiesAgainEnds)
{
	MakeState(S_FLEE, -1, S_FLEE, A_BossDeath);
	actor->flags |= MF_BOSS;
	Run(A_BossDeath, actor);
	EXPECT_EQ(actor->state, &states[S_FLEE]);
	EXPECT_TRUE(actor->flags2 & MF2_BOSSFLEE);
}

// ------------------------------------------------------------------ more families

// The ballistic solver reaches a point on the level at 45 degrees; under a
// gravity pulling upward, a point less than a unit straight above measures as
// no distance and has no solution, leaving the results untouched.
TEST_F(EnemyActions, BallisticSolverAimsOrGivesUp)
{
	fixed16_t speed = 0;
	binangle_t climb = 0;
	ASSERT_TRUE(P_SolveBallistic(100 * FRACUNIT, 0, FRACUNIT / 2, &speed, &climb));
	EXPECT_NEAR(speed, 7.0711 * FRACUNIT, 0.01 * FRACUNIT);
	EXPECT_NEAR(static_cast<double>(climb), static_cast<double>(ANGLE_45), 0.5 * ANG1);
	speed = 5;
	climb = 7;
	EXPECT_FALSE(P_SolveBallistic(0, FRACUNIT / 2, -FRACUNIT / 2, &speed, &climb));
	EXPECT_EQ(speed, 5);
	EXPECT_EQ(climb, 7u);
}

// The napalm burst throws eight pieces 45 degrees apart by default, and at
// most its cap however many it is asked for.
TEST_F(EnemyActions, NapalmScatterSpreadsItsPiecesUpToItsCap)
{
	Run(A_NapalmScatter, actor, T_BALL, Packed(16, 64));
	std::vector<mobj_t *> pieces = OfType(T_BALL);
	ASSERT_EQ(pieces.size(), 8u);
	for (std::size_t i = 0; i < pieces.size(); i++)
		EXPECT_EQ(pieces[i]->angle, static_cast<binangle_t>(i) * ANGLE_45);
	EXPECT_GT(pieces[0]->momz, 0);
	EXPECT_EQ(pieces[0]->momx, 4 * FRACUNIT) << "64 units over 16 tics";
	for (mobj_t *piece : pieces)
		P_RemoveMobj(piece);
	const std::string text = Debug([&] { Run(A_NapalmScatter, actor, Packed(8192, T_BALL), 0); });
	EXPECT_EQ(OfType(T_BALL).size(), static_cast<std::size_t>(MAXSCATTERPIECES));
	EXPECT_NE(text.find("A_NapalmScatter: count 8192 is above its cap"), std::string::npos) << text;
}

// Flight times, ranges and frame counts of 0 from a definition do nothing but say so.
TEST_F(EnemyActions, ZeroDivisorsOnlyPrintTheirDebugLines)
{
	struct row
	{
		actionfn_t action;
		int32_t arg1, arg2;
		const char *line;
	};
	Info(T_ENEMY).reactiontime = 0x100;
	const row rows[] = {
		{A_LobShot, T_SHOT, Packed(8, 0), "A_LobShot: flight time 0"},
		{A_TrapShot, T_SHOT, 0x8000 | 1, "A_TrapShot: range 1 is shorter"},
		{A_RolloutRock, FRACUNIT, FRACUNIT, "A_RolloutRock: type"},
	};
	for (const row &r : rows)
	{
		const std::string text = Debug([&] { Run(r.action, actor, r.arg1, r.arg2); });
		EXPECT_NE(text.find(r.line), std::string::npos) << text;
		EXPECT_TRUE(OfType(T_SHOT).empty());
	}
}

// A claw shoots out on a chain of five links and, pulled back to its crab,
// takes the chain away and sends the crab on to its next state.
TEST_F(EnemyActions, ClawChainShootsOutAndComesBack)
{
	Info(T_BALL).raisestate = T_SHOT;
	MakeState(S_JUMP, -1, S_FLEE);
	mobj_t *crab = actor;
	mobj_t *claw = Make(T_BALL, 80, 64, 8);
	P_SetTarget2(&crab->tracer, claw);
	P_SetTarget2(&claw->tracer, crab);
	P_SetMobjState(crab, S_JUMP);
	claw->angle = 0;
	Run(A_CrushclawLaunch, claw, 0, S_IDLE);
	std::vector<mobj_t *> links = OfType(T_SHOT);
	EXPECT_EQ(links.size(), 5u);
	EXPECT_EQ(claw->extravalue1, 32);
	EXPECT_EQ(claw->extravalue2, 32);

	claw->extravalue1 = 1;
	claw->extravalue2 = 10;
	Run(A_CrushclawLaunch, claw, -20, S_IDLE);
	EXPECT_TRUE(OfType(T_SHOT).empty()) << "the chain is taken in";
	EXPECT_EQ(claw->extravalue2, 0);
	EXPECT_EQ(crab->state, &states[S_FLEE]) << "the crab moves on";
	EXPECT_EQ(crab->target, nullptr);
}

// A script may point a claw's target at its own crab: the crab is no link of
// the chain, so neither pulling back nor shooting out removes or drags it.
TEST_F(EnemyActions, ClawWhoseTargetIsItsCrabKeepsTheCrab)
{
	MakeState(S_JUMP, -1, S_FLEE);
	struct Case
	{
		const char *what;
		int32_t linktype, pull;
	};
	const Case cases[] = {
		{"pulling back", T_SHOT, 1},
		{"shooting out", T_SHOT, 0},
		{"pulling back without a link type", 0, 1},
	};
	for (const Case &c : cases)
	{
		Info(T_BALL).raisestate = c.linktype;
		mobj_t *crab = Make(T_ENEMY, 64, 128, 8);
		mobj_t *claw = Make(T_BALL, 80, 128, 8);
		P_SetTarget2(&crab->tracer, claw);
		P_SetTarget2(&claw->tracer, crab);
		P_SetTarget2(&claw->target, crab);
		P_SetMobjState(crab, S_JUMP);
		for (int tic = 0; tic < 40 && !P_MobjWasRemoved(claw); tic++)
			Run(A_CrushclawLaunch, claw, c.pull, S_IDLE);
		ASSERT_FALSE(P_MobjWasRemoved(crab)) << c.what;
		EXPECT_EQ(crab->x, 64 * FRACUNIT) << c.what << ": the crab is not dragged along the chain";
		for (mobj_t *link : OfType(T_SHOT))
			P_RemoveMobj(link);
		if (!P_MobjWasRemoved(claw))
			P_RemoveMobj(claw);
		P_RemoveMobj(crab);
	}
}

// A Pippit let out under water jumps slower by the square root of three; a
// repeat count grows with the damage a boss took, plus its pinch bonus.
TEST_F(EnemyActions, PippitsUnderWaterAndBossRepeats)
{
	actor->eflags |= MFE_UNDERWATER;
	Run(A_PippitSpawn, actor, T_BALL, 8 * FRACUNIT);
	const std::vector<mobj_t *> pippits = OfType(T_BALL);
	ASSERT_EQ(pippits.size(), 1u);
	EXPECT_NEAR(pippits[0]->momz, 8 * FRACUNIT / 1.7320508, 16);
	EXPECT_GE(pippits[0]->fuse, 595);
	EXPECT_LE(pippits[0]->fuse, 700);

	Info(T_ENEMY).spawnhealth = 8;
	Info(T_ENEMY).damage = 2;
	actor->health = 8;
	actor->extravalue2 = 0;
	Run(A_Boss5ExtraRepeat, actor, 2, 5);
	EXPECT_EQ(actor->extravalue2, 1) << "no damage taken: a count of 0, one repeat";
	actor->health = 5;
	actor->extravalue2 = 0;
	Run(A_Boss5ExtraRepeat, actor, 2, 5);
	EXPECT_EQ(actor->extravalue2, 2) << "half the damage: a count of 1";
	actor->health = 2;
	actor->extravalue2 = 0;
	Run(A_Boss5ExtraRepeat, actor, 2, 5);
	EXPECT_EQ(actor->extravalue2, 8) << "full count 2 at the pinch line, 3 repeats and 5 more";
}

// A decoy whose waypoint is nowhere says which one it looked for.
TEST_F(EnemyActions, DecoyWithoutItsWaypointSaysSo)
{
	actor->threshold = 4;
	actor->cusval = 9;
	const std::string text = Debug([&] { Run(A_Boss3Path, actor); });
	EXPECT_EQ(text, "Error: Boss 3 Dummy was unable to find specified waypoint: 4, 9\n");
}

// An archer whose attack state is the state it thinks in would enter it from
// its own action without end; the nesting stops, says so, and the game goes on.
TEST_F(EnemyActions, AStateThatReentersItselfFromItsActionEnds)
{
	MakeState(S_JUMP, 1, S_JUMP, A_HoodThink);
	Info(T_ENEMY).raisestate = S_JUMP;
	kart->mo->x = actor->x + 64 * FRACUNIT;
	const std::string text = Debug([&] { P_SetMobjState(actor, S_JUMP); });
	EXPECT_NE(text.find("states nest deeper than"), std::string::npos);
	ASSERT_FALSE(P_MobjWasRemoved(actor));
	EXPECT_EQ(actor->state, &states[S_JUMP]);
}

} // namespace unity_objects_p_enemy_enemies_test
