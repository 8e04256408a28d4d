// The state-action framework: each action consults its script replacement
// under its own number, the shared argument checks, and the actions that run
// other states' actions, bounded however their states name each other.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "audio/s_sound.h"
#include "lua/lua_script.h"
#include "mobj_fixture.h"
#include "objects/p_actions.h"
#include "objects/p_enemy.h"
#include "resources/deh_tables.h"
#include "support/scoped_value.h"

namespace unity_playsim_state_actions_test
{

namespace
{

struct consulted
{
	int32_t number;
	int32_t arg1, arg2;
	mobj_t *actor;
};
std::vector<consulted> calls;
int32_t replaced = -1; // the action number whose replacement "runs"; -2 all

bool Record(int32_t number, mobj_t *actor)
{
	calls.push_back({number, var1, var2, actor});
	return replaced == -2 || number == replaced;
}

constexpr int32_t S_ONE = S_FIRSTFREESLOT + 40, S_TWO = S_ONE + 1, S_SELF = S_ONE + 2, S_PING = S_ONE + 3,
				  S_PONG = S_ONE + 4;
constexpr mobjtype_t T_ACTOR = MT_FIRSTFREESLOT + 3, T_OTHER = T_ACTOR + 1;

class StateActions : public MobjTest
{
protected:
	void SetUp() override
	{
		MobjTest::SetUp();
		calls.clear();
		replaced = -1;
		LoadRooms({{.ceiling = 512}, {.ceiling = 512}, {.ceiling = 512}});
		Type(T_ACTOR);
		Type(T_OTHER);
		actor = SpawnIn(0, 0, T_ACTOR);
	}
	void TearDown() override
	{
		P_ResetData(RESET_STATES);
		MobjTest::TearDown();
	}
	// Hands every consultation to Record while the test runs.
	yrvo::test::Scoped<bool (*)(int32_t, mobj_t *)> hook{action_hooks.call_action, Record};
	mobj_t *actor = nullptr;

	void ActionState(int32_t state, actionfn_t action, int32_t arg1, int32_t arg2, int32_t tics = -1)
	{
		State(state) = state_t{0, 0, tics, action, arg1, arg2, state};
	}
	std::vector<int32_t> Numbers() const
	{
		std::vector<int32_t> numbers;
		for (const consulted &c : calls)
			numbers.push_back(c.number);
		return numbers;
	}
};

TEST_F(StateActions, EveryActionButFiveConsultsItsOwnNumberFirst)
{
	replaced = -2; // every replacement "runs", so no built-in behaviour does
	const std::vector<std::string> never = {"A_INFOSTATE", "A_SSMINEFLASH", "A_MAKESSCANDLE",
		"A_HOLOGRAMRANDOMTRANSLUCENCY", "A_SSCHAINSHATTER"};
	for (int32_t n = 0; n < NUMACTIONS; n++)
	{
		calls.clear();
		var1 = 7;
		var2 = 8;
		actionpointers[n].action(actor);
		const bool exempt = std::find(never.begin(), never.end(), actionpointers[n].name) != never.end();
		ASSERT_EQ(Numbers(), exempt ? std::vector<int32_t>{} : std::vector<int32_t>{n}) << actionpointers[n].name;
		if (!exempt)
		{
			EXPECT_EQ(calls[0].arg1, 7) << actionpointers[n].name;
			EXPECT_EQ(calls[0].arg2, 8) << actionpointers[n].name;
			EXPECT_EQ(calls[0].actor, actor);
		}
	}
	EXPECT_EQ(NUMACTIONS, NUMBUILTINACTIONS);
	calls.clear();
	A_BlendEyeBlubboHack(actor);
	EXPECT_TRUE(calls.empty()) << "the action without a row consults none";
	replaced = ACTION_FaceTarget;
	EXPECT_TRUE(P_ActionReplaced(ACTION_FaceTarget, actor)) << "an inline step consults by the other action's number";
	EXPECT_FALSE(P_ActionReplaced(ACTION_Look, actor));
	EXPECT_EQ(Numbers().back(), ACTION_Look);
}

// With no script loaded the dispatcher answers false whatever the flags say.
TEST_F(StateActions, TheDispatcherFindsNoReplacementWithoutScripts)
{
	const yrvo::test::Scoped<int32_t> flag(actionsoverridden[ACTION_Explode], 1);
	EXPECT_FALSE(LUA_CallAction(ACTION_Explode, actor));
	EXPECT_FALSE(LUA_CallAction(-1, actor));
	EXPECT_FALSE(LUA_CallAction(NUMOVERRIDABLEACTIONS, actor));
}

// A_DualAction runs both states' actions with their own arguments; a
// replacement that runs skips both.
TEST_F(StateActions, DualActionRunsBothStatesUnlessReplaced)
{
	ActionState(S_ONE, A_SetTics, 5, 6);
	ActionState(S_TWO, A_SetFuse, 7, 8);
	ActionState(S_SELF, A_DualAction, S_ONE, S_TWO);
	P_SetMobjState(actor, S_SELF);
	ASSERT_EQ(Numbers(), (std::vector<int32_t>{ACTION_DualAction, ACTION_SetTics, ACTION_SetFuse}));
	EXPECT_EQ(std::make_pair(calls[1].arg1, calls[1].arg2), std::make_pair(5, 6));
	EXPECT_EQ(std::make_pair(calls[2].arg1, calls[2].arg2), std::make_pair(7, 8));
	EXPECT_EQ(astate, &states[S_TWO]);

	calls.clear();
	replaced = ACTION_DualAction;
	P_SetMobjState(actor, S_SELF);
	EXPECT_EQ(Numbers(), std::vector<int32_t>{ACTION_DualAction});
}

// States naming themselves, or two states sending the object to each other,
// stop at the nesting limits instead of overflowing the stack.
TEST_F(StateActions, SelfNamingStatesStopAtTheNestingLimits)
{
	ActionState(S_SELF, A_DualAction, S_SELF, S_SELF);
	P_SetMobjState(actor, S_SELF);
	EXPECT_EQ(actionnesting, 0);
	EXPECT_LE(calls.size(), static_cast<std::size_t>(2 * MAXNESTEDACTIONRUNS + 1));
	EXPECT_GE(calls.size(), static_cast<std::size_t>(MAXACTIONNESTING));

	calls.clear();
	ActionState(S_SELF, A_CusValAction, S_SELF, 0);
	actor->cusval = S_SELF;
	P_SetMobjState(actor, S_SELF);
	EXPECT_EQ(actionnesting, 0);
	EXPECT_EQ(calls.size(), static_cast<std::size_t>(MAXACTIONNESTING + 1)) << "the last one consulted, then refused";

	// A_InfoState between a type's spawn and see states, each lasting no tic.
	Info(T_ACTOR).spawnstate = S_PING;
	Info(T_ACTOR).seestate = S_PONG;
	ActionState(S_PING, A_InfoState, 1, 0, 0);
	ActionState(S_PONG, A_InfoState, 0, 0, 0);
	const std::string text = Output([&] { P_SetMobjState(actor, S_PING); });
	EXPECT_EQ(actionnesting, 0);
	EXPECT_NE(text.find("A_InfoState: actions nest deeper than 30"), std::string::npos) << text;
}

TEST_F(StateActions, InfoStateEntersTheTypesStandardState)
{
	ActionState(S_ONE, nullptr, 0, 0);
	ActionState(S_TWO, nullptr, 0, 0);
	Info(T_ACTOR).seestate = S_TWO;
	Info(T_ACTOR).raisestate = S_ONE;
	P_SetMobjStateNF(actor, S_ONE);
	for (const auto &[choice, expected] :
		{std::pair{7, S_ONE}, std::pair{-1, S_ONE}, std::pair{1, S_TWO}, std::pair{6, S_ONE}})
	{
		var1 = choice;
		A_InfoState(actor);
		EXPECT_EQ(actor->state, &states[expected]) << choice;
	}
}

// A_RemoteAction works on the nearest object of the type (the farthest when
// its state is 0) and gives the actor its target back.
TEST_F(StateActions, RemoteActionWorksOnTheChosenObjectAndRestoresTheTarget)
{
	mobj_t *near = SpawnIn(1, 0, T_OTHER);
	mobj_t *far = SpawnIn(2, 0, T_OTHER);
	mobj_t *mark = SpawnIn(2, 64 * FRACUNIT, T_ACTOR);
	P_SetTarget2(&actor->target, mark);
	ActionState(S_ONE, A_SetFuse, 3, 4);
	var1 = T_OTHER;
	var2 = S_ONE;
	A_RemoteAction(actor);
	ASSERT_EQ(Numbers(), (std::vector<int32_t>{ACTION_RemoteAction, ACTION_SetFuse}));
	EXPECT_EQ(calls[1].actor, near);
	EXPECT_EQ(actor->target, mark);

	calls.clear();
	ActionState(S_NULL, A_SetFuse, 0, 0);
	var1 = T_OTHER;
	var2 = S_NULL;
	A_RemoteAction(actor);
	ASSERT_EQ(calls.size(), 2u);
	EXPECT_EQ(calls[1].actor, far);

	calls.clear();
	var1 = MT_BANANA;
	var2 = S_ONE;
	const std::string text = Output([&] { A_RemoteAction(actor); });
	EXPECT_EQ(Numbers(), std::vector<int32_t>{ACTION_RemoteAction});
	EXPECT_NE(text.find("A_RemoteAction: Unable to find the specified object to target."), std::string::npos);
	EXPECT_EQ(actor->target, mark);
}

// Numbers from rows are add-on data: each refusal is one debug line that names the action.
TEST_F(StateActions, ArgumentChecksRefuseWithOneLineNamingTheAction)
{
	struct check_case
	{
		bool (*check)(const char *, int32_t);
		int32_t value;
		bool accepted;
		const char *line;
	} cases[] = {
		{P_ActionState, 0, true, ""},
		{P_ActionState, NUMSTATES - 1, true, ""},
		{P_ActionState, NUMSTATES, false, "A_Test: state 10357 is outside the state table\n"},
		{P_ActionState, -1, false, "A_Test: state -1 is outside the state table\n"},
		{P_ActionType, MT_RING, true, ""},
		{P_ActionType, MT_NULL, false, "A_Test: object type 0 is outside the type table\n"},
		{P_ActionType, NUMMOBJTYPES, false, "A_Test: object type 1710 is outside the type table\n"},
		{P_ActionSound, 0, false, ""},
		{P_ActionSound, sfx_radio, true, ""},
		{P_ActionSound, 100000, false, "A_Test: sound 100000 is outside the sound table\n"},
		{P_ActionColor, 169, true, ""},
		{P_ActionColor, 170, false, "A_Test: colour 170 is not in use\n"},
	};
	for (const check_case &c : cases)
	{
		bool accepted = false;
		const std::string text = Output([&] { accepted = c.check("A_Test", c.value); });
		EXPECT_EQ(accepted, c.accepted) << c.value;
		EXPECT_EQ(text, c.line) << c.value;
	}
	int32_t count = 0;
	const std::string text = Output([&] { count = P_ActionLoopCount("A_Test", 500, 64); });
	EXPECT_EQ(count, 64);
	EXPECT_EQ(text, "A_Test: count 500 is above its cap of 64\n");
	EXPECT_EQ(P_ActionLoopCount("A_Test", -3, 64), 0);
}

} // namespace

} // namespace unity_playsim_state_actions_test
