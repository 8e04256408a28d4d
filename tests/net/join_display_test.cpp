// Two players race each other as they would from two machines: a dedicated
// server and two windowed clients on the X display, each its own program on
// 127.0.0.1 with its own home. Each client's window gets the keyboard in turn,
// accelerate held and the turns tapped through the X server, while the server
// starts MAP01 and they race it for a minute. Every tic all three ran after
// "map" carries the same consistency value in their debug files, the server
// lists both players, and every program ends with status 0. Both join the
// server's first level in progress; a player who joins it a moment after the
// other watches by the game's rules, on every machine alike (a client once
// kept the players of its join and started the race with that one on the grid).
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "temp_dir.hpp"

namespace unity_net_join_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The server's tics: the clients join its first level, "map" starts the race,
// the race runs a minute, then the server lists its nodes and quits a little later.
// A slowed build's game runs on the slowed clients' clock (a windowed client
// that fell out of the tic ring was dropped), and these waits stretch with it.
constexpr int kJoinTics = 700, kRaceTics = 2100, kAfterListTics = 350;
// Holding accelerate changes at least this share of the view's blocks.
constexpr double kViewMoved = 0.3;
// How long each window keeps the keyboard before the other gets it.
constexpr auto kTurnWithTheKeyboard = 1500ms;

ProgramOptions ServerOptions(const TempDir &home, const std::string &port)
{
	ProgramOptions options;
	options.args = PatientWithSlowClients(
		WithTheClientsClock(Offline({"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port,
			"-bindaddr", "127.0.0.1", "-debugfile", "+wait " + std::to_string(kJoinTics), "+map MAP01",
			"+wait " + std::to_string(kRaceTics), "+numnodes", "+wait " + std::to_string(kAfterListTics), "+quit"})));
	options.home = home.path().string();
	return options;
}

// The players the server's node list shows in the game.
std::set<std::string> PlayersInGame(const std::string &output)
{
	std::set<std::string> players;
	static const std::regex line(R"((player \d+) - connected - ingame - 127\.0\.0\.1)");
	for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
		players.insert((*it)[1]);
	return players;
}

struct Racer
{
	GameProcess *game;
	unsigned long window = 0;
	bool moved = false; // a turn with the keyboard changed the view
};

// One turn with the keyboard: accelerate held, a turn tapped halfway.
void DriveATurn(XSession &x, Racer &racer, const std::string &turn)
{
	x.Focus(racer.window);
	const RgbFrame before = x.Capture(racer.window);
	x.KeyDown("a");
	std::this_thread::sleep_for(Scaled(kTurnWithTheKeyboard / 2));
	x.Tap(turn);
	std::this_thread::sleep_for(Scaled(kTurnWithTheKeyboard / 2));
	const RgbFrame after = x.Capture(racer.window);
	x.KeyUp("a");
	if (!before.empty() && !after.empty() && 1.0 - MatchingShare(before, after) >= kViewMoved)
		racer.moved = true;
}

TEST(PlayersMeetANetworkRace, TwoWindowedClientsJoinADedicatedServerAndRaceMap01InStep)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, firsthome, secondhome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	GameProcess server(ServerOptions(serverhome, port));
	GameProcess first(WindowedClientOptions(firsthome, port)), second(WindowedClientOptions(secondhome, port));
	Racer racers[2] = {{&first}, {&second}};
	for (Racer &racer : racers)
	{
		racer.window = WaitForWindow(x, *racer.game, Scaled(30s));
		ASSERT_NE(racer.window, 0u) << "no window appeared\n" << racer.game->output();
	}
	for (Racer &racer : racers)
		ASSERT_TRUE(
			Waited([&] { return racer.game->output().find("Join accepted") != std::string::npos; }, Scaled(30s)))
			<< "the client did not join\n"
			<< racer.game->output() << "\nserver:\n"
			<< server.output();

	// They race until the server lists its nodes.
	const auto listed = [&] { return server.output().find("Ingame:") != std::string::npos; };
	const auto end = Clock::now() + Scaled(std::chrono::seconds((kJoinTics + kRaceTics) / 35 + 30));
	for (int turn = 0; !listed() && Clock::now() < end && first.Running() && second.Running(); turn++)
		DriveATurn(x, racers[turn % 2], turn / 2 % 2 ? "Left" : "Right");
	ASSERT_TRUE(listed()) << "the server did not list its nodes\n" << server.output();

	for (Racer &racer : racers)
	{
		EXPECT_TRUE(racer.moved) << "holding accelerate never moved the client's view";
		x.Close(racer.window);
		EXPECT_TRUE(racer.game->WaitForExit(Scaled(20s))) << "closing the window did not end the client";
		EXPECT_EQ(racer.game->ExitCode(), 0) << racer.game->output();
	}
	ASSERT_TRUE(server.WaitForExit(Scaled(30s))) << server.output();
	EXPECT_EQ(server.ExitCode(), 0) << server.output();
	EXPECT_EQ(PlayersInGame(server.output()).size(), 2u) << server.output() << "\nfirst client:\n"
														 << first.output() << "\nsecond client:\n"
														 << second.output();
	EXPECT_NE(server.output().find("Ingame:    2\n"), std::string::npos) << server.output();

	const debugtics_t s = ReadDebugFile(serverhome.file("quelvarine/debug0.txt"));
	ASSERT_GT(s.lastmaptic, 0u) << "the server never ran its map command";
	EXPECT_FALSE(s.synchfailure);
	for (const TempDir *home : {&firsthome, &secondhome})
	{
		const debugtics_t c = ReadDebugFile(home->file("quelvarine/debug0.txt"));
		EXPECT_FALSE(c.synchfailure);
		ASSERT_FALSE(c.consistency.empty());
		EXPECT_LE(c.consistency.begin()->first, s.lastmaptic) << "the client joined after the race started";
		const ticagreement_t agreement = CompareAfterMap(s, c);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
		EXPECT_GT(agreement.compared, static_cast<uint32_t>(kRaceTics * 9 / 10))
			<< "the client raced most of the minute";
	}
}

} // namespace

} // namespace unity_net_join_display_test
