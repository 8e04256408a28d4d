// Two machines race the same round: a dedicated server and two clients, each
// its own program on 127.0.0.1 with its own home, the clients behind proxies
// that lose, double and swap datagrams. The clients receive the game state and
// sign the level's challenge; every tic after "map" must carry the same
// consistency value in all three debug files.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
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
	lossy.loss = 10;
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

// Four clients, each behind a proxy of its own that loses, doubles and swaps
// datagrams, join one dedicated server at once (no join delay, which would
// turn the fourth away) and race the round "map" starts: every
// tic all five ran after "map" carries the same consistency value, and all
// four are in the server's game at the end.
TEST(JoinProgram, FourClientsThroughLossyProxiesAgreeOnEveryTic)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	constexpr int kClients = 4;
	// 30 seconds of racing by default; YRVO_TEST_NET_RACE_SECONDS=180 runs the long check by hand.
	const char *seconds = std::getenv("YRVO_TEST_NET_RACE_SECONDS");
	constexpr int kTicsPerSecond = 35;
	const int racetics = kTicsPerSecond * (seconds ? std::max(1, std::atoi(seconds)) : 30);
	TempDir server, homes[kClients];
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	std::vector<std::unique_ptr<UdpProxy>> proxies;
	for (int i = 0; i < kClients; i++)
	{
		FaultPlan lossy;
		lossy.loss = 5;
		lossy.duplicate = 3;
		lossy.swap = 3;
		lossy.seed = static_cast<uint32_t>(i + 1);
		proxies.push_back(std::make_unique<UdpProxy>(static_cast<uint16_t>(std::stoi(port)), lossy, lossy));
	}
	int serverfd = -1, fds[kClients];
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", server.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "+joindelay 0", "+wait 350", "+map MAP01", "+wait " + std::to_string(racetics),
			 "+numnodes", "+quit"}),
			server.path().string(), ""},
		&serverfd);
	pid_t pids[kClients];
	for (int i = 0; i < kClients; i++)
		pids[i] = start_program({Offline({"-nolog", "-home", homes[i].path().string(), "-connect",
									 "127.0.0.1:" + std::to_string(proxies[i]->port()), "-bindaddr", "127.0.0.1",
									 "-debugfile", "+wait " + std::to_string(racetics + 350), "+quit"}),
									homes[i].path().string(), ""},
			&fds[i]);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	std::vector<ProgramRun> runs;
	for (int i = 0; i < kClients; i++)
		runs.push_back(finish_program(pids[i], fds[i]));
	ASSERT_TRUE(WIFEXITED(serverrun.status)) << serverrun.output;
	EXPECT_EQ(WEXITSTATUS(serverrun.status), 0) << serverrun.output;
	EXPECT_NE(serverrun.output.find("Ingame:    4\n"), std::string::npos) << serverrun.output;

	const debugtics_t s = ReadDebugFile(server.path().string() + "/quelvarine/debug0.txt");
	ASSERT_GT(s.lastmaptic, 0u);
	EXPECT_FALSE(s.synchfailure) << serverrun.output;
	for (int i = 0; i < kClients; i++)
	{
		SCOPED_TRACE("client " + std::to_string(i) + "\n" + runs[i].output);
		ASSERT_TRUE(WIFEXITED(runs[i].status));
		EXPECT_EQ(WEXITSTATUS(runs[i].status), 0);
		const debugtics_t c = ReadDebugFile(homes[i].path().string() + "/quelvarine/debug0.txt");
		EXPECT_FALSE(c.synchfailure);
		const ticagreement_t agreement = CompareAfterMap(s, c);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
		EXPECT_GT(agreement.compared, static_cast<std::size_t>(racetics) * 6 / 7)
			<< "the client raced most of the time";
	}
}

// Both clients join the server's level in progress, the second when the first
// player has been in it for a second, which makes the second a spectator. Each
// receives that level with its objects and runs it as the server does, then the
// next level from the same players (a client that waited for the next level
// instead kept the players of its join: the first thought the second raced,
// and put it elsewhere on the grid): every tic from a client's join on carries
// the server's consistency value, and nobody fails the synch check.
TEST(JoinProgram, ClientsThatJoinALevelInProgressRunItAndTheNextInStep)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir server, first, second;
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	int serverfd = -1, fd1 = -1, fd2 = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", server.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "+wait 350", "+map MAP01", "+wait 700", "+numnodes", "+quit"}),
			server.path().string(), ""},
		&serverfd);
	auto client = [&port](const TempDir &home, int wait, int *fd) {
		return start_program({Offline({"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + port,
								  "-bindaddr", "127.0.0.1", "-debugfile", "+wait " + std::to_string(wait), "+quit"}),
								 home.path().string(), ""},
			fd);
	};
	const pid_t pid1 = client(first, 1050, &fd1);
	std::string early1;
	const bool loaded = ReadUntil(fd1, early1, "Loading savegame length ", std::chrono::seconds(20));
	std::this_thread::sleep_for(std::chrono::seconds(1)); // the first player's jointime passes 2
	// Both clients outlive the server's count of its players: a loaded machine slows the server's tics.
	const pid_t pid2 = client(second, 1050, &fd2);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	ProgramRun late1 = finish_program(pid1, fd1);
	late1.output = early1 + late1.output;
	const ProgramRun &run1 = late1;
	const ProgramRun run2 = finish_program(pid2, fd2);
	ASSERT_TRUE(loaded) << run1.output;
	for (const ProgramRun *run : {&serverrun, &run1, &run2})
	{
		ASSERT_TRUE(WIFEXITED(run->status)) << run->output;
		EXPECT_EQ(WEXITSTATUS(run->status), 0) << run->output;
	}
	EXPECT_NE(serverrun.output.find("Ingame:    2\n"), std::string::npos) << serverrun.output;

	const debugtics_t s = ReadDebugFile(server.path().string() + "/quelvarine/debug0.txt");
	ASSERT_GT(s.lastmaptic, 0u);
	EXPECT_FALSE(s.synchfailure) << serverrun.output;
	for (const auto &[home, run] : {std::pair{&first, &run1}, std::pair{&second, &run2}})
	{
		SCOPED_TRACE(run->output);
		const debugtics_t c = ReadDebugFile(home->path().string() + "/quelvarine/debug0.txt");
		EXPECT_FALSE(c.synchfailure);
		ASSERT_FALSE(c.consistency.empty());
		const uint32_t joined = c.consistency.begin()->first;
		EXPECT_LT(joined, s.lastmaptic) << "the client joined the level before";
		const ticagreement_t agreement = CompareFrom(s, c, joined);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
		EXPECT_GT(agreement.compared, s.lastmaptic - joined + 600) << "the client ran both levels";
	}
}

// A player who turned downloads off ("-nodownload") is told what the server
// needs and why it is not fetched; the attempt ends, nothing is written to
// "downloads", and the program goes on to its own commands.
TEST(JoinProgram, AClientThatRefusesDownloadsIsToldWhatItLacks)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir server, client;
	const std::string addon = server.file("needed.wad");
	yrvo::fixtures::WadBuilder().Lump("LUA_NEED", "x = 1\n").Write(addon);
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	int serverfd = -1, clientfd = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", server.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-file", addon, "+wait 700", "+quit"}),
			server.path().string(), server.path().string()},
		&serverfd);
	const pid_t clientpid = start_program(
		{Offline({"-nolog", "-home", client.path().string(), "-nodownload", "-connect", "127.0.0.1:" + port,
			 "-bindaddr", "127.0.0.1", "+wait 35", "+quit"}),
			client.path().string(), client.path().string()},
		&clientfd);
	const ProgramRun clientrun = finish_program(clientpid, clientfd);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	SCOPED_TRACE(clientrun.output + "\nserver:\n" + serverrun.output);
	ASSERT_TRUE(WIFEXITED(clientrun.status));
	EXPECT_EQ(WEXITSTATUS(clientrun.status), 0);
	const std::string &out = clientrun.output;
	const std::size_t told = out.find("You need additional files to connect to this server:\n * \"needed.wad\" (0K)");
	EXPECT_NE(told, std::string::npos);
	EXPECT_NE(out.find("All files downloadable, but you have chosen to disable downloading locally.\n"),
		std::string::npos);
	EXPECT_NE(out.find("Network game synchronization aborted.\n"), std::string::npos);
	EXPECT_EQ(out.find("Join accepted"), std::string::npos);
	EXPECT_FALSE(std::filesystem::exists(client.file("quelvarine/addons/downloads/needed.wad")));
}

// "connect any" asks the local network: the first server that answers the broadcast is the one joined. Both programs
// run in a network namespace of their own whose only device is the loopback one, with the broadcast address routed to
// it, so the search reaches the server on this machine and nothing else.
TEST(JoinProgram, ConnectAnyJoinsTheServerOfTheLocalNetwork)
{
	if (std::system("unshare -rn true 2>/dev/null") != 0)
		GTEST_SKIP() << "no network namespace can be made here";
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir server, client;
	// The server takes the broadcasts' port, 5029, which nothing else holds in the namespace.
	const std::string script =
		"ip link set lo up && ip route add 255.255.255.255/32 dev lo || exit 3\n"
		"\"$1\" -dedicated -server -nolog -home \"$2\" +stunserver '' +holepunchserver '' +joindelay 0 "
		"+wait 1050 +quit >\"$2/server.txt\" 2>&1 &\n"
		"\"$1\" -nolog -home \"$3\" +stunserver '' +holepunchserver '' -connect any +wait 350 +quit\n"
		"status=$?\nwait $! || exit 4\nexit $status\n";
	ProgramOptions options;
	options.program = "/usr/bin/unshare";
	options.args = {"-rn", "sh", "-c", script, "netns", YRVO_PROGRAM_PATH, server.path().string(),
		client.path().string()};
	const ProgramRun run = run_program(options);
	const std::string hosted = read_file(server.file("server.txt"));
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output << hosted;
	EXPECT_NE(run.output.find("Searching for a server...\n"), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("Found, "), std::string::npos) << run.output;
	EXPECT_NE(run.output.find("Join accepted, waiting for complete game state...\n"), std::string::npos) << run.output;
	EXPECT_NE(hosted.find("Guest has joined the game (player 1)"), std::string::npos) << hosted;
}

} // namespace

} // namespace unity_net_join_program_test
