// Determinism of the object actions: chasers looking for and chasing two
// karts, loose rings pulled in and flung, capes riding the karts, spike balls
// orbiting the chasers and bubble spawners, for 700 tics of scripted driving.
// The digest must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <vector>

#include "fixtures/actions_addon.h"
#include "math/m_random.h"
#include "objects/p_enemy.h"
#include "playsim/mobj_fixture.h"
#include "playsim/p_tick.h"
#include "playsim/player_fixture.h"
#include "resources/dehacked.h"
#include "support/digest_trace.h"
#include "support/sim_units.h"
#include "world/p_setup.h"
#include "world/p_specials.h"

namespace unity_objects_p_enemy_digest_test
{

// The test types take slots 30 to 33 past MT_FIRSTFREESLOT and their states 80 to 85 past
// S_FIRSTFREESLOT, numbered in sequence from the first of each. The second set further down starts
// at 40 and 120, so the two never share a row; a type or state added here must stay below those.
constexpr mobjtype_t T_CHASER = MT_FIRSTFREESLOT + 30, T_CAPE = T_CHASER + 1, T_BALL = T_CHASER + 2,
					 T_BUBBLER = T_CHASER + 3;
constexpr int32_t S_LOOK = S_FIRSTFREESLOT + 80, S_CHASE = S_LOOK + 1, S_BITE = S_LOOK + 2, S_CAPE = S_LOOK + 3,
				  S_BALL = S_LOOK + 4, S_BUBBLER = S_LOOK + 5;

// A test type's row: spawned in spawnstate with one health point, radius r and height h in whole units.
mobjinfo_t &FillTypeRow(mobjinfo_t &row, int32_t spawnstate, uint32_t flags, int r, int h)
{
	// Clearing the whole row drops whatever it held before, so a field not set below reads 0.
	// Callers must therefore set extras such as seestate or speed after this call, through the
	// returned reference.
	row = {};
	row.doomednum = -1;
	row.spawnstate = spawnstate;
	row.spawnhealth = 1;
	row.radius = r * FRACUNIT;
	row.height = h * FRACUNIT;
	row.flags = static_cast<int32_t>(flags);
	return row;
}

class ActionDigest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		// The karts start at x 64, well short of the chasers, which stand from x 200 on.
		karts[0] = AddPlayer(0, 64, 64);
		karts[1] = AddPlayer(1, 64, 96);
		for (player_t *kart : karts)
		{
			kart->mo->flags |= MF_SHOOTABLE;
			kart->itemtype = KITEM_LIGHTNINGSHIELD;
		}
		// Without a last argument a state follows itself, so a chaser repeats A_Look every 2 tics
		// until the action moves it to its seestate. S_BITE names S_CHASE instead, so a bite lasts
		// 10 tics and the chase resumes.
		Loop(S_LOOK, 2, A_Look, 1, 0);
		Loop(S_CHASE, 3, A_Chase, 0, 0);
		Loop(S_BITE, 10, A_FaceTarget, 0, 0, S_CHASE);
		Loop(S_CAPE, 1, A_CapeChase, 0x00080001, 4);
		Loop(S_BALL, 1, A_RotateSpikeBall, 0, 0);
		Loop(S_BUBBLER, 4, A_BubbleSpawn, 2048, 0);
		TypeRow(T_CHASER, S_LOOK, MF_NOGRAVITY | MF_SHOOTABLE).seestate = S_CHASE;
		Info(T_CHASER).meleestate = S_BITE;
		// A walker's speed is in whole units, hence a plain 6, while the ball's speed below is
		// fixed point.
		Info(T_CHASER).speed = 6;
		TypeRow(T_CAPE, S_CAPE, MF_NOGRAVITY | MF_NOBLOCKMAP | MF_NOCLIP);
		TypeRow(T_BALL, S_BALL, MF_NOGRAVITY | MF_NOBLOCKMAP | MF_NOCLIP).speed = 6 * FRACUNIT;
		TypeRow(T_BUBBLER, S_BUBBLER, MF_NOGRAVITY);
	}
	void Loop(int32_t state, int32_t tics, actionfn_t action, int32_t arg1, int32_t arg2, int32_t next = -1)
	{
		// The default is -1 because 0 is itself a state, S_NULL, which a caller may want as the
		// next one.
		State(state) = state_t{0, 0, tics, action, arg1, arg2, next < 0 ? state : next};
	}
	mobjinfo_t &TypeRow(mobjtype_t type, int32_t spawnstate, uint32_t flags)
	{
		return FillTypeRow(Info(type), spawnstate, flags, 12, 24);
	}
	// Draws come from the simulation's generator, not the C++ library's, whose distributions may
	// differ between compilers. The test's own draws are part of the sequence, so adding, dropping
	// or reordering one shifts the later ones and with them the digest.
	static int32_t Random(int32_t n) { return P_RandomKey(kScript, n); }
	player_t *karts[2] = {};
};

TEST_F(ActionDigest, ChasersRingsCapesAndOrbitsFor700TicsGiveTheRecordedDigest)
{
	std::vector<mobj_t *> chasers;
	for (int32_t i = 0; i < 6; i++)
	{
		// The six run from (200, 30) to (450, 100), all facing back toward the karts. Each ball is
		// spawned right after its chaser, and the spawn order is part of what the digest pins
		// down.
		mobj_t *chaser = P_SpawnMobj((200 + 50 * i) * FRACUNIT, (30 + 14 * i) * FRACUNIT, 0, T_CHASER);
		chaser->angle = ANGLE_180;
		chasers.push_back(chaser);
		mobj_t *ball = P_SpawnMobj(chaser->x, chaser->y, 0, T_BALL);
		P_SetTarget2(&ball->target, chaser);
	}
	for (player_t *kart : karts)
	{
		mobj_t *cape = P_SpawnMobj(kart->mo->x, kart->mo->y, 0, T_CAPE);
		// A cape follows its tracer, whereas a ball orbits its target, so the two links can't be
		// swapped.
		P_SetTarget2(&cape->tracer, kart->mo);
	}
	for (int32_t i = 0; i < 40; i++)
	{
		// x and y are drawn in separate statements because C++ leaves the order of evaluating call
		// arguments open; drawn inside the spawn call, they could come out swapped under another
		// compiler. x lies in 40 to 499 and y in 10 to 117.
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
			// The steering changes every 70 tics, with the second kart one step ahead: at tic 0
			// they get -400 and 0, at tic 70 0 and 400, at tic 140 400 and -400.
			const int16_t turning = static_cast<int16_t>(((tic / 70 + n) % 3 - 1) * 400);
			// Out of every 175 tics the first 140 accelerate and the last 35 brake.
			karts[n]->cmd = Command((tic / 35) % 5 == 4 ? BT_BRAKE : BT_ACCELERATE, turning);
		}
		// Rings near a kart home in on it.
		for (mobj_t *mo : LiveObjects())
			if ((mo->type == MT_RING || mo->type == MT_FLINGRING) && !mo->tracer && !mo->extravalue1 && Random(8) == 0)
				P_SetTarget2(&mo->tracer, karts[Random(2)]->mo);
		const int32_t before = karts[0]->rings + karts[1]->rings;
		RunTic({karts[0], karts[1]});
		// This adds up net changes, so rings a kart loses count against those it picks up.
		collected += karts[0]->rings + karts[1]->rings - before;
		// The trace is given the world after every tic, not just the final state.
		trace.Tic(yrvo::digest::AddWorld);
	}
	int32_t chasing = 0;
	for (const mobj_t *chaser : chasers)
		chasing += !P_MobjWasRemoved(chaser) && chaser->target != nullptr;
	// These two checks show that the scene really played out; a digest alone would also match a
	// run recorded while nothing met.
	EXPECT_GT(chasing, 0) << "the chasers found the karts";
	EXPECT_GT(collected, 0) << "the karts collected rings";
	trace.Finish(yrvo::digest::AddWorld, 0xadc9686e7949c7f4ull);
}

// S_ORBIT_WAIT has the last number but is the state orbiters spawn in.
constexpr mobjtype_t T_SPINNER = MT_FIRSTFREESLOT + 40, T_DUST = T_SPINNER + 1, T_COUNTER = T_SPINNER + 2,
					 T_ORBITER = T_SPINNER + 3, T_BARREL = T_SPINNER + 4;
constexpr int32_t S_SPIN = S_FIRSTFREESLOT + 120, S_SPIN_THRUST = S_SPIN + 1, S_SPIN_CHECK = S_SPIN + 2,
				  S_SPIN_SPAWN = S_SPIN + 3, S_DUST = S_SPIN + 4, S_COUNT = S_SPIN + 5, S_COUNT_CHECK = S_SPIN + 6,
				  S_COUNT_HOP = S_SPIN + 7, S_COUNT_RESET = S_SPIN + 8, S_ORBIT_FIND = S_SPIN + 9,
				  S_ORBIT = S_SPIN + 10, S_BARREL = S_SPIN + 11, S_BARREL_FLY = S_SPIN + 12,
				  S_BARREL_BOOM = S_SPIN + 13, S_BARREL_GONE = S_SPIN + 14, S_ORBIT_WAIT = S_SPIN + 15;

int32_t Packed(int32_t high, int32_t low)
{
	// Masking the low half keeps a negative value's sign bits out of the high half: Packed(4, -4)
	// gives 0x0004FFFC. Shifting as unsigned avoids shifting a negative number.
	return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
}

// Three rooms: a plain one, one under water and one with a solid 3D floor
// (32 to 48 units up) under a sky.
class ActionRooms : public MobjTest
{
protected:
	void LoadActionRooms()
	{
		using yrvo::fixtures::RoomSpec;
		// Only the first three sectors are rooms. The last two are control sectors whose floor and
		// ceiling heights give the water (0 to 96) and the slab in the calls below.
		LoadRooms({RoomSpec{.ceiling = 256}, RoomSpec{.ceiling = 256}, RoomSpec{.ceiling = 256},
			RoomSpec{.floor = 0, .ceiling = 96}, RoomSpec{.floor = 32, .ceiling = 48}});
		AddFakeFloor(1, 3, FOF_EXISTS | FOF_SWIMMABLE);
		AddFakeFloor(2, 4, FOF_EXISTS | FOF_SOLID);
		sectors[2].ceilingpic = skyflatnum;
	}
	// Room k's x plus x, y and z in whole units.
	static mobj_t *At(std::size_t room, int x, int y, int z, mobjtype_t type)
	{
		// Rooms lie 160 units apart, so At(2, 40, ...) spawns at x 360, and x must stay under 160
		// to remain in its room. The cast makes the sum signed before it is scaled.
		return P_SpawnMobj(static_cast<fixed16_t>(room * 160 + x) * FRACUNIT, y * FRACUNIT, z * FRACUNIT, type);
	}
};

// The general actions in the three rooms. Spinners turn, thrust and drop dust
// at random; counters count up in the water and hop; orbiters find a spinner
// and circle it; barrels set off each other's blasts.
class GenericActionDigest : public ActionRooms
{
protected:
	void SetUp() override
	{
		ActionRooms::SetUp();
		LoadActionRooms();
		Loop(S_SPIN, 3, A_ChangeAngleRelative, -20, 40, S_SPIN_THRUST);
		Loop(S_SPIN_THRUST, 2, A_Thrust, 2, 0, S_SPIN_CHECK);
		// A spinner goes back to S_SPIN from here unless the action sends it to S_SPIN_SPAWN,
		// which drops one dust and rejoins the loop.
		Loop(S_SPIN_CHECK, 1, A_CheckRandom, Packed(1, 4), S_SPIN_SPAWN, S_SPIN);
		Loop(S_SPIN_SPAWN, 1, A_SpawnObjectRelative, Packed(4, -4), Packed(8, T_DUST), S_SPIN);
		Loop(S_DUST, 30, A_ChangeRollAngleRelative, 0, 90, S_NULL);
		Loop(S_COUNT, 5, A_SetCustomValue, 1, 2, S_COUNT_CHECK);
		// The check takes 0 tics, so it passes on within the same tic; the loop still ends each
		// tic because the other states in it last longer. Counts 1 to 5 lead to a hop, and 6 leads
		// to the reset, which starts again from 0.
		Loop(S_COUNT_CHECK, 0, A_CheckCustomValue, 6, S_COUNT_RESET, S_COUNT_HOP);
		Loop(S_COUNT_HOP, 4, A_ZThrust, 3, 0, S_COUNT);
		Loop(S_COUNT_RESET, 2, A_SetCustomValue, 0, 0, S_COUNT);
		// This idle tic delays the search until the test has placed all the spinners; the first
		// orbiter is spawned when only one of them exists.
		Loop(S_ORBIT_WAIT, 1, nullptr, 0, 0, S_ORBIT_FIND);
		Loop(S_ORBIT_FIND, 1, A_FindTarget, T_SPINNER, 0, S_ORBIT);
		Loop(S_ORBIT, 1, A_Custom3DRotate, Packed(8, 40), Packed(30, 25), S_ORBIT);
		// A duration of -1 holds the barrel here until something sets another state. Once flying
		// it has 8 tics, the blast and 20 more tics before S_NULL removes it.
		Loop(S_BARREL, -1, nullptr, 0, 0, S_BARREL);
		Loop(S_BARREL_FLY, 8, A_RollAngle, 14, 0, S_BARREL_BOOM);
		Loop(S_BARREL_BOOM, 0, A_TNTExplode, T_DUST, 0, S_BARREL_GONE);
		Loop(S_BARREL_GONE, 20, nullptr, 0, 0, S_NULL);
		TypeRow(T_SPINNER, S_SPIN, 0);
		TypeRow(T_DUST, S_DUST, 0);
		TypeRow(T_COUNTER, S_COUNT, 0);
		TypeRow(T_ORBITER, S_ORBIT_WAIT, MF_NOGRAVITY | MF_NOCLIP);
		TypeRow(T_BARREL, S_BARREL, MF_SOLID | MF_SHOOTABLE).missilestate = S_BARREL_FLY;
		// This has to follow TypeRow, which sets the health to 1.
		Info(T_BARREL).spawnhealth = 20;
	}
	void Loop(int32_t state, int32_t tics, actionfn_t action, int32_t arg1, int32_t arg2, int32_t next)
	{
		State(state) = state_t{0, 0, tics, action, arg1, arg2, next};
	}
	mobjinfo_t &TypeRow(mobjtype_t type, int32_t spawnstate, uint32_t flags)
	{
		return FillTypeRow(Info(type), spawnstate, flags, 8, 16);
	}
};

TEST_F(GenericActionDigest, SpinnersCountersOrbitsAndBarrelsFor700TicsGiveTheRecordedDigest)
{
	for (int32_t i = 0; i < 4; i++)
	{
		// With i % 3 the four spinners go to rooms 0, 1, 2 and 0 again, each turned a further 90
		// degrees.
		At(static_cast<std::size_t>(i % 3), 30 + 20 * i, 40 + 10 * i, 0, T_SPINNER)->angle = ANGLE_90 * i;
		At(1, 20 + 25 * i, 30 + 20 * i, 10, T_COUNTER);
		At(2, 40 + 15 * i, 64, 60, T_ORBITER);
	}
	std::vector<mobj_t *> barrels;
	// Barrels 22 units apart with a radius of 8 leave gaps of 6 units, close enough for one blast
	// to reach the next.
	for (int32_t i = 0; i < 5; i++)
		barrels.push_back(At(0, 20 + 22 * i, 100, 0, T_BARREL));
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 700; tic++)
	{
		// Only the first barrel is set off by hand, so a count above 1 at the end proves the
		// chain.
		if (tic == 200 && !P_MobjWasRemoved(barrels[0]))
			P_SetMobjState(barrels[0], S_BARREL_FLY);
		P_Ticker(true);
		trace.Tic(yrvo::digest::AddWorld);
	}
	int32_t flown = 0, orbiting = 0, dust = 0;
	for (mobj_t *barrel : barrels)
		flown += P_MobjWasRemoved(barrel);
	for (const mobj_t *mo : LiveObjects())
	{
		orbiting += mo->type == T_ORBITER && mo->target;
		dust += mo->type == T_DUST;
	}
	EXPECT_GT(flown, 1) << "the first blast set off another barrel";
	EXPECT_EQ(orbiting, 4);
	EXPECT_GT(dust, 0) << "the spinners drop dust";
	trace.Finish(yrvo::digest::AddWorld, 0xe211cd770b4c7713ull);
}

// The fixture add-on's objects in the three rooms: checkers tallying their
// conditions, spinners and a hanger dropping dust, counters handing their
// counts to a tally in the water and on the 3D floor, and kegs set off in a chain.
class AddOnActionDigest : public ActionRooms
{
protected:
	void SetUp() override
	{
		ActionRooms::SetUp();
		LoadActionRooms();
		const std::string text = yrvo::fixtures::ActionsAddOnDefinitions();
		const std::string printed = yrvo::test::Captured(
			[&] { DEH_LoadDehackedText(text.data(), text.size(), 1, false); });
		// A warning means a definition was not read as written. The fatal check in SetUp makes
		// gtest skip the test body, so no digest is taken of a half-loaded add-on.
		ASSERT_EQ(printed.find("Warning"), std::string::npos) << printed;
	}
	void TearDown() override
	{
		// The add-on wrote into the global state and type tables, so they are restored for the
		// tests that follow.
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
		ActionRooms::TearDown();
	}
	static mobj_t *At(std::size_t room, int x, int y, int z, const char *type)
	{
		// Type numbers are looked up by name because the add-on's types get their slots on
		// loading; this works only after SetUp has read the definitions.
		return ActionRooms::At(room, x, y, z, static_cast<mobjtype_t>(get_number(type)));
	}
};

TEST_F(AddOnActionDigest, TheAddOnsObjectsFor700TicsGiveTheRecordedDigest)
{
	std::vector<mobj_t *> tallies, kegs;
	for (std::size_t room = 0; room < 3; room++)
	{
		const int floor = room == 2 ? 48 : 0; // on the 3D floor
		tallies.push_back(At(room, 110, 20, floor, "MT_ACT_TALLY"));
		At(room, 20, 20, floor, "MT_ACT_CHECKER");
		At(room, 40 + 10 * static_cast<int>(room), 50, floor, "MT_ACT_SPINNER")->angle = ANGLE_90 *
			static_cast<binangle_t>(room);
		At(room, 70, 40, floor + 10, "MT_ACT_COUNTER");
	}
	At(2, 60, 90, 100, "MT_ACT_HANGER");
	At(1, 90, 90, 20, "MT_ACT_HANGER");
	for (int32_t i = 0; i < 5; i++)
		kegs.push_back(At(0, 20 + 22 * i, 100, 0, "MT_ACT_KEG"));
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 700; tic++)
	{
		// The state comes from the keg's own row, since its number too is known only after
		// loading.
		if (tic == 200)
			P_SetMobjState(kegs[0], kegs[0]->info->missilestate);
		P_Ticker(true);
		trace.Tic(yrvo::digest::AddWorld);
	}
	int32_t flown = 0, handed = 0, flipped = 0;
	for (mobj_t *keg : kegs)
		flown += P_MobjWasRemoved(keg);
	for (const mobj_t *tally : tallies)
		handed += tally->cusval >= 1006;
	// Only dust still alive after the last tic is counted, not all that was dropped during the
	// run.
	for (const mobj_t *mo : LiveObjects())
		flipped += mo->type == get_number("MT_ACT_DUST") && (mo->eflags & MFE_VERTICALFLIP);
	EXPECT_GT(flown, 1) << "the first keg set off another";
	EXPECT_EQ(handed, 3) << "each room's counter handed its count on";
	EXPECT_GT(flipped, 0) << "the hangers drop flipped dust";
	trace.Finish(yrvo::digest::AddWorld, 0x1c388c1e08117e2dull);
}

} // namespace unity_objects_p_enemy_digest_test
