// A player joins a server that runs an add-on they lack: a dedicated server
// started with "-file" of a script add-on, and two windowed clients on the X
// display, each its own program on 127.0.0.1 with its own home. The first
// client has no copy and reaches the server through a proxy that loses,
// doubles and swaps datagrams; the second has a damaged one in its
// "downloads". Both
// are asked first (the download box waits until Continue is chosen with
// Return), fetch the server's copy into their home's "downloads", load it (its script
// prints on each machine), join and race: holding accelerate moves the view,
// the server lists both players in the game, and the copies equal the
// server's byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "temp_dir.hpp"

namespace unity_net_addon_join_display_test
{

namespace
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using yrvo::fixtures::Bytes;

constexpr char kAddonName[] = "tracks.wad";
constexpr char kScriptLine[] = "the track pack's script runs";
// The clients join the server's first level, then "map" starts the race; later the server lists its nodes again and
// again, so that the test sees both clients in the game however late a loaded machine brought them there. In a slower
// build the game's clock runs at the clients' pace, and the server's script stretches with it.
constexpr int kJoinTics = 700, kRaceTics = 700, kListings = 10, kBetweenListingsTics = 70;
// Holding accelerate changes at least this share of the view's blocks.
constexpr double kViewMoved = 0.3;

// A script and some hundred kilobytes of noise: many fragments, not one.
Bytes TrackPack()
{
	return yrvo::fixtures::WadBuilder()
		.Lump("LUA_PACK", std::string("print(\"") + kScriptLine + "\")\n")
		.Lump("PACKDATA", yrvo::fixtures::Noise(300000, 7))
		.Build();
}

ProgramOptions ServerOptions(const TempDir &home, const std::string &addon, const std::string &port)
{
	std::vector<std::string> args = {"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port,
		"-bindaddr", "127.0.0.1", "-file", addon, "+wait " + std::to_string(kJoinTics), "+map MAP01",
		"+wait " + std::to_string(kRaceTics)};
	for (int i = 0; i < kListings; i++)
		args.insert(args.end(), {"+numnodes", "+wait " + std::to_string(kBetweenListingsTics)});
	args.push_back("+quit");
	ProgramOptions options;
	options.args = PatientWithSlowClients(WithTheClientsClock(Offline(args)));
	options.home = home.path().string();
	options.cwd = home.path().string();
	return options;
}

ProgramOptions ClientOptions(const TempDir &home, const std::string &port)
{
	ProgramOptions options;
	options.args = Offline({"-nolog", "-home", home.path().string(), "-nosound", "-win", "-connect",
		"127.0.0.1:" + port, "-bindaddr", "127.0.0.1"});
	options.home = home.path().string();
	options.cwd = home.path().string();
	options.display = true;
	return options;
}

std::string DownloadedCopy(const TempDir &home)
{
	return home.file(std::string("quelvarine/addons/downloads/") + kAddonName);
}

bool Downloading(GameProcess &client)
{
	return client.output().find("Downloading ") != std::string::npos;
}

// The client's window shows the download box: nothing comes until the player chooses Continue with Return.
void ChooseContinue(XSession &x, GameProcess &client)
{
	const unsigned long window = WaitForWindow(x, client, Scaled(30s));
	ASSERT_NE(window, 0u) << client.output();
	std::this_thread::sleep_for(Scaled(3s));
	KeepFrameIn(YRVO_PLAYTEST_DIR, x.Capture(window), "download-box.png");
	ASSERT_FALSE(Downloading(client)) << "the download began before the player was asked\n" << client.output();
	ASSERT_TRUE(Waited(
		[&] {
			x.Focus(window);
			x.Tap("Return");
			return Waited([&] { return Downloading(client); }, 1s);
		},
		Scaled(60s)))
		<< "Continue did not start the download\n"
		<< client.output();
}

// Back to Menu in the download box ends the attempt: nothing is fetched and the program goes on.
TEST(PlayersJoinAServerWithAnAddon, BackToMenuInTheDownloadBoxEndsTheAttempt)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, clienthome;
	const std::string addon = serverhome.file(kAddonName);
	yrvo::fixtures::WriteBytes(addon, TrackPack());
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	GameProcess server(ServerOptions(serverhome, addon, port));
	GameProcess client(ClientOptions(clienthome, port));
	const unsigned long window = WaitForWindow(x, client, Scaled(30s));
	ASSERT_NE(window, 0u) << client.output();
	std::this_thread::sleep_for(Scaled(3s));
	const bool aborted = Waited(
		[&] {
			x.Focus(window);
			x.Tap("Escape");
			return Waited(
				[&] { return client.output().find("Network game synchronization aborted.") != std::string::npos; }, 1s);
		},
		Scaled(30s));
	EXPECT_TRUE(aborted) << client.output();
	EXPECT_FALSE(Downloading(client)) << client.output();
	EXPECT_FALSE(std::filesystem::exists(DownloadedCopy(clienthome)));
	EXPECT_TRUE(client.Running()) << "the program ends with the attempt";
	x.Close(window);
	EXPECT_TRUE(client.WaitForExit(Scaled(20s))) << client.output();
	EXPECT_EQ(client.ExitCode(), 0) << client.output();
}

TEST(PlayersJoinAServerWithAnAddon, TheyDownloadItLoadItAndRace)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, freshhome, damagedhome;
	const Bytes pack = TrackPack();
	const std::string addon = serverhome.file(kAddonName);
	yrvo::fixtures::WriteBytes(addon, pack);
	std::filesystem::create_directories(std::filesystem::path(DownloadedCopy(damagedhome)).parent_path());
	Bytes damaged = pack;
	damaged[damaged.size() / 2] ^= 0xFF;
	yrvo::fixtures::WriteBytes(DownloadedCopy(damagedhome), damaged);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	yrvo::netproxy::FaultPlan lossy;
	lossy.loss = 5;
	lossy.duplicate = 3;
	lossy.swap = 3;
	yrvo::netproxy::UdpProxy proxy(static_cast<uint16_t>(std::stoi(port)), lossy, lossy);

	GameProcess server(ServerOptions(serverhome, addon, port));
	GameProcess fresh(ClientOptions(freshhome, std::to_string(proxy.port())));
	GameProcess mended(ClientOptions(damagedhome, port));
	for (GameProcess *client : {&fresh, &mended})
		ChooseContinue(x, *client);
	for (const auto &[joiner, home] : {std::pair{&fresh, &freshhome}, std::pair{&mended, &damagedhome}})
	{
		GameProcess *const client = joiner; // a lambda may not capture a structured binding before clang 16
		SCOPED_TRACE(client->output() + "\nserver:\n" + server.output());
		ASSERT_TRUE(Waited([&] { return client->output().find("Join accepted") != std::string::npos; }, Scaled(60s)))
			<< "the client did not join";
		const std::string &output = client->output();
		const std::size_t downloaded = output.find("Downloading " + DownloadedCopy(*home) + "...(done)");
		const std::size_t loaded = output.find(kScriptLine), joined = output.find("Join accepted");
		EXPECT_NE(downloaded, std::string::npos) << "the add-on did not come from the server";
		EXPECT_NE(loaded, std::string::npos) << "the add-on's script did not run on the client";
		EXPECT_LT(downloaded, loaded);
		EXPECT_LT(loaded, joined) << "the add-on loads before the join";
	}

	const unsigned long window = WaitForWindow(x, fresh, Scaled(30s));
	ASSERT_NE(window, 0u) << fresh.output();
	// The race: once "map" has run, holding accelerate moves the view.
	ASSERT_TRUE(Waited([&] { return fresh.output().find("Map is now \"MAP01") != std::string::npos; }, Scaled(60s)))
		<< fresh.output();
	bool moved = false;
	for (int attempt = 0; attempt < 8 && !moved; attempt++)
	{
		x.Focus(window);
		const RgbFrame before = x.Capture(window);
		x.KeyDown("a");
		std::this_thread::sleep_for(Scaled(1500ms));
		const RgbFrame after = x.Capture(window);
		x.KeyUp("a");
		moved = !before.empty() && !after.empty() && 1.0 - MatchingShare(before, after) >= kViewMoved;
	}
	EXPECT_TRUE(moved) << "holding accelerate never moved the client's view";

	EXPECT_TRUE(Waited([&] { return server.output().find("Ingame:    2\n") != std::string::npos; }, Scaled(60s)))
		<< "the server never listed both clients in the game\n"
		<< server.output() << "\nfirst client:\n"
		<< fresh.output() << "\nsecond client:\n"
		<< mended.output();
	for (GameProcess *client : {&fresh, &mended})
	{
		if (const unsigned long w = x.FindWindow(client->pid()))
			x.Close(w);
		EXPECT_TRUE(client->WaitForExit(Scaled(20s))) << "closing the window did not end the client";
		EXPECT_EQ(client->ExitCode(), 0) << client->output();
	}
	ASSERT_TRUE(server.WaitForExit(Scaled(30s))) << server.output();
	EXPECT_EQ(server.ExitCode(), 0) << server.output();
	for (const TempDir *home : {&freshhome, &damagedhome})
		EXPECT_EQ(yrvo::fixtures::ReadBytes(DownloadedCopy(*home)), pack) << "the downloaded copy is the server's";
	using yrvo::netproxy::Direction;
	EXPECT_GT(proxy.Counts(Direction::ToClient).dropped + proxy.Counts(Direction::ToServer).dropped, 0u)
		<< "the wire lost datagrams";
}

} // namespace

} // namespace unity_net_addon_join_display_test
