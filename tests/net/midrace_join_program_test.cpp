// Players who come into a race already running, as a host meets them on
// 127.0.0.1: a dedicated server races two clients and two bots (the bots
// take item boxes and pass the karts) through proxies that lose 5 % of the
// datagrams. The first round ends when bots have finished, so they have
// points; the second starts with a map queued behind it; a third client joins that round
// in its middle (and shows the server's scores), the second client quits and comes
// back from the same home, and the server sends the first client the game
// state again. Every machine carries the server's consistency value on every
// tic it ran, from its first tic on, for more than 1,000 tics after the join.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_midrace_join_program_test
{

namespace
{
using namespace yrvo::netproxy;

// Server tics: the clients join the level the server starts with (its bots,
// of the top level, take players 1 to 4, so the first client is player 5).
// Three maps are queued at 100 and that level is ended at 300: the queue's
// first round, a race of one lap, starts anew. At 1150, when bots have
// finished, the first round is ended, so the finishers score their points, and
// the queue starts the second round (of the map's three laps, set in between)
// with a map queued behind it (it may end by itself before the end, when the
// bots are fast). The scores are shown at 1900, the state sent
// again to the first client at 1920, the end at 2470 (see EndTic). Clients count their own
// tics from their start, near the server's; the third shows the scores at 1820.
constexpr int kQueued = 100, kStartEnds = 300, kFirstEnds = 1150, kThirdJoins = 1370, kSecondQuits = 1490,
			  kThirdShows = 1820, kServerShows = 1900, kResend = 1920;

// The server's last tic. A sanitizer build on a loaded machine takes some ten seconds more to start a program and
// join it, so there the game runs that much longer: each joiner still runs as many tics in step.
int EndTic()
{
	return 2470 + (TestTimeScale() > 1.0 ? 350 : 0);
}

std::unique_ptr<UdpProxy> LossyProxy(const std::string &serverport, uint32_t seed)
{
	FaultPlan lossy;
	lossy.loss = 5;
	lossy.duplicate = 2;
	lossy.swap = 2;
	lossy.seed = seed;
	return std::make_unique<UdpProxy>(static_cast<uint16_t>(std::stoi(serverport)), lossy, lossy);
}

struct client_t
{
	pid_t pid = -1;
	int fd = -1;
};

// A client of the home running its commands; with connect, it joins the port from its start.
client_t StartClient(const TempDir &home, std::vector<std::string> commands, uint16_t port, bool connect)
{
	std::vector<std::string> args = {"-nolog", "-home", home.path().string(), "-bindaddr", "127.0.0.1", "-debugfile"};
	if (connect)
		args.insert(args.end(), {"-connect", "127.0.0.1:" + std::to_string(port)});
	args.insert(args.end(), commands.begin(), commands.end());
	client_t client;
	client.pid = start_program({Offline(args), home.path().string(), ""}, &client.fd);
	return client;
}

// With YRVO_TEST_KEEP_DEBUGFILES naming a folder, a copy of the machine's debug
// file is kept there (named by the machine and this test's process), so that a
// run that differs can be read after the homes are gone.
void KeepDebugFile(const TempDir &home, const std::string &machine)
{
	const char *folder = std::getenv("YRVO_TEST_KEEP_DEBUGFILES");
	if (folder == nullptr || *folder == '\0')
		return;
	std::error_code error;
	std::filesystem::copy_file(home.file("quelvarine/debug0.txt"),
		std::filesystem::path(folder) / (std::to_string(getpid()) + "-" + machine + ".txt"),
		std::filesystem::copy_options::overwrite_existing, error);
}

// Every tic the client ran carries the server's value; the first of them.
uint32_t ExpectInStep(const debugtics_t &server, const debugtics_t &client, uint32_t atleast)
{
	EXPECT_FALSE(client.synchfailure);
	if (client.consistency.empty())
	{
		ADD_FAILURE() << "the client ran no tic";
		return 0;
	}
	const uint32_t first = client.consistency.begin()->first;
	const ticagreement_t agreement = CompareFrom(server, client, first);
	EXPECT_TRUE(agreement.differing.empty())
		<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
	EXPECT_GT(agreement.compared, atleast);
	return first;
}

// The lines of "showscores", in slot order.
std::vector<std::string> ScoreLines(const std::string &output)
{
	std::vector<std::string> lines;
	static const std::regex score(R"([^\n]*'s score is \d+)");
	for (auto it = std::sregex_iterator(output.begin(), output.end(), score); it != std::sregex_iterator(); ++it)
		lines.push_back(it->str());
	return lines;
}

TEST(MidRaceJoinProgram, JoinersOfARaceInProgressAndARejoinerRunTheServersTicsThroughLossyProxies)
{
	const int endtic = EndTic();
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, first, second, third;
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	std::vector<std::unique_ptr<UdpProxy>> proxies;
	for (uint32_t seed = 1; seed <= 4; seed++)
		proxies.push_back(LossyProxy(port, seed));

	int serverfd = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "+joindelay 0", "+maxplayers 4", "+bots 13", "+cheats On", "+numlaps 1",
			 "+inttime 3", "+wait " + std::to_string(kQueued), "+queuemap MAP01", "+queuemap MAP01", "+queuemap MAP01",
			 "+wait " + std::to_string(kStartEnds - kQueued), "+exitlevel",
			 "+wait " + std::to_string(kFirstEnds - kStartEnds), "+exitlevel", "+wait 5", "+numlaps 3",
			 "+wait " + std::to_string(kServerShows - kFirstEnds - 5), "+showscores",
			 "+wait " + std::to_string(kResend - kServerShows), "+resendgamestate 5",
			 "+wait " + std::to_string(endtic - kResend), "+numnodes", "+quit"}),
			serverhome.path().string(), ""},
		&serverfd);
	const std::string end = "+wait " + std::to_string(endtic + 35);
	// The first client joins first, so that it plays as player 0.
	const client_t a = StartClient(first, {end, "+quit"}, proxies[0]->port(), true);
	std::string earlya;
	const bool joined = ReadUntil(a.fd, earlya, "Join accepted", std::chrono::seconds(30));
	const client_t b = StartClient(second, {"+wait " + std::to_string(kSecondQuits), "+quit"}, proxies[1]->port(),
		true);
	const client_t c = StartClient(third,
		{"+wait " + std::to_string(kThirdJoins), "+connect 127.0.0.1:" + std::to_string(proxies[2]->port()),
			"+wait " + std::to_string(kThirdShows - kThirdJoins), "+showscores",
			"+wait " + std::to_string(endtic + 35 - kThirdShows), "+quit"},
		0, false);

	// The second client quits mid-race; its home joins again at once.
	const ProgramRun runb = finish_program(b.pid, b.fd);
	const debugtics_t tb = ReadDebugFile(second.file("quelvarine/debug0.txt"));
	KeepDebugFile(second, "second");
	const client_t back = StartClient(second, {"+wait " + std::to_string(endtic + 35 - kSecondQuits), "+quit"},
		proxies[3]->port(), true);

	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	ProgramRun runa = finish_program(a.pid, a.fd);
	runa.output = earlya + runa.output;
	const ProgramRun runc = finish_program(c.pid, c.fd);
	const ProgramRun runback = finish_program(back.pid, back.fd);
	SCOPED_TRACE("server:\n" + serverrun.output);
	ASSERT_TRUE(joined) << runa.output;
	// Every client joins as "Guest": each newcomer's clashing name is shortened. The
	// server's own commands may print between the two lines.
	const std::size_t firstjoin = serverrun.output.find("*Guest has joined the game (player 5)\n");
	ASSERT_NE(firstjoin, std::string::npos) << "the first client joined before the other players";
	ASSERT_NE(serverrun.output.find("*Gues has joined the game", firstjoin), std::string::npos)
		<< "the second client joined under a name of its own";
	for (const ProgramRun *run : std::initializer_list<const ProgramRun *>{&serverrun, &runa, &runb, &runc, &runback})
	{
		ASSERT_TRUE(WIFEXITED(run->status)) << run->output;
		EXPECT_EQ(WEXITSTATUS(run->status), 0) << run->output;
	}
	for (const ProgramRun *run : std::initializer_list<const ProgramRun *>{&runa, &runb, &runc, &runback})
		EXPECT_NE(run->output.find("Loading savegame length "), std::string::npos) << run->output;
	EXPECT_NE(runa.output.find("Loading savegame length ", runa.output.find("Loading savegame length ") + 1),
		std::string::npos)
		<< "the first client loaded the state sent again\n"
		<< runa.output;

	KeepDebugFile(serverhome, "server");
	KeepDebugFile(first, "first");
	KeepDebugFile(third, "third");
	KeepDebugFile(second, "secondback");
	const debugtics_t s = ReadDebugFile(serverhome.file("quelvarine/debug0.txt"));
	EXPECT_FALSE(s.synchfailure);
	ASSERT_GT(s.firstexittic, 0u);
	{
		SCOPED_TRACE("first client\n" + runa.output);
		ExpectInStep(s, ReadDebugFile(first.file("quelvarine/debug0.txt")), endtic - 500);
	}
	{
		SCOPED_TRACE("second client before it quit\n" + runb.output);
		ExpectInStep(s, tb, 300);
	}
	{
		SCOPED_TRACE("third client\n" + runc.output);
		debugtics_t tc = ReadDebugFile(third.file("quelvarine/debug0.txt"));
		tc.consistency = tc.sincejoin; // it ran its title screen before it connected
		const uint32_t thirdjoined = ExpectInStep(s, tc, 1000);
		// A fast second round ends by itself before the end; the queue's third round starts then.
		const std::vector<uint32_t> &maps = s.maptics;
		ASSERT_GE(maps.size(), 3u) << "the starting level and two rounds";
		EXPECT_LE(maps.size(), 4u);
		EXPECT_EQ(CountOf(serverrun.output, "Map is now"), maps.size());
		EXPECT_GT(thirdjoined, maps[2]) << "it joined the second round in its middle";
		if (maps.size() > 3)
		{
			EXPECT_LT(thirdjoined, maps[3]) << "it joined the second round in its middle";
		}
	}
	{
		// The first round's points came with the state the third client received.
		const std::vector<std::string> scores = ScoreLines(serverrun.output);
		EXPECT_TRUE(std::any_of(scores.begin(), scores.end(), [](const std::string &line) {
			return line.substr(line.rfind(' ')) != " 0";
		})) << "the first round gave points";
		EXPECT_EQ(ScoreLines(runc.output), scores) << runc.output;
	}
	{
		SCOPED_TRACE("second client back\n" + runback.output);
		const debugtics_t tback = ReadDebugFile(second.file("quelvarine/debug0.txt"));
		const uint32_t rejoined = ExpectInStep(s, tback, 600);
		EXPECT_GT(rejoined, tb.consistency.empty() ? 0 : tb.consistency.rbegin()->first) << "after it quit";
	}
	EXPECT_GT(proxies[2]->Counts(Direction::ToClient).dropped + proxies[2]->Counts(Direction::ToServer).dropped, 0u)
		<< "the third client's wire lost datagrams";
}

} // namespace

} // namespace unity_net_midrace_join_program_test
