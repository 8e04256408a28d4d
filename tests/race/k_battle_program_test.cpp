// A battle as a host meets it: the dedicated server warps to an add-on's arena
// in the Battle gametype with bots; an add-on script counts the bumpers
// orbiting each zuda, then knocks out every zuda but one, and the round ends
// by bumpers with the last one standing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_race_k_battle_program_test
{

using testing::HasSubstr;
using yrvo::netproxy::UdpSocket;

// "bumpers" prints, per zuda, the live bumpers whose target it is and how far (in whole units) the farthest orbits
// from it; "knockout" destroys every zuda but the first; the round's end is printed once.
constexpr const char *kScript =
	"local told = false\n"
	"COM_AddCommand('bumpers', function()\n"
	"	for mo in mobjs.iterate() do\n"
	"		if mo.player then\n"
	"			local n, far = 0, 0\n"
	"			for b in mobjs.iterate() do\n"
	"				if b.type == MT_BATTLEBUMPER and b.health > 0 and b.target == mo then\n"
	"					n = n + 1\n"
	"					far = max(far, R_PointToDist2(mo.x, mo.y, b.x, b.y) / FRACUNIT)\n"
	"				end\n"
	"			end\n"
	"			print('zuda ' .. #mo.player .. ' bumpers ' .. n .. ' within ' .. far)\n"
	"		end\n"
	"	end\n"
	"end)\n"
	"COM_AddCommand('knockout', function()\n"
	"	local first = true\n"
	"	for mo in mobjs.iterate() do\n"
	"		if mo.player and mo.health > 0 then\n"
	"			if first then first = false else P_KillMobj(mo) end\n"
	"		end\n"
	"	end\n"
	"end)\n"
	"addHook('ThinkFrame', function()\n"
	"	if told then return end\n"
	"	for p in players.iterate do\n"
	"		if p.exiting > 0 and p.mo and p.mo.health > 0 then\n"
	"			told = true\n"
	"			print('round over: player ' .. #p .. ' stands with ' .. p.roundscore .. ' points')\n"
	"			return\n"
	"		end\n"
	"	end\n"
	"end)\n";

TEST(BattleProgram, BumpersOrbitTheZudasAndTheRoundEndsByBumpers)
{
	TempDir home;
	yrvo::fixtures::LevelPk3 level;
	level.map = "ARENA01";
	level.headerkeys = "TYPEOFLEVEL = Battle\n";
	const yrvo::fixtures::RoomRow row = yrvo::fixtures::MakeRoomRow(4);
	level.text = row.map.text;
	level.nodes = row.map.nodes;
	for (int x : {64, 192, 320, 448})
		level.text.Block("thing", {{"type", "33"}, {"x", std::to_string(x)}, {"y", "64"}});
	const std::string arena = home.file("arena.pk3");
	yrvo::fixtures::WriteBytes(arena, level.Build());
	const std::string script = home.file("battle.lua");
	write_file(script, kScript);

	const std::string port = std::to_string(UdpSocket().port()); // a port free a moment ago
	const ProgramRun run = run_program(
		{Offline({"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "-file", arena, script, "-port", port, "-gametype",
			 "Battle", "-warp", "ARENA01", "+cheats", "On", "+forcebots", "Yes", "+maxplayers", "3", "+bots", "Lv.5",
			 "+wait", "10", "+map", "ARENA01", "+wait", "70", "+bumpers", "+wait", "70", "+knockout", "+wait", "70",
			 "+quit"}),
			home.path().string(), "", ""});
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	// The server's own slot 0 watches; the three bots play.
	for (const char *line : {"zuda 1 bumpers 3 within 31\n", "zuda 2 bumpers 3 within 31\n",
			 "zuda 3 bumpers 3 within 31\n", "round over: player 1 stands with 100 points\n"})
		EXPECT_THAT(run.output, HasSubstr(line)) << run.output;
}

// The base data's arena hosts a battle: the dedicated server warps to it in the Battle gametype and its bots join,
// with no complaint about the map.
TEST(BattleProgram, TheBaseArenaHostsABattleWithBots)
{
	TempDir home;
	const std::string port = std::to_string(UdpSocket().port()); // a port free a moment ago
	const ProgramRun run = run_program({Offline({"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "-port", port,
											"-gametype", "Battle", "-warp", "BTLARENA", "+cheats", "On", "+forcebots",
											"Yes", "+maxplayers", "5", "+bots", "Lv.5", "+wait", "70", "+quit"}),
		home.path().string(), "", ""});
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("Map is now \"BTLARENA: Bumper Arena Zone\"\n")) << run.output;
	EXPECT_THAT(run.output, HasSubstr("*Bot 5 has been added to the game\n")) << run.output;
	for (const char *complaint : {"ERROR:", "WARNING:"})
		EXPECT_THAT(run.output, testing::Not(HasSubstr(complaint))) << run.output;
}

} // namespace unity_race_k_battle_program_test
