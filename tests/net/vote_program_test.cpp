// The map vote between rounds of a hosted game, seen by three machines: a host
// with its bots and two clients, each its own program on 127.0.0.1 with its own
// home and an add-on of four race levels. The host ends the round, every
// machine runs the vote's set-up, ballots and pick, and all three load the same
// next level with equal consistency values.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_vote_program_test
{

namespace
{
using yrvo::netproxy::UdpSocket;
using namespace std::chrono_literals;

// Lines of the program's output that name the level loaded, in order.
std::vector<std::string> LevelsLoaded(const std::string &output)
{
	static const std::regex loaded("Map is now \"([^\"]*)\"");
	std::vector<std::string> levels;
	for (auto it = std::sregex_iterator(output.begin(), output.end(), loaded); it != std::sregex_iterator(); ++it)
		levels.push_back((*it)[1]);
	return levels;
}

// The senders of each run of the net command the debug file names, in order.
std::vector<int32_t> CommandsRun(const std::string &debugfile, const std::string &command)
{
	std::ifstream in(debugfile);
	static const std::regex run(R"(executing x_cmd (\w+) ply (\d+))");
	std::vector<int32_t> senders;
	std::smatch m;
	for (std::string line; std::getline(in, line);)
		if (std::regex_search(line, m, run) && m[1] == command)
			senders.push_back(std::stoi(m[2]));
	return senders;
}

// Reads the output until the line has come twice: the level the vote picked after the one warped to.
bool ReadUntilSecond(int fd, std::string &text, const std::string &line)
{
	if (!ReadUntil(fd, text, line, Scaled(60s)))
		return false;
	std::string later = text.substr(text.find(line) + line.size());
	const bool came = ReadUntil(fd, later, line, Scaled(90s));
	text = text.substr(0, text.find(line) + line.size()) + later;
	return came;
}

TEST(VoteProgram, ThreeMachinesVoteAndLoadTheHostsPick)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir host, first, second;
	const yrvo::fixtures::Bytes addon = yrvo::fixtures::RaceLevelsArchive({"MAP50", "MAP51", "MAP52", "MAP53"});
	for (const TempDir *home : {&host, &first, &second})
	{
		std::filesystem::create_directories(home->path() / "quelvarine");
		yrvo::fixtures::WriteBytes(home->file("quelvarine/levels.pk3"), addon);
	}
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	int hostfd = -1, fd1 = -1, fd2 = -1;
	// The bots' votes are a server cheat. The host ends the round once the clients, joined as spectators, have
	// come into the race; the vote's shortest time-out chooses for the players (no key is pressed here).
	const pid_t hostpid = start_program(
		{Offline({"-server", "-warp", "MAP01", "-nolog", "-nosound", "-home", host.path().string(), "-port", port,
			 "-bindaddr", "127.0.0.1", "-debugfile", "-file", host.file("quelvarine/levels.pk3"), "+bots", "Lv.5",
			 "+cheats", "On", "+botscanvote", "Yes", "+votetime", "10", "+wait", std::to_string(ScaledTics(420)),
			 "+exitlevel"}),
			host.path().string(), ""},
		&hostfd);
	auto client = [&port](const TempDir &home, int *fd) {
		return start_program(
			{Offline({"-nolog", "-nosound", "-home", home.path().string(), "-connect", "127.0.0.1:" + port, "-bindaddr",
				 "127.0.0.1", "-debugfile", "+wait", std::to_string(ScaledTics(245)), "+changeteam", "playing"}),
				home.path().string(), ""},
			fd);
	};
	const pid_t pid1 = client(first, &fd1);
	const pid_t pid2 = client(second, &fd2);

	std::string hosttext, text1, text2;
	const bool hostloaded = ReadUntilSecond(hostfd, hosttext, "Map is now");
	// A client's first line is its join; it waits for the picked level a little longer than the host.
	ReadUntilSecond(fd1, text1, "Map is now");
	ReadUntilSecond(fd2, text2, "Map is now");
	for (const pid_t pid : {pid1, pid2, hostpid})
		kill(pid, SIGTERM);
	ProgramRun run1 = finish_program(pid1, fd1), run2 = finish_program(pid2, fd2);
	ProgramRun hostrun = finish_program(hostpid, hostfd);
	run1.output = text1 + run1.output;
	run2.output = text2 + run2.output;
	hostrun.output = hosttext + hostrun.output;
	ASSERT_TRUE(hostloaded) << hostrun.output;

	const std::vector<std::string> hostlevels = LevelsLoaded(hostrun.output);
	ASSERT_GE(hostlevels.size(), 2u) << hostrun.output;
	EXPECT_EQ(hostlevels[0].substr(0, 5), "MAP01");
	const std::string picked = hostlevels[1];
	const std::string hostdebug = host.path().string() + "/quelvarine/debug0.txt";
	const debugtics_t h = ReadDebugFile(hostdebug);
	EXPECT_FALSE(h.synchfailure) << hostrun.output;
	for (const auto &[home, run] : {std::pair{&host, &hostrun}, std::pair{&first, &run1}, std::pair{&second, &run2}})
	{
		SCOPED_TRACE(run->output);
		ASSERT_TRUE(WIFEXITED(run->status));
		EXPECT_EQ(WEXITSTATUS(run->status), 0);
		const std::string debugfile = home->path().string() + "/quelvarine/debug0.txt";
		EXPECT_EQ(CommandsRun(debugfile, "SETUPVOTE").size(), 1u) << "the vote was set up with this machine in it";
		EXPECT_EQ(CommandsRun(debugfile, "PICKVOTE").size(), 1u);
		// The host sends its own and its bots' ballots; each client sends its player's.
		const std::vector<int32_t> ballots = CommandsRun(debugfile, "MODIFYVOTE");
		EXPECT_GE(std::count(ballots.begin(), ballots.end(), 0), 2) << "the host's and a bot's at least";
		EXPECT_EQ(ballots.size() - std::count(ballots.begin(), ballots.end(), 0), 2u) << "one from each client";
		const std::vector<std::string> levels = LevelsLoaded(run->output);
		ASSERT_FALSE(levels.empty());
		EXPECT_EQ(levels.back(), picked) << "every machine loads the host's pick";
		if (home == &host)
			continue;
		const debugtics_t c = ReadDebugFile(debugfile);
		EXPECT_FALSE(c.synchfailure);
		ASSERT_FALSE(c.sincejoin.empty());
		const ticagreement_t agreement = CompareFrom(h, c, c.sincejoin.begin()->first);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
		EXPECT_GT(agreement.compared, 300u) << "the round, the vote and the next level's start";
	}
}

} // namespace

} // namespace unity_net_vote_program_test
