/*
 * Checks two ways of looking up script names: DEH_ResolveConstant, which answers with a kind, a
 * number and a message in strict or loose mode, and the table that ties action names to their
 * routines. The resolver tests share a fixture, because declared free slots change what a name
 * means until the definitions are reset. The action test needs no loaded text and reads the table
 * directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "objects/p_actions.h"
#include "objects/p_enemy.h"
#include "resources/vdl_test_util.h"

namespace unity_resources_deh_lua_test
{

using vdl_test::Load;

namespace
{
class ConstantNames : public VdlTest
{
};

// Number and message are compared whatever the kind, so a row for a failed lookup must still give
// 0 as its number.
struct resolve_case
{
	const char *key;
	bool strict;
	constant_t::kind_e kind;
	int32_t number;
	const char *message;
};

constexpr auto V = constant_t::value;
constexpr auto N = constant_t::nothing;
constexpr auto E = constant_t::error;

TEST_F(ConstantNames, ResolveInBothModes)
{
	// Strict mode turns an unknown flag or plain word into an error where loose mode answers
	// nothing, but unknown states, object types, colours and weather are errors in loose mode too.
	// Numbers are signed 32-bit, so UINT32_MAX reads as -1 and a flag in the top bit as INT32_MIN.
	// Sprite names count by four letters: SPR_THOKXYZ still finds 3, while SPR_THO is too short.
	const resolve_case cases[] = {
		{"C", true, V, 2, ""},
		{"x", false, V, 55, ""},
		{"~", true, V, 61, ""},
		{"@", true, E, 0, "constant '@' could not be parsed.\n"},
		{"@", false, N, 0, ""},
		{"MF_SOLID", true, V, 2, ""},
		{"MF_NOHITLAGFORME", true, V, INT32_MIN, ""},
		{"MF_NOSUCHFLAG", true, E, 0, "mobjflag 'MF_NOSUCHFLAG' could not be found.\n"},
		{"MF_NOSUCHFLAG", false, N, 0, ""},
		{"MF2_AMBUSH", true, V, 1 << 27, ""},
		{"PF_VOID", true, V, 1 << 30, ""},
		{"GT_BATTLE", false, V, 1, ""},
		{"GTR_ENCORE", true, V, 1 << 19, ""},
		{"TOL_TV", true, V, 0x100, ""},
		{"ML_EFFECT1", true, V, 32, ""},
		{"ML_SKEWTD", true, V, 32, ""},
		{"MSF_FLIPSPECIAL_BOTH", true, V, 3, ""},
		{"SSF_EXIT", true, V, 1 << 7, ""},
		{"SD_DEATHPIT", true, V, 3, ""},
		{"TO_MOBJ", true, V, 2, ""},
		{"S_FIRSTFREESLOT", true, V, 2165, ""},
		{"MT_FIRSTFREESLOT", true, V, 686, ""},
		{"SPR_FIRSTFREESLOT", true, V, 566, ""},
		{"S_NULL", true, V, 0, ""},
		{"MT_PULLUPHOOK", true, V, 685, ""},
		{"S_NOSUCHSTATE", false, E, 0, "state 'S_NOSUCHSTATE' does not exist.\n"},
		{"MT_NOSUCH", false, E, 0, "mobjtype 'MT_NOSUCH' does not exist.\n"},
		{"SPR_THOKXYZ", true, V, 3, ""},
		{"SPR_THO", true, E, 0, "sprite 'SPR_THO' could not be found.\n"},
		{"SPR_THO", false, N, 0, ""},
		{"SPR_0001", true, V, 566, ""},
		{"SPR2_STGL", true, V, 3, ""},
		{"SKINCOLOR_GREEN", false, V, 55, ""},
		{"SKINCOLOR_NOPE", false, E, 0, "skincolor 'SKINCOLOR_NOPE' could not be found.\n"},
		{"PRECIP_STORM_NORAIN", true, V, 5, ""},
		{"PRECIP_NOPE", false, E, 0, "weather type 'PRECIP_NOPE' does not exist.\n"},
		{"sfx_thok", true, V, 19, ""},
		{"sfx_THOK", true, N, 0, ""},
		{"SFX_THOK", true, V, 19, ""},
		{"SFX_THOK", false, N, 0, ""},
		{"DSTHOK", true, V, 19, ""},
		{"SFX_NOPE", true, E, 0, "sfx 'SFX_NOPE' could not be found.\n"},
		{"KHUD_FINISH", true, V, 9, ""},
		{"khud_finish", false, V, 9, ""},
		{"khud_nope", false, E, 0, "karthud 'khud_nope' could not be found.\n"},
		{"FRACUNIT", true, V, 65536, ""},
		{"ANGLE_180", true, V, INT32_MIN, ""},
		{"UINT32_MAX", true, V, -1, ""},
		{"NOPE", true, E, 0, "constant 'NOPE' could not be parsed.\n"},
		{"NOPE", false, N, 0, ""},
		{"A_LOOK", true, E, 0, "constant 'A_LOOK' could not be parsed.\n"},
		{"A_Chase", false, constant_t::action, 4, ""},
		{"a_chase", false, N, 0, ""},
	};
	for (const resolve_case &c : cases)
	{
		const constant_t answer = DEH_ResolveConstant(c.key, c.strict);
		// The mode is printed as well because several keys appear once per mode.
		EXPECT_EQ(answer.kind, c.kind) << c.key << " strict " << c.strict;
		EXPECT_EQ(answer.number, c.number) << c.key;
		EXPECT_EQ(answer.message, c.message) << c.key;
	}
}

TEST_F(ConstantNames, FreeSlotsComeFirstAndSetsMayEndInAnUnderscore)
{
	// S_NULL and MT_THOK are also built-in names, with numbers 0 and 3, so getting the first free
	// slots back proves that declared names are searched first.
	Load("FREESLOT\nS_NULL\nMT_THOK\nSPR2_AB__\n");
	EXPECT_EQ(DEH_ResolveConstant("S_NULL", true).number, S_FIRSTFREESLOT);
	EXPECT_EQ(DEH_ResolveConstant("MT_THOK", true).number, MT_FIRSTFREESLOT);
	EXPECT_EQ(DEH_ResolveConstant("SPR2_AB_", true).number, SPR2_FIRSTFREESLOT);
	EXPECT_EQ(DEH_ResolveConstant("SPR2_AB__", true).number, SPR2_FIRSTFREESLOT);

	// Names are forgotten when the tables are cleared again.
	yrvo::test::ResetDefinitions();
	EXPECT_EQ(DEH_ResolveConstant("S_NULL", true).number, 0);
	EXPECT_EQ(DEH_ResolveConstant("MT_THOK", true).number, 3);
}

TEST(ActionNames, TableRowsFindTheirRoutinesAndNames)
{
	// Going from routine to name must return the row's own name, so two rows cannot share a
	// routine under different names. The assert stops at the first row that breaks this.
	for (int32_t i = 0; i < NUMACTIONS; i++)
		ASSERT_STREQ(LUA_GetActionName(actionpointers[i].action), actionpointers[i].name) << i;
	EXPECT_STREQ(actionpointers[0].name, "A_EXPLODE");
	EXPECT_STREQ(actionpointers[NUMACTIONS - 1].name, "A_SSCHAINSHATTER");
	// The table holds one closing row past NUMACTIONS.
	EXPECT_STREQ(actionpointers[NUMACTIONS].name, "NONE");
	EXPECT_EQ(LUA_GetActionName(&A_BlendEyeBlubboHack), nullptr);

	EXPECT_EQ(LUA_GetActionNumByName("a_look"), 3);
	// An unknown name gives 258, not a negative number.
	EXPECT_EQ(LUA_GetActionNumByName("A_NOPE"), 258);

	state_t state{};
	LUA_SetActionByName(&state, "a_chase");
	EXPECT_EQ(state.action, &A_Chase);
	// The state still holds A_Chase from the call above, which shows that an unknown name leaves
	// the old action in place.
	LUA_SetActionByName(&state, "A_NOPE");
	EXPECT_EQ(state.action, &A_Chase);
}
} // namespace

} // namespace unity_resources_deh_lua_test
