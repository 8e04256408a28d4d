// The core state actions on karts in a row of rooms: rings that count up,
// boost and home in, looking for players, timers and fuses, bubbles, capes
// and orbits, and the player shuffle, with bad row fields reaching only the
// debug lines; a definition file's cape, ring and shuffle device run the same
// actions from their states.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "kart/k_zuda.h"
#include "resources/dehacked.h"
#include "resources/deh_tables.h"
#include "objects/p_enemy.h"
#include "playsim/mobj_fixture.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "playsim/player_fixture.h"
#include "state/g_state.h"
#include "support/scoped_value.h"
#include "world/p_specials.h"

namespace unity_objects_p_enemy_actions_test
{

constexpr mobjtype_t T_ACTOR = MT_FIRSTFREESLOT + 7;
constexpr int32_t S_ACTOR = S_FIRSTFREESLOT + 60, S_OTHER = S_ACTOR + 1;

class CoreActions : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(3);
		kart = AddPlayer(0, 64, 64);
	}
	mobj_t *Actor(int x, int y, int z = 0)
	{
		mobjinfo_t &row = Info(T_ACTOR);
		row = {};
		row.spawnstate = MakeState(S_ACTOR, -1, S_ACTOR);
		row.radius = 16 * FRACUNIT;
		row.height = 32 * FRACUNIT;
		row.flags = MF_NOGRAVITY;
		return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, z * FRACUNIT, T_ACTOR);
	}
	mobj_t *Ring(int x, int y, mobjtype_t type = MT_RING) { return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, type); }
	static void Run(actionfn_t action, mobj_t *actor, int32_t arg1 = 0, int32_t arg2 = 0)
	{
		var1 = arg1;
		var2 = arg2;
		action(actor);
	}
	template <typename Fn>
	static std::string Debug(Fn fn)
	{
		cht_debug = DBG_GAMELOGIC;
		std::string text = yrvo::test::Captured(fn);
		cht_debug = 0;
		return text;
	}
	player_t *kart = nullptr;
};

// A collected ring circles in for 16 calls, then counts and leaves; a spent
// one arcs for 21, then boosts; a player at the cap takes the boost instead.
TEST_F(CoreActions, AnimatedRingsCountOrBoostAfterTheirSteps)
{
	struct row
	{
		int32_t spent;
		int8_t rings;
		int32_t steps;
		int8_t ringsafter;
		bool boosted;
	};
	const row rows[] = {{0, 0, 16, 1, false}, {0, 20, 16, 20, true}, {1, 5, 21, 5, true}};
	for (const row &r : rows)
	{
		kart->rings = r.rings;
		kart->ringboost = 0;
		kart->pickuprings = 1;
		mobj_t *ring = Ring(96, 64);
		ring->extravalue1 = 1;
		ring->extravalue2 = r.spent;
		P_SetTarget2(&ring->target, kart->mo);
		for (int32_t call = 1; call < r.steps; call++)
		{
			A_AttractChase(ring);
			ASSERT_FALSE(P_MobjWasRemoved(ring)) << "spent " << r.spent << " call " << call;
		}
		EXPECT_EQ(kart->ringboost, 0);
		A_AttractChase(ring);
		EXPECT_TRUE(P_MobjWasRemoved(ring) || ring->health <= 0) << "spent " << r.spent;
		EXPECT_EQ(kart->rings, r.ringsafter);
		EXPECT_EQ(kart->ringboost > 0, r.boosted);
	}
}

// An animated ring whose player left, or whose target is no player, goes.
TEST_F(CoreActions, AnimatedRingWithoutItsPlayerIsRemoved)
{
	mobj_t *other = Actor(200, 64);
	mobj_t *ring = Ring(96, 64);
	ring->extravalue1 = 3;
	P_SetTarget2(&ring->target, other);
	A_AttractChase(ring);
	EXPECT_TRUE(P_MobjWasRemoved(ring));
}

// A pulled flung ring becomes a ring, homes in, and is flung again with a
// long fuse when the pull ends; without the shield the pull is dropped.
TEST_F(CoreActions, PulledRingsHomeAndAreFlungWhenLetGo)
{
	mobj_t *ring = Ring(200, 64, MT_FLINGRING);
	P_SetTarget2(&ring->tracer, kart->mo);
	kart->itemtype = KITEM_LIGHTNINGSHIELD;
	A_AttractChase(ring);
	EXPECT_EQ(ring->type, MT_RING);
	EXPECT_LT(ring->momx, 0) << "toward the kart, west of it";
	EXPECT_TRUE(ring->flags & MF_NOCLIP);

	kart->itemtype = 0;
	A_AttractChase(ring);
	EXPECT_EQ(ring->tracer, nullptr);
	A_AttractChase(ring);
	EXPECT_EQ(ring->type, MT_FLINGRING);
	EXPECT_EQ(ring->fuse, 4200);
	EXPECT_EQ(ring->cusval, 0);

	kart->itemtype = KITEM_LIGHTNINGSHIELD;
	kart->rings = 20;
	P_SetTarget2(&ring->tracer, kart->mo);
	A_AttractChase(ring);
	EXPECT_EQ(ring->tracer, nullptr) << "a full player pulls nothing";
}

// A loose ring flickers in its last 174 tics, and an emerald never animates.
TEST_F(CoreActions, LooseRingsFlickerBeforeTheyVanish)
{
	mobj_t *ring = Ring(200, 64, MT_FLINGRING);
	leveltime = 3;
	for (const auto &[fuse, hidden] : {std::pair{174, true}, {175, false}, {0, false}})
	{
		ring->fuse = fuse;
		A_AttractChase(ring);
		EXPECT_EQ((ring->renderflags & RF_DONTDRAW) == RF_DONTDRAW, hidden) << fuse;
	}
	mobj_t *emerald = Ring(250, 64, MT_EMERALD);
	emerald->extravalue1 = 1;
	P_SetTarget2(&emerald->target, kart->mo);
	A_AttractChase(emerald);
	EXPECT_FALSE(P_MobjWasRemoved(emerald));
	EXPECT_EQ(emerald->extravalue1, 1);
}

TEST_F(CoreActions, FusesAndTicsFollowTheirModes)
{
	struct row
	{
		int32_t fuse, arg1, arg2, fuseafter;
		bool entered;
	};
	const row rows[] = {
		{0, 35, 0, 35, false},               // no fuse: set
		{10, 35, 0, 10, false},              // running, mode 0: kept
		{10, 35, 0x10000, 35, false},        // mode 1: always set
		{10, 35, 0x20005, 10, false},        // mode 2: never set
		{1, 35, 0x20000 | S_OTHER, 0, true}, // at 1 the state is entered
	};
	for (const row &r : rows)
	{
		mobj_t *actor = Actor(200, 64);
		MakeState(S_OTHER, 5, S_OTHER);
		actor->fuse = r.fuse;
		Run(A_SetFuse, actor, r.arg1, r.arg2);
		EXPECT_EQ(actor->fuse, r.fuseafter) << std::hex << r.arg2;
		EXPECT_EQ(actor->state == &states[S_OTHER], r.entered) << std::hex << r.arg2;
	}
	mobj_t *actor = Actor(200, 64);
	actor->threshold = 0;
	actor->tics = 9;
	Run(A_SetTics, actor, 0, 1);
	EXPECT_EQ(actor->tics, 0) << "threshold copied, even 0";
	Run(A_SetTics, actor, 12, 1);
	EXPECT_EQ(actor->tics, 12);
}

// With sixteen players one search looks at two slots and moves on.
TEST_F(CoreActions, OneSearchLooksAtTwoPlayers)
{
	for (int32_t n = 1; n < MAXPLAYERS; n++)
		AddPlayer(n, 64 + 4 * n, 100);
	mobj_t *actor = Actor(300, 64);
	actor->lastlook = 0;
	for (int32_t n = 0; n < MAXPLAYERS; n++)
		players[n].mo->health = 0; // nobody passes, so the walk shows
	EXPECT_FALSE(P_LookForPlayers(actor, true, false, 0));
	EXPECT_EQ(actor->lastlook, 2);
	players[3].mo->health = 1;
	EXPECT_TRUE(P_LookForPlayers(actor, true, false, 0));
	EXPECT_EQ(actor->target, players[3].mo);
}

// The look waits for the start; the chase then melees a target in reach and
// walks toward one out of reach.
TEST_F(CoreActions, LookWaitsForTheStartAndTheChaseReachesItsMelee)
{
	mobj_t *actor = Actor(160, 64);
	actor->angle = ANGLE_180;
	Info(T_ACTOR).seestate = MakeState(S_OTHER, -1, S_OTHER);
	Info(T_ACTOR).meleestate = MakeState(S_OTHER + 1, -1, S_OTHER + 1);
	Info(T_ACTOR).speed = 20;
	const yrvo::test::Scoped<uint32_t> start(starttime, 10);
	leveltime = 9;
	Run(A_Look, actor, 1, 1);
	EXPECT_EQ(actor->target, nullptr);
	leveltime = 10;
	Run(A_Look, actor, 1, 1);
	EXPECT_EQ(actor->target, kart->mo);
	EXPECT_EQ(actor->state, &states[S_OTHER]);

	kart->mo->flags |= MF_SHOOTABLE;
	actor->movedir = DI_NODIR;
	Run(A_Chase, actor, 3);
	EXPECT_EQ(actor->state, &states[S_OTHER]) << "var1 3 never attacks";
	EXPECT_LT(actor->x, 160 * FRACUNIT) << "it walked toward the kart";
	for (int32_t call = 0; call < 4 && actor->state != &states[S_OTHER + 1]; call++)
		Run(A_Chase, actor, 0);
	EXPECT_EQ(actor->state, &states[S_OTHER + 1]) << "in reach it bites";
}

// Bubble spawners are hidden and quiet above water.
TEST_F(CoreActions, BubblesOnlyUnderWater)
{
	mobj_t *spawner = Actor(96, 64);
	spawner->flags2 |= MF2_AMBUSH;
	const std::size_t before = LiveObjects().size();
	for (int32_t i = 0; i < 50; i++)
		Run(A_BubbleSpawn, spawner, 512);
	EXPECT_EQ(spawner->renderflags & RF_DONTDRAW, RF_DONTDRAW);
	EXPECT_EQ(LiveObjects().size(), before);
	spawner->eflags |= MFE_UNDERWATER;
	for (int32_t i = 0; i < 50; i++)
	{
		leveltime = static_cast<uint32_t>(i);
		spawner->eflags |= MFE_UNDERWATER;
		Run(A_BubbleSpawn, spawner, 512);
	}
	EXPECT_EQ(spawner->renderflags & RF_DONTDRAW, 0u);
	EXPECT_GT(LiveObjects().size(), before);
}

// A cape rides its tracer with the packed offsets, and under reversed gravity hangs below.
TEST_F(CoreActions, CapeRidesWithItsOffsets)
{
	mobj_t *cape = Actor(96, 64);
	P_SetTarget2(&cape->tracer, kart->mo);
	kart->drawangle = 0;
	Run(A_CapeChase, cape, 0x00100001, (32 << 16) | 8);
	EXPECT_EQ(cape->x, kart->mo->x + 32 * FRACUNIT);
	EXPECT_NEAR(cape->y, kart->mo->y - 8 * FRACUNIT, 2);
	EXPECT_EQ(cape->z, kart->mo->z + 16 * FRACUNIT);
	kart->mo->eflags |= MFE_VERTICALFLIP;
	Run(A_CapeChase, cape, 0x00100001, 0);
	EXPECT_EQ(cape->z, kart->mo->z + kart->mo->height - cape->height - 16 * FRACUNIT);
	EXPECT_TRUE(cape->flags2 & MF2_OBJECTFLIP);
	P_SetTarget2(&cape->tracer, static_cast<mobj_t *>(nullptr));
	Run(A_CapeChase, cape, 1, 0);
	EXPECT_TRUE(P_MobjWasRemoved(cape));
}

// Capes riding each other's tracer and spike balls orbiting each other's
// target, each linked into a circle: every one follows the next, and the tics go on.
TEST_F(CoreActions, CapesAndBallsLinkedInACircleGoOn)
{
	std::vector<mobj_t *> capes, balls;
	for (int i = 0; i < 3; i++)
	{
		capes.push_back(Actor(96 + 40 * i, 64));
		balls.push_back(Actor(96 + 40 * i, 100));
	}
	Info(T_ACTOR).speed = 4;
	State(S_OTHER + 10) = state_t{0, 0, 1, A_CapeChase, 1, 0, S_OTHER + 10};
	State(S_OTHER + 11) = state_t{0, 0, 1, A_RotateSpikeBall, 0, 0, S_OTHER + 11};
	for (int i = 0; i < 3; i++)
	{
		P_SetTarget2(&capes[i]->tracer, capes[(i + 1) % 3]);
		P_SetTarget2(&balls[i]->target, balls[(i + 1) % 3]);
		P_SetMobjState(capes[i], S_OTHER + 10);
		P_SetMobjState(balls[i], S_OTHER + 11);
	}
	const fixed16_t ballx = balls[0]->x;
	for (int tic = 0; tic < 35; tic++)
		P_Ticker(true);
	for (int i = 0; i < 3; i++)
	{
		ASSERT_FALSE(P_MobjWasRemoved(capes[i]));
		ASSERT_FALSE(P_MobjWasRemoved(balls[i]));
	}
	EXPECT_EQ(capes[2]->x, capes[0]->x) << "the last cape to move rides the first, moved before it";
	EXPECT_EQ(capes[2]->y, capes[0]->y);
	EXPECT_NE(balls[0]->x, ballx) << "the balls orbit";
}

// Bad type fields and arguments reach only the debug lines.
TEST_F(CoreActions, BadRowFieldsReachOnlyTheDebugLines)
{
	mobj_t *ball = Actor(96, 64);
	const std::string nospeed = Debug([&] { Run(A_RotateSpikeBall, ball); });
	EXPECT_NE(nospeed.find("A_RotateSpikeBall: Object has no speed.\n"), std::string::npos);
	EXPECT_FALSE(P_MobjWasRemoved(ball));
	Info(T_ACTOR).speed = 0x7FFFFFFF;
	P_SetTarget2(&ball->target, kart->mo);
	Run(A_RotateSpikeBall, ball);
	EXPECT_FALSE(P_MobjWasRemoved(ball));

	mobj_t *burst = Actor(96, 64);
	const std::size_t before = LiveObjects().size();
	const std::string badtype = Debug([&] { Run(A_OldRingExplode, burst, 999999); });
	EXPECT_NE(badtype.find("A_OldRingExplode"), std::string::npos);
	EXPECT_EQ(LiveObjects().size(), before);

	mobj_t *spawner = Actor(96, 64);
	char name[] = "NOSUCHTYPE+5000";
	spawner->stringargs[0] = name;
	spawner->tics = 7;
	const std::string badrock = Debug([&] { Run(A_RockSpawn, spawner); });
	spawner->stringargs[0] = nullptr;
	EXPECT_NE(badrock.find("A_RockSpawn: Invalid mobj type NOSUCHTYPE+5000!\n"), std::string::npos);
	EXPECT_EQ(spawner->tics, 7) << "nothing thrown, no tics changed";

	const std::string nobody = Debug([&] { Run(A_RingBox, spawner); });
	EXPECT_NE(nobody.find("Powerup has no target.\n"), std::string::npos);
}

// Two players swap places; with one, or in a circuit race, nobody moves.
TEST_F(CoreActions, MixUpSwapsTwoPlayersAndMovesNobodyAlone)
{
	const yrvo::test::Scoped<bool> multi(multiplayer, true);
	mobj_t *actor = Actor(300, 64);
	const fixed16_t x0 = kart->mo->x;
	Run(A_MixUp, actor);
	EXPECT_EQ(kart->mo->x, x0);
	player_t *second = AddPlayer(1, 200, 64);
	const fixed16_t x1 = second->mo->x;
	{
		const yrvo::test::Scoped<uint32_t> circuit(gametyperules, gametyperules | GTR_CIRCUIT);
		Run(A_MixUp, actor);
		EXPECT_EQ(kart->mo->x, x0);
	}
	const yrvo::test::Scoped<uint32_t> battle(gametyperules, gametyperules & ~GTR_CIRCUIT);
	Run(A_MixUp, actor);
	EXPECT_EQ(kart->mo->x, x1);
	EXPECT_EQ(second->mo->x, x0);
	player_t *third = AddPlayer(2, 300, 100);
	const fixed16_t x2 = third->mo->x;
	Run(A_MixUp, actor);
	std::vector<fixed16_t> after{kart->mo->x, second->mo->x, third->mo->x};
	std::sort(after.begin(), after.end());
	std::vector<fixed16_t> before{x0, x1, x2};
	std::sort(before.begin(), before.end());
	EXPECT_EQ(after, before) << "three players keep the same three places";
	EXPECT_NE(third->mo->x, x2) << "and each moved on";
}

// A definition file's types whose fields these actions read as distances,
// speeds and amounts, each at an extreme: a spike ball without speed, a
// chaser and a rising score at the largest speeds, a blast reaching across
// the map, a ring box of two billion rings and a ring burst of negative
// reach. A tic of each runs their actions; only debug lines tell of them.
const char kBadFields[] = "FREESLOT\n"
						  "MT_CORE_BALL\nMT_CORE_CHASER\nMT_CORE_RISER\nMT_CORE_BLAST\nMT_CORE_BOX\nMT_CORE_BURST\n"
						  "S_CORE_BALL\nS_CORE_LOOK\nS_CORE_CHASE\nS_CORE_RISE\nS_CORE_BLAST\nS_CORE_BOX\n"
						  "S_CORE_BURST\n\n";

struct bad_field
{
	const char *type, *state, *field, *value, *action;
};

const bad_field kBadFieldRows[] = {
	{"MT_CORE_BALL", "S_CORE_BALL", "SPEED", "0", "A_RotateSpikeBall"},
	{"MT_CORE_CHASER", "S_CORE_LOOK", "SPEED", "2147483647", "A_Look"},
	{"MT_CORE_RISER", "S_CORE_RISE", "SPEED", "-2147483648", "A_ScoreRise"},
	{"MT_CORE_BLAST", "S_CORE_BLAST", "DAMAGE", "2147483647", "A_Explode"},
	{"MT_CORE_BOX", "S_CORE_BOX", "REACTIONTIME", "2147483647", "A_RingBox"},
	{"MT_CORE_BURST", "S_CORE_BURST", "PAINCHANCE", "-2147483648", "A_RingExplode"},
};

std::string BadFieldDefinitions()
{
	std::string text = kBadFields;
	for (const bad_field &row : kBadFieldRows)
		text += std::string("THING ") + row.type + "\nSPAWNSTATE = " + row.state + "\nSEESTATE = S_CORE_CHASE\n" +
			row.field + " = " + row.value + "\nSPAWNHEALTH = 1\nRADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\n" +
			"FLAGS = MF_NOGRAVITY\n\nFRAME " + row.state + "\nACTION = " + row.action +
			"\nDURATION = 1\nNEXT = " + row.state + "\n\n";
	return text + "FRAME S_CORE_CHASE\nACTION = A_Chase\nDURATION = 1\nNEXT = S_CORE_CHASE\n\n";
}

TEST_F(CoreActions, BadRowFieldsOfADefinitionFileReachOnlyTheDebugLines)
{
	const std::string text = BadFieldDefinitions();
	const std::string loaded = yrvo::test::Captured([&] { DEH_LoadDehackedText(text.data(), text.size(), 1, false); });
	ASSERT_EQ(loaded.find("Warning"), std::string::npos) << loaded;
	const yrvo::test::Scoped<uint32_t> start(starttime, 0);
	kart->rings = 5;
	for (std::size_t i = 0; i < std::size(kBadFieldRows); i++)
	{
		mobj_t *mo = P_SpawnMobj((96 + 40 * static_cast<int>(i)) * FRACUNIT, 128 * FRACUNIT, 0,
			static_cast<mobjtype_t>(get_number(kBadFieldRows[i].type)));
		ASSERT_NE(mo, nullptr) << kBadFieldRows[i].type;
		P_SetTarget2(&mo->target, kart->mo);
	}
	cht_debug = DBG_GAMELOGIC;
	const std::string printed = yrvo::test::Captured([] {
		for (int tic = 0; tic < 35; tic++)
			P_Ticker(true);
	});
	cht_debug = 0;
	std::size_t kept = 0;
	for (const bad_field &row : kBadFieldRows)
		for (const mobj_t *mo : LiveObjects())
			kept += mo->type == get_number(row.type);
	EXPECT_EQ(kept, std::size(kBadFieldRows)) << "each object goes on";
	P_ResetData(RESET_STATES | RESET_MOBJINFO);
	EXPECT_NE(printed.find("A_RotateSpikeBall: Object has no speed.\n"), std::string::npos) << printed;
	EXPECT_EQ(printed.find("Warning"), std::string::npos) << printed;
	EXPECT_EQ(kart->rings, 20) << "the box gave rings up to the most a kart holds";
	for (const mobj_t *mo : LiveObjects())
		EXPECT_TRUE(mo->subsector) << "every object is still on the map";
}

// A definition file's cape (riding its tracer 16 units up, 32 ahead and 8 to
// the right), ring (counting when a kart collects it; its flung and pulled
// types naming no type) and shuffle device, each state running its action.
const char kDefinedActions[] = "FREESLOT\nMT_CORE_CAPE\nMT_CORE_RING\nMT_CORE_MIXER\n"
							   "S_CORE_CAPE\nS_CORE_RING\nS_CORE_MIXER\nS_CORE_MIX\n\n"
							   "THING MT_CORE_CAPE\nSPAWNSTATE = S_CORE_CAPE\nSPAWNHEALTH = 1\n"
							   "RADIUS = 8*FRACUNIT\nHEIGHT = 8*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
							   "FRAME S_CORE_CAPE\nACTION = A_CapeChase\nVAR1 = 1048577\nVAR2 = 2097160\n"
							   "DURATION = 1\nNEXT = S_CORE_CAPE\n\n"
							   "THING MT_CORE_RING\nSPAWNSTATE = S_CORE_RING\nSPAWNHEALTH = 1\n"
							   "REACTIONTIME = 2147483647\nPAINCHANCE = -2147483648\n"
							   "RADIUS = 16*FRACUNIT\nHEIGHT = 24*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
							   "FRAME S_CORE_RING\nACTION = A_AttractChase\nDURATION = 1\nNEXT = S_CORE_RING\n\n"
							   "THING MT_CORE_MIXER\nSPAWNSTATE = S_CORE_MIXER\nSPAWNHEALTH = 1\n"
							   "RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
							   "FRAME S_CORE_MIXER\nDURATION = -1\nNEXT = S_CORE_MIXER\n\n"
							   "FRAME S_CORE_MIX\nACTION = A_MixUp\nDURATION = -1\nNEXT = S_CORE_MIX\n\n";

class CoreDefinedActions : public CoreActions
{
protected:
	void SetUp() override
	{
		CoreActions::SetUp();
		const std::string loaded = yrvo::test::Captured(
			[] { DEH_LoadDehackedText(kDefinedActions, sizeof kDefinedActions - 1, 1, false); });
		ASSERT_EQ(loaded.find("Warning"), std::string::npos) << loaded;
	}
	void TearDown() override
	{
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
		CoreActions::TearDown();
	}
	static mobj_t *Spawn(const char *type, int x, int y)
	{
		return P_SpawnMobj(x * FRACUNIT, y * FRACUNIT, 0, static_cast<mobjtype_t>(get_number(type)));
	}
	// Runs the tics with the debug lines on; what they printed.
	static std::string Tics(int count)
	{
		return Debug([count] {
			for (int tic = 0; tic < count; tic++)
				P_Ticker(true);
		});
	}
};

// Under reversed gravity the defined cape hangs 16 units below its kart's top, flipped with it.
TEST_F(CoreDefinedActions, ACapeUnderReversedGravityHangsBelowItsKart)
{
	const yrvo::test::Scoped<uint32_t> start(starttime, 0);
	mobj_t *cape = Spawn("MT_CORE_CAPE", 96, 64);
	P_SetTarget2(&cape->tracer, kart->mo);
	kart->mo->flags2 |= MF2_OBJECTFLIP; // its own reversed gravity, which its tics keep
	kart->mo->eflags |= MFE_VERTICALFLIP;
	kart->mo->flags |= MF_NOGRAVITY; // it stays where it is, so the cape's place shows
	kart->mo->z = 64 * FRACUNIT;
	const std::string printed = Tics(3);
	ASSERT_FALSE(P_MobjWasRemoved(cape));
	EXPECT_EQ(cape->z, kart->mo->z + kart->mo->height - cape->height - 16 * FRACUNIT);
	EXPECT_TRUE(cape->eflags & MFE_VERTICALFLIP);
	EXPECT_TRUE(cape->flags2 & MF2_OBJECTFLIP);
	EXPECT_NEAR(static_cast<double>(FixedHypot(cape->x - kart->mo->x, cape->y - kart->mo->y)),
		static_cast<double>(FixedHypot(32 * FRACUNIT, 8 * FRACUNIT)), 4.0)
		<< "32 ahead, 8 to the side";
	EXPECT_NE(printed.find("A_CapeChase called from object type " + std::to_string(get_number("MT_CORE_CAPE")) +
				  ", var1: 1048577, var2: 2097160"),
		std::string::npos)
		<< printed;
}

// The defined ring a kart collected counts one ring after its sixteen steps and leaves; a loose one the kart's
// shield pulls homes in, its pulled and flung types naming no type (it stays what it is), with no warning.
TEST_F(CoreDefinedActions, ARingCollectedCountsAndALooseOneWithBadTypesHomesIn)
{
	const yrvo::test::Scoped<uint32_t> start(starttime, 0);
	kart->rings = 3;
	kart->pickuprings = 1;
	mobj_t *ring = Spawn("MT_CORE_RING", 96, 64);
	ring->extravalue1 = 1; // as the touch leaves it
	P_SetTarget2(&ring->target, kart->mo);
	std::string printed = Tics(15);
	ASSERT_FALSE(P_MobjWasRemoved(ring)) << "still closing in";
	EXPECT_EQ(kart->rings, 3);
	printed += Tics(2);
	EXPECT_TRUE(P_MobjWasRemoved(ring));
	EXPECT_EQ(kart->rings, 4);

	kart->itemtype = KITEM_LIGHTNINGSHIELD;
	kart->itemamount = 1;
	mobj_t *loose = Spawn("MT_CORE_RING", 300, 64);
	P_SetTarget2(&loose->tracer, kart->mo);
	printed += Tics(2);
	ASSERT_FALSE(P_MobjWasRemoved(loose));
	EXPECT_EQ(loose->type, get_number("MT_CORE_RING"));
	EXPECT_LT(loose->momx, 0) << "toward the kart, west of it";
	kart->itemtype = 0;
	printed += Tics(3);
	ASSERT_FALSE(P_MobjWasRemoved(loose));
	EXPECT_EQ(loose->type, get_number("MT_CORE_RING")) << "let go, it is not flung into a type that is none";
	EXPECT_EQ(printed.find("Warning"), std::string::npos) << printed;
}

// The defined shuffle device, entering its state, moves each of three players to another's place.
TEST_F(CoreDefinedActions, TheShuffleMovesThreePlayersRound)
{
	const yrvo::test::Scoped<bool> multi(multiplayer, true);
	const yrvo::test::Scoped<uint32_t> battle(gametyperules, gametyperules & ~GTR_CIRCUIT);
	player_t *second = AddPlayer(1, 200, 64);
	player_t *third = AddPlayer(2, 300, 100);
	const std::vector<fixed16_t> before{kart->mo->x, second->mo->x, third->mo->x};
	mobj_t *mixer = Spawn("MT_CORE_MIXER", 150, 150);
	EXPECT_EQ(kart->mo->x, before[0]) << "spawned, it waits";
	P_SetMobjState(mixer, get_number("S_CORE_MIX"));
	const std::vector<fixed16_t> after{kart->mo->x, second->mo->x, third->mo->x};
	for (std::size_t k = 0; k < 3; k++)
		EXPECT_NE(after[k], before[k]) << "player " << k << " moved on";
	std::vector<fixed16_t> a = after, b = before;
	std::sort(a.begin(), a.end());
	std::sort(b.begin(), b.end());
	EXPECT_EQ(a, b) << "the three keep the same three places";
}

// A definition file's chaser in a row of three rooms: it looks for a kart,
// chases it, fires from afar (counting 1,000) and bites in reach (counting 1).
const char kWalker[] = "FREESLOT\nMT_CORE_WALKER\nS_CORE_W_LOOK\nS_CORE_W_CHASE\nS_CORE_W_BITE\nS_CORE_W_FIRE\n\n"
					   "THING MT_CORE_WALKER\nSPAWNSTATE = S_CORE_W_LOOK\nSEESTATE = S_CORE_W_CHASE\n"
					   "MELEESTATE = S_CORE_W_BITE\nMISSILESTATE = S_CORE_W_FIRE\nSPEED = 8\nSPAWNHEALTH = 1\n"
					   "RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_SOLID\n\n"
					   "FRAME S_CORE_W_LOOK\nACTION = A_Look\nVAR1 = 1\nVAR2 = 0\nDURATION = 2\n"
					   "NEXT = S_CORE_W_LOOK\n\n"
					   "FRAME S_CORE_W_CHASE\nACTION = A_Chase\nVAR1 = 0\nVAR2 = 0\nDURATION = 2\n"
					   "NEXT = S_CORE_W_CHASE\n\n"
					   "FRAME S_CORE_W_BITE\nACTION = A_SetCustomValue\nVAR1 = 1\nVAR2 = 2\nDURATION = 10\n"
					   "NEXT = S_CORE_W_CHASE\n\n"
					   "FRAME S_CORE_W_FIRE\nACTION = A_SetCustomValue\nVAR1 = 1000\nVAR2 = 2\nDURATION = 10\n"
					   "NEXT = S_CORE_W_CHASE\n\n";

// The middle room raised into a ledge or closed into a wall, where the kart
// waits, and what the chaser does in 300 tics.
struct walker_case
{
	const char *name;
	int middlefloor, middleceiling, kartx;
	bool sees, bites, fires;
};

const walker_case kWalkerCases[] = {
	{"FlatFloorFarKart", 0, 128, 320, true, true, true},
	{"KartOnALedge", 64, 192, 192, true, false, false},
	{"KartBehindAWall", 0, 0, 320, false, false, false},
};

class CoreWalker : public PlayerTest, public testing::WithParamInterface<walker_case>
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(3);
		yrvo::test::Captured([] { DEH_LoadDehackedText(kWalker, sizeof kWalker - 1, 1, false); });
	}
	void TearDown() override
	{
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
		PlayerTest::TearDown();
	}
};

TEST_P(CoreWalker, ChasesBitesAndFiresOnlyWhereItCanReach)
{
	const walker_case &c = GetParam();
	sectors[1].floorheight = c.middlefloor * FRACUNIT;
	sectors[1].ceilingheight = c.middleceiling * FRACUNIT;
	const yrvo::test::Scoped<uint32_t> start(starttime, 0);
	player_t *kart = AddPlayer(0, c.kartx, 64, 180);
	kart->mo->flags |= MF_SHOOTABLE;
	mobj_t *walker = P_SpawnMobj(40 * FRACUNIT, 64 * FRACUNIT, 0,
		static_cast<mobjtype_t>(get_number("MT_CORE_WALKER")));
	bool saw = false;
	fixed16_t eastmost = walker->x;
	for (int tic = 0; tic < 300; tic++)
	{
		P_Ticker(true);
		ASSERT_FALSE(P_MobjWasRemoved(walker));
		saw = saw || walker->target == kart->mo;
		eastmost = std::max(eastmost, walker->x);
	}
	EXPECT_EQ(saw, c.sees);
	EXPECT_EQ(walker->cusval % 1000 > 0, c.bites) << walker->cusval;
	EXPECT_EQ(walker->cusval >= 1000, c.fires) << walker->cusval;
	if (c.middlefloor > 0)
	{
		EXPECT_LE(eastmost + walker->radius, 128 * FRACUNIT) << "it never stepped up the ledge";
		EXPECT_EQ(walker->z, 0);
	}
}

INSTANTIATE_TEST_SUITE_P(Rooms, CoreWalker, testing::ValuesIn(kWalkerCases),
	[](const testing::TestParamInfo<walker_case> &info) { return std::string(info.param.name); });

// A definition file's bubble spawner in a dry room and in a room of water (a
// swimmable 3D floor 96 units deep): only the one under water shows and blows bubbles.
const char kBubbler[] = "FREESLOT\nMT_CORE_BUBBLER\nS_CORE_BUBBLER\n\n"
						"THING MT_CORE_BUBBLER\nSPAWNSTATE = S_CORE_BUBBLER\nSPAWNHEALTH = 1\n"
						"RADIUS = 8*FRACUNIT\nHEIGHT = 16*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
						"FRAME S_CORE_BUBBLER\nACTION = A_BubbleSpawn\nVAR1 = 2048\nVAR2 = 0\nDURATION = 2\n"
						"NEXT = S_CORE_BUBBLER\n\n";

class CoreBubbles : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		using yrvo::fixtures::RoomSpec;
		LoadRooms({RoomSpec{.ceiling = 256}, RoomSpec{.ceiling = 256}, RoomSpec{.floor = 0, .ceiling = 96}});
		AddFakeFloor(1, 2, FOF_EXISTS | FOF_SWIMMABLE);
		yrvo::test::Captured([] { DEH_LoadDehackedText(kBubbler, sizeof kBubbler - 1, 1, false); });
	}
	void TearDown() override
	{
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
		MobjTest::TearDown();
	}
};

TEST_F(CoreBubbles, OnlyTheSpawnerUnderWaterShowsAndBlowsBubbles)
{
	mobj_t *spawners[2];
	for (std::size_t room = 0; room < 2; room++)
	{
		spawners[room] = P_SpawnMobj(RoomX(room), kRoomY, 8 * FRACUNIT,
			static_cast<mobjtype_t>(get_number("MT_CORE_BUBBLER")));
		spawners[room]->flags2 |= MF2_AMBUSH; // no player needed nearby
	}
	bool bubbles[2] = {false, false};
	for (int tic = 0; tic < 105; tic++)
	{
		P_Ticker(true);
		for (const mobj_t *mo : LiveObjects())
			if (mo->type == MT_SMALLBUBBLE || mo->type == MT_MEDIUMBUBBLE || mo->type == MT_EXTRALARGEBUBBLE)
				bubbles[mo->x > RoomX(0) + 80 * FRACUNIT] = true;
	}
	EXPECT_FALSE(bubbles[0]) << "none in the dry room";
	EXPECT_TRUE(bubbles[1]) << "some under water";
	EXPECT_EQ(spawners[0]->renderflags & RF_DONTDRAW, RF_DONTDRAW) << "the dry spawner is hidden";
	EXPECT_EQ(spawners[1]->renderflags & RF_DONTDRAW, 0u);
}

// The bubbles the spawners and karts blow: each kind shows its picture, rises
// as it appears and leaves on its own.
TEST_F(CoreBubbles, EachBubbleRisesAndLeaves)
{
	for (const mobjtype_t kind : {MT_SMALLBUBBLE, MT_MEDIUMBUBBLE, MT_EXTRALARGEBUBBLE})
	{
		SCOPED_TRACE(kind);
		mobj_t *bubble = P_SpawnMobj(RoomX(1), kRoomY, 8 * FRACUNIT, kind);
		P_SetMobjState(bubble, mobjinfo[kind].spawnstate); // as it appears, its state's action runs
		ASSERT_FALSE(P_MobjWasRemoved(bubble));
		EXPECT_NE(bubble->sprite, SPR_UNKN);
		EXPECT_GT(bubble->momz, 0) << "it rises";
		bool gone = false;
		for (int tic = 0; tic < 40 && !gone; tic++)
		{
			P_Ticker(true);
			gone = P_MobjWasRemoved(bubble);
		}
		EXPECT_TRUE(gone) << "it left on its own";
	}
}

} // namespace unity_objects_p_enemy_actions_test
