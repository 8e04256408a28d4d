// A host bans a player from its terminal: a dedicated server on a terminal of
// its own and two clients, each its own program on 127.0.0.1. "ban 1 griefing"
// typed into the server's terminal drops the first client with the reason on
// both clients; the banned client's next join is refused with the ban's text,
// and so is its join after the server restarts and reads its ban file again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_ban_program_test
{

namespace
{
std::vector<std::string> Server(const TempDir &home, const std::string &port)
{
	return DedicatedServerArgs(home, port);
}

ProgramOptions Client(const TempDir &home, const std::string &port, int tics)
{
	std::vector<std::string> args = JoiningClientArgs(home, port);
	args.insert(args.end(), {"+wait " + std::to_string(tics), "+quit"});
	return {args, home.path().string(), ""};
}

TEST(BanProgram, ABanTypedIntoTheServersTerminalHoldsAcrossARestart)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, first, second;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	auto host = std::make_unique<TerminalProgram>(Server(serverhome, port));
	ASSERT_TRUE(host->started());
	ASSERT_TRUE(host->WaitFor("Map is now \"MAP01", 30)) << host->output();

	int fd1 = -1, fd2 = -1;
	const pid_t pid1 = start_program(Client(first, port, 1050), &fd1);
	ASSERT_TRUE(host->WaitFor("has joined the game (player 1)", 30)) << host->output();
	const pid_t pid2 = start_program(Client(second, port, 1050), &fd2);
	ASSERT_TRUE(host->WaitFor("has joined the game (player 2)", 30)) << host->output();

	host->Type("ban 1 griefing\n");
	EXPECT_TRUE(host->WaitFor("has been banned (griefing)", 20)) << host->output();
	const ProgramRun run1 = finish_program(pid1, fd1);
	const ProgramRun run2 = finish_program(pid2, fd2);
	EXPECT_NE(run1.output.find("has been banned (griefing)"), std::string::npos) << run1.output;
	EXPECT_NE(run1.output.find("Server Disconnected\nYou have been banned\n(griefing)"), std::string::npos)
		<< run1.output;
	EXPECT_NE(run2.output.find("has been banned (griefing)"), std::string::npos) << run2.output;
	EXPECT_EQ(run2.output.find("Server Disconnected"), std::string::npos) << "the other client plays on";

	// The banned client joins again: refused with the ban's text.
	const char *refusal = "You have been banned\nfrom the server\n\nReason:\ngriefing";
	const ProgramRun again = run_program(Client(first, port, 175));
	EXPECT_NE(again.output.find(refusal), std::string::npos) << again.output;

	// The server restarts from its ban file: the ban holds.
	host->Type("quit\n");
	EXPECT_TRUE(host->Finish(20)) << host->output();
	EXPECT_NE(read_file(serverhome.path().string() + "/quelvarine/srvbans.json").find("\"reason\":\"griefing\""),
		std::string::npos);
	host = std::make_unique<TerminalProgram>(Server(serverhome, port));
	ASSERT_TRUE(host->WaitFor("Map is now \"MAP01", 30)) << host->output();
	const ProgramRun restarted = run_program(Client(first, port, 175));
	EXPECT_NE(restarted.output.find(refusal), std::string::npos) << restarted.output;
	host->Type("quit\n");
	EXPECT_TRUE(host->Finish(20)) << host->output();
}

} // namespace

} // namespace unity_net_ban_program_test
