// A script-driven race on the base data's MAP01: an add-on whose hooks spawn,
// push and remove rings by the synchronised random numbers, keeps fields on
// the players and the rings and a NetVars table tree that steer it. Saved at
// tic 700 and read into a fresh start (a new script state that loaded the
// add-on again), it runs on to the same world at tic 1,400 as the race that
// was never interrupted; a rewind point inside the race gives the fields back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/savebuffer.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_clisrv.h"
#include "net/mid_race_fixture.h"
#include "net/p_saveg.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "state/g_state.h"
#include "support/digest_trace.h"
#include "world/p_setup.h"

namespace unity_lua_lua_archive_digest_test
{
namespace
{
using midrace::Bytes;
using yrvo::test::RunScript;
using yrvo::test::ScriptGlobal;

// The world at tic 1,400 of the race that was never interrupted.
constexpr uint64_t kUninterrupted = 0x8fb5a989a0722517;

// The add-on: every 20 tics a ring near a kart picked by the random numbers,
// given a drift that its thinker pushes it by until it is 300 tics old; each
// kart counts its tics and the rings it saw born; the tree keeps the drifts.
const char kAddon[] = R"(
rawset(_G, 'tree', {count = 0, branch = {leaf = {}}})
tree.branch.root = tree
addHook('NetVars', function(save) rawset(_G, 'tree', save(tree)) end)
addHook('ThinkFrame', function()
	tree.count = tree.count + 1
	if leveltime % 20 ~= 0 then return end
	local p = players[P_RandomRange(0, 2)]
	if not (p and p.mo) then return end
	local mo = P_SpawnMobj(p.mo.x + P_RandomRange(-96, 96) * FRACUNIT, p.mo.y + P_RandomRange(-96, 96) * FRACUNIT,
		p.mo.z, MT_RING)
	mo.born = leveltime
	mo.drift = P_RandomRange(-3, 3)
	mo.kart = p
	local leaf = tree.branch.leaf
	leaf[#leaf + 1] = mo.drift
	p.ringsborn = (p.ringsborn or 0) + 1
end)
addHook('MobjThinker', function(mo)
	if mo.drift == nil then return end
	if leveltime - mo.born > 300 then
		P_RemoveMobj(mo)
		return true
	end
	mo.momx = (mo.drift + mo.kart.ringsborn % 3) * FRACUNIT
end, MT_RING)
addHook('PlayerThink', function(p)
	p.ticsraced = (p.ticsraced or 0) + 1
	if p.ticsraced % 97 == 0 and tree.branch.root == tree then
		tree.branch.leaf[#tree.branch.leaf + 1] = P_RandomRange(0, 9)
	end
end)
rawset(_G, 'checksum', function()
	local s = tree.count
	for i = 1, #tree.branch.leaf do s = (s * 31 + tree.branch.leaf[i] + 3) % 1000003 end
	for p in players.iterate do s = (s * 7 + (p.ringsborn or 0) * 5 + (p.ticsraced or 0)) % 1000003 end
	for mo in mobjs.iterate() do
		if mo.drift ~= nil then s = (s * 5 + mo.drift + 3 + mo.born % 1000) % 1000003 end
	end
	return s
end)
)";

// MAP01 of the base maps with two karts and two bots racing under the add-on;
// every start of the level (the fresh one too) comes with a new script state
// that loaded the add-on, as on a machine that joins.
class ScriptedRace : public midrace::MidRace
{
protected:
	void BeforeLevel() override
	{
		LUA_Shutdown();
		LUA_ResetBaseLib();
		RunScript(""); // the state's greeting
		ASSERT_EQ(RunScript(kAddon, "race.lua"), "");
	}

	// The clock, the random streams, every object's place, motion and state,
	// each kart's speed, and the add-on's own sum of its fields and tree.
	static uint64_t WorldDigest()
	{
		yrvo::test::Digest d;
		WriteWorld(d);
		return d.value;
	}

	static void WriteWorld(yrvo::test::Digest &d)
	{
		d.Add({{"leveltime", leveltime}});
		for (randclass_t c = 0; c < PRNUMSYNCED; c++)
			d.Add("seed", P_GetRandSeed(c));
		for (thinker_t *th = thlist[THINK_MOBJ].next; th != &thlist[THINK_MOBJ]; th = th->next)
		{
			const auto *mo = reinterpret_cast<const mobj_t *>(th);
			if (th->function != P_MobjThinker || P_MobjWasRemoved(mo))
				continue;
			d.Add({{"type", mo->type}, {"x", mo->x}, {"y", mo->y}, {"z", mo->z}, {"momx", mo->momx}, {"momy", mo->momy},
				{"momz", mo->momz}, {"angle", mo->angle}, {"health", mo->health},
				{"state", mo->state ? mo->state - states : -1}, {"tics", mo->tics}});
		}
		for (int32_t i = 0; i < midrace::kKarts; i++)
			d.Add({{"speed", players[i].speed}});
		d.Add("script", static_cast<uint32_t>(std::stoul(Checksum())));
	}

	static std::string Checksum()
	{
		EXPECT_EQ(RunScript("rawset(_G, 'sum', checksum())"), "");
		return ScriptGlobal("sum");
	}
};

TEST_F(ScriptedRace, ASaveAtTic700ReadIntoAFreshStateRunsOnToTheSameWorld)
{
	yrvo::test::DigestTrace trace; // the world where it is saved, and at its end
	RunTics(700);
	trace.Tic(WriteWorld);
	const Bytes saved = Save();
	ASSERT_FALSE(saved.empty());
	RunTics(700);
	ASSERT_EQ(RunScript("rawset(_G, 'rings', #tree.branch.leaf)"), "");
	ASSERT_GT(std::stoi(ScriptGlobal("rings")), 60) << "the add-on steered the race";
	const uint64_t uninterrupted = WorldDigest();
	trace.Finish(WriteWorld, kUninterrupted);

	FreshStart();
	ASSERT_TRUE(Load(saved)) << log;
	ASSERT_EQ(RunScript("rawset(_G, 'count', tree.count)"), "");
	EXPECT_EQ(ScriptGlobal("count"), "700") << "the NetVars tree came with the save";
	RunTics(700);
	EXPECT_EQ(WorldDigest(), uninterrupted);
}

TEST_F(ScriptedRace, ARewindPointGivesTheFieldsBack)
{
	RunTics(350);
	const std::string atpoint = Checksum();
	ASSERT_EQ(RunScript("rawset(_G, 'alive', players[0].ticsraced)"), "");
	const std::string alive = ScriptGlobal("alive");
	ASSERT_NE(CL_SaveRewindPoint(0), nullptr);
	RunTics(200);
	ASSERT_NE(Checksum(), atpoint);
	ASSERT_NE(CL_RewindToTime(leveltime - 100), nullptr) << "the point at tic 350";
	EXPECT_EQ(leveltime, 350u);
	EXPECT_EQ(Checksum(), atpoint);
	ASSERT_EQ(RunScript("rawset(_G, 'alive', players[0].ticsraced)"), "");
	EXPECT_EQ(ScriptGlobal("alive"), alive);
	CL_ClearRewinds();
}
} // namespace
} // namespace unity_lua_lua_archive_digest_test
