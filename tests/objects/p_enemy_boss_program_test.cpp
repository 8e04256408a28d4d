// A boss as a host meets it: a dedicated server loads an add-on (a level and
// the boss's definitions, built only from the boss actions) with "-file" and
// starts its level, a versus arena, with a player from 127.0.0.1 in it. The
// boss runs its own states: it watches, throws its explosions as it breaks up,
// and dies, running the executors its map arguments name; being the last boss
// and placed with no trap, its death ends the level for every player, and the
// server moves on to the next map.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_objects_p_enemy_boss_program_test
{

namespace
{

constexpr int kBossNumber = 4100;

// The boss stands for five seconds, throws its explosions for nearly a second as it breaks up, and dies.
constexpr const char *kBossDefinitions =
	"FREESLOT\nMT_ARENABOSS\nMT_ARENABLAST\nS_AB_STAND\nS_AB_SCREAM1\nS_AB_SCREAM2\nS_AB_SCREAM3\nS_AB_DEAD\n"
	"S_AB_FLEE\nS_AB_BLAST\n\n"
	"THING MT_ARENABLAST\nSPAWNSTATE = S_AB_BLAST\nSPAWNHEALTH = 1\nRADIUS = 8*FRACUNIT\nHEIGHT = 16*FRACUNIT\n"
	"FLAGS = MF_NOGRAVITY|MF_NOBLOCKMAP|MF_NOCLIP\n\n"
	"THING MT_ARENABOSS\nDOOMEDNUM = 4100\nSPAWNSTATE = S_AB_STAND\nDEATHSTATE = S_AB_SCREAM1\n"
	"XDEATHSTATE = S_AB_FLEE\nSPAWNHEALTH = 8\nRADIUS = 16*FRACUNIT\nHEIGHT = 32*FRACUNIT\n"
	"FLAGS = MF_BOSS|MF_NOGRAVITY\n\n"
	"FRAME S_AB_STAND\nDURATION = 175\nNEXT = S_AB_SCREAM1\n\n"
	"FRAME S_AB_SCREAM1\nACTION = A_BossScream\nVAR1 = 0\nVAR2 = MT_ARENABLAST\nDURATION = 10\nNEXT = S_AB_SCREAM2\n\n"
	"FRAME S_AB_SCREAM2\nACTION = A_BossScream\nVAR1 = 1\nVAR2 = MT_ARENABLAST\nDURATION = 10\nNEXT = S_AB_SCREAM3\n\n"
	"FRAME S_AB_SCREAM3\nACTION = A_BossScream\nVAR1 = 0\nVAR2 = MT_ARENABLAST\nDURATION = 10\nNEXT = S_AB_DEAD\n\n"
	"FRAME S_AB_DEAD\nACTION = A_BossDeath\nDURATION = -1\nNEXT = S_AB_DEAD\n\n"
	"FRAME S_AB_FLEE\nDURATION = -1\nNEXT = S_AB_FLEE\n\n"
	"FRAME S_AB_BLAST\nDURATION = 20\nNEXT = S_NULL\n";

// The add-on: the boss's definitions and MAP02, a versus level (bosses come only in that gametype): a room with a
// player start and the boss (its second argument set: no trap, so its death ends the level; its third and fourth
// name the executors its death and the last boss's death run).
std::string WriteBossAddOn(const TempDir &home)
{
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.header = false; // one definitions file: the level's header, then the boss
	level.text.Block("thing", {{"type", "1"}, {"x", "32"}, {"y", "64"}, {"angle", "0"}});
	level.text.Block("thing",
		{{"type", std::to_string(kBossNumber)}, {"x", "96"}, {"y", "64"}, {"height", "16"}, {"arg1", "1"},
			{"arg2", "11"}, {"arg3", "12"}});
	const std::string text = "LEVEL MAP02\nLEVELNAME = Boss Arena\nTYPEOFLEVEL = Versus\n\n" +
		std::string(kBossDefinitions);
	level.files.push_back({"VDL/levels.txt", yrvo::fixtures::Bytes(text.begin(), text.end())});
	const std::string path = home.file("boss.pk3");
	yrvo::fixtures::WriteBytes(path, level.Build());
	return path;
}

TEST(BossProgram, ABossRunsItsStatesToItsDeathAndItsDeathEndsTheLevel)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, clienthome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	std::vector<std::string> serverargs = DedicatedServerArgs(serverhome, port);
	serverargs.insert(serverargs.end(),
		{"-file", WriteBossAddOn(serverhome), "-gametype", "Versus", "-warp", "MAP02", "+joindelay", "0", "+inttime",
			"3", "+cheats", "On"});
	TerminalProgram host(serverargs);
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP02", 30)) << host.output();

	// The first to join an empty server's level plays in it at once; the level starts anew, so that the boss comes
	// to its death with the player there.
	std::vector<std::string> args = JoiningClientArgs(clienthome, port);
	args.insert(args.end(), {"+name", "Racer"});
	TerminalProgram client(args);
	const std::vector<TerminalProgram *> clients = {&client};
	ASSERT_TRUE(WaitForDraining(host, "renamed to Racer", 60, 0, clients)) << host.output() << client.output();
	const std::size_t start = host.output().size();
	host.Type("devmode GameLogic; map MAP02\n");
	ASSERT_TRUE(WaitForDraining(host, "Map is now \"MAP02", 30, start, clients)) << host.output();
	const std::size_t restarted = host.output().size();

	// The boss dies 205 tics in, running the executors its map arguments name; the level ends, and after the
	// intermission the server loads the next map.
	ASSERT_TRUE(WaitForDraining(host, "Map is now \"", 60, restarted, clients)) << host.output();
	for (const char *tag : {"11", "12"})
		EXPECT_NE(host.output().find(std::string("Executing trigger linedefs of tag ") + tag, restarted),
			std::string::npos)
			<< tag << "\n"
			<< host.output();
	EXPECT_EQ(host.output().find("Map is now \"MAP02", restarted), std::string::npos)
		<< "the next map, not the boss's again\n"
		<< host.output();
	EXPECT_EQ(host.output().find("in the VDL lump"), std::string::npos) << "the definitions load cleanly\n"
																		<< host.output();

	client.Type("quit\n");
	EXPECT_TRUE(client.Finish(20)) << client.output();
	host.Type("quit\n");
	EXPECT_TRUE(host.Finish(20)) << host.output();
}

} // namespace

} // namespace unity_objects_p_enemy_boss_program_test
