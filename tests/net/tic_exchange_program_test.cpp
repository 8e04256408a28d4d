// The tic runner seen in the program: a dedicated server with "-debugfile"
// writes the consistency value of every tic it ran to debug0.txt in its home;
// with nobody joined it idles from the round's start. A round ended with no
// intermission takes its clients along to the next level.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/i_time.h"
#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_tic_exchange_program_test
{

namespace
{

TEST(TicExchangeProgram, ADedicatedServerWritesTheConsistencyOfEveryTicItRunsToItsDebugFile)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir home;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	const ProgramRun run = run_program({Offline({"-dedicated", "-home", home.path().string(), "-nolog", "-port", port,
											"-bindaddr", "127.0.0.1", "-debugfile", "+wait 350", "+quit"}),
		home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;

	const std::string path = home.file("quelvarine/debug0.txt");
	const debugtics_t tics = ReadDebugFile(path);
	ASSERT_FALSE(tics.consistency.empty()) << read_file(path).substr(0, 2000);
	const uint32_t first = tics.consistency.begin()->first, last = tics.consistency.rbegin()->first;
	EXPECT_EQ(first, 1u) << "the lines start after the first tic";
	EXPECT_EQ(tics.consistency.size(), last - first + 1u) << "a tic without its consistency line";
	EXPECT_EQ(tics.consistency.size(), CountOf(read_file(path), "============ Running tic "))
		<< "each tic run writes its line";
	// Nobody joined: the round starts and the server idles at once, as a dedicated server does.
	EXPECT_NE(run.output.find("DEDICATED: No nodes at round start, idling...\n"), std::string::npos) << run.output;
}

// The last tic the server's debug file holds (0 before its first).
uint32_t LastTic(const TempDir &home)
{
	const debugtics_t tics = ReadDebugFile(home.file("quelvarine/debug0.txt"));
	return tics.consistency.empty() ? 0 : tics.consistency.rbegin()->first;
}

// Reads the programs' output (so that none stalls) until the server has run the tic.
bool WaitForServerTic(const TempDir &home, uint32_t tic, const std::vector<TerminalProgram *> &programs)
{
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
	while (LastTic(home) < tic && std::chrono::steady_clock::now() < until)
	{
		for (TerminalProgram *program : programs)
			program->Drain();
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	}
	return LastTic(home) >= tic;
}

// With no intermission ("inttime 0") the server goes to the next level at
// once; clients who had played more than the lag check's ten seconds load it
// with the server and none of them is counted as lagging through the change.
TEST(TicExchangeProgram, ARoundEndedWithoutAnIntermissionKeepsItsClients)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, alphahome, bravohome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	std::vector<std::string> args = DedicatedServerArgs(serverhome, port);
	args.insert(args.end(), {"-debugfile", "+joindelay", "0", "+usepwrlv", "No", "+inttime", "0"});
	TerminalProgram host(args);
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", 30)) << host.output();
	const auto alpha = NamedTerminalClient(alphahome, port, "Alpha");
	ASSERT_TRUE(WaitForDraining(host, "renamed to Alpha", 60, 0, {alpha.get()})) << host.output();
	const auto bravo = NamedTerminalClient(bravohome, port, "Bravo");
	const std::vector<TerminalProgram *> clients = {alpha.get(), bravo.get()};
	ASSERT_TRUE(WaitForDraining(host, "renamed to Bravo", 60, 0, clients)) << host.output();
	std::vector<TerminalProgram *> all = clients;
	all.push_back(&host);
	ASSERT_TRUE(WaitForServerTic(serverhome, LastTic(serverhome) + 12 * TICRATE, all)) << "past the lag check's wait";

	const std::size_t ended = host.output().size();
	std::vector<std::size_t> before;
	for (TerminalProgram *client : clients)
		before.push_back(client->output().size());
	host.Type("exitlevel\n");
	ASSERT_TRUE(WaitForDraining(host, "Map is now", 30, ended, clients)) << host.output();
	for (std::size_t i = 0; i < clients.size(); i++)
		EXPECT_TRUE(WaitForDraining(*clients[i], "Map is now", 30, before[i], {&host})) << clients[i]->output();
	ASSERT_TRUE(WaitForServerTic(serverhome, LastTic(serverhome) + 3 * TICRATE, all));
	for (const TerminalProgram *program : all)
		EXPECT_EQ(program->output().find("Broke delay limit"), std::string::npos) << program->output();
	EXPECT_EQ(CountOf(host.output().substr(ended), "left the game"), 0u) << host.output();

	for (TerminalProgram *program : all)
		program->Type("quit\n");
	for (TerminalProgram *program : all)
		EXPECT_TRUE(program->Finish(20)) << program->output();
	ExpectClientsRanTheHostsTics(serverhome, {&alphahome, &bravohome});
}

// A host who sets the bots and changes the map in one go ("bots" and "map" on one
// line, run in the same tic) starts the new level with its clients in step: the
// bots the new level adds are the same on every machine.
TEST(TicExchangeProgram, BotsSetInTheSameTicAsAMapChangeKeepTheClientsInStep)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, alphahome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	std::vector<std::string> args = DedicatedServerArgs(serverhome, port);
	args.insert(args.end(), {"-debugfile", "+joindelay", "0"});
	TerminalProgram host(args);
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", 30)) << host.output();
	const auto alpha = NamedTerminalClient(alphahome, port, "Alpha");
	ASSERT_TRUE(WaitForDraining(host, "renamed to Alpha", 60, 0, {alpha.get()})) << host.output();
	std::vector<TerminalProgram *> all = {alpha.get(), &host};
	ASSERT_TRUE(WaitForServerTic(serverhome, LastTic(serverhome) + 2 * TICRATE, all));

	const std::size_t changed = host.output().size(), seen = alpha->output().size();
	host.Type("bots Lv.5; map MAP01\n");
	ASSERT_TRUE(WaitForDraining(host, "Map is now", 30, changed, {alpha.get()})) << host.output();
	EXPECT_TRUE(WaitForDraining(*alpha, "Map is now", 30, seen, {&host})) << alpha->output();
	ASSERT_TRUE(WaitForServerTic(serverhome, LastTic(serverhome) + 5 * TICRATE, all));
	EXPECT_EQ(alpha->output().find("Synch failure", seen), std::string::npos) << alpha->output().substr(seen);

	for (TerminalProgram *program : all)
		program->Type("quit\n");
	for (TerminalProgram *program : all)
		EXPECT_TRUE(program->Finish(20)) << program->output();
	ExpectClientsRanTheHostsTics(serverhome, {&alphahome});
}

// A client 100 ms away each way (a 7-tic round trip), losing 5 % of its datagrams, stays through level changes: the
// server does not count the time the client spends in the round end's intermission and vote, loading the next level
// and in its screen wipes against its delay limit, though the client falls behind the server's tics meanwhile, and
// it sends the tics the client lacks fast enough for it to catch up.
TEST(TicExchangeProgram, AClientAHundredMillisecondsAwayStaysThroughThreeLevelChanges)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, alphahome, bravohome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	yrvo::netproxy::FaultPlan far;
	far.delay = 100;
	far.delay_ms = 100;
	far.loss = 5;
	yrvo::netproxy::UdpProxy proxy(static_cast<uint16_t>(std::stoi(port)), far, far);
	std::vector<std::string> args = DedicatedServerArgs(serverhome, port);
	// Bots in every place: a full server's tic packet holds only three tics, so a client that falls behind on a
	// lossy link must be sent more than one packet a tic to catch up.
	args.insert(args.end(),
		{"-debugfile", "+joindelay", "0", "+inttime", "4", "+votetime", "10", "+maxplayers", "16", "+bots", "Lv.5"});
	TerminalProgram host(args);
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", 30)) << host.output();
	const auto alpha = NamedTerminalClient(alphahome, std::to_string(proxy.port()), "Alpha");
	ASSERT_TRUE(WaitForDraining(host, "renamed to Alpha", 60, 0, {alpha.get()})) << host.output();
	// A client close by keeps up meanwhile: the delay limit kicks only while some player is on time.
	const auto bravo = NamedTerminalClient(bravohome, port, "Bravo");
	ASSERT_TRUE(WaitForDraining(host, "renamed to Bravo", 60, 0, {alpha.get(), bravo.get()})) << host.output();
	std::vector<TerminalProgram *> all = {alpha.get(), bravo.get(), &host};
	ASSERT_TRUE(WaitForServerTic(serverhome, LastTic(serverhome) + 12 * TICRATE, all)) << "past the lag check's wait";

	for (int change = 0; change < 3; change++)
	{
		SCOPED_TRACE(change);
		const std::size_t seen = alpha->output().size();
		host.Type("exitlevel\n");
		ASSERT_TRUE(WaitForDraining(*alpha, "Map is now", 60, seen, {&host, bravo.get()}))
			<< alpha->output().substr(seen);
		ASSERT_TRUE(WaitForServerTic(serverhome, LastTic(serverhome) + 5 * TICRATE, all));
	}
	for (const TerminalProgram *program : all)
		EXPECT_EQ(program->output().find("Broke delay limit"), std::string::npos) << program->output();
	EXPECT_EQ(CountOf(host.output(), "left the game"), 0u) << host.output();
	EXPECT_GT(proxy.Counts(yrvo::netproxy::Direction::ToServer).delayed, 0u);

	for (TerminalProgram *program : all)
		program->Type("quit\n");
	for (TerminalProgram *program : all)
		EXPECT_TRUE(program->Finish(20)) << program->output();
	ExpectClientsRanTheHostsTics(serverhome, {&alphahome, &bravohome});
}

} // namespace

} // namespace unity_net_tic_exchange_program_test
