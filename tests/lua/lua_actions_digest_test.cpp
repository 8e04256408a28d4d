// Determinism of script state actions: an add-on gives its hoppers states
// whose actions are script functions (a hop by the synchronised random numbers,
// a turn that keeps a script field) and replaces a built-in action with one
// that calls super, while two karts drive among them for 700 tics. The digest
// must come out the same in every build type and with both compilers.
#include <gtest/gtest.h>

#include <string>

#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/player_fixture.h"
#include "state/g_state.h"
#include "support/digest_trace.h"
#include "support/test_world.h"

namespace unity_lua_lua_actions_digest_test
{

constexpr mobjtype_t T_HOPPER = MT_FIRSTFREESLOT + 70;
constexpr int32_t S_HOP = S_FIRSTFREESLOT + 300, S_TURN = S_HOP + 1, S_REST = S_HOP + 2;

// The add-on, given the hopper's three states: hop, turn, then rest through
// the replaced A_SetTics that lengthens the rest by the hops made so far.
std::string Addon()
{
	const std::string hop = std::to_string(S_HOP), turn = std::to_string(S_TURN), rest = std::to_string(S_REST);
	return "local S_HOP, S_TURN, S_REST = " + hop + ", " + turn + ", " + rest +
		"\n"
		"states[S_HOP] = {SPR_NULL, 0, 4, function(mo, v1, v2)\n"
		"	mo.hops = (mo.hops or 0) + 1\n"
		"	P_SetObjectMomZ(mo, P_RandomRange(2, v1) * FRACUNIT)\n"
		"	P_InstaThrust(mo, mo.angle, P_RandomRange(1, v2) * FRACUNIT)\n"
		"end, 6, 3, S_TURN}\n"
		"states[S_TURN] = {SPR_NULL, 0, 3, function(mo, v1)\n"
		"	mo.angle = mo.angle + v1 * P_RandomRange(-3, 3)\n"
		"	if (mo.hops or 0) % 5 == 0 and mo.target then P_TryMove(mo, (mo.x + mo.target.x) / 2, (mo.y + mo.target.y) "
		"/ "
		"2, true) end\n"
		"end, ANG10, 0, S_REST}\n"
		"states[S_REST] = {SPR_NULL, 0, 2, A_SetTics, 2, 0, S_HOP}\n"
		"function A_SetTics(mo, v1, v2)\n"
		"	if mo.hops then v1 = v1 + mo.hops % 4 end\n"
		"	super(mo, v1, v2)\n"
		"end\n";
}

class ScriptActionsDigest : public PlayerTest
{
protected:
	void SetUp() override
	{
		PlayerTest::SetUp();
		LoadRow(4);
		gamestate = GS_LEVEL; // the objects' fields are read in a level only
		karts[0] = AddPlayer(0, 64, 48);
		karts[1] = AddPlayer(1, 64, 96);
		mobjinfo_t &row = Info(T_HOPPER);
		row = {};
		row.doomednum = -1;
		row.spawnstate = S_HOP;
		row.spawnhealth = 1;
		row.radius = 8 * FRACUNIT;
		row.height = 16 * FRACUNIT;
		yrvo::test::RunScript(""); // the state's greeting
		ASSERT_EQ(yrvo::test::RunScript(Addon(), "hoppers.lua"), "");
	}
	player_t *karts[2] = {};
};

TEST_F(ScriptActionsDigest, HoppersRunTheirScriptActionsFor700TicsToTheRecordedDigest)
{
	for (int32_t i = 0; i < 6; i++)
	{
		mobj_t *hopper = P_SpawnMobj((120 + 60 * i) * FRACUNIT, (24 + 20 * i) * FRACUNIT, 0, T_HOPPER);
		P_SetTarget2(&hopper->target, karts[i % 2]->mo);
	}
	yrvo::test::DigestTrace trace;
	for (int tic = 0; tic < 700; tic++)
	{
		for (int32_t n = 0; n < 2; n++)
			karts[n]->cmd = Command(BT_ACCELERATE, static_cast<int16_t>(((tic / 70 + n) % 3 - 1) * 300));
		RunTic({karts[0], karts[1]});
		trace.Tic(yrvo::digest::AddWorld);
	}
	ASSERT_EQ(yrvo::test::RunScript("local n = 0 for mo in mobjs.iterate() do n = n + (mo.hops or 0) end "
									"rawset(_G, 'hops', n)"),
		"");
	EXPECT_GT(std::stoi(yrvo::test::ScriptGlobal("hops")), 6 * 40) << "every hopper kept hopping";
	trace.Finish(yrvo::digest::AddWorld, 0x5b33464d0fb8cbf4ull);
}

} // namespace unity_lua_lua_actions_digest_test
