// Hosting and joining as people do it, each machine its own program on 127.0.0.1: a dedicated server with the
// shipped settings on a network with no route out, a listen host with a profile of its own, a full server whose
// waiting player gets in when a place frees, a host whose port is taken, and a kicked player who comes back.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/keyed_profile.h"
#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_hosting_join_program_test
{

namespace
{
using namespace yrvo::netproxy;
using namespace std::chrono_literals;

// Words quoted for the shell.
std::string Quoted(const std::vector<std::string> &words)
{
	std::string text;
	for (const std::string &word : words)
	{
		text += " '";
		for (char c : word)
			text += c == '\'' ? std::string("'\\''") : std::string(1, c);
		text += "'";
	}
	return text;
}

// Whether this machine lets a test make a network namespace of its own with its loopback device up.
// Types "quit" to each program in turn and expects it to end within 20 (scaled) seconds.
void QuitEach(std::initializer_list<TerminalProgram *> programs)
{
	for (TerminalProgram *program : programs)
	{
		program->Type("quit\n");
		EXPECT_TRUE(program->Finish(ScaledSeconds(20))) << program->output();
	}
}

bool CanMakeOfflineNamespace()
{
	return std::system("unshare -rn sh -c 'ip link set lo up' >/dev/null 2>&1") == 0;
}

// A dedicated server and a client from fresh homes, both with the shipped settings (the STUN, rendezvous and
// master-server hosts of the defaults), in a network namespace with only a loopback device: the names of those
// hosts do not even resolve, and nothing leaves the machine. The server hosts on the default port; the client joins
// "127.0.0.1" and both race MAP01 from the server's "map" on.
TEST(HostingJoinProgram, WithTheShippedSettingsAndNoRouteOutAClientJoinsAndRaces)
{
	if (!CanMakeOfflineNamespace())
		GTEST_SKIP() << "this machine allows no network namespace of a user's own (unshare -rn failed)";
	TempDir server, client;
	const std::vector<std::string> serverargs = {"-dedicated", "-server", "-nolog", "-home", server.path().string(),
		"-debugfile", "+wait 280", "+map MAP01", "+wait 700", "+numnodes", "+quit"};
	const std::vector<std::string> clientargs = {"-nolog", "-home", client.path().string(), "-connect", "127.0.0.1",
		"-debugfile", "+wait 1050", "+quit"};
	const std::string script = "ip link set lo up || exit 77\n"
							   "\"$0\"" +
		Quoted(serverargs) + " >\"$1\" 2>&1 &\n\"$0\"" + Quoted(clientargs) +
		" >\"$2\" 2>&1\n"
		"c=$?\nwait $!\ns=$?\necho \"server $s client $c\"\n";
	ProgramOptions options;
	options.program = "/usr/bin/unshare";
	options.args = {"-rn", "/bin/sh", "-c", script, YRVO_PROGRAM_PATH, server.file("out.txt"), client.file("out.txt")};
	options.home = server.path().string();
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	const ProgramRun run = run_program(options);
	const auto text = [](const std::string &path) {
		std::ifstream in(path);
		return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	};
	const std::string serverout = text(server.file("out.txt")), clientout = text(client.file("out.txt"));
	SCOPED_TRACE("server:\n" + serverout + "\nclient:\n" + clientout);
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	ASSERT_NE(WEXITSTATUS(run.status), 77) << run.output;
	EXPECT_NE(run.output.find("server 0 client 0"), std::string::npos) << run.output;
	EXPECT_NE(clientout.find("Join accepted"), std::string::npos);
	EXPECT_EQ(clientout.find("Signature check failed"), std::string::npos);
	EXPECT_NE(serverout.find("Ingame:    1\n"), std::string::npos);

	const debugtics_t s = ReadDebugFile(server.path().string() + "/quelvarine/debug0.txt");
	const debugtics_t c = ReadDebugFile(client.path().string() + "/quelvarine/debug0.txt");
	ASSERT_GT(s.lastmaptic, 0u);
	EXPECT_FALSE(s.synchfailure);
	EXPECT_FALSE(c.synchfailure);
	const ticagreement_t agreement = CompareAfterMap(s, c);
	EXPECT_TRUE(agreement.differing.empty()) << agreement.differing.size() << " tics differ";
	EXPECT_GT(agreement.compared, 500u) << "the client raced most of the 20 seconds";
}

// A host who plays on its own listen server has a profile, as everyone who hosts from the menus does, and so has
// the player who joins: through two levels' signature rounds the host's own signature is in the results each
// client checks, and neither machine throws the other out.
TEST(HostingJoinProgram, AListenHostWithAProfileAndAKeyedClientSignTwoLevels)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir hosthome, clienthome;
	const std::string hostkey = WriteKeyedProfile(hosthome).pretty, clientkey = WriteKeyedProfile(clienthome).pretty;
	ASSERT_EQ(hostkey.size(), 64u);
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	TerminalProgram host(Offline({"-server", "-warp", "MAP01", "-nolog", "-nosound", "-home", hosthome.path().string(),
		"-port", port, "-bindaddr", "127.0.0.1", "-profile", "1", "+name", "Hoster"}));
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now", ScaledSeconds(60))) << host.output();
	std::vector<std::string> args = JoiningClientArgs(clienthome, port);
	args.insert(args.end(), {"-nosound", "-profile", "1", "+name", "Keeper"});
	TerminalProgram client(args);
	ASSERT_TRUE(WaitForCount(host, "Keeper", 1, 0, ScaledSeconds(60), {&client})) << host.output();

	// Each level's challenge comes 5 seconds in, the results at 15; a player left unsigned is thrown out by 20.
	for (int level = 0; level < 2; level++)
	{
		SCOPED_TRACE(level);
		const std::size_t mark = host.output().size();
		host.Type("map MAP01\n");
		ASSERT_TRUE(WaitForCount(host, "Map is now", 1, mark, ScaledSeconds(60), {&client})) << host.output();
		const std::size_t loaded = host.output().size();
		host.Type("wait 735; nodes\n");
		ASSERT_TRUE(WaitForCount(host, "[QVID-", 2, loaded, ScaledSeconds(60), {&client})) << host.output();
	}
	client.Drain();
	EXPECT_EQ(client.output().find("Signature check failed"), std::string::npos) << client.output();
	EXPECT_EQ(client.output().find("invalid signature"), std::string::npos) << client.output();
	EXPECT_EQ(host.output().find("Invalid signature"), std::string::npos) << host.output();
	EXPECT_EQ(host.output().find("Auth error"), std::string::npos) << host.output();
	EXPECT_NE(host.output().rfind(clientkey.substr(0, 16)), std::string::npos) << "the client is still listed";
	QuitEach({&client, &host});
}

// A fresh dedicated server writes its statistics file at once, with no records. With its two places taken by
// keyed players, a third keyed player waits; when one of the two leaves it gets in on its next try, with a fresh
// challenge rather than the refused node's.
TEST(HostingJoinProgram, AKeyedPlayerWaitingOnAFullServerJoinsWhenAPlaceFrees)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, homes[3];
	for (const TempDir &home : homes)
		ASSERT_EQ(WriteKeyedProfile(home).pretty.size(), 64u);
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	std::vector<std::string> serverargs = DedicatedServerArgs(serverhome, port);
	serverargs.insert(serverargs.end(), {"+maxconnections", "2", "+joindelay", "0"});
	TerminalProgram host(serverargs);
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", ScaledSeconds(30))) << host.output();
	const std::filesystem::path stats = serverhome.path() / "quelvarine" / "srvstats.dat";
	ASSERT_TRUE(std::filesystem::exists(stats)) << "a fresh server writes its statistics";
	EXPECT_EQ(std::filesystem::file_size(stats), 47u) << "a table of no records";

	std::vector<std::unique_ptr<TerminalProgram>> clients;
	const char *names[] = {"First", "Second", "Third"};
	for (int i = 0; i < 2; i++)
	{
		std::vector<std::string> args = JoiningClientArgs(homes[i], port);
		args.insert(args.end(), {"-profile", "1", "+name", names[i]});
		clients.push_back(std::make_unique<TerminalProgram>(args));
		ASSERT_TRUE(WaitForCount(host, "has joined the game", static_cast<std::size_t>(i + 1), 0, ScaledSeconds(60),
			{clients.back().get()}))
			<< host.output();
	}
	std::vector<std::string> args = JoiningClientArgs(homes[2], port);
	args.insert(args.end(), {"-profile", "1", "+name", names[2]});
	clients.push_back(std::make_unique<TerminalProgram>(args));
	TerminalProgram &third = *clients[2];
	ASSERT_TRUE(
		WaitForCount(third, "The server is full", 2, 0, ScaledSeconds(60), {&host, clients[0].get(), clients[1].get()}))
		<< "it was refused and asked again\n"
		<< third.output();
	clients[0]->Type("quit\n");
	EXPECT_TRUE(clients[0]->Finish(ScaledSeconds(20))) << clients[0]->output();
	EXPECT_TRUE(WaitForCount(third, "Join accepted", 1, 0, ScaledSeconds(60), {&host, clients[1].get()}))
		<< third.output();
	EXPECT_TRUE(WaitForCount(host, "has joined the game", 3, 0, ScaledSeconds(60), {&third, clients[1].get()}))
		<< host.output();
	EXPECT_EQ(third.output().find("Signature verification failed"), std::string::npos) << third.output();
	for (int i : {1, 2})
	{
		clients[i]->Type("quit\n");
		EXPECT_TRUE(clients[i]->Finish(ScaledSeconds(20))) << clients[i]->output();
	}
	host.Type("quit\n");
	EXPECT_TRUE(host.Finish(ScaledSeconds(20))) << host.output();
}

// A dedicated server started with bots filling every place: a joining player takes a bot's place and races,
// where it was told "Join accepted" and then timed out.
TEST(HostingJoinProgram, APlayerJoiningAServerFullOfBotsTakesABotsPlace)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, clienthome;
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	std::vector<std::string> serverargs = DedicatedServerArgs(serverhome, port);
	serverargs.insert(serverargs.end(), {"+bots", "Lv.5", "+maxplayers", "16", "+wait 35", "+map MAP01"});
	TerminalProgram host(serverargs);
	ASSERT_TRUE(WaitForCount(host, "Map is now \"MAP01", 2, 0, ScaledSeconds(60), {})) << host.output();
	host.Type("wait 70; nodes\n");
	ASSERT_TRUE(host.WaitFor("15: ", ScaledSeconds(30))) << "bots fill every place\n" << host.output();
	std::vector<std::string> args = JoiningClientArgs(clienthome, port);
	args.insert(args.end(), {"-debugfile", "+name", "Joiner"});
	TerminalProgram client(args);
	ASSERT_TRUE(WaitForCount(host, "has joined the game (player 15)", 1, 0, ScaledSeconds(60), {&client}))
		<< "in the highest bot's place\n"
		<< host.output();
	ASSERT_TRUE(WaitForCount(client, "Map is now", 1, 0, ScaledSeconds(60), {&host})) << client.output();
	const std::size_t mark = host.output().size();
	host.Type("wait 175; nodes\n");
	ASSERT_TRUE(WaitForCount(host, "Joiner [node", 1, mark, ScaledSeconds(30), {&client})) << host.output();
	client.Drain();
	EXPECT_EQ(client.output().find("Server Timeout"), std::string::npos) << client.output();
	QuitEach({&client, &host});
}

// A second host on a port another program holds: a dedicated server ends with the error and status 1, a game
// played from the command line says so and goes on alone.
TEST(HostingJoinProgram, AHostOnAPortInUseSaysSo)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	const UdpSocket holder; // holds the port on 127.0.0.1
	const std::string port = std::to_string(holder.port());
	const std::string message = "Cannot host on port " + port;
	{
		TempDir home;
		std::vector<std::string> args = DedicatedServerArgs(home, port);
		args.insert(args.end(), {"+wait 350", "+quit"});
		const ProgramRun run = run_program({args, home.path().string(), ""});
		ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
		EXPECT_EQ(WEXITSTATUS(run.status), 1) << run.output;
		EXPECT_NE(run.output.find(message), std::string::npos) << run.output;
		EXPECT_EQ(run.output.find("Map is now"), std::string::npos) << "it hosts nothing\n" << run.output;
	}
	{
		TempDir home;
		TerminalProgram game(Offline({"-server", "-warp", "MAP01", "-nolog", "-nosound", "-home", home.path().string(),
			"-port", port, "-bindaddr", "127.0.0.1"}));
		EXPECT_TRUE(game.WaitFor(message, ScaledSeconds(60))) << game.output();
		EXPECT_TRUE(game.WaitFor("Map is now", ScaledSeconds(60))) << game.output();
		game.Type("quit\n");
		EXPECT_TRUE(game.Finish(ScaledSeconds(20))) << game.output();
	}
}

// A kicked player is told why, the server forgets its node, and its console's "connect" brings it back.
TEST(HostingJoinProgram, AKickedPlayerIsToldWhyAndConnectsAgainFromItsConsole)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, clienthome;
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	std::vector<std::string> serverargs = DedicatedServerArgs(serverhome, port);
	serverargs.insert(serverargs.end(), {"+kicktime", "0"});
	TerminalProgram host(serverargs);
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", ScaledSeconds(30))) << host.output();
	std::vector<std::string> args = JoiningClientArgs(clienthome, port);
	args.insert(args.end(), {"+name", "Leaver"});
	TerminalProgram client(args);
	ASSERT_TRUE(WaitForCount(host, "has joined the game", 1, 0, ScaledSeconds(60), {&client})) << host.output();
	ASSERT_TRUE(WaitForCount(client, "Map is now", 1, 0, ScaledSeconds(60), {&host})) << client.output();

	host.Type("kick Leaver Rude words\n");
	EXPECT_TRUE(WaitForCount(client, "You have been kicked by the server", 1, 0, ScaledSeconds(30), {&host}))
		<< client.output();
	EXPECT_NE(client.output().find("has been kicked (Rude words)"), std::string::npos) << client.output();
	EXPECT_EQ(client.output().find("Server Timeout"), std::string::npos) << client.output();
	const std::size_t kicked = host.output().size();
	// The client's resends of its last packets, refused, end once it has left; their node goes a time-out later
	// (asked every few seconds: on a loaded machine the resends go on longer).
	bool freed = false;
	for (int asks = 0; asks < ScaledSeconds(60) / 3 && !freed; asks++)
	{
		const std::size_t asked = host.output().size();
		host.Type("numnodes\n");
		freed = WaitForDraining(host, "Connected: 0", 3, asked, {&client});
	}
	EXPECT_TRUE(freed) << "the kicked node is freed\n"
					   << host.output().substr(kicked) << "\nthe kicked client:\n"
					   << client.output();

	const std::size_t before = client.output().size();
	client.Type("connect 127.0.0.1:" + port + "\n");
	EXPECT_TRUE(WaitForCount(client, "Join accepted", 1, before, ScaledSeconds(60), {&host})) << client.output();
	EXPECT_EQ(client.output().find("There is no network driver"), std::string::npos) << client.output();
	EXPECT_TRUE(WaitForCount(host, "has joined the game", 2, 0, ScaledSeconds(60), {&client})) << host.output();
	QuitEach({&client, &host});
}

} // namespace

} // namespace unity_net_hosting_join_program_test
