// The general-purpose actions add-on authors build objects from: custom
// values kept and relayed, targets found, remote actions, executors by tag,
// jumps taken and not, and the bad arguments that only print debug lines.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "resources/sounds.h"
#include "console/console.h"
#include "game/g_game.h"
#include "math/m_random.h"
#include "math/tables.h"
#include "objects/p_enemy.h"
#include "playsim/p_mobj_think.h"
#include "playsim/player_fixture.h"
#include "resources/dehacked.h"
#include "support/scoped_value.h"
#include "support/sound_device.h"
#include "info/sfx_numbers.h"
#include "playsim/p_maputl.h"
#include "kart/k_color.h"
#include "world/p_setup.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

namespace unity_objects_p_enemy_generic_test
{

constexpr mobjtype_t T_ACTOR = MT_FIRSTFREESLOT + 9, T_OTHER = T_ACTOR + 1;
constexpr int32_t S_IDLE = S_FIRSTFREESLOT + 80, S_JUMP = S_IDLE + 1, S_ELSE = S_IDLE + 2;

class GenericActions : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(3);
		MakeState(S_IDLE, -1, S_IDLE);
		MakeState(S_JUMP, -1, S_JUMP);
		MakeState(S_ELSE, -1, S_ELSE);
		for (const mobjtype_t type : {T_ACTOR, T_OTHER})
		{
			mobjinfo_t &row = Info(type);
			row = {};
			row.spawnstate = S_IDLE;
			row.spawnhealth = 1;
			row.radius = 16 * FRACUNIT;
			row.height = 32 * FRACUNIT;
			row.flags = MF_NOGRAVITY;
		}
		actor = Make(T_ACTOR, 64, 64);
	}
	void TearDown() override
	{
		P_ResetData(RESET_STATES | RESET_MOBJINFO);
		PlayerTest::TearDown();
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
	// Runs the action and answers whether it sent the actor to S_JUMP.
	bool Jumps(actionfn_t action, int32_t arg1, int32_t arg2 = S_JUMP)
	{
		P_SetMobjState(actor, S_IDLE);
		Run(action, actor, arg1, arg2);
		return actor->state == &states[S_JUMP];
	}
	template <typename Fn>
	static std::string Debug(Fn fn)
	{
		cht_debug = DBG_GAMELOGIC;
		std::string text = yrvo::test::Captured(fn);
		cht_debug = 0;
		return text;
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
	static int32_t Packed(int32_t high, int32_t low)
	{
		return static_cast<int32_t>((static_cast<uint32_t>(high) << 16) | (static_cast<uint32_t>(low) & 0xFFFF));
	}
	mobj_t *actor = nullptr;
};

// ------------------------------------------------------------------ values

// Each operation on the custom value, with zero and overflowing operands
// that wrap to 32 bits instead of trapping.
TEST_F(GenericActions, CustomValueOperationsWrapAndIgnoreZeroDivisors)
{
	struct row
	{
		int32_t value, operand, operation, expected;
	};
	const row rows[] = {
		{10, 3, 1, 7},
		{10, 3, 2, 13},
		{10, 3, 3, 1},
		{-7, 2, 4, -3},
		{-7, 2, 3, -1},
		{10, 3, 5, 30},
		{10, 3, 0, 3},
		{10, 3, 9, 3},
		{10, 0, 3, 10},
		{10, 0, 4, 10},
		{10, 0, 0, 0},
		{INT_MIN, -1, 4, INT_MIN},
		{INT_MIN, -1, 3, 0},
		{INT_MAX, 1, 2, INT_MIN},
		{INT_MIN, 1, 1, INT_MAX},
		{0x40000000, 4, 5, 0},
	};
	for (const row &r : rows)
	{
		actor->cusval = r.value;
		Run(A_SetCustomValue, actor, r.operand, r.operation);
		EXPECT_EQ(actor->cusval, r.expected) << r.value << " op " << r.operation << " " << r.operand;

		// The memory action works the same between the two registers, either way.
		actor->cusval = r.value;
		actor->cvmem = r.operand;
		Run(A_UseCusValMemo, actor, 0, r.operation);
		EXPECT_EQ(actor->cusval, r.expected) << "into cusval, op " << r.operation;
		actor->cvmem = r.value;
		actor->cusval = r.operand;
		Run(A_UseCusValMemo, actor, 1, r.operation);
		EXPECT_EQ(actor->cvmem, r.expected) << "into cvmem, op " << r.operation;
		EXPECT_EQ(actor->cusval, r.operand);
	}
}

// A relay works on the target, or the tracer with a high half; a low half of
// 0 relays the object's own value, and the low half is unsigned.
TEST_F(GenericActions, RelayedValuesReachTheChosenObject)
{
	mobj_t *target = Make(T_OTHER, 200, 64);
	mobj_t *tracer = Make(T_OTHER, 300, 64);
	P_SetTarget2(&actor->target, target);
	P_SetTarget2(&actor->tracer, tracer);
	actor->cusval = 42;
	Run(A_RelayCustomValue, actor, 0, 0);
	EXPECT_EQ(target->cusval, 42);
	Run(A_RelayCustomValue, actor, Packed(1, 0xFFFF), 2);
	EXPECT_EQ(tracer->cusval, 65535);
	EXPECT_EQ(target->cusval, 42);
	Run(A_RelayCustomValue, actor, Packed(0, 2), 5);
	EXPECT_EQ(target->cusval, 84);

	P_SetTarget2(&actor->target, static_cast<mobj_t *>(nullptr));
	Run(A_RelayCustomValue, actor, 5, 0);
	EXPECT_EQ(actor->cusval, 42) << "without a target nothing changes";
}

// ------------------------------------------------------------------ targets

// The nearest or farthest countable object of the type: dead enemies and
// spectators are passed over, anything else of the type counts.
TEST_F(GenericActions, FindTargetAndTracerTakeTheNearestOrFarthestThatCounts)
{
	mobj_t *near = Make(T_OTHER, 120, 64);
	mobj_t *middle = Make(T_OTHER, 200, 64);
	mobj_t *far = Make(T_OTHER, 300, 64);
	Run(A_FindTarget, actor, T_OTHER, 0);
	EXPECT_EQ(actor->target, near);
	Run(A_FindTracer, actor, T_OTHER, 1);
	EXPECT_EQ(actor->tracer, far);

	near->flags |= MF_ENEMY;
	near->health = 0;
	Run(A_FindTarget, actor, T_OTHER, 0);
	EXPECT_EQ(actor->target, middle) << "a dead enemy does not count";
	far->health = 0;
	Run(A_FindTracer, actor, T_OTHER, 1);
	EXPECT_EQ(actor->tracer, far) << "a dead object that is no enemy still counts";

	player_t *kart = AddPlayer(0, 300, 64);
	Run(A_FindTarget, actor, MT_PLAYER, 0);
	EXPECT_EQ(actor->target, kart->mo);
	kart->spectator = 1;
	const std::string text = Debug([&] { Run(A_FindTarget, actor, MT_PLAYER, 0); });
	EXPECT_NE(text.find("A_FindTarget: Unable to find the specified object to target.\n"), std::string::npos);
	EXPECT_EQ(actor->target, kart->mo) << "nothing found keeps the target";
}

// The search passes over candidates that cannot beat the best so far without
// measuring them; what it finds is what measuring every candidate finds, the
// first of equals included, with legs long enough to saturate the distance
// and positions far enough apart to wrap.
TEST_F(GenericActions, FindTargetPicksWhatMeasuringEveryCandidateWould)
{
	std::mt19937 random(114);
	std::uniform_int_distribution<int32_t> anywhere(INT32_MIN, INT32_MAX), near(-(1 << 24), 1 << 24);
	std::vector<mobj_t *> crowd;
	for (int i = 0; i < 400; i++)
	{
		mobj_t *mo = Make(T_OTHER, 0, 0);
		const bool spread = i % 2 == 0;
		mo->x = spread ? anywhere(random) : near(random);
		mo->y = spread ? anywhere(random) : near(random);
		crowd.push_back(mo);
	}
	crowd[7]->x = crowd[3]->x; // equals: the first in the list wins
	crowd[7]->y = crowd[3]->y;
	crowd[8]->x = INT32_MIN;
	crowd[8]->y = 0;

	const auto measured = [&](bool farthest) {
		mobj_t *best = nullptr;
		fixed16_t distance = 0;
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			mobj_t *mo = reinterpret_cast<mobj_t *>(th);
			if (th->function != P_MobjThinker || mo->type != T_OTHER)
				continue;
			const fixed16_t d = R_PointToDist2(actor->x, actor->y, mo->x, mo->y);
			if (!best || (farthest ? d > distance : d < distance))
				best = mo, distance = d;
		}
		return best;
	};
	const fixed16_t origins[][2] = {{0, 0}, {INT32_MAX, INT32_MIN}, {crowd[3]->x, crowd[3]->y + 1},
		{1 << 30, -(1 << 29)}, {INT32_MIN, 0}};
	for (const auto &origin : origins)
	{
		actor->x = origin[0];
		actor->y = origin[1];
		Run(A_FindTarget, actor, T_OTHER, 0);
		EXPECT_EQ(actor->target, measured(false)) << origin[0] << ", " << origin[1];
		Run(A_FindTracer, actor, T_OTHER, 1);
		EXPECT_EQ(actor->tracer, measured(true)) << origin[0] << ", " << origin[1];
	}
}

// Target of the target, tracer of the tracer, each only between live objects.
TEST_F(GenericActions, SetTargetsTargetNeedsBothObjectsAlive)
{
	mobj_t *first = Make(T_OTHER, 120, 64);
	mobj_t *second = Make(T_OTHER, 200, 64);
	P_SetTarget2(&actor->tracer, first);
	P_SetTarget2(&first->target, second);
	Run(A_SetTargetsTarget, actor, 1, 0);
	EXPECT_EQ(actor->tracer, second);

	P_SetTarget2(&actor->target, first);
	second->health = 0;
	Run(A_SetTargetsTarget, actor, 0, 0);
	EXPECT_EQ(actor->target, first) << "a dead second object is not taken";
}

// ------------------------------------------------------------------ effects

// Drained rings stop at what the player holds and raise a debt to zero.
TEST_F(GenericActions, RingDrainTakesAtMostWhatThePlayerHolds)
{
	player_t *kart = AddPlayer(0, 200, 64);
	P_SetTarget2(&actor->target, kart->mo);
	for (const auto &[held, after] : {std::pair{3, 0}, {10, 5}, {-4, 0}})
	{
		kart->rings = static_cast<int8_t>(held);
		Run(A_RingDrain, actor, 5);
		EXPECT_EQ(kart->rings, after) << "from " << held;
	}
	P_SetTarget2(&actor->target, Make(T_OTHER, 120, 64));
	EXPECT_EQ(Debug([&] { Run(A_RingDrain, actor, 5); }), "A_RingDrain: No player targeted!\n");
}

// Remote damage hurts, kills or removes the chosen victim; a player's object is never removed.
TEST_F(GenericActions, RemoteDamageHurtsKillsOrRemoves)
{
	mobj_t *victim = Make(T_OTHER, 200, 64);
	victim->flags |= MF_SHOOTABLE;
	victim->health = 5;
	P_SetTarget2(&actor->target, victim);
	Run(A_RemoteDamage, actor, 1, 0);
	EXPECT_EQ(victim->health, 4);
	Run(A_RemoteDamage, actor, 1, 1);
	EXPECT_LE(victim->health, 0);
	mobj_t *gone = Make(T_OTHER, 300, 64);
	P_SetTarget2(&actor->tracer, gone);
	Run(A_RemoteDamage, actor, 2, 2);
	EXPECT_TRUE(P_MobjWasRemoved(gone));

	player_t *kart = AddPlayer(0, 300, 100);
	P_SetTarget2(&actor->target, kart->mo);
	Run(A_RemoteDamage, actor, 1, 2);
	EXPECT_FALSE(P_MobjWasRemoved(kart->mo));
	P_SetTarget2(&actor->target, static_cast<mobj_t *>(nullptr));
	EXPECT_EQ(Debug([&] { Run(A_RemoteDamage, actor, 1, 0); }), "A_RemoteDamage: No target!\n");
}

// The executor's tag grows with the facing angle and is cut to 16 bits; an
// argument index past the ten arguments only complains.
TEST_F(GenericActions, ExecutorsRunByTagFromArgumentsAndAngle)
{
	actor->angle = ANGLE_45;
	std::string text = Debug([&] { Run(A_LinedefExecute, actor, 100, 1); });
	EXPECT_NE(text.find("A_LinedefExecute: Running mobjtype " + std::to_string(T_ACTOR) + "'s sector with tag 145\n"),
		std::string::npos)
		<< text;
	text = Debug([&] { Run(A_LinedefExecute, actor, 0x10005, 0); });
	EXPECT_NE(text.find("with tag 5\n"), std::string::npos) << text;

	actor->args[9] = 77;
	text = Debug([&] { Run(A_LinedefExecuteFromArg, actor, 9); });
	EXPECT_NE(text.find("sector with tag 77\n"), std::string::npos) << text;
	for (const int32_t index : {10, -1})
		EXPECT_EQ(Debug([&] { Run(A_LinedefExecuteFromArg, actor, index); }),
			"A_LinedefExecuteFromArg: Invalid mapthing arg " + std::to_string(index) + "\n");
}

// ------------------------------------------------------------------ the add-on

// A definition file whose states chain the value, target, remote and executor
// actions: the counter sets its value, remembers it, finds the marker, adds
// its value to the marker's, runs the marker's bump on it and fires tag 145.
TEST_F(GenericActions, AnAddOnsStatesChainValuesTargetsAndRemoteActions)
{
	const std::string text = "FREESLOT\nMT_COUNTER\nMT_MARKER\nS_COUNT_SET\nS_COUNT_MEMO\nS_COUNT_FIND\n"
							 "S_COUNT_RELAY\nS_COUNT_REMOTE\nS_COUNT_EXEC\nS_COUNT_IDLE\nS_MARK_IDLE\nS_MARK_BUMP\n\n"
							 "THING MT_MARKER\nSPAWNSTATE = S_MARK_IDLE\nSPAWNHEALTH = 1\nRADIUS = 16*FRACUNIT\n"
							 "HEIGHT = 32*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
							 "THING MT_COUNTER\nSPAWNSTATE = S_COUNT_IDLE\nSEESTATE = S_COUNT_SET\nSPAWNHEALTH = 1\n"
							 "RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
							 "FRAME S_MARK_IDLE\nDURATION = -1\nNEXT = S_MARK_IDLE\n\n"
							 "FRAME S_MARK_BUMP\nACTION = A_SetCustomValue\nVAR1 = 1000\nVAR2 = 2\n\n"
							 "FRAME S_COUNT_SET\nACTION = A_SetCustomValue\nVAR1 = 7\nVAR2 = 0\nDURATION = 0\n"
							 "NEXT = S_COUNT_MEMO\n\n"
							 "FRAME S_COUNT_MEMO\nACTION = A_UseCusValMemo\nVAR1 = 1\nVAR2 = 0\nDURATION = 0\n"
							 "NEXT = S_COUNT_FIND\n\n"
							 "FRAME S_COUNT_FIND\nACTION = A_FindTarget\nVAR1 = MT_MARKER\nVAR2 = 0\nDURATION = 0\n"
							 "NEXT = S_COUNT_RELAY\n\n"
							 "FRAME S_COUNT_RELAY\nACTION = A_RelayCustomValue\nVAR1 = 0\nVAR2 = 2\nDURATION = 0\n"
							 "NEXT = S_COUNT_REMOTE\n\n"
							 "FRAME S_COUNT_REMOTE\nACTION = A_RemoteAction\nVAR1 = -1\nVAR2 = S_MARK_BUMP\n"
							 "DURATION = 0\nNEXT = S_COUNT_EXEC\n\n"
							 "FRAME S_COUNT_EXEC\nACTION = A_LinedefExecute\nVAR1 = 100\nVAR2 = 1\nDURATION = 0\n"
							 "NEXT = S_COUNT_IDLE\n\n"
							 "FRAME S_COUNT_IDLE\nDURATION = -1\nNEXT = S_COUNT_IDLE\n";
	ASSERT_TRUE(LoadDefinitions(text));

	const auto counter_type = static_cast<mobjtype_t>(get_number("MT_COUNTER"));
	const auto marker_type = static_cast<mobjtype_t>(get_number("MT_MARKER"));
	mobj_t *far_marker = Make(marker_type, 350, 64);
	mobj_t *marker = Make(marker_type, 200, 64);
	mobj_t *counter = Make(counter_type, 64, 64);
	mobj_t *bystander = Make(T_OTHER, 100, 64);
	P_SetTarget2(&counter->target, bystander);
	counter->angle = ANGLE_45;
	const std::string run = Debug([&] { P_SetMobjState(counter, mobjinfo[counter_type].seestate); });

	EXPECT_EQ(counter->state, &states[get_number("S_COUNT_IDLE")]);
	EXPECT_EQ(counter->cusval, 7);
	EXPECT_EQ(counter->cvmem, 7);
	EXPECT_EQ(counter->target, marker) << "the found marker stays the target";
	EXPECT_EQ(marker->cusval, 1007) << "relayed, then bumped by the remote action";
	EXPECT_EQ(far_marker->cusval, 0);
	EXPECT_NE(run.find("A_RemoteAction: Calling action on object type " + std::to_string(marker_type) +
				  " at (200, 64, 0)\nvar1 is 1000\nvar2 is 2\n"),
		std::string::npos)
		<< run;
	EXPECT_NE(run.find("with tag 145\n"), std::string::npos) << run;
}

// ------------------------------------------------------------------ looks

// A dye colours an object or its target; an undo gives a kart its player's
// colour back; a colour not in use changes nothing.
TEST_F(GenericActions, DyeColoursAndUndoesWithinTheColoursInUse)
{
	player_t *kart = AddPlayer(0, 200, 64);
	kart->dye = SKINCOLOR_GOLD;
	kart->mo->color = SKINCOLOR_GOLD;
	P_SetTarget2(&actor->target, kart->mo);
	Run(A_Dye, actor, 1, SKINCOLOR_GREEN);
	EXPECT_EQ(kart->mo->color, SKINCOLOR_GREEN);
	EXPECT_TRUE(kart->mo->colorized);
	Run(A_Dye, actor, 1, numskincolors);
	EXPECT_EQ(kart->mo->color, SKINCOLOR_GREEN);
	Run(A_Dye, actor, 1, 0);
	EXPECT_EQ(kart->mo->color, SKINCOLOR_GOLD);
	EXPECT_FALSE(kart->mo->colorized);

	Run(A_Dye, actor, 0, SKINCOLOR_GREEN);
	EXPECT_EQ(actor->color, SKINCOLOR_GREEN);
	Run(A_ChangeColorRelative, actor, 0, 1);
	EXPECT_EQ(actor->color, SKINCOLOR_GREEN + 1);
	Run(A_ChangeColorRelative, actor, 0, numskincolors);
	EXPECT_EQ(actor->color, SKINCOLOR_GREEN + 1) << "past the colours in use";
	Run(A_ChangeColorAbsolute, actor, 1, 0);
	EXPECT_EQ(actor->color, SKINCOLOR_GOLD) << "the target's colour";
}

// A scale applies at once or as a goal; a bad one or a missing object only
// says so in debug mode.
TEST_F(GenericActions, ScaleAppliesToTheChosenObject)
{
	Run(A_SetScale, actor, 2 * FRACUNIT, 0);
	EXPECT_EQ(actor->scale, FixedMul(2 * FRACUNIT, mapobjectscale));
	Run(A_SetScale, actor, FRACUNIT, 1);
	EXPECT_EQ(actor->destscale, mapobjectscale);
	EXPECT_EQ(actor->scale, FixedMul(2 * FRACUNIT, mapobjectscale)) << "grows toward it";

	EXPECT_EQ(yrvo::test::Captured([&] { Run(A_SetScale, actor, FRACUNIT, 0x10000); }), "");
	EXPECT_EQ(Debug([&] { Run(A_SetScale, actor, FRACUNIT, 0x10000); }), "A_SetScale: No target!\n");
	EXPECT_EQ(Debug([&] { Run(A_SetScale, actor, 0, 0); }), "A_SetScale: Valid scale not specified!\n");
	EXPECT_EQ(actor->destscale, mapobjectscale);
}

// Heights set or added; a hanging object keeps its top; a negative height is refused.
TEST_F(GenericActions, HeightChangesKeepAHangingObjectsTop)
{
	actor->z = 50 * FRACUNIT;
	Run(A_ChangeHeight, actor, 8 * FRACUNIT, 0);
	EXPECT_EQ(actor->height, 40 * FRACUNIT);
	EXPECT_EQ(actor->z, 50 * FRACUNIT);
	actor->eflags |= MFE_VERTICALFLIP;
	Run(A_ChangeHeight, actor, 20 * FRACUNIT, 1);
	EXPECT_EQ(actor->height, 20 * FRACUNIT);
	EXPECT_EQ(actor->z, 70 * FRACUNIT) << "the top stays at 90";
	Run(A_ChangeHeight, actor, -5 * FRACUNIT, 0);
	EXPECT_EQ(actor->z, 75 * FRACUNIT);
	EXPECT_NE(Debug([&] { Run(A_ChangeHeight, actor, -16 * FRACUNIT, 0); }).find("A_ChangeHeight: height"),
		std::string::npos);
	EXPECT_EQ(actor->height, 15 * FRACUNIT);
}

// Flags removed, added and replaced; a change of MF_NOBLOCKMAP takes the
// object out of the blockmap and back.
TEST_F(GenericActions, ObjectFlagsRelinkWhenTheBlockmapFlagChanges)
{
	const auto in_blockmap = [this] { return actor->bprev != nullptr; };
	ASSERT_TRUE(in_blockmap());
	Run(A_SetObjectFlags, actor, MF_NOGRAVITY | MF_NOBLOCKMAP, 0);
	EXPECT_EQ(actor->flags, MF_NOGRAVITY | MF_NOBLOCKMAP);
	EXPECT_FALSE(in_blockmap());
	Run(A_SetObjectFlags, actor, MF_NOBLOCKMAP, 1);
	EXPECT_EQ(actor->flags, MF_NOGRAVITY);
	EXPECT_TRUE(in_blockmap());
	Run(A_SetObjectFlags, actor, MF_SOLID, 2);
	EXPECT_EQ(actor->flags, MF_NOGRAVITY | MF_SOLID);

	Run(A_SetObjectFlags2, actor, MF2_AMBUSH, 2);
	Run(A_SetObjectFlags2, actor, MF2_FIRING, 2);
	Run(A_SetObjectFlags2, actor, MF2_AMBUSH, 1);
	EXPECT_EQ(actor->flags2, MF2_FIRING);

	Run(A_SpikeRetract, actor, 0);
	EXPECT_EQ(actor->flags & (MF_SOLID | MF_NOCLIPTHING), MF_NOCLIPTHING);
	Run(A_SpikeRetract, actor, 1);
	EXPECT_EQ(actor->flags & (MF_SOLID | MF_NOCLIPTHING), MF_SOLID);
}

// Flame jets fire for movecount tics and rest for threshold; 0 keeps the state's own.
TEST_F(GenericActions, FlameJetsAndTimersSetTheirTics)
{
	actor->tics = 9;
	actor->movecount = 0;
	actor->threshold = 30;
	Run(A_ToggleFlameJet, actor);
	EXPECT_TRUE(actor->flags2 & MF2_FIRING);
	EXPECT_EQ(actor->tics, 9);
	Run(A_ToggleFlameJet, actor);
	EXPECT_FALSE(actor->flags2 & MF2_FIRING);
	EXPECT_EQ(actor->tics, 30);

	for (int32_t draw = 0; draw < 20; draw++)
	{
		Run(A_SetRandomTics, actor, 5, 9);
		EXPECT_GE(actor->tics, 5);
		EXPECT_LE(actor->tics, 9);
	}
	EXPECT_NE(Debug([&] { Run(A_SetRandomTics, actor, 9, 5); }).find("invalid range"), std::string::npos);

	Info(T_ACTOR).reactiontime = 12;
	Run(A_SetReactionTime, actor, 1, 40);
	EXPECT_EQ(actor->reactiontime, 40);
	Run(A_SetReactionTime, actor, 0, 40);
	EXPECT_EQ(actor->reactiontime, 12);
}

// Built-in states that run a general action do so with their own arguments,
// and a reset of the tables (a definition file's RESETDATA) keeps them.
TEST_F(GenericActions, BuiltInStatesRunTheirActions)
{
	P_ResetData(RESET_STATES);
	const auto enter = [&](int32_t state) { EXPECT_TRUE(P_SetMobjState(actor, state)); };

	enter(S_SPIKE1);
	EXPECT_EQ(actor->flags & (MF_SOLID | MF_NOCLIPTHING), static_cast<int32_t>(MF_SOLID)) << "out: solid";
	enter(S_SPIKE4);
	EXPECT_EQ(actor->flags & (MF_SOLID | MF_NOCLIPTHING), static_cast<int32_t>(MF_NOCLIPTHING)) << "in: passable";

	actor->movecount = 17;
	actor->threshold = 23;
	enter(S_FLAMEJETSTART);
	EXPECT_TRUE(actor->flags2 & MF2_FIRING);
	EXPECT_EQ(actor->tics, 17);
	enter(S_FLAMEJETSTOP);
	EXPECT_FALSE(actor->flags2 & MF2_FIRING);
	EXPECT_EQ(actor->tics, 23);

	enter(S_DERURIZE_RETURNING);
	EXPECT_EQ(actor->destscale, FixedMul(FRACUNIT / 2, mapobjectscale)) << "grows toward half";
	EXPECT_NE(actor->scale, actor->destscale);
	enter(S_SPECIALSTAGEBOMB_DISARM);
	EXPECT_TRUE(actor->flags & MF_NOCLIPTHING);
	enter(S_SPECIALSTAGEBOMB_RESET);
	EXPECT_FALSE(actor->flags & MF_NOCLIPTHING);

	const binangle_t facing = actor->angle;
	enter(S_SSWINDOW_INIT);
	EXPECT_EQ(actor->angle, facing - ANGLE_90);
	for (int32_t pass = 0; pass < 20; pass++)
	{
		enter(S_EERIEFOG3);
		EXPECT_GE(actor->tics, 5);
		EXPECT_LE(actor->tics, 9);
	}
}

// After-images live var1 tics; the fading overlay becomes the tracer unless told not to.
TEST_F(GenericActions, AfterImagesTakeTheirFuseAndTracer)
{
	Run(A_GhostMe, actor, 9);
	mobj_t *ghost = LiveObjects().back();
	EXPECT_EQ(ghost->type, MT_GHOST);
	EXPECT_EQ(ghost->fuse, 9);
	Run(A_FadeOverlay, actor, 0);
	EXPECT_EQ(actor->tracer, LiveObjects().back());
	EXPECT_EQ(actor->tracer->fuse, 15);
	EXPECT_TRUE(actor->tracer->flags2 & MF2_BOSSNOTRAP);
	mobj_t *kept = actor->tracer;
	Run(A_FadeOverlay, actor, 3);
	EXPECT_EQ(actor->tracer, kept);
	EXPECT_EQ(LiveObjects().back()->fuse, 20);
}

// A sound held back from the first two tics of the level plays from the third.
TEST_F(GenericActions, SoundsWaitForTheLevelsThirdTicWhenAsked)
{
	for (const auto &[tic, heard] : {std::pair{0u, false}, {1u, false}, {2u, true}})
	{
		leveltime = tic;
		yrvo::test::RecordSounds();
		Run(A_PlaySound, actor, sfx_thok, 0x10000);
		EXPECT_EQ(yrvo::test::SoundsStarted(), heard ? std::vector<int32_t>{sfx_thok} : std::vector<int32_t>{})
			<< "tic " << tic;
	}
	EXPECT_NE(Debug([&] { Run(A_PlaySound, actor, NUMSFX, 0); }).find("A_PlaySound: sound"), std::string::npos);
}

// ------------------------------------------------------------------ spawn and motion

// Absolute and relative spawns read signed halves; a flipped spawner hangs
// what it spawns from its own top; types outside the table spawn nothing.
TEST_F(GenericActions, SpawnsReadSignedHalvesAndFollowReversedGravity)
{
	actor->angle = ANGLE_90;
	Run(A_SpawnObjectAbsolute, actor, Packed(-1, 16), Packed(8, T_OTHER));
	mobj_t *spawned = LiveObjects().back();
	EXPECT_EQ(spawned->type, T_OTHER);
	EXPECT_EQ(spawned->x, -FRACUNIT);
	EXPECT_EQ(spawned->y, 16 * FRACUNIT);
	EXPECT_EQ(spawned->angle, ANGLE_90);

	actor->z = 40 * FRACUNIT;
	Run(A_SpawnObjectRelative, actor, Packed(-10, -20), Packed(-4, T_OTHER));
	spawned = LiveObjects().back();
	EXPECT_EQ(spawned->x, 54 * FRACUNIT);
	EXPECT_EQ(spawned->y, 44 * FRACUNIT);
	EXPECT_EQ(spawned->z, 36 * FRACUNIT);
	EXPECT_FALSE(spawned->flags2 & MF2_OBJECTFLIP);

	actor->eflags |= MFE_VERTICALFLIP;
	Run(A_SpawnObjectRelative, actor, 0, Packed(4, T_OTHER));
	spawned = LiveObjects().back();
	EXPECT_EQ(spawned->z, (40 + 32 - (4 + 32)) * FRACUNIT) << "hung from the spawner's top";
	EXPECT_TRUE(spawned->flags2 & MF2_OBJECTFLIP);

	Run(A_SpawnParticleRelative, actor, 0, Packed(0, S_JUMP));
	spawned = LiveObjects().back();
	EXPECT_EQ(spawned->type, MT_PARTICLE);
	EXPECT_EQ(spawned->state, &states[S_JUMP]);

	const std::size_t count = LiveObjects().size();
	for (const int32_t type : {0, NUMMOBJTYPES, 65535})
	{
		EXPECT_NE(Debug([&] { Run(A_SpawnObjectRelative, actor, 0, type); }).find("outside the type table"),
			std::string::npos);
		EXPECT_NE(Debug([&] { Run(A_SpawnObjectAbsolute, actor, 0, type); }).find("outside the type table"),
			std::string::npos);
	}
	EXPECT_EQ(LiveObjects().size(), count);
}

// Turns of equal bounds are exact yet still draw; rolls add or set.
TEST_F(GenericActions, TurnsAndRollsByWholeDegrees)
{
	actor->angle = ANGLE_45;
	const uint32_t before = P_RandomPeek(6);
	Run(A_ChangeAngleRelative, actor, 30, 30);
	EXPECT_EQ(actor->angle, ANGLE_45 + FixedAngle(30 * FRACUNIT));
	EXPECT_NE(P_RandomPeek(6), before);
	Run(A_ChangeAngleAbsolute, actor, -90, -90);
	EXPECT_EQ(actor->angle, ANGLE_270);
	Run(A_RollAngle, actor, 90, 1);
	Run(A_RollAngle, actor, 90, 0);
	EXPECT_EQ(actor->rollangle, ANGLE_180);
	Run(A_ChangeRollAngleAbsolute, actor, 45, 45);
	Run(A_ChangeRollAngleRelative, actor, 45, 45);
	EXPECT_EQ(actor->rollangle, ANGLE_90);
}

// Thrusts add or replace along the facing or a direction; the vertical one
// nudges with gravity; a stop keeps or clears the vertical speed.
TEST_F(GenericActions, ThrustsMovesAndStops)
{
	actor->angle = 0;
	Run(A_Thrust, actor, 5, 0);
	Run(A_Thrust, actor, 5, 0);
	EXPECT_EQ(actor->momx, 10 * FRACUNIT);
	EXPECT_EQ(Debug([&] { Run(A_Thrust, actor, 0, 1); }), "A_Thrust: Var1 not specified!\n");
	EXPECT_EQ(actor->momx, 0);
	Run(A_MoveAbsolute, actor, 90, 4);
	EXPECT_EQ(actor->momx, 0);
	EXPECT_EQ(actor->momy, 4 * FRACUNIT);
	Run(A_MoveRelative, actor, 180, 4);
	EXPECT_EQ(actor->momx, -4 * FRACUNIT);

	const fixed16_t z = actor->z = 20 * FRACUNIT;
	Run(A_ZThrust, actor, 3, 0x10001);
	EXPECT_EQ(actor->momx, 0) << "stopped first";
	EXPECT_EQ(actor->z, z + 1);
	EXPECT_EQ(actor->momz, 3 * FRACUNIT);
	Run(A_ZThrust, actor, 3, 0);
	EXPECT_EQ(actor->momz, 6 * FRACUNIT);
	actor->eflags |= MFE_VERTICALFLIP;
	Run(A_ZThrust, actor, 3, 0x10000);
	EXPECT_EQ(actor->z, z + 1) << "two nudges up, one down";
	EXPECT_EQ(actor->momz, -3 * FRACUNIT) << "upward under reversed gravity is down";

	actor->momx = actor->momy = FRACUNIT;
	Run(A_ForceStop, actor, 1);
	EXPECT_EQ(actor->momx, 0);
	EXPECT_NE(actor->momz, 0);
	Run(A_ForceStop, actor, 0);
	EXPECT_EQ(actor->momz, 0);
}

// Step 1 of 4 around a loop climbs straight up; step 2 goes back.
TEST_F(GenericActions, InstaLoopStepsAroundItsPolygon)
{
	Run(A_InstaLoop, actor, Packed(4, 1), 8);
	EXPECT_EQ(actor->momx, 0);
	EXPECT_EQ(actor->momz, 8 * FRACUNIT);
	Run(A_InstaLoop, actor, Packed(4, 2), 0);
	EXPECT_EQ(actor->momx, -FRACUNIT) << "a speed below 1 counts as 1";
	Run(A_InstaLoop, actor, Packed(0, 3), 8);
	EXPECT_EQ(actor->momx, 8 * FRACUNIT) << "no steps: straight ahead";
}

// Homing heads for the chosen object at the speed; knock-backs and pushes act on it.
TEST_F(GenericActions, HomingKnockBackAndPushActOnTheChosenObject)
{
	mobj_t *other = Make(T_OTHER, 164, 64);
	P_SetTarget2(&actor->target, other);
	Run(A_HomingChase, actor, 6 * FRACUNIT, 0);
	EXPECT_EQ(actor->angle, 0u);
	EXPECT_EQ(actor->momx, 6 * FRACUNIT);
	EXPECT_EQ(actor->momz, 0);

	other->momx = 3 * FRACUNIT;
	Run(A_KnockBack, actor, 0);
	EXPECT_EQ(other->momx, -3 * FRACUNIT);
	EXPECT_EQ(Debug([&] { Run(A_KnockBack, actor, 1); }), "A_KnockBack: No target!\n");

	Run(A_PushAway, actor, 0, 0);
	EXPECT_EQ(other->momx, -3 * FRACUNIT) << "adding nothing";
	Run(A_PushAway, actor, 0, 1);
	EXPECT_EQ(other->momx, 0) << "replacing with nothing stops it";
	Run(A_PushAway, actor, 2, 1);
	EXPECT_EQ(other->momx, 2 * FRACUNIT);
}

// Orbits circle the target: a vertical circle through its centre, or the
// powerup ring around it; without a target the rotating object goes.
TEST_F(GenericActions, OrbitsCircleTheTarget)
{
	mobj_t *centre = Make(T_OTHER, 200, 64, 40);
	P_SetTarget2(&actor->target, centre);
	for (int32_t call = 0; call < 4; call++)
	{
		Run(A_Custom3DRotate, actor, 48, Packed(0, 900)); // 90 degrees a call, upward only
		EXPECT_EQ(actor->y, centre->y) << call;
		const fixed16_t dx = actor->x - centre->x, dz = actor->z - centre->z;
		EXPECT_NEAR(FixedHypot(dx, dz), 48 * FRACUNIT, 8) << call;
	}
	EXPECT_EQ(Debug([&] { Run(A_Custom3DRotate, actor, 48, 0); }), "Error: A_Custom3DRotate: Object has no speed.\n");

	actor->extravalue1 = 0;
	Run(A_OrbitVespra, actor, ANGLE_90, 0);
	EXPECT_EQ(actor->x, centre->x);
	EXPECT_EQ(actor->y, centre->y + 32 * FRACUNIT);
	EXPECT_EQ(actor->angle, ANGLE_180);

	P_SetTarget2(&actor->target, static_cast<mobj_t *>(nullptr));
	EXPECT_EQ(Debug([&] { Run(A_Custom3DRotate, actor, 48, Packed(10, 0)); }),
		"Error: A_Custom3DRotate: Object has no target.\n");
	EXPECT_TRUE(P_MobjWasRemoved(actor));
}

// ------------------------------------------------------------------ explosions and particles

// A barrel's blast pushes a waiting barrel of its type into its flight and
// hurts other things; a barrel already flying is left alone; the barrel's
// own target is hurt with no source and stays its target.
TEST_F(GenericActions, BarrelBlastsChainThroughWaitingBarrels)
{
	const mobjtype_t T_BARREL = T_OTHER + 1;
	mobjinfo_t &row = Info(T_BARREL);
	row = mobjinfo[T_ACTOR];
	row.spawnstate = S_IDLE;
	row.missilestate = S_JUMP;
	row.flags = MF_SOLID | MF_SHOOTABLE;
	mobj_t *blast = Make(T_BARREL, 64, 64);
	mobj_t *waiting = Make(T_BARREL, 164, 64);
	mobj_t *flying = Make(T_BARREL, 64, 100);
	P_SetMobjState(flying, S_ELSE);
	mobj_t *victim = Make(T_OTHER, 100, 30);
	victim->flags |= MF_SHOOTABLE;
	victim->health = 5;
	mobj_t *far = Make(T_OTHER, 380, 64);
	far->flags |= MF_SHOOTABLE;
	far->health = 5;
	P_SetTarget2(&blast->target, victim);

	Run(A_TNTExplode, blast, 0);
	EXPECT_EQ(blast->flags, MF_NOCLIP | MF_NOGRAVITY | MF_NOBLOCKMAP);
	EXPECT_EQ(blast->flags2, MF2_EXPLOSION);
	EXPECT_EQ(blast->bprev, nullptr) << "out of the blockmap";
	EXPECT_EQ(blast->destscale, 4 * mapobjectscale);

	EXPECT_EQ(waiting->state, &states[S_JUMP]);
	EXPECT_EQ(waiting->flags, MF_MISSILE | MF_NOBLOCKMAP);
	EXPECT_NEAR(FixedHypot(FixedHypot(waiting->momx, waiting->momy), waiting->momz), 32 * FRACUNIT, 64)
		<< "pushed away at 32 units a tic";
	EXPECT_GT(waiting->momx, 31 * FRACUNIT);
	EXPECT_EQ(waiting->momy, 0);
	EXPECT_EQ(flying->state, &states[S_ELSE]);
	EXPECT_EQ(flying->momy, 0);

	EXPECT_EQ(victim->health, 4);
	EXPECT_EQ(blast->target, victim) << "remembered after the blast";
	EXPECT_EQ(far->health, 5) << "beyond 256 units";
}

// Dust rings spawn their count, scaled and spread; a blast of a bomb makes both rings.
TEST_F(GenericActions, DustRingsSpreadTheirCount)
{
	const std::size_t before = LiveObjects().size();
	P_DustRing(T_OTHER, 6, actor->x, actor->y, 0, FRACUNIT, FRACUNIT / 2, 2 * FRACUNIT);
	std::vector<mobj_t *> live = LiveObjects();
	ASSERT_EQ(live.size(), before + 6);
	for (std::size_t i = before; i < live.size(); i++)
	{
		EXPECT_EQ(live[i]->scale, FRACUNIT);
		EXPECT_GE(live[i]->destscale, 8 * FRACUNIT);
		EXPECT_EQ(live[i]->scalespeed, 2 * FRACUNIT / 24);
		EXPECT_GE(FixedHypot(live[i]->momx, live[i]->momy), FRACUNIT);
	}
	P_DustRing(T_OTHER, 0, 0, 0, 0, 0, FRACUNIT, FRACUNIT);
	Run(A_CanarivoreGas, actor, T_OTHER);
	EXPECT_EQ(LiveObjects().size(), before + 16);
	EXPECT_NE(Debug([&] { Run(A_CanarivoreGas, actor, 65535); }).find("outside the type table"), std::string::npos);
}

// A sea mine in a dry room sends out 17 pieces that all fall, and no splash.
TEST_F(GenericActions, MineWithoutWaterLetsEveryPieceFall)
{
	actor->z = 40 * FRACUNIT;
	Run(A_MineExplode, actor);
	int32_t pieces = 0, splashes = 0;
	for (mobj_t *mo : LiveObjects())
	{
		pieces += mo->type == MT_VELKO3KBOSSEXPLODE;
		splashes += mo->type == MT_SPLISH || mo->type == MT_LAVASPLISH;
		if (mo->type == MT_VELKO3KBOSSEXPLODE)
		{
			EXPECT_FALSE(mo->flags & MF_NOGRAVITY);
		}
	}
	EXPECT_EQ(pieces, 17);
	EXPECT_EQ(splashes, 0);
	EXPECT_EQ(actor->flags, MF_NOGRAVITY | MF_NOCLIP);

	mobj_t *mine = Make(T_ACTOR, 200, 64);
	Info(T_ACTOR).meleestate = S_JUMP;
	P_SetTarget2(&mine->target, Make(T_OTHER, 200, 64, 50));
	Run(A_MineRange, mine, 50);
	EXPECT_EQ(mine->state, &states[S_IDLE]);
	Run(A_MineRange, mine, 51);
	EXPECT_EQ(mine->state, &states[S_JUMP]);
}

// Scenery grows down to the floor: a base piece, then stacked pieces until
// the gap closes; pieces without height, bad types and the cap stop it.
TEST_F(GenericActions, ConnectToGroundStacksDownToTheFloor)
{
	const mobjtype_t T_PIECE = T_OTHER + 2, T_BASE = T_OTHER + 3;
	Info(T_PIECE) = mobjinfo[T_OTHER];
	Info(T_PIECE).height = 16 * FRACUNIT;
	Info(T_BASE) = mobjinfo[T_OTHER];
	Info(T_BASE).height = 8 * FRACUNIT;
	const auto count = [](mobjtype_t type) {
		int32_t n = 0;
		for (mobj_t *mo : LiveObjects())
			n += mo->type == type;
		return n;
	};
	Run(A_ConnectToGround, actor, T_PIECE, T_BASE);
	EXPECT_EQ(count(T_BASE), 1);
	EXPECT_EQ(count(T_PIECE), 0) << "standing on the floor";
	EXPECT_EQ(actor->z, 8 * FRACUNIT) << "lifted onto its base";

	mobj_t *top = Make(T_ACTOR, 200, 64, 64);
	Run(A_ConnectToGround, top, T_PIECE, 0);
	EXPECT_EQ(count(T_PIECE), 4);
	EXPECT_EQ(top->z, 64 * FRACUNIT);

	Info(T_PIECE).height = -16 * FRACUNIT;
	mobj_t *odd = Make(T_ACTOR, 300, 64, 64);
	EXPECT_NE(Debug([&] { Run(A_ConnectToGround, odd, T_PIECE, 0); }).find("no height"), std::string::npos);
	EXPECT_EQ(count(T_PIECE), 4);
	EXPECT_EQ(odd->z, 0) << "moved down to the floor all the same";
	for (const int32_t type : {NUMMOBJTYPES, 65535})
		EXPECT_NE(Debug([&] { Run(A_ConnectToGround, odd, type, 0); }).find("outside the type table"),
			std::string::npos);

	Info(T_PIECE).height = 1;
	mobj_t *tall = Make(T_ACTOR, 300, 100, 64);
	EXPECT_NE(Debug([&] { Run(A_ConnectToGround, tall, T_PIECE, 0); }).find("stopped at 256 pieces"),
		std::string::npos);
	EXPECT_EQ(count(T_PIECE), 4 + MAXCONNECTEDPIECES);
}

// A fresh copy keeps only the ambush flag; flames need a particle type; the
// lava fall needs a period and the shrink a duration.
TEST_F(GenericActions, CopiesFlamesLavaAndShrinks)
{
	actor->flags2 = MF2_AMBUSH | MF2_OBJECTFLIP;
	actor->color = SKINCOLOR_GREEN;
	Run(A_SpawnFreshCopy, actor);
	mobj_t *copy = LiveObjects().back();
	EXPECT_EQ(copy->type, T_ACTOR);
	EXPECT_EQ(copy->flags2, MF2_AMBUSH);
	EXPECT_EQ(copy->color, SKINCOLOR_GREEN);

	const std::size_t before = LiveObjects().size();
	Run(A_FlameParticle, actor);
	EXPECT_EQ(LiveObjects().size(), before) << "painchance 0";
	Info(T_ACTOR).painchance = T_OTHER;
	Run(A_FlameParticle, actor);
	ASSERT_EQ(LiveObjects().size(), before + 1);
	mobj_t *flame = LiveObjects().back();
	EXPECT_GE(flame->z, actor->z + 16 * FRACUNIT);
	EXPECT_EQ(flame->momz, 2 * FRACUNIT);

	P_SetScale(actor, FRACUNIT / 2);
	EXPECT_EQ(Debug([&] { Run(A_LavafallLava, actor); }), "A_LavafallLava: a scale below 1 gives no period\n");

	const fixed16_t scalespeed = actor->scalespeed;
	Run(A_FireShrink, actor, FRACUNIT / 4, 0);
	EXPECT_EQ(actor->scalespeed, scalespeed);
	Run(A_FireShrink, actor, FRACUNIT / 4, 12);
	EXPECT_EQ(actor->destscale, FRACUNIT / 4);
	EXPECT_EQ(actor->scalespeed, mapobjectscale / 12);
}

// A second definition file: a spawner that, flipped, drops a puff at negative
// offsets and jumps on its custom value, and barrels whose blast sets off the
// next one through their missile state.
TEST_F(GenericActions, AnAddOnsSpawnersJumpsAndBarrelChain)
{
	const std::string text = "FREESLOT\nMT_DROPPER\nMT_PUFF\nMT_KEG\nS_DROP\nS_DROP_COUNT\nS_DROP_TEST\nS_DROP_DONE\n"
							 "S_DROP_MORE\nS_PUFF\nS_KEG\nS_KEG_FLY\nS_KEG_BOOM\n\n"
							 "THING MT_PUFF\nSPAWNSTATE = S_PUFF\nSPAWNHEALTH = 1\nRADIUS = 4*FRACUNIT\n"
							 "HEIGHT = 8*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
							 "THING MT_DROPPER\nSPAWNSTATE = S_DROP_DONE\nSPAWNHEALTH = 1\nRADIUS = 16*FRACUNIT\n"
							 "HEIGHT = 32*FRACUNIT\nFLAGS = MF_NOGRAVITY\n\n"
							 "THING MT_KEG\nSPAWNSTATE = S_KEG\nMISSILESTATE = S_KEG_FLY\nSPAWNHEALTH = 1\n"
							 "RADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\nFLAGS = MF_SOLID|MF_SHOOTABLE\n\n"
							 "FRAME S_PUFF\nDURATION = -1\nNEXT = S_PUFF\n\n"
							 "FRAME S_DROP\nACTION = A_SpawnObjectRelative\nVAR1 = (-8<<16)|0xFFF0\n"
							 "VAR2 = (-2<<16)|MT_PUFF\nDURATION = 0\nNEXT = S_DROP_COUNT\n\n"
							 "FRAME S_DROP_COUNT\nACTION = A_SetCustomValue\nVAR1 = 1\nVAR2 = 2\nDURATION = 0\n"
							 "NEXT = S_DROP_TEST\n\n"
							 "FRAME S_DROP_TEST\nACTION = A_CheckCustomValue\nVAR1 = 2\nVAR2 = S_DROP_MORE\n"
							 "DURATION = 0\nNEXT = S_DROP_DONE\n\n"
							 "FRAME S_DROP_MORE\nACTION = A_SetCustomValue\nVAR1 = 100\nVAR2 = 2\nDURATION = -1\n"
							 "NEXT = S_DROP_MORE\n\n"
							 "FRAME S_DROP_DONE\nDURATION = -1\nNEXT = S_DROP_DONE\n\n"
							 "FRAME S_KEG\nDURATION = -1\nNEXT = S_KEG\n\n"
							 "FRAME S_KEG_FLY\nDURATION = 0\nNEXT = S_KEG_BOOM\n\n"
							 "FRAME S_KEG_BOOM\nACTION = A_TNTExplode\nVAR1 = 0\nDURATION = -1\nNEXT = S_KEG_BOOM\n";
	ASSERT_TRUE(LoadDefinitions(text));
	const auto number = [](const char *name) { return get_number(name); };

	mobj_t *dropper = Make(static_cast<mobjtype_t>(number("MT_DROPPER")), 200, 64, 40);
	dropper->eflags |= MFE_VERTICALFLIP;
	const int32_t drop = number("S_DROP");
	P_SetMobjState(dropper, drop);
	mobj_t *puff = LiveObjects().back();
	EXPECT_EQ(puff->type, number("MT_PUFF"));
	EXPECT_EQ(puff->x, 192 * FRACUNIT);
	EXPECT_EQ(puff->y, 48 * FRACUNIT);
	EXPECT_EQ(puff->z, (40 + 32 - (-2 + 8)) * FRACUNIT) << "hung from the flipped dropper's top";
	EXPECT_TRUE(puff->flags2 & MF2_OBJECTFLIP);
	EXPECT_EQ(dropper->cusval, 1);
	EXPECT_EQ(dropper->state, &states[number("S_DROP_DONE")]) << "the value 1 is below 2: not taken";
	P_SetMobjState(dropper, drop);
	EXPECT_EQ(dropper->cusval, 102) << "the value 2 took the jump";
	EXPECT_EQ(dropper->state, &states[number("S_DROP_MORE")]);

	const auto keg_type = static_cast<mobjtype_t>(number("MT_KEG"));
	std::vector<mobj_t *> kegs;
	for (const int x : {40, 150, 260, 370})
		kegs.push_back(Make(keg_type, x, 100));
	P_SetMobjState(kegs[0], number("S_KEG_BOOM"));
	for (std::size_t i = 0; i < kegs.size(); i++)
		EXPECT_EQ(kegs[i]->state, &states[number("S_KEG_BOOM")]) << "keg " << i << " went off in the chain";
}

// ------------------------------------------------------------------ jumps

// Ranges by angle and by parameter, reversed ranges refused.
TEST_F(GenericActions, RangeJumpsFollowTheAngleAndTheParameter)
{
	const int32_t first = S_FIRSTFREESLOT + 100;
	for (int32_t s = first; s < first + 4; s++)
		MakeState(s, -1, s);
	actor->angle = ANGLE_90;
	P_SetMobjState(actor, S_IDLE);
	Run(A_StateRangeByAngle, actor, first, first + 3);
	EXPECT_EQ(actor->state, &states[first + 2]);
	P_SetMobjState(actor, S_IDLE);
	Run(A_StateRangeByAngle, actor, first + 3, first);
	EXPECT_EQ(actor->state, &states[S_IDLE]);

	yrvo::test::Scoped<bool> text_map{udmf, true};
	actor->args[0] = 0x105; // the low byte: 5
	Run(A_StateRangeByParameter, actor, first, first + 3);
	EXPECT_EQ(actor->state, &states[first + 1]);
	P_SetMobjState(actor, S_IDLE);
	EXPECT_EQ(Debug([&] { Run(A_StateRangeByParameter, actor, first + 3, first); }),
		"A_StateRangeByParameter: invalid range -3 (var1: " + std::to_string(first + 3) +
			", var2: " + std::to_string(first) + ")\n");
	EXPECT_EQ(actor->state, &states[S_IDLE]);
}

// A fresh counter of 3 passes twice and falls through the third time; the
// level-wide modulo counter jumps on its multiples and a zero divisor does nothing.
TEST_F(GenericActions, RepeatAndModuloCountTheirPasses)
{
	std::vector<bool> taken;
	for (int32_t pass = 0; pass < 3; pass++)
		taken.push_back(Jumps(A_Repeat, 3));
	EXPECT_EQ(taken, (std::vector<bool>{true, true, false}));
	EXPECT_EQ(actor->extravalue2, 0);
	Run(A_PrepareRepeat, actor, 2);
	EXPECT_TRUE(Jumps(A_Repeat, 0));
	EXPECT_FALSE(Jumps(A_Repeat, 0));

	modulothing = 0;
	taken.clear();
	for (int32_t pass = 0; pass < 4; pass++)
		taken.push_back(Jumps(A_ModuloToState, 2));
	EXPECT_EQ(taken, (std::vector<bool>{true, false, true, false}));
	EXPECT_EQ(modulothing, 4);
	modulothing = INT_MIN;
	EXPECT_TRUE(Jumps(A_ModuloToState, -1));
	EXPECT_EQ(Debug([&] { EXPECT_FALSE(Jumps(A_ModuloToState, 0)); }), "A_ModuloToState: divisor 0 counts nothing\n");
	EXPECT_EQ(modulothing, INT_MIN + 1);
}

// Every condition, taken and not.
TEST_F(GenericActions, ConditionsJumpOnlyWhenTheyHold)
{
	mobj_t *other = Make(T_OTHER, 164, 64, 30); // 100 units east, 30 up
	P_SetTarget2(&actor->target, other);
	P_SetTarget2(&actor->tracer, other);
	player_t *kart = AddPlayer(0, 300, 100);
	struct row
	{
		const char *what;
		actionfn_t action;
		int32_t arg1;
		bool taken;
	};
	actor->health = 3;
	actor->cusval = 5;
	actor->cvmem = -5;
	actor->flags2 = MF2_AMBUSH;
	other->angle = 0; // facing east, away from the actor
	kart->rings = 4;
	const row rows[] = {
		{"health at most 3", A_CheckHealth, 3, true},
		{"health at most 2", A_CheckHealth, 2, false},
		{"value 5", A_CheckCustomValue, 5, true},
		{"value 6", A_CheckCustomValue, 6, false},
		{"memory -5", A_CheckCusValMemo, -5, true},
		{"memory -4", A_CheckCusValMemo, -4, false},
		{"ambush flag", A_CheckFlags2, MF2_AMBUSH, true},
		{"other flag", A_CheckFlags2, MF2_OBJECTFLIP, false},
		{"range 100", A_CheckRange, 100, true},
		{"range 99", A_CheckRange, 99, false},
		{"range negative", A_CheckRange, Packed(0, -1), false},
		{"tracer range 100", A_CheckRange, Packed(1, 100), true},
		{"height 30", A_CheckHeight, 30, true},
		{"height 29", A_CheckHeight, 29, false},
		{"true range 105", A_CheckTrueRange, 105, true},
		{"true range 104", A_CheckTrueRange, 104, false},
		{"behind the target", A_CheckAmbush, 0, true},
		{"target's rings 4", A_CheckTargetRings, 4, false},
		{"all rings 4", A_CheckRings, 4, true},
		{"all rings 5", A_CheckRings, 5, false},
		{"one chance in one", A_CheckRandom, Packed(0, 1), true},
	};
	for (const row &r : rows)
		EXPECT_EQ(Jumps(r.action, r.arg1), r.taken) << r.what;

	other->angle = ANGLE_180; // facing the actor
	EXPECT_FALSE(Jumps(A_CheckAmbush, 0)) << "in front of the target";
	P_SetTarget2(&actor->target, kart->mo);
	EXPECT_TRUE(Jumps(A_CheckTargetRings, 4));
	EXPECT_FALSE(Jumps(A_CheckTargetRings, 5));
	EXPECT_FALSE(Jumps(A_CheckRange, Packed(0, 100))) << "the kart is farther";
}

// A chance of 0 never jumps and draws no number.
TEST_F(GenericActions, NoChanceDrawsNothing)
{
	const uint32_t before = P_RandomPeek(6);
	EXPECT_FALSE(Jumps(A_CheckRandom, Packed(5, 0)));
	EXPECT_EQ(P_RandomPeek(6), before);
}

// Counting things near and anywhere, and sending them all to a state, even
// when that state spawns more of the type.
TEST_F(GenericActions, ThingCountsAndTypeStatesCoverTheLevel)
{
	Make(T_OTHER, 120, 64);
	Make(T_OTHER, 300, 64);
	EXPECT_TRUE(Jumps(A_CheckThingCount, Packed(T_OTHER, 2), Packed(0, S_JUMP)));
	EXPECT_FALSE(Jumps(A_CheckThingCount, Packed(T_OTHER, 3), Packed(0, S_JUMP)));
	EXPECT_TRUE(Jumps(A_CheckThingCount, Packed(T_OTHER, 1), Packed(100, S_JUMP)));
	EXPECT_FALSE(Jumps(A_CheckThingCount, Packed(T_OTHER, 2), Packed(100, S_JUMP)));
	EXPECT_FALSE(Jumps(A_CheckThingCount, Packed(T_OTHER, 1), Packed(-5, S_JUMP))) << "a negative distance";

	// The state each one enters spawns another of the type: the walk stops at
	// the objects there when it began.
	const int32_t spawner = S_FIRSTFREESLOT + 110;
	MakeState(spawner, -1, spawner, [](mobj_t *mo) { P_SpawnMobj(mo->x, mo->y, 0, T_OTHER); });
	Run(A_SetObjectTypeState, actor, spawner, T_OTHER);
	int32_t entered = 0, others = 0;
	for (mobj_t *mo : LiveObjects())
		if (mo->type == T_OTHER)
		{
			others++;
			entered += mo->state == &states[spawner];
		}
	EXPECT_EQ(entered, 2);
	EXPECT_EQ(others, 4);
}

// Searching with var1 set only looks; without a player it jumps without the state's action.
TEST_F(GenericActions, SearchForPlayersJumpsWithoutItsAction)
{
	int32_t runs = 0;
	static int32_t *counter = nullptr;
	counter = &runs;
	MakeState(S_JUMP, -1, S_JUMP, [](mobj_t *) { ++*counter; });
	EXPECT_FALSE(Jumps(A_SearchForPlayers, 1));
	EXPECT_TRUE(Jumps(A_SearchForPlayers, 0));
	EXPECT_EQ(runs, 0);
}

// Type, state and divisor arguments from add-ons are bounded: each bad one
// prints its line and the game goes on.
TEST_F(GenericActions, BadArgumentsOnlyPrintTheirDebugLines)
{
	Make(T_OTHER, 120, 64);
	for (const int32_t type : {0, NUMMOBJTYPES, 65535})
	{
		const std::string line = "object type " + std::to_string(type) + " is outside the type table\n";
		EXPECT_NE(Debug([&] { Run(A_FindTarget, actor, type, 0); }).find("A_FindTarget: " + line), std::string::npos);
		EXPECT_NE(Debug([&] { Jumps(A_CheckThingCount, Packed(type, 0), S_JUMP); }).find(line), std::string::npos);
		EXPECT_NE(Debug([&] { Run(A_SetObjectTypeState, actor, S_JUMP, type); }).find(line), std::string::npos);
		EXPECT_NE(Debug([&] { Run(A_RemoteAction, actor, type, S_JUMP); }).find(line), std::string::npos);
	}
	for (const int32_t state : {-1, NUMSTATES, INT_MAX})
	{
		const std::string line = "state " + std::to_string(state) + " is outside the state table\n";
		EXPECT_NE(Debug([&] { Jumps(A_CheckHealth, 5, state); }).find("A_CheckHealth: " + line), std::string::npos);
		EXPECT_NE(Debug([&] { Jumps(A_RandomState, state, state); }).find(line), std::string::npos);
		EXPECT_EQ(actor->state, &states[S_IDLE]);
	}
	EXPECT_NE(Debug([&] { Jumps(A_RandomStateRange, S_ELSE, S_IDLE); }).find("invalid range"), std::string::npos);
	EXPECT_FALSE(P_MobjWasRemoved(actor));
}

} // namespace unity_objects_p_enemy_generic_test
