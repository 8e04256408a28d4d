// Chat between machines: a dedicated server and two clients, each its own
// program on 127.0.0.1. Once the clients have joined, what one of them says
// shows in the other's log and the server's with the speaker's name; what the
// host says from its console reaches both clients; a "/me" line is shown as
// an action.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_hud_chat_program_test
{

namespace
{

// The lines of the text that hold every piece, in that order within the line.
bool HasLineWith(const std::string &text, const std::vector<std::string> &pieces)
{
	std::size_t start = 0;
	while (start < text.size())
	{
		std::size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(start, end - start);
		std::size_t at = 0;
		bool all = true;
		for (const std::string &piece : pieces)
		{
			at = line.find(piece, at);
			if (at == std::string::npos)
			{
				all = false;
				break;
			}
			at += piece.size();
		}
		if (all)
			return true;
		start = end + 1;
	}
	return false;
}

TEST(ChatProgram, WhatOnePlayerSaysShowsOnTheOtherMachines)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, firsthome, secondhome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	int serverfd = -1, fd1 = -1, fd2 = -1;
	const pid_t serverpid = start_program(
		{Offline({"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(), "-port", port, "-bindaddr",
			 "127.0.0.1", "+wait 350", "+map MAP01", "+wait 700", "+say the host speaks", "+wait 700", "+quit"}),
			serverhome.path().string(), ""},
		&serverfd);
	const auto client = [&port](const TempDir &home, const std::vector<std::string> &script, int *fd) {
		std::vector<std::string> args = {"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + port,
			"-bindaddr", "127.0.0.1", "+name"};
		args.insert(args.end(), script.begin(), script.end());
		return start_program({Offline(args), home.path().string(), ""}, fd);
	};
	const pid_t pid1 = client(firsthome,
		{"Talker", "+wait 700", "+say hello from the first", "+wait 140", "+say /me waves", "+wait 1050", "+quit"},
		&fd1);
	const pid_t pid2 = client(secondhome, {"Hearer", "+wait 1900", "+quit"}, &fd2);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	const ProgramRun first = finish_program(pid1, fd1), second = finish_program(pid2, fd2);
	for (const ProgramRun *run : {&serverrun, &first, &second})
		EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0) << run->output;

	for (const ProgramRun *run : {&second, &serverrun})
	{
		EXPECT_TRUE(HasLineWith(run->output, {"Talker", "hello from the first"})) << run->output;
		EXPECT_TRUE(HasLineWith(run->output, {"Talker", "waves"})) << run->output;
	}
	for (const ProgramRun *run : {&first, &second})
		EXPECT_TRUE(HasLineWith(run->output, {"the host speaks"})) << run->output;
	EXPECT_FALSE(HasLineWith(second.output, {"/me waves"})) << "the action is shown as one, not as typed";
}

} // namespace

} // namespace unity_hud_chat_program_test
