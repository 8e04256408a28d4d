// A skip vote as the players meet it: a dedicated server and two windowed clients on the X display, each its own
// program on 127.0.0.1 with its own home. The first player calls the vote at the console, the second holds the vote
// button through the X server; with both votes in, the level ends in the same tic on all three machines, and the
// server's statistics file holds both players' keys.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "game/d_main.h"
#include "game/g_input.h"
#include "game/game_process.h"
#include "game/k_profiles.h"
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
		"-bindaddr", "127.0.0.1", "-debugfile", "+wait " + std::to_string(ScaledTics(525)), "+map MAP01"});
	options.home = home.path().string();
	return options;
}

std::string DebugFile(const TempDir &home)
{
	return home.file("quelvarine/debug0.txt");
}

// The players' keys in the statistics file, each with its count of matches; empty when the file does not read.
std::vector<std::pair<std::string, uint32_t>> StatsRecords(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
	constexpr std::size_t kPreamble = 42 + 1 + 4, kRecord = 44;
	std::vector<std::pair<std::string, uint32_t>> records;
	if (bytes.size() < kPreamble)
		return records;
	const auto le32 = [&bytes](std::size_t at) {
		uint32_t value = 0;
		for (int i = 3; i >= 0; i--)
			value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
		return value;
	};
	const uint32_t count = le32(43);
	for (uint32_t i = 0; i < count && kPreamble + (i + 1) * kRecord <= bytes.size(); i++)
	{
		const std::size_t at = kPreamble + i * kRecord;
		records.emplace_back(bytes.substr(at, 32), le32(at + 40));
	}
	return records;
}

// A keyed profile with the default bindings in the home's profile file, made as the profile menu makes a new one; the
// test program's own profile list is emptied again after.
void GiveAKeyedProfile(const TempDir &home)
{
	char saved[sizeof yrvohome];
	std::memcpy(saved, yrvohome, sizeof saved);
	std::filesystem::create_directories(home.path() / "quelvarine");
	std::snprintf(yrvohome, sizeof yrvohome, "%s", home.file("quelvarine").c_str());
	G_DefineDefaultControls(); // the new profile's bindings
	PR_LoadProfiles();
	PR_InitNewProfile();
	PR_SaveProfiles();
	PR_LoadProfiles();
	EXPECT_TRUE(numprofiles == 2 && !PR_IsKeyGuest(profilesList[1]->publickey)) << "DIAG no keyed profile";
	PR_ResetProfiles();
	std::memcpy(yrvohome, saved, sizeof yrvohome);
}

// A windowed client that signs in with its home's first keyed profile.
ProgramOptions KeyedClientOptions(const TempDir &home, const std::string &port)
{
	GiveAKeyedProfile(home);
	ProgramOptions options = WindowedClientOptions(home, port);
	options.args.insert(options.args.begin(), {"-profile", "1"});
	return options;
}

// Types a console line as a person at the keyboard would, the console opened before and closed after.
void TypeAtTheConsole(XSession &x, const std::string &line)
{
	x.Tap("grave");
	std::this_thread::sleep_for(Scaled(300ms));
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

TEST(PlayersMeetAVote, TwoPlayersSkipTheLevelTogetherAndTheServerKeepsTheirKeys)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, firsthome, secondhome;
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
	const auto ranMap = [](const TempDir &home) { return ReadDebugFile(DebugFile(home)).lastmaptic > 0; };
	for (const TempDir *home : {&firsthome, &secondhome})
		ASSERT_TRUE(Waited([&] { return ranMap(*home); }, Scaled(40s)))
			<< "a client never started the server's MAP01\nserver:\n"
			<< server.output() << "\nfirst:\n"
			<< first.output() << "\nsecond:\n"
			<< second.output();
	std::this_thread::sleep_for(Scaled(1s)); // the level's first frames

	// The first player calls the skip vote; the second holds the vote button until the vote counts them.
	x.Focus(windows[0]);
	TypeAtTheConsole(x, " zvote_call rtv"); // the key after the console opens may be lost: a space
	const auto serverRan = [&](const std::string &command) {
		std::ifstream in(DebugFile(serverhome));
		const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
		return text.find("x_cmd " + command + " ") != std::string::npos;
	};
	ASSERT_TRUE(Waited([&] { return serverRan("CALLZVOTE"); }, Scaled(10s))) << first.output();
	// A first press opens the vote box and counts for nothing; a fresh press held for a second votes.
	x.Focus(windows[1]);
	bool voted = false;
	for (const auto end = std::chrono::steady_clock::now() + Scaled(20s);
		 !voted && std::chrono::steady_clock::now() < end;)
	{
		x.KeyDown("z");
		voted = Waited([&] { return serverRan("SETZVOTE"); }, Scaled(2s));
		x.KeyUp("z");
		std::this_thread::sleep_for(Scaled(200ms));
	}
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

	// Both players' keys, one record each; the level ended before either finished a lap, which counts no match.
	const auto records = StatsRecords(serverhome.file("quelvarine/srvstats.dat"));
	ASSERT_EQ(records.size(), 2u) << "DIAG stats "
								  << std::filesystem::exists(serverhome.file("quelvarine/srvstats.dat")) << " profile "
								  << std::filesystem::exists(firsthome.file("quelvarine/quelprofiles.prf")) << "\n"
								  << first.output();
	EXPECT_NE(records[0].first, records[1].first);
	for (const auto &[key, matches] : records)
	{
		EXPECT_NE(key, std::string(32, '\0')) << "a guest's key was kept";
		EXPECT_EQ(matches, 0u);
	}
}

} // namespace

} // namespace unity_net_zvote_display_test
