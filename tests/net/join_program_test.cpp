// Two machines race the same round: a dedicated server and two clients, each
// its own program on 127.0.0.1 with its own home, the clients behind proxies
// that lose, double and swap datagrams. The clients receive the game state and
// sign the level's challenge; every tic after "map" must carry the same
// consistency value in all three debug files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_join_program_test
{

namespace
{
using namespace yrvo::netproxy;

TEST(JoinProgram, ADedicatedServerAndTwoClientsRunTheSameTicsThroughLossyProxies)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir server, first, second;
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	FaultPlan lossy;
	lossy.loss = 5;
	lossy.duplicate = 3;
	lossy.swap = 3;
	UdpProxy proxy1(static_cast<uint16_t>(std::stoi(port)), lossy, lossy);
	lossy.seed = 2;
	UdpProxy proxy2(static_cast<uint16_t>(std::stoi(port)), lossy, lossy);

	int serverfd = -1, fd1 = -1, fd2 = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", server.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "+wait 350", "+map MAP01", "+wait 1050", "+numnodes", "+quit"}),
			server.path().string(), ""},
		&serverfd);
	auto client = [](const TempDir &home, uint16_t proxyport, int *fd) {
		return start_program(
			{Offline({"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + std::to_string(proxyport),
				 "-bindaddr", "127.0.0.1", "-debugfile", "+wait 1400", "+quit"}),
				home.path().string(), ""},
			fd);
	};
	const pid_t pid1 = client(first, proxy1.port(), &fd1);
	const pid_t pid2 = client(second, proxy2.port(), &fd2);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	const ProgramRun run1 = finish_program(pid1, fd1);
	const ProgramRun run2 = finish_program(pid2, fd2);
	for (const ProgramRun *run : {&serverrun, &run1, &run2})
	{
		ASSERT_TRUE(WIFEXITED(run->status)) << run->output;
		EXPECT_EQ(WEXITSTATUS(run->status), 0) << run->output;
	}
	EXPECT_NE(serverrun.output.find("Ingame:    2\n"), std::string::npos) << serverrun.output;
	for (const ProgramRun *run : {&run1, &run2})
	{
		EXPECT_NE(run->output.find("Join accepted, waiting for complete game state...\n"), std::string::npos)
			<< run->output;
		EXPECT_NE(run->output.find("Loading savegame length "), std::string::npos) << run->output;
	}
	EXPECT_GT(proxy1.Counts(Direction::ToClient).dropped + proxy2.Counts(Direction::ToServer).dropped, 0u)
		<< "the wire lost datagrams";

	const debugtics_t s = ReadDebugFile(server.path().string() + "/quelvarine/debug0.txt");
	ASSERT_GT(s.lastmaptic, 0u);
	EXPECT_FALSE(s.synchfailure);
	EXPECT_TRUE(s.received.count("RESPONSEALL")) << "the clients signed the level's challenge";
	for (const auto &[home, run] : {std::pair{&first, &run1}, std::pair{&second, &run2}})
	{
		SCOPED_TRACE(run->output);
		const debugtics_t c = ReadDebugFile(home->path().string() + "/quelvarine/debug0.txt");
		EXPECT_FALSE(c.synchfailure);
		for (const char *type : {"FILEFRAGMENT", "CHALLENGEALL", "RESULTSALL"})
			EXPECT_TRUE(c.received.count(type)) << type;
		const ticagreement_t agreement = CompareAfterMap(s, c);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
		EXPECT_GT(agreement.compared, 900u) << "the clients raced most of the 30 seconds";
	}
}

} // namespace

} // namespace unity_net_join_program_test
