// A round an add-on's hooks steer: before each tic it spawns rings beside the
// kart by the synchronised random numbers, its thinkers push them and remove
// them, its collision hook counts the kart's touches and lets every second
// pass through, it damages the kart at set tics while its damage hook refuses
// one hit in four, and each player's think nudges the kart up. 1,400 tics of
// keys are recorded as a replay; the world at every tic is pinned by its
// trace, and playing the replay back gives the same world tic for tic.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/replay_fixture.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "support/digest_trace.h"
#include "worlddigest/world_digest.h"

namespace unity_lua_lua_hooks_digest_test
{
namespace
{
using namespace replaytest;
using yrvo::test::RunScript;
using yrvo::test::ScriptGlobal;

constexpr uint64_t kRecorded = 0xd4446532be09d403;
constexpr int kTics = 1400;

constexpr char kAddon[] = R"(
local function reset()
	rawset(_G, 'spawned', 0)
	rawset(_G, 'touches', 0)
	rawset(_G, 'hits', 0)
	rawset(_G, 'refused', 0)
end
reset()
addHook('MapLoad', reset)
addHook('PlayerSpawn', function(p) p.lift = 0 end)
addHook('PreThinkFrame', function()
	local p = players[0]
	if leveltime % 12 ~= 0 or not (p and p.mo) then return end
	local mo = P_SpawnMobj(p.mo.x + P_RandomRange(-48, 48) * FRACUNIT, p.mo.y + P_RandomRange(-48, 48) * FRACUNIT,
		p.mo.z, MT_RING)
	if not (mo and mo.valid) then return end
	mo.born = leveltime
	mo.push = P_RandomRange(-2, 2)
	mo.touched = 0
	rawset(_G, 'spawned', spawned + 1)
end)
addHook('MobjThinker', function(mo)
	if mo.born == nil then return end
	if leveltime - mo.born > 240 then
		P_RemoveMobj(mo)
		return true
	end
	mo.momx = mo.push * FRACUNIT
	mo.momy = (leveltime % 3 - 1) * FRACUNIT
end, MT_RING)
addHook('MobjCollide', function(ring, mover)
	if ring.born == nil or not mover.player then return end
	ring.touched = ring.touched + 1
	rawset(_G, 'touches', touches + 1)
	if ring.touched % 2 == 0 then return false end
end, MT_RING)
addHook('ShouldDamage', function(target, inflictor, source, damage, damagetype)
	if P_RandomRange(0, 3) == 0 then
		rawset(_G, 'refused', refused + 1)
		return false
	end
end, MT_PLAYER)
addHook('ThinkFrame', function()
	local p = players[0]
	if leveltime % 70 == 35 and p and p.mo and P_DamageMobj(p.mo, nil, nil, 1) then
		rawset(_G, 'hits', hits + 1)
	end
end)
addHook('PlayerThink', function(p)
	if not p.mo or p.lift == nil then return end
	if leveltime % 50 == 0 then
		p.lift = P_RandomRange(0, 3)
		p.mo.momz = p.mo.momz + p.lift * FRACUNIT
	end
end)
rawset(_G, 'checksum', function()
	local s = ((spawned * 31 + touches) * 31 + hits) * 31 + refused
	for p in players.iterate do s = (s * 7 + (p.lift or 0)) % 1000003 end
	for mo in mobjs.iterate() do
		if mo.born ~= nil then s = (s * 5 + mo.push + 3 + mo.touched + mo.born % 1000) % 1000003 end
	end
	return s
end)
)";

class HookedRound : public ReplayPlayback
{
protected:
	void SetUp() override
	{
		ReplayPlayback::SetUp();
		RunScript(""); // the state's greeting
		ASSERT_EQ(RunScript(kAddon, "hooks.lua"), "");
	}
	void TearDown() override
	{
		CV_StealthSet(&cv_cheats, "On"); // a cheat's setting goes back only with cheats on
		CV_StealthSet(&cv_kartdebugstart, cv_kartdebugstart.defaultvalue);
		ReplayPlayback::TearDown();
	}

	// Throttle throughout; steering left and right by turns, a drift on every third turn.
	static void Keys(int t)
	{
		if (t == 2)
			Key(ev_keydown, 'a');
		if (t < 40 || t % 60 != 0)
			return;
		const int turn = t / 60;
		const int32_t arrow = turn % 2 ? KEY_LEFTARROW : KEY_RIGHTARROW;
		const int32_t other = turn % 2 ? KEY_RIGHTARROW : KEY_LEFTARROW;
		Key(ev_keyup, other);
		Key(ev_keydown, arrow);
		Key(turn % 3 == 0 ? ev_keydown : ev_keyup, 's');
	}

	// The world's digest (every object, the clock, the random streams), the
	// kart's speed and spin-out, and the add-on's sum of its counts and fields.
	static void WriteWorld(yrvo::test::Digest &d)
	{
		yrvo::digest::AddWorld(d);
		d.Record("kart");
		d.Add({{"speed", players[0].speed}, {"spinout", players[0].spinouttimer}});
		d.Record("add-on");
		d.Add("script", static_cast<uint32_t>(std::stoul(Checksum())));
	}

	static uint64_t WorldDigest()
	{
		yrvo::test::Digest d;
		WriteWorld(d);
		return d.value;
	}

	static std::string Checksum()
	{
		EXPECT_EQ(RunScript("rawset(_G, 'sum', checksum())"), "");
		return ScriptGlobal("sum");
	}

	static int Count(const char *name) { return std::stoi(ScriptGlobal(name)); }
};

TEST_F(HookedRound, ItsReplayPlaysBackTheSameWorldEveryTic)
{
	yrvo::test::DigestTrace trace;
	std::map<uint32_t, uint64_t> recorded; // leveltime: the world after that tic
	CV_StealthSet(&cv_cheats, "On");
	CV_StealthSet(&cv_kartdebugstart, "0"); // the round starts at once
	// Each tic's output is captured alone: the digest's own script call captures its output too.
	log = yrvo::test::Captured([] { COM_ImmedExecute("map map01"); });
	for (int t = 0; t < kTics; t++)
	{
		log += yrvo::test::Captured([t] {
			Keys(t);
			Tic();
		});
		trace.Tic(WriteWorld);
		recorded[leveltime] = WorldDigest();
	}
	EXPECT_EQ(log.find("stack traceback"), std::string::npos) << log;
	EXPECT_GT(Count("spawned"), 100);
	EXPECT_GT(Count("touches"), 0) << "the kart met the rings";
	EXPECT_GT(Count("hits"), 0);
	EXPECT_GT(Count("refused"), 0);
	trace.Finish(WriteWorld, kRecorded);
	KeepRecording("hooked");

	ExpectPlaysBackAsRecorded(Path("hooked.lmp"), recorded, kTics, WorldDigest);
}
} // namespace
} // namespace unity_lua_lua_hooks_digest_test
