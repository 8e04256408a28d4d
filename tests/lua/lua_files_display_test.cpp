// A file the server shares reaches every machine: a dedicated server whose
// home's "luafiles" holds shared.txt runs an add-on script, a windowed client
// on the X display downloads the add-on (Continue in the download box), joins,
// and when the server's "readshared" runs on both, the add-on's callback
// prints the file's first line at the same tic in both outputs.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_files_display_test
{
using namespace std::chrono_literals;

constexpr char kSharedScript[] = "COM_AddCommand('readshared', function()\n"
								 "  io.open('shared.txt', 'r', function(f, name)\n"
								 "    print('read ' .. name .. ' at tic ' .. leveltime .. ': ' .. (f and f:read() or "
								 "'nothing'))\n"
								 "  end)\n"
								 "end)\n";

// The line the callback printed, empty while there is none.
std::string ReadLine(const std::string &output)
{
	std::smatch m;
	static const std::regex line(R"(read shared\.txt at tic \d+: [^\n]*)");
	return std::regex_search(output, m, line) ? m.str() : "";
}

TEST(SharedScriptFiles, TheServersFileReachesTheClientsCallbackAtTheSameTic)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, clienthome;
	const std::string script = serverhome.file("shared.lua");
	write_file(script, kSharedScript);
	std::filesystem::create_directories(serverhome.file("quelvarine/luafiles"));
	write_file(serverhome.file("quelvarine/luafiles/shared.txt"), "the first line\nthe second\n");
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	ProgramOptions host;
	// In a slower build the game's clock runs at the windowed client's pace, and the server's waits with it.
	host.args = WithTheClientsClock(Offline({"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(),
		"-port", port, "-bindaddr", "127.0.0.1", "-file", script, "+wait 700", "+readshared", "+wait 350", "+quit"}));
	host.home = host.cwd = serverhome.path().string();
	ProgramOptions player;
	player.args = Offline({"-nolog", "-home", clienthome.path().string(), "-nosound", "-win", "-connect",
		"127.0.0.1:" + port, "-bindaddr", "127.0.0.1"});
	player.home = player.cwd = clienthome.path().string();
	player.display = true;
	GameProcess server(host);
	GameProcess client(player);

	const unsigned long window = WaitForWindow(x, client, Scaled(30s));
	ASSERT_NE(window, 0u) << client.output();
	std::this_thread::sleep_for(Scaled(3s));
	// Continue: the add-on comes from the server.
	ASSERT_TRUE(ContinueIntoTheServer(x, client, window, Scaled(60s))) << client.output();
	ASSERT_TRUE(server.WaitForExit(Scaled(90s))) << server.output();
	SCOPED_TRACE("server:\n" + server.output() + "\nclient:\n" + client.output());
	const std::string line = ReadLine(server.output());
	EXPECT_NE(line.find(": the first line"), std::string::npos);
	EXPECT_TRUE(Waited([&] { return !ReadLine(client.output()).empty(); }, Scaled(10s)));
	EXPECT_EQ(ReadLine(client.output()), line);
	const std::string copies = clienthome.file("quelvarine/luafiles/client");
	EXPECT_TRUE(!std::filesystem::exists(copies) || std::filesystem::is_empty(copies))
		<< "the client's temporary copy is gone";
	EXPECT_FALSE(std::filesystem::exists(clienthome.file("quelvarine/luafiles/shared.txt")));
	x.Close(window);
	EXPECT_TRUE(client.WaitForExit(Scaled(20s))) << client.output();
}

} // namespace unity_lua_lua_files_display_test
