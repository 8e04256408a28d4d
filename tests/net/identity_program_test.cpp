// Who is who, seen by the players of a game of three programs on 127.0.0.1: a dedicated server and two clients. A
// client's rename reaches the other client and the server's list, the other client moves to the spectators, the
// host's "clearscores" and pause run in the same tic on all three, the pause naming the host; every tic after "map"
// carries the same consistency value in the three debug files.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <regex>
#include <string>
#include <vector>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_identity_program_test
{

namespace
{
// The three programs' homes and what each printed.
struct game_t
{
	TempDir server, first, second;
	ProgramRun serverrun, run1, run2;
};

// A dedicated server on a free port of 127.0.0.1 with the arguments, and two clients with their scripts, run to their
// ends; each must end by itself with status 0.
void RunGame(game_t &game, std::vector<std::string> serverargs, const std::vector<std::string> &script1,
	const std::vector<std::string> &script2)
{
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	std::vector<std::string> args = {"-dedicated", "-server", "-nolog", "-home", game.server.path().string(), "-port",
		port, "-bindaddr", "127.0.0.1", "-debugfile"};
	args.insert(args.end(), serverargs.begin(), serverargs.end());
	int serverfd = -1, fd1 = -1, fd2 = -1;
	const pid_t serverpid = start_program({Offline(args), game.server.path().string(), ""}, &serverfd);
	const auto client = [&port](const TempDir &home, const std::vector<std::string> &script, int *fd) {
		std::vector<std::string> clientargs = {"-nolog", "-home", home.path().string(), "-connect", "127.0.0.1:" + port,
			"-bindaddr", "127.0.0.1", "-debugfile"};
		clientargs.insert(clientargs.end(), script.begin(), script.end());
		return start_program({Offline(clientargs), home.path().string(), ""}, fd);
	};
	const pid_t pid1 = client(game.first, script1, &fd1);
	const pid_t pid2 = client(game.second, script2, &fd2);
	game.serverrun = finish_program(serverpid, serverfd);
	game.run1 = finish_program(pid1, fd1);
	game.run2 = finish_program(pid2, fd2);
	for (const ProgramRun *run : {&game.serverrun, &game.run1, &game.run2})
	{
		EXPECT_TRUE(WIFEXITED(run->status) && WEXITSTATUS(run->status) == 0) << run->output;
	}
}

TEST(IdentityProgram, ARenameReachesEveryoneAndTheHostsPauseStopsAllThreeInOneTic)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	game_t game;
	RunGame(game,
		{"+changeteam spectator", "+wait 350", "+map MAP01", "+wait 1225", "+clearscores", "+wait 175", "+pause",
			"+wait 35", "+showtime", "+wait 105", "+showtime", "+wait 35", "+nodes", "+quit"},
		// A client's waits count only once it runs its game, which a loaded machine delays: the server's pause
		// comes well after both clients' commands, and the clients last until the server quits. A client that
		// joins a level already under way watches it (a slow machine's often does): the second asks to play
		// first, so that its later move to the spectators is one.
		{"+wait 700", "+name Zippy", "+wait 1400", "+quit"},
		{"+wait 35", "+changeteam playing", "+wait 865", "+changeteam spectator", "+wait 1200", "+quit"});
	const TempDir &server = game.server, &first = game.first, &second = game.second;
	const ProgramRun &serverrun = game.serverrun, &run1 = game.run1, &run2 = game.run2;
	EXPECT_NE(serverrun.output.find("Unknown command 'changeteam'"), std::string::npos)
		<< "a dedicated server has no player of its own to move";

	// The second client's move to the spectators, on the first client too.
	EXPECT_NE(run1.output.find(" became a spectator.\n"), std::string::npos) << run1.output << "\n=== SECOND\n"
																			 << run2.output << "\n=== SERVER\n"
																			 << serverrun.output;
	// The rename: the other client's chat and the server's list of players.
	EXPECT_NE(run2.output.find(" renamed to Zippy\n"), std::string::npos) << run2.output;
	EXPECT_NE(serverrun.output.find(" Zippy ["), std::string::npos) << serverrun.output;

	const std::string serverdebug = server.path().string() + "/quelvarine/debug0.txt";
	const debugtics_t s = ReadDebugFile(serverdebug);
	ASSERT_GT(s.lastmaptic, 0u);
	EXPECT_FALSE(s.synchfailure);
	const uint32_t pausetic = TicOfCommand(serverdebug, "PAUSE");
	EXPECT_GT(pausetic, s.lastmaptic);
	EXPECT_GT(TicOfCommand(serverdebug, "CLEARSCORES"), s.lastmaptic);
	EXPECT_NE(serverrun.output.find("Game paused by SERVER\n"), std::string::npos) << serverrun.output;
	// The level's clock stood still for the three seconds between the host's two looks.
	const std::regex shown(R"(The current time is ([0-9.]+)\.)");
	std::vector<std::string> times;
	for (std::sregex_iterator at(serverrun.output.begin(), serverrun.output.end(), shown), none; at != none; ++at)
		times.push_back((*at)[1]);
	ASSERT_EQ(times.size(), 2u) << serverrun.output;
	EXPECT_EQ(times[0], times[1]);
	EXPECT_NE(times[0], "0.000000");
	for (const auto &[home, run] : {std::pair{&first, &run1}, std::pair{&second, &run2}})
	{
		SCOPED_TRACE(run->output);
		const std::string debug = home->path().string() + "/quelvarine/debug0.txt";
		EXPECT_NE(run->output.find("Game paused by SERVER\n"), std::string::npos);
		EXPECT_EQ(TicOfCommand(debug, "PAUSE"), pausetic);
		EXPECT_EQ(TicOfCommand(debug, "CLEARSCORES"), TicOfCommand(serverdebug, "CLEARSCORES"));
		// The rename, the last settings sent (each machine joined at its own tic and saw what came after).
		EXPECT_EQ(TicOfCommand(debug, "NAMEANDCOLOR", true), TicOfCommand(serverdebug, "NAMEANDCOLOR", true));
		const debugtics_t c = ReadDebugFile(debug);
		EXPECT_FALSE(c.synchfailure);
		const ticagreement_t agreement = CompareAfterMap(s, c);
		EXPECT_TRUE(agreement.differing.empty())
			<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
		EXPECT_GT(agreement.compared, 700u);
	}
}

// Logins from two clients on 127.0.0.1 to a host with an administrator password: a wrong one is told on the host, the
// right one makes the client an admin; after three wrong ones in a row the host ignores that client's logins, the
// right one included, and the password itself never shows.
TEST(IdentityProgram, ClientsLogInWithTheHostsPasswordWithinThreeGuesses)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	game_t game;
	RunGame(game, {"-password", "hunter2", "+wait 350", "+map MAP01", "+wait 1050", "+quit"},
		{"+wait 700", "+login nothunter", "+wait 70", "+login hunter2", "+wait 350", "+quit"},
		{"+wait 700", "+login a", "+wait 35", "+login b", "+wait 35", "+login c", "+wait 35", "+login hunter2",
			"+wait 350", "+quit"});
	const ProgramRun &serverrun = game.serverrun, &run1 = game.run1, &run2 = game.run2;
	for (const ProgramRun *run : {&serverrun, &run1, &run2})
		EXPECT_EQ(run->output.find("hunter2"), std::string::npos) << run->output;
	EXPECT_NE(run1.output.find("You are now a server administrator.\n"), std::string::npos) << run1.output;
	EXPECT_EQ(run2.output.find("You are now a server administrator.\n"), std::string::npos) << run2.output;
	EXPECT_EQ(CountOf(serverrun.output, " failed.\n"), 4u) << serverrun.output;
	EXPECT_EQ(CountOf(serverrun.output, " passed authentication.\n"), 1u) << serverrun.output;
	EXPECT_EQ(CountOf(serverrun.output, "Ignoring logins from node "), 1u) << serverrun.output;
}

// The host promotes the player in slot 1 and later demotes it: only while it is an admin does its "motd" reach the
// host; the other client's is refused before it leaves, and so is the demoted one's. A client's waits count once it
// runs its game, which a loaded machine delays: the admin's first message has the half minute between the promotion
// and the demotion to arrive in.
TEST(IdentityProgram, APromotedClientSetsTheMessageOfTheDayUntilDemoted)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	game_t game;
	const std::vector<std::string> script = {"+wait 875", "+motd Hello there", "+wait 1050", "+motd Second try",
		"+wait 700", "+quit"};
	RunGame(game,
		{"+wait 350", "+map MAP01", "+wait 350", "+promote 1", "+wait 1050", "+demote 1", "+wait 700", "+quit"}, script,
		script);
	const ProgramRun &serverrun = game.serverrun;
	const ProgramRun *admin = nullptr, *other = nullptr;
	for (const ProgramRun *run : {&game.run1, &game.run2})
		(run->output.find("You are now a server administrator.\n") != std::string::npos ? admin : other) = run;
	ASSERT_NE(admin, nullptr) << game.run1.output << game.run2.output;
	ASSERT_NE(other, nullptr) << "both clients were promoted";
	EXPECT_NE(admin->output.find("You are no longer a server administrator.\n"), std::string::npos) << admin->output;
	EXPECT_EQ(CountOf(admin->output, "Only the server or a remote admin can use this.\n"), 1u) << admin->output;
	EXPECT_EQ(CountOf(other->output, "Only the server or a remote admin can use this.\n"), 2u) << other->output;
	EXPECT_EQ(CountOf(serverrun.output, "Message of the day set.\n"), 1u) << serverrun.output;
	EXPECT_EQ(CountOf(serverrun.output, "Illegal motd change"), 0u) << serverrun.output;
}

} // namespace

} // namespace unity_net_identity_program_test
