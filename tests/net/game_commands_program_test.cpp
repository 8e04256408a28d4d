// A host's commands during a running game, seen by the players: a dedicated server and two clients, each its own
// program on 127.0.0.1 with its own home. The server's scheduled task queues rounds and its "addfile" loads a fixture
// add-on on both clients, which keep racing the same tics.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>

#include <string>
#include <utility>

#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_game_commands_program_test
{

namespace
{
using yrvo::netproxy::UdpSocket;

TEST(GameCommandsProgram, AScheduledQueueAndAnAddfileReachBothClients)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir server, first, second;
	yrvo::fixtures::LevelPk3 extra;
	extra.map = "MAP09";
	const yrvo::fixtures::Bytes addon = extra.Build();
	for (const TempDir *home : {&server, &first, &second})
	{
		std::filesystem::create_directories(home->path() / "quelvarine");
		yrvo::fixtures::WriteBytes(home->file("quelvarine/extra.pk3"), addon);
	}
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	int serverfd = -1, fd1 = -1, fd2 = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", server.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "+wait 350", "+map MAP01", "+wait 350", "+schedule_add", "5", "queuemap MAP01",
			 "+wait 420", "+addfile", server.file("quelvarine/extra.pk3")}),
			server.path().string(), ""},
		&serverfd);
	auto client = [&port](const TempDir &home, int *fd) {
		return start_program({Offline({"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + port,
								  "-bindaddr", "127.0.0.1", "-debugfile", "+wait 1500", "+quit"}),
								 home.path().string(), ""},
			fd);
	};
	const pid_t pid1 = client(first, &fd1);
	const pid_t pid2 = client(second, &fd2);
	// A task's command runs once the command buffer is empty: the server waits for nothing after "addfile" and
	// hosts until the clients have quit.
	const ProgramRun run1 = finish_program(pid1, fd1);
	const ProgramRun run2 = finish_program(pid2, fd2);
	kill(serverpid, SIGTERM);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	for (const ProgramRun *run : {&serverrun, &run1, &run2})
	{
		ASSERT_TRUE(WIFEXITED(run->status)) << run->output;
		EXPECT_EQ(WEXITSTATUS(run->status), 0) << run->output;
	}
	EXPECT_NE(serverrun.output.find("5 seconds elapsed, running \"queuemap MAP01\"."), std::string::npos)
		<< serverrun.output;
	EXPECT_NE(serverrun.output.find("queuemap: A map was added to the round queue (pos. 2)"), std::string::npos)
		<< serverrun.output;

	const debugtics_t s = ReadDebugFile(server.path().string() + "/quelvarine/debug0.txt");
	EXPECT_FALSE(s.synchfailure) << serverrun.output;
	for (const auto &[home, run] : {std::pair{&first, &run1}, std::pair{&second, &run2}})
	{
		SCOPED_TRACE(run->output);
		EXPECT_NE(run->output.find("extra.pk3 (9 lumps)"), std::string::npos);
		EXPECT_EQ(run->output.find("Server Connection Failure"), std::string::npos);
		const debugtics_t c = ReadDebugFile(home->path().string() + "/quelvarine/debug0.txt");
		EXPECT_FALSE(c.synchfailure);
		ASSERT_FALSE(c.consistency.empty());
		// From the client's first tic: the queue's commands (MAPQUEUE) would pass for later map changes.
		const ticagreement_t agreement = CompareFrom(s, c, c.consistency.begin()->first);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
		EXPECT_GT(agreement.compared, 900u) << "the clients raced past the add-on's arrival";
	}
}

} // namespace

} // namespace unity_net_game_commands_program_test
