// A host whose add-on loaded at start-up, with a network variable of its own:
// a dedicated server given the add-on with "-file" (its script registers the
// variable before the game registers its own settings) and a headless client
// on 127.0.0.1 that fetches the add-on while it joins, after its own start-up.
// The client then holds the host's value of every built-in network variable and
// of the add-on's, and both machines race the level in step.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "console/command.h"
#include "fixtures/archive_builder.h"
#include "net/net_program.h"
#include "netproxy/netproxy.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_net_addon_netvar_program_test
{

namespace
{
// The host's values: the add-on's variable and some built-in ones away from their defaults.
const std::map<std::string, std::string> kHostValues = {{"pack_laps", "7"}, {"banana", "Off"}, {"votetime", "25"},
	{"antigrief", "45"}, {"shout_name", "HOST"}, {"allowexitlevel", "Yes"}};

// A console file that prints every network variable the game declares, and the add-on's.
std::string DumpFile()
{
	std::string lines = "pack_laps\n";
	for (const consvar_t *var = consvar_vars; var; var = var->next)
		if ((var->flags & CV_NETVAR) && !(var->flags & (CV_ADDEDBYLUA | CV_NOSHOWHELP)))
			lines += std::string(var->name) + "\n";
	return lines;
}

// The values that a run of the dump file printed, by name.
std::map<std::string, std::string> DumpedValues(const std::string &output)
{
	std::map<std::string, std::string> values;
	static const std::regex line("\"([^\"]+)\" is \"([^\"]*)\" default is \"[^\"]*\"");
	for (std::sregex_iterator it(output.begin(), output.end(), line), end; it != end; ++it)
		values[(*it)[1]] = (*it)[2];
	return values;
}
} // namespace

TEST(AddonNetVarProgram, AJoinerHoldsTheSettingsOfAHostWhoseAddOnLoadedAtStartUp)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	TempDir serverhome, clienthome;
	const std::string addon = serverhome.file("laps.wad");
	yrvo::fixtures::WriteBytes(addon,
		yrvo::fixtures::WadBuilder()
			.Lump("LUA_LAPS",
				"CV_RegisterVar({name = 'pack_laps', defaultvalue = '3', flags = CV_NETVAR, "
				"PossibleValue = CV_Unsigned})\n")
			.Build());
	const std::string dump = serverhome.file("dump.cfg");
	write_file(dump, DumpFile());
	const std::string port = std::to_string(yrvo::netproxy::UdpSocket().port()); // free a moment ago

	std::vector<std::string> serverargs = {"-dedicated", "-server", "-nolog", "-home", serverhome.path().string(),
		"-port", port, "-bindaddr", "127.0.0.1", "-debugfile", "-file", addon};
	for (const auto &[name, value] : kHostValues)
		serverargs.insert(serverargs.end(), {"+" + name, value});
	// The host stays well past the joiner's look at its settings: a joiner that has left holds its own again.
	serverargs.insert(serverargs.end(), {"+wait 350", "+map MAP01", "+wait 1050", "+exec " + dump, "+quit"});
	int serverfd = -1, clientfd = -1;
	const pid_t serverpid = start_program({Offline(serverargs), serverhome.path().string(), ""}, &serverfd);
	const pid_t clientpid = start_program(
		{Offline({"-nolog", "-home", clienthome.path().string(), "-connect", "127.0.0.1:" + port, "-bindaddr",
			 "127.0.0.1", "-debugfile", "+wait 1000", "+exec " + dump, "+quit"}),
			clienthome.path().string(), ""},
		&clientfd);
	const ProgramRun serverrun = finish_program(serverpid, serverfd);
	const ProgramRun clientrun = finish_program(clientpid, clientfd);
	for (const ProgramRun *run : {&serverrun, &clientrun})
	{
		ASSERT_TRUE(WIFEXITED(run->status)) << run->output;
		EXPECT_EQ(WEXITSTATUS(run->status), 0) << run->output;
	}
	SCOPED_TRACE("server:\n" + serverrun.output + "\nclient:\n" + clientrun.output);
	ASSERT_NE(clientrun.output.find("Join accepted"), std::string::npos);
	EXPECT_NE(clientrun.output.find("laps.wad"), std::string::npos) << "the client loaded the host's add-on";
	EXPECT_EQ(clientrun.output.find("Netvar not found"), std::string::npos);

	const std::map<std::string, std::string> host = DumpedValues(serverrun.output);
	const std::map<std::string, std::string> joiner = DumpedValues(clientrun.output);
	for (const auto &[name, value] : kHostValues)
		EXPECT_EQ(host.count(name) ? host.at(name) : "(none)", value) << name;
	EXPECT_GT(host.size(), 100u) << "every network variable was printed";
	for (const auto &[name, value] : host)
		EXPECT_EQ(joiner.count(name) ? joiner.at(name) : "(none)", value) << name;

	const debugtics_t s = ReadDebugFile(serverhome.path().string() + "/quelvarine/debug0.txt");
	const debugtics_t c = ReadDebugFile(clienthome.path().string() + "/quelvarine/debug0.txt");
	ASSERT_GT(s.lastmaptic, 0u);
	EXPECT_FALSE(s.synchfailure);
	EXPECT_FALSE(c.synchfailure);
	const ticagreement_t agreement = CompareAfterMap(s, c);
	EXPECT_TRUE(agreement.differing.empty())
		<< agreement.differing.size() << " tics differ, the first " << agreement.differing.front();
	EXPECT_GT(agreement.compared, 600u) << "the client raced most of the level";
}

} // namespace unity_net_addon_netvar_program_test
