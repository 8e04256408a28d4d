// A player with a profile of its own, as a host meets it: a dedicated server and a client that joins from the command
// line with "-profile 1", each its own program on 127.0.0.1. The client's key signs the challenge of every level, so
// it stays through the map change, and the host keeps its record under that key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "net/keyed_profile.h"
#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_keyed_program_test
{

namespace
{

TEST(KeyedProgram, AJoinedProfileSignsEveryLevelAndTheHostKeepsItsRecord)
{
	using namespace yrvo::netproxy;
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, clienthome;
	const std::string key = WriteKeyedProfile(clienthome).pretty;
	ASSERT_EQ(key.size(), 64u);
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	TerminalProgram host(DedicatedServerArgs(serverhome, port));
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", 30)) << host.output();

	std::vector<std::string> args = JoiningClientArgs(clienthome, port);
	args.insert(args.end(), {"-profile", "1", "+name", "Keeper"});
	TerminalProgram client(args);
	ASSERT_TRUE(host.WaitFor("renamed to Keeper", 30)) << host.output();
	// The next level's challenge comes 5 seconds in; a player left unsigned goes at 10.
	const std::size_t mark = host.output().size();
	host.Type("map MAP01\n");
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", 30, mark)) << host.output();
	const std::size_t loaded = host.output().size();
	host.Type("wait 420; nodes\n");
	ASSERT_TRUE(host.WaitFor("[QVID-", 30, loaded)) << host.output();
	EXPECT_NE(host.output().find(key.substr(0, 16), loaded), std::string::npos)
		<< "the host lists the client under its key\n"
		<< host.output();
	EXPECT_EQ(host.output().find("Invalid signature"), std::string::npos) << host.output();
	EXPECT_EQ(client.output().find("Signature check failed"), std::string::npos) << client.output();

	client.Type("quit\n");
	EXPECT_TRUE(client.Finish(20)) << client.output();
	host.Type("quit\n");
	EXPECT_TRUE(host.Finish(20)) << host.output();
	const std::filesystem::path stats = serverhome.path() / "quelvarine" / "srvstats.dat";
	ASSERT_TRUE(std::filesystem::exists(stats)) << "the host wrote its statistics";
	EXPECT_GT(std::filesystem::file_size(stats), 32u) << "with a record";
}

} // namespace

} // namespace unity_net_keyed_program_test
