// A program of a network test on a pseudo-terminal of its own: what it prints is read from it as it comes, and what
// the test writes to it is typed into its console, so that a test answers what the program shows.
#pragma once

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
#include <thread>
#include <vector>

#include "net/net_program.h"
#include "temp_dir.hpp"

// The program with the arguments, on the data set the tests generate, without a display.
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
	pid_t pid() const { return pid_; }
	const std::string &output() const { return output_; }
	void Type(const std::string &text)
	{
		EXPECT_EQ(write(terminal_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	}
	// Reads until the output from the offset on holds the text (true) or the time is up.
	bool WaitFor(const std::string &text, int seconds, std::size_t from = 0)
	{
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		while (!Holds(text, from) && std::chrono::steady_clock::now() < until)
			ReadSome(100);
		return Holds(text, from);
	}
	// Reads what the program has printed so far, so that a program printing much never waits on a full terminal.
	void Drain()
	{
		while (ReadSome(0))
		{
		}
	}
	// Waits for the program to end by itself; true when it exited with status 0.
	bool Finish(int seconds)
	{
		const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
		int status = 0;
		while (std::chrono::steady_clock::now() < until)
		{
			ReadSome(100);
			if (waitpid(pid_, &status, WNOHANG) == pid_)
			{
				exited_ = true;
				while (ReadSome(0))
				{
				}
				return WIFEXITED(status) && WEXITSTATUS(status) == 0;
			}
		}
		return false;
	}

private:
	bool Holds(const std::string &text, std::size_t from) const
	{
		return from <= output_.size() && output_.find(text, from) != std::string::npos;
	}
	// Whether some output came within the wait.
	bool ReadSome(int wait_ms)
	{
		pollfd fd{terminal_, POLLIN, 0};
		if (poll(&fd, 1, wait_ms) <= 0)
			return false;
		char buffer[4096];
		const ssize_t n = read(terminal_, buffer, sizeof buffer);
		if (n > 0)
			output_.append(buffer, static_cast<std::size_t>(n));
		return n > 0;
	}

	pid_t pid_ = -1;
	int terminal_ = -1;
	bool exited_ = false;
	std::string output_;
};

// WaitFor on the program, with the others' output read meanwhile (each second), so that none of them stalls.
inline bool WaitForDraining(TerminalProgram &program, const std::string &text, int seconds, std::size_t from,
	const std::vector<TerminalProgram *> &others)
{
	for (int second = 0; second < seconds; second++)
	{
		if (program.WaitFor(text, 1, from))
			return true;
		for (TerminalProgram *other : others)
			other->Drain();
	}
	return program.WaitFor(text, 0, from);
}

// A headless client of the home on a terminal, joining 127.0.0.1:port under the name and writing its tics to its
// debug file.
inline std::unique_ptr<TerminalProgram> NamedTerminalClient(const TempDir &home, const std::string &port,
	const std::string &name)
{
	std::vector<std::string> args = JoiningClientArgs(home, port);
	args.insert(args.end(), {"-debugfile", "+name", name});
	return std::make_unique<TerminalProgram>(args);
}

// A dedicated server of the home on a terminal, hosting on the port of 127.0.0.1 and writing its tics to its debug
// file. *loaded tells whether it has started its first level.
inline std::unique_ptr<TerminalProgram> DebuggedTerminalServer(const TempDir &home, const std::string &port,
	bool *loaded)
{
	std::vector<std::string> args = DedicatedServerArgs(home, port);
	args.push_back("-debugfile");
	auto host = std::make_unique<TerminalProgram>(args);
	*loaded = host->started() && host->WaitFor("Map is now \"MAP01", 30);
	return host;
}

// Every client of the homes ran the host's tics from its first one on, each with the host's consistency values and
// none of them out of step.
inline void ExpectClientsRanTheHostsTics(const TempDir &hosthome, const std::vector<const TempDir *> &clienthomes)
{
	const debugtics_t s = ReadDebugFile(hosthome.path().string() + "/quelvarine/debug0.txt");
	EXPECT_FALSE(s.synchfailure);
	for (const TempDir *home : clienthomes)
	{
		SCOPED_TRACE(home->path().string());
		const debugtics_t c = ReadDebugFile(home->path().string() + "/quelvarine/debug0.txt");
		EXPECT_FALSE(c.synchfailure);
		ASSERT_FALSE(c.consistency.empty());
		const ticagreement_t agreement = CompareFrom(s, c, c.consistency.begin()->first);
		EXPECT_TRUE(agreement.differing.empty()) << agreement.differing.size() << " tics differ";
		EXPECT_GT(agreement.compared, 0u);
	}
}

// A wait of the given seconds stretched by the time scale, in whole seconds.
inline int ScaledSeconds(int seconds)
{
	return static_cast<int>(
		std::chrono::duration_cast<std::chrono::seconds>(Scaled(std::chrono::seconds(seconds))).count());
}

// Reads the programs' output (so that none stalls) until the program's has
// shown the line count times after the offset.
inline bool WaitForCount(TerminalProgram &program, const std::string &line, std::size_t count, std::size_t from,
	int seconds, const std::vector<TerminalProgram *> &others)
{
	auto came = [&] {
		return CountOf(program.output().substr(std::min(from, program.output().size())), line) >= count;
	};
	const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
	while (!came() && std::chrono::steady_clock::now() < until)
	{
		program.Drain();
		for (TerminalProgram *other : others)
			other->Drain();
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return came();
}
