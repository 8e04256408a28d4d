// Script files as an add-on author meets them: a dedicated server saving a
// score in its home's "luafiles" and refusing a path out of it; and as a host
// meets a cheat, a client forging the server's answer to a shared file's
// request is kicked while the others play on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_files_program_test
{
using testing::HasSubstr;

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

// A start-up add-on asks for a file while it loads, before the game has a session; a command asks again later.
TEST(ScriptFilesProgram, AStartUpScriptsSharedFileArrivesAndALaterOneToo)
{
	TempDir home;
	std::filesystem::create_directories(home.file("quelvarine/luafiles"));
	write_file(home.file("quelvarine/luafiles/greeting.txt"), "hello from the file");
	const std::string script = home.file("greet.lua");
	write_file(script,
		"local function show(label) return function(f, name)\n"
		"  print(label .. ' ' .. name .. ': ' .. (f and f:read('*a') or 'nothing'))\n"
		"end end\n"
		"io.open('greeting.txt', 'r', show('at start-up'))\n"
		"COM_AddCommand('greetagain', function() io.open('greeting.txt', 'r', show('later')) end)\n");
	const ProgramRun run = run_program(
		{Offline({"-dedicated", "-nolog", "-home", home.path().string(), "-bindaddr", "127.0.0.1", "-file", script,
			 "+map", "MAP01", "+wait 5", "+greetagain", "+wait 5", "+quit"}),
			home.path().string(), ""});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t first = run.output.find("at start-up greeting.txt: hello from the file\n");
	const std::size_t later = run.output.find("later greeting.txt: hello from the file\n");
	EXPECT_NE(first, std::string::npos) << run.output;
	EXPECT_NE(later, std::string::npos) << run.output;
	EXPECT_LT(first, later);
}

// The forger's chat line with the marker becomes the shared file's result command ("readable") on the wire: what a
// client forging the answer only the server may give would send.
bool ForgeLuaFileResult(yrvo::netproxy::Bytes &bytes)
{
	return ForgeNetCommand(bytes, "forgedresult", {XD_LUAFILE, 1});
}

TEST(ScriptFilesProgram, AClientForgingTheServersFileResultIsKickedAndTheOthersPlayOn)
{
	using namespace yrvo::netproxy;
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, forgerhome, bystanderhome;
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	FaultPlan forging;
	forging.rewrite = ForgeLuaFileResult;
	UdpProxy proxy(static_cast<uint16_t>(std::stoi(port)), forging, {});

	int serverfd = -1, forgerfd = -1, bystanderfd = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "+map MAP01", "+wait 1050", "+numnodes", "+quit"}),
			serverhome.path().string(), ""},
		&serverfd);
	const auto client = [](const TempDir &home, const std::string &to, std::vector<std::string> commands, int *fd) {
		std::vector<std::string> args = {"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + to,
			"-bindaddr", "127.0.0.1", "-debugfile"};
		args.insert(args.end(), commands.begin(), commands.end());
		return start_program({Offline(args), home.path().string(), ""}, fd);
	};
	// Said twice: on a slow machine the first may come before the join has finished.
	const pid_t forgerpid = client(forgerhome, std::to_string(proxy.port()),
		{"+name Forger", "+wait 350", "+say forgedresult", "+wait 175", "+say forgedresult", "+wait 175", "+quit"},
		&forgerfd);
	const pid_t bystanderpid = client(bystanderhome, port, {"+name Bystander", "+wait 1200", "+quit"}, &bystanderfd);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	const ProgramRun forgerrun = finish_program(forgerpid, forgerfd);
	const ProgramRun bystanderrun = finish_program(bystanderpid, bystanderfd);
	SCOPED_TRACE(
		"server:\n" + serverrun.output + "\nforger:\n" + forgerrun.output + "\nbystander:\n" + bystanderrun.output);
	for (const ProgramRun *run : {&serverrun, &forgerrun, &bystanderrun})
		ASSERT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0);
	EXPECT_GE(proxy.Counts(Direction::ToServer).rewritten, 1u) << "the forged command went on the wire";
	EXPECT_THAT(serverrun.output, HasSubstr("Illegal luafile command received from Forger"));
	EXPECT_THAT(serverrun.output, HasSubstr("Forger left the game (Synch failure)"));
	EXPECT_THAT(serverrun.output, HasSubstr("Ingame:    1\n")) << "the bystander is still in the game";
	EXPECT_THAT(forgerrun.output, HasSubstr("Server closed connection\n(Synch failure)"));
	EXPECT_THAT(bystanderrun.output, HasSubstr("Forger left the game (Synch failure)"));

	// The bystander ran the same tics as the server before the kick and after it.
	const debugtics_t s = ReadDebugFile(serverhome.path().string() + "/quelvarine/debug0.txt");
	const debugtics_t c = ReadDebugFile(bystanderhome.path().string() + "/quelvarine/debug0.txt");
	EXPECT_FALSE(c.synchfailure); // the server's file names the forger's kick so
	ASSERT_FALSE(c.consistency.empty());
	const ticagreement_t agreement = CompareFrom(s, c, c.consistency.begin()->first);
	EXPECT_TRUE(agreement.differing.empty()) << agreement.differing.size() << " tics differ";
	EXPECT_GT(agreement.compared, 600u);
}

} // namespace unity_lua_lua_files_program_test
