// The random seed command across machines: a dedicated server and two clients, each its own program on 127.0.0.1
// and on a terminal of its own. Only the server's player may reseed the shared random streams; a client forging the
// command (its chat line rewritten on the wire into a seed) is not obeyed by any machine, nor dropped: all three run
// it in the same tic and go on with the same consistency values, which hold the streams' seeds.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/d_netxcmd.h"
#include "net/net_program.h"
#include "net/terminal_program.h"
#include "netproxy/netproxy.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_seed_program_test
{

namespace
{
// The forger's chat line with the marker becomes a seed command on the wire.
bool ForgeSeed(yrvo::netproxy::Bytes &bytes)
{
	return ForgeNetCommand(bytes, "forgedseed", {XD_RANDOMSEED, 0x78, 0x56, 0x34, 0x12});
}

TEST(SeedProgram, AClientsSeedIsIgnoredAlikeByEveryMachine)
{
	using namespace yrvo::netproxy;
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, forgerhome, bystanderhome;
	const std::string port = std::to_string(UdpSocket().port()); // free a moment ago
	std::vector<std::string> serverargs = DedicatedServerArgs(serverhome, port);
	serverargs.push_back("-debugfile");
	TerminalProgram host(serverargs);
	ASSERT_TRUE(host.started());
	ASSERT_TRUE(host.WaitFor("Map is now \"MAP01", 30)) << host.output();
	FaultPlan forging;
	forging.rewrite = ForgeSeed;
	UdpProxy proxy(static_cast<uint16_t>(std::stoi(port)), forging, {});

	const auto forger = NamedTerminalClient(forgerhome, std::to_string(proxy.port()), "Forger");
	ASSERT_TRUE(host.WaitFor("renamed to Forger", 30)) << host.output();
	const auto bystander = NamedTerminalClient(bystanderhome, port, "Bystander");
	ASSERT_TRUE(host.WaitFor("renamed to Bystander", 30)) << host.output();
	ASSERT_TRUE(forger->WaitFor("renamed to Bystander", 20)) << forger->output();
	ASSERT_TRUE(bystander->WaitFor("renamed to Bystander", 20)) << bystander->output();

	// One line at a time: the client would send two typed together in one datagram.
	forger->Type("say forgedseed\n");
	for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		 !proxy.Counts(Direction::ToServer).rewritten && std::chrono::steady_clock::now() < until;)
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	ASSERT_GE(proxy.Counts(Direction::ToServer).rewritten, 1u) << "the forged command went on the wire";
	forger->Type("say after the seed\n");
	EXPECT_TRUE(bystander->WaitFor("after the seed", 20)) << bystander->output();
	EXPECT_TRUE(host.WaitFor("after the seed", 20)) << host.output();
	for (TerminalProgram *client : {forger.get(), bystander.get()})
	{
		client->Type("quit\n");
		EXPECT_TRUE(client->Finish(20)) << client->output();
	}
	host.Type("quit\n");
	EXPECT_TRUE(host.Finish(20)) << host.output();
	EXPECT_EQ(host.output().find("Illegal"), std::string::npos) << "ignored without a word\n" << host.output();
	EXPECT_EQ(host.output().find("Forger left the game ("), std::string::npos) << "and nobody is dropped";

	const std::string serverdebug = serverhome.path().string() + "/quelvarine/debug0.txt";
	const debugtics_t s = ReadDebugFile(serverdebug);
	const uint32_t seedtic = TicOfCommand(serverdebug, "RANDOMSEED");
	ASSERT_GT(seedtic, 0u) << "the server ran the seed command";
	for (const TempDir *home : {&forgerhome, &bystanderhome})
	{
		const std::string debug = home->path().string() + "/quelvarine/debug0.txt";
		SCOPED_TRACE(debug);
		EXPECT_EQ(TicOfCommand(debug, "RANDOMSEED"), seedtic);
		const debugtics_t c = ReadDebugFile(debug);
		EXPECT_FALSE(c.synchfailure);
		ASSERT_FALSE(c.consistency.empty());
		const ticagreement_t agreement = CompareFrom(s, c, c.consistency.begin()->first);
		EXPECT_TRUE(agreement.differing.empty()) << agreement.differing.size() << " tics differ";
		EXPECT_GT(c.consistency.rbegin()->first, seedtic) << "tics ran after the seed";
	}
}

} // namespace

} // namespace unity_net_seed_program_test
