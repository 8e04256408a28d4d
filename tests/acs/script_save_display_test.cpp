// Map scripts as a player who joins a level in progress meets them: a
// dedicated server on 127.0.0.1 runs an add-on whose level-start script logs
// the tic, the player count and a random number every 35 tics; a client in a
// window, fetching the add-on from the server, joins in the middle of the level and
// logs the server's lines from its join on, its tics' consistency values
// those of the server. Where the scripts fill arrays until the game state no
// longer fits, the joiner is refused with the server's message and the server
// plays on.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "acsasm/acsasm.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "temp_dir.hpp"

namespace unity_acs_script_save_display_test
{

namespace
{

using namespace std::chrono_literals;

// The strings the log lines are made of, then a level-start script logging every 35 tics.
const char *const kLogger = "string \"tic \"\nstring \" players \"\nstring \" random \"\n"
							"script 1 type 1\nloop:\n beginprint\n pushnumber 0\n printstring\n timer\n printnumber\n"
							" pushnumber 1\n printstring\n playercount\n printnumber\n pushnumber 2\n printstring\n"
							" pushnumber 0\n pushnumber 99999\n random\n printnumber\n endlog\n delaydirect 35\n"
							" goto loop\n";
// A second level-start script that waits 5 seconds of play, then fills a global array with 200,000 elements
// (some 1.4 MB of state) and logs it.
const char *const kFiller =
	"string \"filled\"\nscript 2 type 1\n delaydirect 175\n pushnumber 0\n assignscriptvar 0\n"
	"fill:\n pushscriptvar 0\n pushscriptvar 0\n pushnumber 7\n multiply\n pushnumber 1\n add\n"
	" assignglobalarray 0\n incscriptvar 0\n pushscriptvar 0\n pushnumber 200000\n lt\n ifgoto fill\n"
	" beginprint\n pushnumber 3\n printstring\n endlog\n terminate\n";
// The server's tics: the client joins some seconds into the level, then they play on.
constexpr int kServerTics = 1400;

std::string Addon(const TempDir &home, const std::string &scripts)
{
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP01";
	level.extras = false;
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.maplumps.push_back({"BEHAVIOR", yrvo::acsasm::Assemble(scripts)});
	const std::string path = home.file("logger.pk3");
	yrvo::fixtures::WriteBytes(path, level.Build());
	return path;
}

ProgramOptions ServerOptions(const TempDir &home, const std::string &addon, const std::string &port)
{
	ProgramOptions options;
	// On the slowed client's clock: a windowed client that loads for longer than the tic ring holds is dropped.
	options.args = WithTheClientsClock(
		Offline({"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port, "-bindaddr",
			"127.0.0.1", "-debugfile", "-file", addon, "+wait " + std::to_string(kServerTics), "+quit"}));
	options.home = home.path().string();
	return options;
}

// The client fetches the add-on from the server once the player chooses Continue in the download box.
void ChooseContinue(XSession &x, GameProcess &client, unsigned long window)
{
	std::this_thread::sleep_for(Scaled(3s));
	const bool downloading = Waited(
		[&] {
			x.Focus(window);
			x.Tap("Return");
			return Waited([&] { return client.output().find("Downloading ") != std::string::npos; }, 1s);
		},
		Scaled(60s));
	ASSERT_TRUE(downloading) << "Continue did not start the download\n" << client.output();
}

struct LogLine
{
	uint32_t tic;
	std::string text;
};

// The script's lines in a program's output, in order.
std::vector<LogLine> ScriptLines(const std::string &output)
{
	std::vector<LogLine> lines;
	// The lines stand next to each other: each match takes its own leading newline only.
	static const std::regex line(R"(\ntic (\d+) players (\d+) random (\d+)(?=\n))");
	for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
		lines.push_back({static_cast<uint32_t>(std::stoul((*it)[1])), (*it)[0].str()});
	return lines;
}

// Every line the client logged up to the server's last one is one the server logged; how many were compared. (A
// server that quits may lose its last buffered lines.)
std::size_t ExpectTheServersLines(const std::vector<LogLine> &served, const std::vector<LogLine> &seen)
{
	std::set<std::string> servedText;
	std::string all;
	for (const LogLine &line : served)
	{
		servedText.insert(line.text);
		all += line.text.substr(1) + "\n";
	}
	std::size_t compared = 0;
	for (const LogLine &line : seen)
		if (!served.empty() && line.tic <= served.back().tic)
		{
			compared++;
			EXPECT_TRUE(servedText.count(line.text))
				<< "the client logged what the server did not:" << line.text << "the server's:\n"
				<< all;
		}
	return compared;
}

} // namespace

TEST(AJoinerMeetsRunningScripts, ItLogsTheServersLinesFromItsJoinOnInStep)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, clienthome;
	const std::string addon = Addon(serverhome, kLogger);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	GameProcess server(ServerOptions(serverhome, addon, port));
	// The level runs, its script in its delay, before the client comes.
	ASSERT_TRUE(Waited([&] { return !ScriptLines(server.output()).empty(); }, Scaled(60s))) << server.output();
	std::this_thread::sleep_for(Scaled(2s));
	GameProcess client(WindowedClientOptions(clienthome, port));
	const unsigned long window = WaitForWindow(x, client, Scaled(30s));
	ASSERT_NE(window, 0u) << client.output();
	ChooseContinue(x, client, window);
	ASSERT_TRUE(Waited([&] { return client.output().find("Join accepted") != std::string::npos; }, Scaled(60s)))
		<< client.output() << "\nserver:\n"
		<< server.output();
	ASSERT_TRUE(Waited([&] { return ScriptLines(client.output()).size() >= 4; }, Scaled(60s)))
		<< client.output() << "\nserver:\n"
		<< server.output();
	x.Close(window);
	EXPECT_TRUE(client.WaitForExit(Scaled(20s))) << "closing the window did not end the client";
	EXPECT_EQ(client.ExitCode(), 0) << client.output();
	ASSERT_TRUE(server.WaitForExit(Scaled(90s))) << server.output();
	EXPECT_EQ(server.ExitCode(), 0) << server.output();

	const std::vector<LogLine> served = ScriptLines(server.output()), seen = ScriptLines(client.output());
	SCOPED_TRACE(client.output() + "\nserver:\n" + server.output());
	ASSERT_GE(seen.size(), 4u);
	EXPECT_GT(seen.front().tic, served.front().tic) << "the client joined a level in progress";
	EXPECT_GE(ExpectTheServersLines(served, seen), 3u);
	EXPECT_NE(seen.back().text.find(" players 1 "), std::string::npos) << "the joiner counts as a player";

	const debugtics_t s = ReadDebugFile(serverhome.file("quelvarine/debug0.txt"));
	const debugtics_t c = ReadDebugFile(clienthome.file("quelvarine/debug0.txt"));
	EXPECT_FALSE(s.synchfailure);
	EXPECT_FALSE(c.synchfailure);
	ASSERT_FALSE(c.consistency.empty());
	const ticagreement_t agreement = CompareFrom(s, c, c.consistency.begin()->first);
	EXPECT_TRUE(agreement.differing.empty())
		<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
	EXPECT_GT(agreement.compared, 3u * 35u) << "the client played the tics of its lines";
}

// A first player joins while the state is small; once the scripts have filled their array a second one is refused,
// and the server and the first player play on.
TEST(AJoinerMeetsRunningScripts, AGameStateTooLargeRefusesTheJoinerAndTheServerPlaysOn)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, firsthome, secondhome;
	const std::string addon = Addon(serverhome, std::string(kLogger) + kFiller);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	GameProcess server(ServerOptions(serverhome, addon, port));
	ASSERT_TRUE(Waited([&] { return !ScriptLines(server.output()).empty(); }, Scaled(60s))) << server.output();
	GameProcess first(WindowedClientOptions(firsthome, port));
	const unsigned long firstWindow = WaitForWindow(x, first, Scaled(30s));
	ASSERT_NE(firstWindow, 0u) << first.output();
	ChooseContinue(x, first, firstWindow);
	ASSERT_TRUE(Waited([&] { return server.output().find("\nfilled\n") != std::string::npos; }, Scaled(60s)))
		<< first.output() << "\nserver:\n"
		<< server.output();

	GameProcess second(WindowedClientOptions(secondhome, port));
	const unsigned long secondWindow = WaitForWindow(x, second, Scaled(30s));
	ASSERT_NE(secondWindow, 0u) << second.output();
	ChooseContinue(x, second, secondWindow);
	ASSERT_TRUE(Waited([&] { return second.output().find("Reason:\nSavegame buffer overrun") != std::string::npos; },
		Scaled(60s)))
		<< second.output() << "\nserver:\n"
		<< server.output();
	EXPECT_NE(server.output().find("ACS_Archive: out of room for the script state"), std::string::npos)
		<< server.output();
	const std::size_t linesBefore = ScriptLines(server.output()).size();
	ASSERT_TRUE(Waited([&] { return ScriptLines(server.output()).size() >= linesBefore + 2; }, Scaled(60s)))
		<< "the server stopped after refusing the joiner\n"
		<< server.output();
	EXPECT_NE(ScriptLines(server.output()).back().text.find(" players 1 "), std::string::npos)
		<< "the first player plays on";
	EXPECT_TRUE(second.Running()) << "the refused client goes on to its menus";
	for (const auto &[game, window] : {std::pair{&first, firstWindow}, std::pair{&second, secondWindow}})
	{
		x.Close(window);
		EXPECT_TRUE(game->WaitForExit(Scaled(20s))) << game->output();
	}
	ASSERT_TRUE(server.WaitForExit(Scaled(90s))) << server.output();
	EXPECT_EQ(server.ExitCode(), 0) << server.output();
	const std::vector<LogLine> served = ScriptLines(server.output()), seen = ScriptLines(first.output());
	EXPECT_GE(ExpectTheServersLines(served, seen), 2u);
}

} // namespace unity_acs_script_save_display_test
