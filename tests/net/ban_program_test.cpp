// A host bans a player from its terminal: a dedicated server on a terminal of
// its own and two clients, each its own program on 127.0.0.1. "ban 1 griefing"
// typed into the server's terminal drops the first client with the reason on
// both clients; the banned client's next join is refused with the ban's text,
// and so is its join after the server restarts and reads its ban file again.
#include <gtest/gtest.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_ban_program_test
{

namespace
{
using Clock = std::chrono::steady_clock;

// The program on a pseudo-terminal: what it prints is read from it, and what is written to it is typed.
class TerminalProgram
{
public:
	explicit TerminalProgram(const std::vector<std::string> &args)
	{
		pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
		if (pid_ != 0)
			return;
		setenv("QUELVARINEWADDIR", YRVO_DATA_DIR, 1);
		unsetenv("DISPLAY");
		unsetenv("WAYLAND_DISPLAY");
		std::vector<char *> argv;
		argv.push_back(const_cast<char *>(YRVO_PROGRAM_PATH));
		for (const std::string &arg : args)
			argv.push_back(const_cast<char *>(arg.c_str()));
		argv.push_back(nullptr);
		execv(YRVO_PROGRAM_PATH, argv.data());
		_exit(127);
	}
	~TerminalProgram()
	{
		if (pid_ > 0 && !exited_)
		{
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
		if (terminal_ >= 0)
			close(terminal_);
	}
	TerminalProgram(const TerminalProgram &) = delete;
	TerminalProgram &operator=(const TerminalProgram &) = delete;

	bool started() const { return pid_ > 0; }
	const std::string &output() const { return output_; }
	void Type(const std::string &text)
	{
		EXPECT_EQ(write(terminal_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	}
	// Reads until the output holds the text (true) or the time is up.
	bool WaitFor(const std::string &text, int seconds)
	{
		const auto until = Clock::now() + std::chrono::seconds(seconds);
		while (output_.find(text) == std::string::npos && Clock::now() < until)
			ReadSome(100);
		return output_.find(text) != std::string::npos;
	}
	// Waits for the program to end by itself; true when it exited with status 0.
	bool Finish(int seconds)
	{
		const auto until = Clock::now() + std::chrono::seconds(seconds);
		int status = 0;
		while (Clock::now() < until)
		{
			ReadSome(100);
			if (waitpid(pid_, &status, WNOHANG) == pid_)
			{
				exited_ = true;
				ReadSome(0);
				return WIFEXITED(status) && WEXITSTATUS(status) == 0;
			}
		}
		return false;
	}

private:
	void ReadSome(int wait_ms)
	{
		pollfd fd{terminal_, POLLIN, 0};
		if (poll(&fd, 1, wait_ms) <= 0)
			return;
		char buffer[4096];
		const ssize_t n = read(terminal_, buffer, sizeof buffer);
		if (n > 0)
			output_.append(buffer, static_cast<std::size_t>(n));
	}

	pid_t pid_ = -1;
	int terminal_ = -1;
	bool exited_ = false;
	std::string output_;
};

std::vector<std::string> Server(const TempDir &home, const std::string &port)
{
	return Offline(
		{"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port, "-bindaddr", "127.0.0.1"});
}

ProgramOptions Client(const TempDir &home, const std::string &port, int tics)
{
	return {Offline({"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + port, "-bindaddr", "127.0.0.1",
				"+wait " + std::to_string(tics), "+quit"}),
		home.path().string(), ""};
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
