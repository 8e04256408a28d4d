// A dedicated server lists itself with a master server double on 127.0.0.1,
// updates its listing when it is renamed and takes it off when it quits; a
// second program's "listserv" prints it meanwhile.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/cvar_table.h"
#include "net/ms_double.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_net_mserv_program_test
{
namespace
{
using Clock = std::chrono::steady_clock;

// Waits until the double has logged text, for at most the seconds given.
bool Logged(const yrvo::test::MasterServerDouble &ms, const std::string &text, int seconds)
{
	for (const auto until = Clock::now() + std::chrono::seconds(seconds); Clock::now() < until;)
	{
		if (ms.Requests().find(text) != std::string::npos)
			return true;
		std::this_thread::sleep_for(std::chrono::milliseconds(100));
	}
	return false;
}

TEST(MasterServerProgram, AnAdvertisedServerIsListedRenamedAndRemoved)
{
	yrvo::test::MasterServerDouble ms;
	ASSERT_FALSE(ms.base().empty()) << "the master server double did not start";
	TempDir home, browserhome;
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago
	int output = -1;
	const pid_t host = start_program(
		{{"-dedicated", "-server", "-nolog", "-home", home.path().string(), "-port", port, "-bindaddr", "127.0.0.1",
			 "+masterserver " + ms.base(), "+advertise On", "+wait 70", "+servername Renamed", "+wait 350", "+quit"},
			home.path().string(), ""},
		&output);
	ASSERT_GT(host, 0);
	EXPECT_TRUE(Logged(ms, "POST /games/Quelvarine/4/servers/register?v=2.2 port=" + port + "&contact=", 20))
		<< ms.Requests();
	EXPECT_TRUE(Logged(ms, "/update?v=2.2 title=Renamed", 20)) << ms.Requests();

	const ProgramRun browser = run_program(
		{{"-dedicated", "-nolog", "-home", browserhome.path().string(), "-port", "0", "-bindaddr", "127.0.0.1",
			 "+masterserver " + ms.base(), "+listserv", "+wait 70", "+quit"},
			browserhome.path().string(), ""});
	EXPECT_NE(browser.output.find("127.0.0.1 " + port + " Renamed"), std::string::npos) << browser.output;

	const ProgramRun run = finish_program(host, output);
	ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
	EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
	EXPECT_NE(run.output.find("Master server registration successful."), std::string::npos) << run.output;
	EXPECT_NE(ms.Requests().find("/servers/tok1/unlist?v=2.2"), std::string::npos) << ms.Requests();
	// Each request names where it goes: neither program ever asked the built-in master server.
	for (const std::string &output : {run.output, browser.output})
	{
		EXPECT_NE(output.find("HMS: connecting '" + ms.base()), std::string::npos) << output;
		EXPECT_EQ(output.find(std::string("HMS: connecting '") + cv_masterserver.defaultvalue), std::string::npos)
			<< output;
	}
}
} // namespace
} // namespace unity_net_mserv_program_test
