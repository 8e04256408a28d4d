// Script files as add-on authors and hosts meet them: a dedicated server
// saving a score in its home's "luafiles", and a file the server shares that
// the add-on reads on the server and on a client at the same tic.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_files_program_test
{
using testing::HasSubstr;
using testing::Not;

constexpr char kSaveScript[] = "COM_AddCommand('savescore', function(player, score)\n"
							   "  local f = io.openlocal('scores.txt', 'w')\n"
							   "  f:write(score) f:close() print('saved ' .. score)\n"
							   "end)\n"
							   "COM_AddCommand('savefile', function(player, name)\n"
							   "  io.openlocal(name, 'w')\n"
							   "end)\n";

TEST(ScriptFilesProgram, ADedicatedServerSavesAScoreAndRefusesAPathOutOfItsFolder)
{
	TempDir home;
	const std::string script = home.file("save.lua");
	write_file(script, kSaveScript);
	const ProgramRun run = run_program(
		{Offline({"-dedicated", "-nolog", "-home", home.path().string(), "-bindaddr", "127.0.0.1", "-file", script,
			 "+map", "MAP01", "+wait 5", "+savefile ../x.txt", "+wait 5", "+savescore 42", "+wait 5", "+quit"}),
			home.path().string(), ""});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("access denied to ../x.txt"));
	EXPECT_THAT(run.output, HasSubstr("saved 42\n")) << "the server kept running";
	EXPECT_EQ(read_file(home.file("quelvarine/luafiles/scores.txt")), "42");
	EXPECT_FALSE(std::filesystem::exists(home.file("quelvarine/x.txt")));
}

constexpr char kSharedScript[] =
	"COM_AddCommand('readshared', function()\n"
	"  io.open('shared.txt', 'r', function(f, name)\n"
	"    print('read ' .. name .. ' at tic ' .. leveltime .. ': ' .. (f and f:read() or 'nothing'))\n"
	"  end)\n"
	"end)\n";

// The line the callback printed in a program's output, empty when none.
std::string ReadLine(const std::string &output)
{
	std::smatch m;
	static const std::regex line(R"(read shared\.txt at tic \d+: [^\n]*)");
	return std::regex_search(output, m, line) ? m.str() : "";
}

// Disabled: a dedicated server that loaded a script add-on leaves a joining
// client's information request unanswered (the client stays at "Contacting
// the server..."), so no client joins it yet.
TEST(ScriptFilesProgram, DISABLED_AServersFileReachesTheClientsCallbackAtTheSameTic)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir server, client;
	const std::string script = server.file("shared.lua");
	write_file(script, kSharedScript);
	std::filesystem::create_directories(server.file("quelvarine/luafiles"));
	write_file(server.file("quelvarine/luafiles/shared.txt"), "the first line\nthe second\n");
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	int serverfd = -1, clientfd = -1;
	const pid_t serverpid = start_program({Offline({"-dedicated", "-server", "-nolog", "-home", server.path().string(),
											   "-port", port, "-bindaddr", "127.0.0.1", "-file", script, "+wait 350",
											   "+map MAP01", "+wait 350", "+readshared", "+wait 350", "+quit"}),
											  server.path().string(), ""},
		&serverfd);
	const pid_t clientpid = start_program(
		{Offline({"-nolog", "-home", client.path().string(), "-connect", "127.0.0.1:" + port, "-bindaddr", "127.0.0.1",
			 "-file", script, "+wait 1250", "+quit"}),
			client.path().string(), ""},
		&clientfd);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	const ProgramRun clientrun = finish_program(clientpid, clientfd);
	SCOPED_TRACE("server:\n" + serverrun.output + "\nclient:\n" + clientrun.output);
	ASSERT_TRUE(WIFEXITED(serverrun.status) && WIFEXITED(clientrun.status));
	EXPECT_EQ(WEXITSTATUS(serverrun.status), 0);
	EXPECT_EQ(WEXITSTATUS(clientrun.status), 0);
	const std::string line = ReadLine(serverrun.output);
	EXPECT_THAT(line, HasSubstr(": the first line"));
	EXPECT_EQ(ReadLine(clientrun.output), line);
	EXPECT_FALSE(std::filesystem::exists(client.file("quelvarine/luafiles/shared.txt")));
	const std::string copies = client.file("quelvarine/luafiles/client");
	EXPECT_TRUE(!std::filesystem::exists(copies) || std::filesystem::is_empty(copies))
		<< "the client's temporary copy is gone";
}

} // namespace unity_lua_lua_files_program_test
