// A skip vote as the players meet it: a dedicated server and two windowed clients on the X display, each its own
// program on 127.0.0.1 with its own home. The first player calls the vote at the console, the second holds the vote
// button through the X server; with both votes in, the level ends in the same tic on all three machines.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "temp_dir.hpp"

namespace unity_net_zvote_display_test
{

namespace
{

using namespace std::chrono_literals;

// The server starts MAP01 once both clients had time to join, then hosts until the test ends it.
ProgramOptions ServerOptions(const TempDir &home, const std::string &port)
{
	ProgramOptions options;
	options.args = Offline({"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port,
		"-bindaddr", "127.0.0.1", "-debugfile", "+wait " + std::to_string(ScaledTics(700)), "+map MAP01"});
	options.home = home.path().string();
	return options;
}

std::string DebugFile(const TempDir &home)
{
	return home.file("quelvarine/debug0.txt");
}

// Types a console line as a person at the keyboard would, the console opened before and closed after.
void TypeAtTheConsole(XSession &x, const std::string &line)
{
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(1s));
	for (char c : line)
	{
		if (c == '_')
		{
			x.KeyDown("Shift_L");
			x.Tap("minus");
			x.KeyUp("Shift_L");
		}
		else
			x.Tap(c == ' ' ? "space" : std::string(1, c));
		std::this_thread::sleep_for(40ms);
	}
	x.Tap("Return");
	std::this_thread::sleep_for(Scaled(200ms));
	x.Tap("grave");
}

// Disabled: in the whole suite's run (after the other window tests, on a loaded machine) the typed console line or
// the held vote button did not reach the game twice in a row, while alone it passes; run it by name until the
// input's path from the X server to the right window is made certain.
TEST(PlayersMeetAVote, DISABLED_TwoPlayersSkipTheLevelTogetherOnAllThreeMachines)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, firsthome, secondhome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	GameProcess server(ServerOptions(serverhome, port));
	GameProcess first(WindowedClientOptions(firsthome, port)), second(WindowedClientOptions(secondhome, port));
	unsigned long windows[2] = {};
	GameProcess *clients[2] = {&first, &second};
	for (int i = 0; i < 2; i++)
	{
		windows[i] = WaitForWindow(x, *clients[i], Scaled(30s));
		ASSERT_NE(windows[i], 0u) << "no window appeared\n" << clients[i]->output();
	}
	for (GameProcess *client : clients)
		ASSERT_TRUE(Waited([&] { return client->output().find("Join accepted") != std::string::npos; }, Scaled(40s)))
			<< "a client did not join\n"
			<< client->output();
	// Both joined the server's first level; the race's "map" comes after, and both race it.
	const uint32_t joinedmap = ReadDebugFile(DebugFile(serverhome)).lastmaptic;
	uint32_t racemap = 0;
	ASSERT_TRUE(
		Waited([&] { return (racemap = ReadDebugFile(DebugFile(serverhome)).lastmaptic) > joinedmap; }, Scaled(40s)))
		<< "the server never started the race\n"
		<< server.output();
	for (const TempDir *home : {&firsthome, &secondhome})
		ASSERT_TRUE(Waited([&] { return ReadDebugFile(DebugFile(*home)).lastmaptic == racemap; }, Scaled(20s)))
			<< "a client never started the server's MAP01";
	std::this_thread::sleep_for(Scaled(1s)); // the level's first frames

	// The first player calls the skip vote; the second holds the vote button until the vote counts them.
	const auto serverRan = [&](const std::string &command) {
		std::ifstream in(DebugFile(serverhome));
		const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
		return text.find("x_cmd " + command + " ") != std::string::npos;
	};
	// The keys right after the console opens may be lost, as a hurried player's are: then the line is typed again.
	x.Focus(windows[0]);
	bool called = false;
	for (int attempt = 0; attempt < 3 && !called; attempt++)
	{
		TypeAtTheConsole(x, "zvote_call rtv");
		called = Waited([&] { return serverRan("CALLZVOTE"); }, Scaled(5s));
	}
	ASSERT_TRUE(called) << first.output();
	// A first press opens the vote box and counts for nothing; a fresh press held for a second votes.
	x.Focus(windows[1]);
	x.KeyRepeat(false);
	bool voted = false;
	for (const auto end = std::chrono::steady_clock::now() + Scaled(16s);
		 !voted && std::chrono::steady_clock::now() < end;)
	{
		x.KeyDown("z");
		voted = Waited([&] { return serverRan("SETZVOTE"); }, Scaled(3s));
		x.KeyUp("z");
		std::this_thread::sleep_for(Scaled(700ms)); // long enough for a tic of a slow frame to see the release
	}
	x.KeyRepeat(true);
	ASSERT_TRUE(voted) << "holding the vote button cast no vote\n" << second.output();
	ASSERT_TRUE(Waited([&] { return serverRan("EXITLEVEL"); }, Scaled(10s))) << "the vote did not end the level";

	// Both clients run the level's end too; then everyone leaves.
	const auto exited = [](const TempDir &home) { return ReadDebugFile(DebugFile(home)).firstexittic > 0; };
	for (const TempDir *home : {&firsthome, &secondhome})
		EXPECT_TRUE(Waited([&] { return exited(*home); }, Scaled(10s))) << "a client never ended the level";
	for (int i = 0; i < 2; i++)
	{
		x.Close(windows[i]);
		EXPECT_TRUE(clients[i]->WaitForExit(Scaled(20s))) << "closing the window did not end the client";
		EXPECT_EQ(clients[i]->ExitCode(), 0) << clients[i]->output();
	}
	kill(server.pid(), SIGTERM);
	ASSERT_TRUE(server.WaitForExit(Scaled(20s))) << server.output();
	EXPECT_EQ(server.ExitCode(), 0) << server.output();

	const debugtics_t s = ReadDebugFile(DebugFile(serverhome));
	EXPECT_FALSE(s.synchfailure);
	ASSERT_GT(s.firstexittic, s.lastmaptic);
	for (const TempDir *home : {&firsthome, &secondhome})
	{
		const debugtics_t c = ReadDebugFile(DebugFile(*home));
		EXPECT_FALSE(c.synchfailure);
		EXPECT_EQ(c.firstexittic, s.firstexittic) << "the level ended in another tic";
		const ticagreement_t agreement = CompareFrom(s, c, s.lastmaptic + 1);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
	}
}

} // namespace

} // namespace unity_net_zvote_display_test
