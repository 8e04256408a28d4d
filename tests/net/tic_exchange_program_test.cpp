// The tic runner seen in the program: a dedicated server with "-debugfile"
// writes the consistency value of every tic it ran to debug0.txt in its home;
// with nobody joined it idles from the round's start.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>

#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_tic_exchange_program_test
{

namespace
{

TEST(TicExchangeProgram, ADedicatedServerWritesTheConsistencyOfEveryTicItRunsToItsDebugFile)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir home;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	const ProgramRun run = run_program({Offline({"-dedicated", "-home", home.path().string(), "-nolog", "-port", port,
											"-bindaddr", "127.0.0.1", "-debugfile", "+wait 350", "+quit"}),
		home.path().string(), ""});
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;

	const std::string path = home.file("quelvarine/debug0.txt");
	const debugtics_t tics = ReadDebugFile(path);
	ASSERT_FALSE(tics.consistency.empty()) << read_file(path).substr(0, 2000);
	const uint32_t first = tics.consistency.begin()->first, last = tics.consistency.rbegin()->first;
	EXPECT_EQ(first, 1u) << "the lines start after the first tic";
	EXPECT_EQ(tics.consistency.size(), last - first + 1u) << "a tic without its consistency line";
	EXPECT_EQ(tics.consistency.size(), CountOf(read_file(path), "============ Running tic "))
		<< "each tic run writes its line";
	// Nobody joined: the round starts and the server idles at once, as a dedicated server does.
	EXPECT_NE(run.output.find("DEDICATED: No nodes at round start, idling...\n"), std::string::npos) << run.output;
}

} // namespace

} // namespace unity_net_tic_exchange_program_test
