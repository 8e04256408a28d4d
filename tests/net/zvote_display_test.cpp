// A skip vote as the players meet it: a dedicated server and two windowed clients on the X display, each its own
// program on 127.0.0.1 with its own home and profile. The first player calls the vote at the console, the second
// holds the vote button through the X server; with both votes in, the level ends in the same tic on all three
// machines, and the server keeps both players' records under their keys.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "game/game_process.h"
#include "game/x_session.h"
#include "net/keyed_profile.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "temp_dir.hpp"

namespace unity_net_zvote_display_test
{

namespace
{

using namespace std::chrono_literals;

// The server starts MAP01 once both clients had time to join, then hosts until the test ends it. In a slower build
// its clock runs at the clients' pace.
ProgramOptions ServerOptions(const TempDir &home, const std::string &port)
{
	ProgramOptions options;
	options.args = PatientWithSlowClients(WithTheClientsClock(Offline({"-dedicated", "-server", "-nolog", "-home",
		home.path().string(), "-port", port, "-bindaddr", "127.0.0.1", "-debugfile", "+wait 700", "+map MAP01"})));
	options.home = home.path().string();
	return options;
}

std::string DebugFile(const TempDir &home)
{
	return home.file("quelvarine/debug0.txt");
}

// A client joining with the profile written into its home.
ProgramOptions KeyedClientOptions(const TempDir &home, const std::string &port)
{
	ProgramOptions options = WindowedClientOptions(home, port);
	options.args.insert(options.args.end(), {"-profile", "1"});
	return options;
}

// Whether the client's debug file says `now` later than `before` (the window's focus, the console's state).
bool SaysLast(const TempDir &home, const std::string &now, const std::string &before)
{
	std::ifstream in(DebugFile(home));
	const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	const std::size_t said = text.rfind(now), earlier = text.rfind(before);
	return said != std::string::npos && (earlier == std::string::npos || earlier < said);
}

// Gives the window the keyboard and waits until its program has seen that, so that no key typed next goes astray.
bool GiveTheKeyboard(XSession &x, unsigned long window, const TempDir &home)
{
	const auto holds = [&] { return SaysLast(home, "window gained the keyboard", "window lost the keyboard"); };
	for (int attempt = 0; attempt < 3; attempt++)
	{
		x.Unfocus(); // so that the window sees the keyboard come, even if it held it already
		x.Focus(window);
		if (Waited(holds, Scaled(3s)))
			return true;
	}
	return false;
}

// The debug file's focus, console and net-command lines, for a failure's message.
std::string FocusLines(const TempDir &home)
{
	std::ifstream in(DebugFile(home));
	std::string line, lines;
	while (std::getline(in, line))
		if (line.find("console ") != std::string::npos || line.find("the keyboard") != std::string::npos ||
			line.find("x_cmd") != std::string::npos)
			lines += line + "\n";
	return lines;
}

// Presses the console key until the client's console is in the state asked for, as a player looks before typing.
bool ToggleTheConsole(XSession &x, const TempDir &home, bool open)
{
	const auto isopen = [&] { return SaysLast(home, "console opened", "console closed"); };
	for (int attempt = 0; attempt < 3; attempt++)
	{
		if (isopen() == open)
			return true;
		x.Tap("grave");
		if (Waited([&] { return isopen() == open; }, Scaled(5s)))
			return true;
	}
	return false;
}

// Types a console line as a person at the keyboard would: the console opened and seen open first, closed after.
bool TypeAtTheConsole(XSession &x, const TempDir &home, const std::string &line)
{
	if (!ToggleTheConsole(x, home, true))
		return false;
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
	return ToggleTheConsole(x, home, false);
}

TEST(PlayersMeetAVote, TwoPlayersSkipTheLevelTogetherOnAllThreeMachines)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, firsthome, secondhome;
	const keyedprofile_t firstkey = WriteKeyedProfile(firsthome), secondkey = WriteKeyedProfile(secondhome);
	ASSERT_EQ(firstkey.bytes.size(), 32u);
	ASSERT_EQ(secondkey.bytes.size(), 32u);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	GameProcess server(ServerOptions(serverhome, port));
	GameProcess first(KeyedClientOptions(firsthome, port)), second(KeyedClientOptions(secondhome, port));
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
	const uint32_t joinedmap = ReadDebugFile(DebugFile(serverhome)).lastmaptic;
	for (GameProcess *client : clients)
		ASSERT_TRUE(Waited([&] { return client->output().find("Map is now") != std::string::npos; }, Scaled(20s)))
			<< "a client never loaded the game it joined\n"
			<< client->output();
	// A player joining a level in progress watches until asking to play, as both do at once; the race's "map" comes
	// after, and both race it.
	const TempDir *homes[2] = {&firsthome, &secondhome};
	for (int i = 0; i < 2; i++)
	{
		ASSERT_TRUE(GiveTheKeyboard(x, windows[i], *homes[i])) << "a window never held the keyboard\n"
															   << FocusLines(*homes[i]) << clients[i]->output();
		ASSERT_TRUE(TypeAtTheConsole(x, *homes[i], "changeteam playing"))
			<< "the console never opened or closed\n"
			<< FocusLines(*homes[i]) << clients[i]->output();
	}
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
	// A line typed into a console still opening loses its first keys: then it is typed again.
	ASSERT_TRUE(GiveTheKeyboard(x, windows[0], firsthome)) << "the first window never held the keyboard\n"
														   << FocusLines(firsthome) << first.output();
	bool called = false;
	for (int attempt = 0; attempt < 3 && !called; attempt++)
	{
		ASSERT_TRUE(TypeAtTheConsole(x, firsthome, "zvote_call rtv")) << "the console never opened or closed\n"
																	  << FocusLines(firsthome) << first.output();
		called = Waited([&] { return serverRan("CALLZVOTE"); }, Scaled(5s));
	}
	ASSERT_TRUE(called) << first.output();
	// A first press opens the vote box and counts for nothing; a fresh press held for a second votes.
	ASSERT_TRUE(GiveTheKeyboard(x, windows[1], secondhome)) << "the second window never held the keyboard\n"
															<< FocusLines(secondhome) << second.output();
	bool voted = false;
	{
		const KeyRepeatOff norepeat(x);
		for (const auto end = std::chrono::steady_clock::now() + Scaled(16s);
			 !voted && std::chrono::steady_clock::now() < end;)
		{
			x.KeyDown("z");
			voted = Waited([&] { return serverRan("SETZVOTE"); }, Scaled(3s));
			x.KeyUp("z");
			std::this_thread::sleep_for(Scaled(700ms)); // long enough for a tic of a slow frame to see the release
		}
	}
	ASSERT_TRUE(voted) << "holding the vote button cast no vote\n"
					   << second.output() << FocusLines(secondhome) << "server:\n"
					   << FocusLines(serverhome);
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

	// Both players' records, under their own keys (a skipped round counts as no match played).
	std::ifstream in(serverhome.path() / "quelvarine" / "srvstats.dat", std::ios::binary);
	const std::string stats{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	EXPECT_NE(stats.find(firstkey.bytes), std::string::npos) << "no record of the first player";
	EXPECT_NE(stats.find(secondkey.bytes), std::string::npos) << "no record of the second player";
}

} // namespace

} // namespace unity_net_zvote_display_test
