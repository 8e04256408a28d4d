// Admins as a host and the players meet them: a dedicated server and clients, each its own program on 127.0.0.1 and
// on a terminal of its own. The host promotes the first client; a player who joins after that knows it for an admin
// (its pause stops that machine too), and the host takes the admin's message of the day. The admin leaves, and the
// player who joins into its slot next is told the message and is no admin: its own "motd" is refused on its machine
// and never reaches the host. Every client runs the host's tics.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_admin_program_test
{

namespace
{
TEST(AdminProgram, AnAdminsRightsLeaveWithItAndTheNextPlayerInItsSlotHasNone)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, keeperhome, watcherhome, newcomerhome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	bool loaded = false;
	const auto hostprogram = DebuggedTerminalServer(serverhome, port, &loaded);
	TerminalProgram &host = *hostprogram;
	ASSERT_TRUE(loaded) << host.output();

	const auto keeper = NamedTerminalClient(keeperhome, port, "Keeper");
	ASSERT_TRUE(host.WaitFor("has joined the game (player 1)", 30)) << host.output();
	ASSERT_TRUE(host.WaitFor("renamed to Keeper", 20)) << host.output();
	ASSERT_TRUE(keeper->WaitFor("renamed to Keeper", 20)) << keeper->output();
	host.Type("promote 1\n");
	ASSERT_TRUE(keeper->WaitFor("You are now a server administrator.", 20)) << keeper->output();

	// A player joining now learns who the admins are with the game's state.
	const auto watcher = NamedTerminalClient(watcherhome, port, "Watcher");
	ASSERT_TRUE(host.WaitFor("renamed to Watcher", 30)) << host.output();
	ASSERT_TRUE(watcher->WaitFor("renamed to Watcher", 20)) << watcher->output();
	keeper->Type("pause\n");
	EXPECT_TRUE(watcher->WaitFor("Game paused by Keeper", 20)) << watcher->output();
	EXPECT_TRUE(host.WaitFor("Game paused by Keeper", 20)) << host.output();
	keeper->Type("pause\n");
	EXPECT_TRUE(watcher->WaitFor("Game unpaused by Keeper", 20)) << watcher->output();
	keeper->Type("motd Welcome back\n");
	ASSERT_TRUE(host.WaitFor("Message of the day set.", 20)) << host.output();
	keeper->Type("quit\n");
	EXPECT_TRUE(keeper->Finish(20)) << keeper->output();
	ASSERT_TRUE(host.WaitFor("Keeper left the game", 20)) << host.output();

	const std::size_t sincenewcomer = host.output().size();
	const auto newcomer = NamedTerminalClient(newcomerhome, port, "Newcomer");
	ASSERT_TRUE(host.WaitFor("has joined the game (player 1)", 30, sincenewcomer)) << host.output();
	ASSERT_TRUE(newcomer->WaitFor("renamed to Newcomer", 20)) << newcomer->output();
	EXPECT_TRUE(newcomer->WaitFor("Welcome back", 20)) << "the host's message of the day\n" << newcomer->output();
	newcomer->Type("motd Mine now\n");
	EXPECT_TRUE(newcomer->WaitFor("Only the server or a remote admin can use this.", 20)) << newcomer->output();
	newcomer->Type("quit\n");
	EXPECT_TRUE(newcomer->Finish(20)) << newcomer->output();
	ASSERT_TRUE(host.WaitFor("Newcomer left the game", 20, sincenewcomer)) << host.output();
	watcher->Type("quit\n");
	EXPECT_TRUE(watcher->Finish(20)) << watcher->output();
	host.Type("quit\n");
	EXPECT_TRUE(host.Finish(20)) << host.output();

	EXPECT_EQ(CountOf(host.output(), "Message of the day set."), 1u) << host.output();
	EXPECT_EQ(CountOf(host.output(), "Illegal motd change"), 0u) << "the newcomer's machine sent nothing";
	EXPECT_EQ(newcomer->output().find("You are now a server administrator."), std::string::npos);
	EXPECT_EQ(CountOf(host.output(), "Illegal"), 0u) << host.output();
	EXPECT_EQ(CountOf(watcher->output(), "Illegal"), 0u) << watcher->output();

	// The clients that stayed to the end agree with the host on every tic they ran.
	ExpectClientsRanTheHostsTics(serverhome, {&watcherhome, &newcomerhome});
}

} // namespace

} // namespace unity_net_admin_program_test
