// The scripts' state as a host and an add-on author meet it on 127.0.0.1: a
// dedicated server hosts MAP01 with bots under score.lua (fields on every
// player and a NetVars counter); 20 seconds later a windowed client started
// with the same add-on joins (Continue in the add-on box, pressed through the
// X server). The server's "showscore" runs on both machines at the same tic
// and prints the same values there, and both keep the same consistency values
// from the client's first tic on.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_archive_display_test
{
using namespace std::chrono_literals;

constexpr char kScoreScript[] = R"(
rawset(_G, 'counter', 0)
addHook('NetVars', function(save) rawset(_G, 'counter', save(counter)) end)
addHook('ThinkFrame', function() rawset(_G, 'counter', counter + 1) end)
addHook('PlayerThink', function(p)
	p.points = (p.points or 0) + leveltime % 7
	p.history = p.history or {first = leveltime}
end)
COM_AddCommand('showscore', function()
	local line = 'score at tic ' .. leveltime .. ': counter ' .. counter
	for p in players.iterate do
		line = line .. ' ' .. #p .. '=' .. tostring(p.points) .. '/' .. tostring(p.history and p.history.first)
	end
	print(line)
end)
)";

// The line showscore printed, empty while there is none.
std::string ScoreLine(const std::string &output)
{
	std::smatch m;
	static const std::regex line(R"(score at tic \d+: counter \d+[^\n]*)");
	return std::regex_search(output, m, line) ? m.str() : "";
}

TEST(ScriptStateWindow, AJoiningClientGetsTheServersFieldsAndNetVars)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, clienthome;
	for (const TempDir *home : {&serverhome, &clienthome})
		write_file(home->file("score.lua"), kScoreScript);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	ProgramOptions host;
	host.args = PatientWithSlowClients(
		WithTheClientsClock(Offline({"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(), "-port",
			port, "-bindaddr", "127.0.0.1", "-debugfile", "-file", serverhome.file("score.lua"), "+bots", "5",
			"+cheats", "On", "+numlaps", "99", "+map MAP01", "+wait 1400", "+showscore", "+wait 350", "+quit"})));
	host.home = host.cwd = serverhome.path().string();
	GameProcess server(host);
	// The server hosts alone first; its "showscore" waits as long as the windowed client may take to join, and it
	// quits once that client has had time to reach the command's tic. In a slower build the game's clock runs at that
	// client's pace, and the waits with it. The race's 99 laps outlast it: the bots never end the round it joined.
	std::this_thread::sleep_for(20s);

	ProgramOptions player;
	player.args = Offline({"-nolog", "-home", clienthome.path().string(), "-nosound", "-win", "-debugfile", "-file",
		clienthome.file("score.lua"), "-connect", "127.0.0.1:" + port, "-bindaddr", "127.0.0.1"});
	player.home = player.cwd = clienthome.path().string();
	player.display = true;
	GameProcess client(player);
	const unsigned long window = WaitForWindow(x, client, Scaled(30s));
	ASSERT_NE(window, 0u) << client.output();
	std::this_thread::sleep_for(Scaled(3s));
	ASSERT_TRUE(ContinueIntoTheServer(x, client, window, Scaled(60s))) << client.output();
	ASSERT_TRUE(server.WaitForExit(Scaled(120s))) << server.output();
	SCOPED_TRACE("server:\n" + server.output() + "\nclient:\n" + client.output());
	const std::string line = ScoreLine(server.output());
	ASSERT_FALSE(line.empty());
	const std::regex scored(R"( \d+=\d+/\d+)");
	EXPECT_GE(std::distance(std::sregex_iterator(line.begin(), line.end(), scored), std::sregex_iterator()), 8)
		<< "the bots and the client have their fields";
	EXPECT_TRUE(Waited([&] { return !ScoreLine(client.output()).empty(); }, Scaled(10s)));
	EXPECT_EQ(ScoreLine(client.output()), line);
	x.Close(window);
	EXPECT_TRUE(client.WaitForExit(Scaled(20s))) << client.output();

	const debugtics_t s = ReadDebugFile(serverhome.file("quelvarine/debug0.txt"));
	const debugtics_t c = ReadDebugFile(clienthome.file("quelvarine/debug0.txt"));
	EXPECT_FALSE(s.synchfailure);
	EXPECT_FALSE(c.synchfailure);
	ASSERT_FALSE(c.consistency.empty());
	const ticagreement_t agreement = CompareFrom(s, c, c.consistency.begin()->first);
	EXPECT_TRUE(agreement.differing.empty())
		<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
	EXPECT_GT(agreement.compared, 300u);
}

} // namespace unity_lua_lua_archive_display_test
