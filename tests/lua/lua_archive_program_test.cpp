// The scripts' state as a host and an add-on author meet it on 127.0.0.1: a
// dedicated server races MAP01 with bots under score.lua (fields on every
// player and a NetVars counter) for 20 seconds before a client started with
// the same add-on joins. The server's "showscore" runs on both machines at the
// same tic and prints the same values there, and both keep the same
// consistency values from the client's first tic on.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_archive_program_test
{
namespace
{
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

TEST(ScriptStateProgram, AJoiningClientGetsTheServersFieldsAndNetVars)
{
	using namespace std::chrono_literals;
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir server, client;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	for (const TempDir *home : {&server, &client})
		write_file(home->file("score.lua"), kScoreScript);
	int serverfd = -1, clientfd = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", server.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "-file", server.file("score.lua"), "+bots", "5", "+map MAP01", "+wait 1400",
			 "+showscore"}),
			server.path().string(), ""},
		&serverfd);
	std::this_thread::sleep_for(20s); // the race runs before anyone joins
	const pid_t clientpid = start_program(
		{Offline({"-nolog", "-home", client.path().string(), "-connect", "127.0.0.1:" + port, "-bindaddr", "127.0.0.1",
			 "-debugfile", "-file", client.file("score.lua"), "+wait 1200", "+quit"}),
			client.path().string(), ""},
		&clientfd);
	const ProgramRun clientrun = finish_program(clientpid, clientfd);
	kill(serverpid, SIGTERM);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	SCOPED_TRACE("server:\n" + serverrun.output + "\nclient:\n" + clientrun.output);
	ASSERT_TRUE(WIFEXITED(clientrun.status));
	EXPECT_EQ(WEXITSTATUS(clientrun.status), 0);
	const std::string line = ScoreLine(serverrun.output);
	ASSERT_FALSE(line.empty());
	EXPECT_EQ(ScoreLine(clientrun.output), line);
	EXPECT_EQ(line.find("=nil"), std::string::npos) << "every player has its fields";

	const debugtics_t s = ReadDebugFile(server.file("quelvarine/debug0.txt"));
	const debugtics_t c = ReadDebugFile(client.file("quelvarine/debug0.txt"));
	EXPECT_FALSE(s.synchfailure);
	EXPECT_FALSE(c.synchfailure);
	ASSERT_FALSE(c.consistency.empty());
	const ticagreement_t agreement = CompareFrom(s, c, c.consistency.begin()->first);
	EXPECT_TRUE(agreement.differing.empty())
		<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
	EXPECT_GT(agreement.compared, 300u);
}
} // namespace
} // namespace unity_lua_lua_archive_program_test
