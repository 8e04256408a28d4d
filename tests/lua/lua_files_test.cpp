/*
 * Checks how add-on scripts open files: shared ones, which wait for the server's result, and local
 * ones, which open at once. The fixture gives each test a temporary folder with one known file, a
 * fresh Lua state and an empty record of sent net commands. A shared request goes in through a
 * script; the test then reads the one-byte result from that record and feeds a result to the net
 * command handler by hand, which runs the script's callback. A request must therefore come before
 * its delivery. The folder path, the server flags and the HUD flag are engine globals that the
 * tests set directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "blua/lauxlib.h"
#include "game/d_main.h"
#include "lua/lua_files.h"
#include "lua/lua_libs.h"
#include "lua/lua_script.h"
#include "net/d_netfil.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "support/engine_states.h"
#include "support/test_world.h"
#include "temp_dir.hpp"
#include "support/sent_netxcmds.h"

namespace unity_lua_lua_files_test
{
using testing::HasSubstr;
using testing::Not;
using yrvo::test::Captured;
using yrvo::test::RunScript;
using Bytes = std::vector<uint8_t>;

// A server (or a client) whose home folder is the test's own.
class SharedFiles : public TestWorld
{
protected:
	TempDir home;
	std::string folder = home.file("luafiles");

	SharedFiles()
	{
		// The engine builds its paths from this global buffer, so the destructor empties it again:
		// the temporary folder goes away with the fixture.
		std::snprintf(luafiledir, sizeof luafiledir, "%s", folder.c_str());
		std::filesystem::create_directories(folder);
		// 11 + 12 = 23 bytes, newlines included; the local file test checks that size and the
		// quota test reads it back.
		std::ofstream(folder + "/shared.txt") << "first line\nsecond line\n";
		for (int i = 0; i < 4; i++)
			std::snprintf(player_names[i], sizeof player_names[i], "racer%d", i);
		LUA_ClearState();
		yrvo::test::ForgetSentNetXCmds();
		yrvo::test::UsePlaying(true); // the server's session runs: its requests begin at once
	}
	~SharedFiles() override { luafiledir[0] = 0; }

	// Payloads come without their command id and in sending order, so back() is the newest one.
	std::vector<Bytes> Sent(netxcmd_t id)
	{
		std::vector<Bytes> sent;
		for (const sentnetxcmd_t &cmd : yrvo::test::SentNetXCmds())
			if (cmd.id == id)
				sent.push_back(cmd.payload);
		return sent;
	}
	// Plays the part of the network: the handler gets a cursor and an end pointer, which are equal
	// for an empty payload. The result is what was printed during the call, the callback's own
	// lines included.
	std::string Deliver(const Bytes &payload, int32_t sender)
	{
		return Captured([&] {
			const uint8_t *p = payload.data();
			Got_LuaFile(&p, payload.data() + payload.size(), sender);
		});
	}
	// The add-on's request: its callback prints the first line and keeps the file.
	std::string Request(const char *name, const char *mode = "r")
	{
		// rawset is needed because a plain assignment to a new global is refused. The kept handle
		// lets a later script see what became of the file after the callback.
		return RunScript(std::string("io.open('") + name + "', '" + mode +
			"', function(f, n) rawset(_G, 'kept', f) print(n .. ':' .. (f and f:read() or 'none')) end)");
	}
};

TEST_F(SharedFiles, TheCallbackRunsWithTheFileWhenTheResultArrives)
{
	// Nothing is printed yet: the callback waits for the result.
	EXPECT_EQ(Request("shared.txt"), "");
	EXPECT_EQ(Sent(XD_LUAFILE), std::vector<Bytes>{{1}}) << "no other machine: the server's result goes out at once";
	EXPECT_EQ(Deliver({1}, serverplayer), "shared.txt:first line\n");
	// The file is open only during the callback. A handle that outlives it reads as closed, and
	// using it is an ordinary Lua error that pcall catches.
	EXPECT_EQ(RunScript("print(io.type(kept), select(2, pcall(kept.read, kept)))"),
		"closed file\nattempt to use a closed file\n");
	EXPECT_EQ(LuaFileTransfer(), nullptr);
	lua_getfield(gL, LUA_REGISTRYINDEX, "file_callback_0");
	EXPECT_TRUE(lua_isnil(gL, -1)) << "the callback is dropped with its request";
	lua_pop(gL, 1);

	// The server could not read it: nil, and no warning.
	Request("missing.txt");
	EXPECT_EQ(Sent(XD_LUAFILE).back(), Bytes{0});
	EXPECT_EQ(Deliver({0}, serverplayer), "missing.txt:none\n");

	// Gone between the transfer and the result: nil with a warning.
	Request("shared.txt");
	std::filesystem::remove(folder + "/shared.txt");
	// The result byte 1 says the file was readable, so here a failed open is unexpected and gets a
	// warning, unlike the byte 0 above.
	const std::string output = Deliver({1}, serverplayer);
	EXPECT_THAT(output, HasSubstr("Can't open file \"" + folder + "/shared.txt\""));
	EXPECT_THAT(output, HasSubstr("shared.txt:none\n"));
	EXPECT_EQ(lua_gettop(gL), 0);

	// A link in the folder leads nowhere: the server tells every machine it could not read it.
	std::ofstream(home.file("secret.txt")) << "secret";
	// The target lies beside the folder, not in it, so following the link would read a file
	// outside.
	std::filesystem::create_symlink(home.file("secret.txt"), folder + "/link.txt");
	Request("link.txt");
	EXPECT_EQ(Sent(XD_LUAFILE).back(), Bytes{0});
	EXPECT_EQ(Deliver({0}, serverplayer), "link.txt:none\n");
}

TEST_F(SharedFiles, RequestsAreServedInOrderAndAnErrorInOneIsAWarning)
{
	RunScript("io.open('shared.txt', 'r', function() error('callback broke') end)");
	Request("shared.txt", "r+");
	// The error ends up as a warning and the failed request still leaves the queue, or the second
	// one would never start.
	EXPECT_THAT(Deliver({1}, serverplayer), HasSubstr("callback broke"));
	EXPECT_NE(LuaFileTransfer(), nullptr);
	EXPECT_EQ(Sent(XD_LUAFILE).size(), 2u) << "the second request starts after the first";
	EXPECT_EQ(Deliver({1}, serverplayer), "shared.txt:first line\n");
	// A path that leaves the folder is refused when asked for, so no transfer is queued.
	EXPECT_THAT(RunScript("io.open('../x.txt', 'r', print)"), HasSubstr("access denied to ../x.txt"));
	EXPECT_EQ(LuaFileTransfer(), nullptr);
}

TEST_F(SharedFiles, AResultFromAnyoneButTheServerGetsTheSenderKicked)
{
	// This machine is the server in slot 0, so results from slots 2 and 3 are forged and it is the
	// one to send the kicks.
	server = true;
	serverplayer = 0;
	Request("shared.txt");
	struct forged_case
	{
		const char *what;
		Bytes payload;
		int32_t sender;
	};
	const forged_case cases[] = {
		{"a player's result", {1}, 3},
		{"a player's failure", {0}, 2},
		{"an empty payload", {}, 3},
	};
	for (const forged_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		// Kicks pile up over the cases, so each case compares with the count before its own
		// delivery.
		const std::size_t kicks = Sent(XD_KICK).size();
		const std::string output = Deliver(c.payload, c.sender);
		EXPECT_THAT(output, HasSubstr("Illegal luafile command received from racer" + std::to_string(c.sender)));
		EXPECT_THAT(output, Not(HasSubstr("first line")));
		ASSERT_EQ(Sent(XD_KICK).size(), kicks + 1);
		EXPECT_EQ(Sent(XD_KICK).back(), (Bytes{uint8_t(c.sender), KICK_MSG_CON_FAIL}));
		EXPECT_NE(LuaFileTransfer(), nullptr) << "the request still waits for the real result";
	}
	// The same from the tic's net commands, as a client's arrives.
	const uint8_t forged[] = {XD_LUAFILE, 1};
	playeringame[3] = 1;
	EXPECT_THAT(Captured([&] {
		// Here the command id comes first in the bytes, because the dispatcher and not the test
		// picks the handler.
		D_AppendTextcmd(gametic, 3, forged, sizeof forged);
		D_ExecuteTextcmds(gametic);
	}),
		HasSubstr("Illegal luafile command received from racer3"));
	EXPECT_EQ(Sent(XD_KICK).back(), (Bytes{3, KICK_MSG_CON_FAIL}));
	EXPECT_EQ(Deliver({1}, 0), "shared.txt:first line\n");

	// With nothing pending the result is illegal too; the server does not kick itself.
	const std::size_t kicks = Sent(XD_KICK).size();
	EXPECT_THAT(Deliver({1}, 3), HasSubstr("Illegal luafile command received from racer3"));
	EXPECT_THAT(Deliver({1}, 0), HasSubstr("Illegal luafile command received from racer0"));
	// Two illegal results but one more kick: the one from slot 3 counts, the one from slot 0 only
	// warns.
	EXPECT_EQ(Sent(XD_KICK).size(), kicks + 1);
}

TEST_F(SharedFiles, LocalFilesStayInTheHomeFolder)
{
	// The missing folder sub is made by the open, and the number is written as text, so the first
	// byte is the digit 4.
	EXPECT_EQ(RunScript("local f = io.openlocal('sub/scores.txt', 'w') f:write(42) f:close()"), "");
	EXPECT_EQ(std::ifstream(folder + "/sub/scores.txt").rdbuf()->sgetc(), '4');
	// The link points above the home folder. The open fails with a message and an error number,
	// and the check after it proves that nothing was created there.
	std::filesystem::create_directory_symlink(home.path().parent_path(), folder + "/up");
	EXPECT_EQ(RunScript("print(select(2, io.openlocal('up/escape.txt', 'w')))"),
		"up/escape.txt: Not a directory\n20\n");
	EXPECT_FALSE(std::filesystem::exists(home.path().parent_path() / "escape.txt"));

	// A shared read pending for the name keeps it closed, whatever its case.
	Request("shared.txt");
	EXPECT_THAT(RunScript("io.openlocal('SHARED.txt', 'w')"),
		HasSubstr("Access denied to SHARED.txt\nFiles can't be opened while being downloaded\n"));
	// Still 23 bytes: the refusal came before mode 'w' could empty the file.
	EXPECT_EQ(std::filesystem::file_size(folder + "/shared.txt"), 23u);

	server = false;
	EXPECT_THAT(RunScript("io.openlocal('save.dat', 'w')"),
		HasSubstr("Clients can only access files stored in luafiles/client/"));
	EXPECT_EQ(RunScript("print(io.type(io.openlocal('client/save.dat', 'w')))"), "file\n");
}

TEST_F(SharedFiles, TheFolderHasAQuota)
{
	{
		std::ofstream big(folder + "/big.dat", std::ios::binary);
		const auto shared = static_cast<std::streamoff>(std::filesystem::file_size(folder + "/shared.txt"));
		// Seeking and writing one byte sets the size without filling the gap: quota - shared - 10
		// + 1, which with the shared file leaves 9 bytes. The inner block closes the stream so the
		// size is final before the script runs.
		big.seekp(kLuaFilesQuota - shared - 10); // 9 bytes of room left
		big.put('x');
	}
	// Nine digits fill the room exactly and the tenth is refused; the nine already written stay.
	EXPECT_EQ(RunScript("local f = io.openlocal('more.txt', 'w') f:write('123456789') "
						"print(select(2, pcall(f.write, f, '0'))) f:close()"),
		"write limit bypassed in file. Changes have been discarded.\n");
	EXPECT_EQ(std::filesystem::file_size(folder + "/more.txt"), 9u);
	// Emptying a file gives its room back.
	EXPECT_EQ(RunScript("local f = io.openlocal('more.txt', 'w') f:write('abcdefghi') f:close()"), "");
}

TEST_F(SharedFiles, HudCodeCannotAskForSharedFiles)
{
	// Set by hand in place of a running HUD hook, and put back because it is a global.
	hud_running = 1;
	EXPECT_THAT(Request("shared.txt"), HasSubstr("HUD rendering code should not call this function!"));
	hud_running = 0;
	EXPECT_EQ(LuaFileTransfer(), nullptr);
}

} // namespace unity_lua_lua_files_test
