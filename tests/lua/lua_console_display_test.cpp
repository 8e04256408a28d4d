// An add-on's commands as players meet them on 127.0.0.1: a dedicated server
// hosts MAP01 with the add-on, a windowed client started with the same add-on
// joins (Continue in the add-on box, pressed through the X server) and enters
// the add-on's "hello" and its host command on its console. "hello" runs on
// both machines with the client's name; the host command is refused to the
// client, who is no administrator.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_console_display_test
{
using namespace std::chrono_literals;

constexpr char kCommandsScript[] = R"(
COM_AddCommand('hello', function(p, who)
	print('hello ' .. tostring(who) .. ' from ' .. (p and p.name or 'nobody') .. (netgame and ' online' or ' offline'))
end)
COM_AddCommand('hostonly', function(p) print('host command ran for ' .. (p and p.name or 'nobody')) end, COM_ADMIN)
)";

TEST(ScriptCommandsWindow, AClientsCommandRunsOnBothMachinesAndAHostCommandIsRefusedToIt)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir serverhome, clienthome;
	for (const TempDir *home : {&serverhome, &clienthome})
		write_file(home->file("cmd.lua"), kCommandsScript);
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	ProgramOptions host;
	host.args = Offline(PatientWithSlowClients(
		WithTheClientsClock({"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(), "-port", port,
			"-bindaddr", "127.0.0.1", "-file", serverhome.file("cmd.lua"), "+map MAP01", "+wait 4200", "+quit"})));
	host.home = host.cwd = serverhome.path().string();
	GameProcess server(host);

	// Entered again every three seconds of the client's game: the first ones may come before the join, for as long
	// as a slowed client takes to join. Once joined, the client runs on the server's clock, which a sanitizer build
	// slows by the tests' time scale: its waits stretch with it, and are written unscaled. The client is as patient
	// with a slow server as the server with it.
	std::vector<std::string> args = {"-nolog", "-home", clienthome.path().string(), "-nosound", "-win", "-file",
		clienthome.file("cmd.lua"), "-connect", "127.0.0.1:" + port, "-bindaddr", "127.0.0.1", "+name Tester"};
	for (int i = 0; i < 60; i++)
		args.insert(args.end(), {"+wait 105", "+hello there", "+hostonly"});
	ProgramOptions player;
	player.args = Offline(PatientWithSlowClients(args));
	player.home = player.cwd = clienthome.path().string();
	player.display = true;
	GameProcess client(player);
	const unsigned long window = WaitForWindow(x, client, Scaled(30s));
	ASSERT_NE(window, 0u) << client.output();
	ASSERT_TRUE(ContinueIntoTheServer(x, client, window, Scaled(60s))) << client.output();
	const std::string line = "hello there from Tester online\n";
	const bool both = Waited(
		[&] {
			return server.output().find(line) != std::string::npos && client.output().find(line) != std::string::npos;
		},
		Scaled(40s));
	SCOPED_TRACE("server:\n" + server.output() + "\nclient:\n" + client.output());
	EXPECT_TRUE(both);
	EXPECT_NE(client.output().find("Only the server or a remote admin can use this.\n"), std::string::npos);
	EXPECT_EQ(server.output().find("host command ran"), std::string::npos);
	EXPECT_EQ(client.output().find("host command ran"), std::string::npos);
	x.Close(window);
	EXPECT_TRUE(client.WaitForExit(Scaled(20s)));
}

} // namespace unity_lua_lua_console_display_test
