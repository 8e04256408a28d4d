// A replay of a round an add-on steers keeps the players' fields as they were
// at its start: playing it back, whatever the fields hold meanwhile, gives the
// recorded round tic for tic; a replay whose script data is damaged is refused.
#include <gtest/gtest.h>

#include <string>

#include "game/replay_fixture.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"

namespace unity_lua_lua_archive_replay_test
{
namespace
{
using namespace replaytest;
using yrvo::test::RunScript;
using yrvo::test::ScriptGlobal;

// A kart spawned gets a field from the count of spawns this program has seen
// (which its playback cannot count again), unless it holds one; each tic the
// field grows by a random step and pushes the kart sideways by its size.
constexpr char kAddon[] = R"(
rawset(_G, 'spawns', 0)
addHook('PlayerSpawn', function(p)
	rawset(_G, 'spawns', spawns + 1)
	p.bias = p.bias or spawns * 10
	p.tags = p.tags or {first = p.bias}
end)
addHook('PlayerThink', function(p)
	if not p.mo or p.bias == nil then return end
	p.bias = p.bias + P_RandomRange(0, 2)
	p.mo.momy = p.mo.momy + (p.bias % 5 - 2) * FRACUNIT / 4
end)
)";

class ScriptedReplay : public ReplayPlayback
{
protected:
	void SetUp() override
	{
		ReplayPlayback::SetUp();
		RunScript(""); // the state's greeting
		ASSERT_EQ(RunScript(kAddon, "bias.lua"), "");
	}

	static std::string Bias()
	{
		EXPECT_EQ(
			RunScript(
				"rawset(_G, 'bias', players[0].bias .. '/' .. tostring(players[0].tags and players[0].tags.first))"),
			"");
		return ScriptGlobal("bias");
	}
};

TEST_F(ScriptedReplay, PlaybackStartsFromTheRecordedFieldsAndRepeatsTheRound)
{
	const std::string recorded = RecordRound("bias", 120);
	const std::string bias = Bias();
	ASSERT_NE(bias.substr(bias.find('/')), "/nil") << "the field was set at the spawn";

	std::string printed;
	const std::string played = PlayBack(Path("bias.lmp"), 120, &printed);
	EXPECT_EQ(printed.find("desynced"), std::string::npos) << printed;
	EXPECT_EQ(played, recorded);
	EXPECT_EQ(Bias(), bias) << "the fields and the table they held came from the replay";
}

TEST_F(ScriptedReplay, AReplayWithDamagedScriptDataIsRefused)
{
	RecordRound("bias", 10);
	Bytes bytes = ReadAll(Path("bias.lmp"));
	const HeaderWalk h = Walk(bytes.data());
	ASSERT_LT(h.end + 2, bytes.size());
	ASSERT_EQ(bytes[h.end], 0x02) << "player 0's two fields";
	bytes[h.end] = 0xFF; // a count past the data
	bytes[h.end + 1] = 0xFF;
	WriteAll(Path("damaged.lmp"), bytes);
	std::string printed;
	PlayBack(Path("damaged.lmp"), 10, &printed);
	EXPECT_NE(printed.find("damaged.lmp is corrupt."), std::string::npos) << printed;
	EXPECT_FALSE(demo.playback);
}
} // namespace
} // namespace unity_lua_lua_archive_replay_test
