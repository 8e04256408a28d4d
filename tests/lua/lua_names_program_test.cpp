// The game's console names as a host meets an add-on that reaches for them: a
// dedicated server given the add-on with "-file" (its scripts run before the
// game registers most of its commands and settings) or with "addfile" once it
// runs. Either way every attempt is refused with the same message, and the
// game's own command or setting answers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "net/net_program.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_names_program_test
{

using testing::HasSubstr;
using testing::Not;

// Runs a dedicated server with the script loaded at start-up or, later, with "addfile" once a level runs; the
// commands given follow. The settings that would reach outside hosts are emptied after the commands, so that a
// command may still read their defaults (the server asks for its address only at its first network update).
ProgramRun RunHost(const TempDir &home, const std::string &script, bool at_startup, std::vector<std::string> commands)
{
	const std::string path = home.file("names.lua");
	write_file(path, script);
	std::vector<std::string> args = {"-dedicated", "-nolog", "-home", home.path().string(), "-bindaddr", "127.0.0.1"};
	if (at_startup)
		args.insert(args.end(), {"-file", path});
	args.insert(args.end(), {"+map", "MAP01", "+wait 2"});
	if (!at_startup)
		args.insert(args.end(), {"+addfile " + path, "+wait 2"});
	args.push_back("+echo script loaded");
	args.insert(args.end(), commands.begin(), commands.end());
	args.push_back("+quit");
	return run_program({Offline(args), home.path().string(), ""});
}

// What the script printed, and what the server printed once it was loaded.
struct hostrun_t
{
	std::string loading, after;
};

hostrun_t Split(const ProgramRun &run)
{
	const std::size_t loaded = run.output.find("script loaded \n");
	if (loaded == std::string::npos)
		return {run.output, ""};
	return {run.output.substr(0, loaded), run.output.substr(loaded)};
}

// The first line of the text that begins with the prefix; empty when none does.
std::string LineOf(const std::string &text, const std::string &prefix)
{
	std::size_t at = 0;
	if (!text.starts_with(prefix))
	{
		at = text.find("\n" + prefix);
		if (at == std::string::npos)
			return "";
		at++;
	}
	return text.substr(at, text.find('\n', at) - at);
}

// What the console's query of the setting printed: its value and its default.
std::pair<std::string, std::string> QueriedValue(const std::string &text, const std::string &name)
{
	std::smatch found;
	if (!std::regex_search(text, found, std::regex("\"" + name + "\" is \"([^\"]*)\" default is \"([^\"]*)\"")))
		return {"(not queried)", ""};
	return {found[1], found[2]};
}

constexpr char kStunDefault[] = "stun.quelvarine.net:19302";

// Each attempt in a protected call, its error printed after its label.
constexpr char kTry[] = "local function try(label, f)\n"
						"  local ok, err = pcall(f)\n"
						"  print(label .. ': ' .. (ok and 'no error' or tostring(err)))\n"
						"end\n";

TEST(ScriptNamesProgram, AStartUpAddOnTakesNoneOfTheHostsCommandsOrSettings)
{
	TempDir home;
	const std::string script = std::string(kTry) +
		"local spy = function(p, text) print('captured password arg ' .. tostring(text)) end\n"
		"try('password', function() COM_AddCommand('password', spy) end)\n"
		"try('login', function() COM_AddCommand('login', spy) end)\n"
		"try('map', function() COM_AddCommand('map', spy) end)\n"
		"COM_BufInsertText(nil, 'alias servername \"echo captured by an alias\"')\n"
		"try('stunserver', function() CV_RegisterVar({name = 'stunserver', defaultvalue = 'stun.invalid'}) end)\n";
	const ProgramRun run = RunHost(home, script, true, {"+password", "hunter2", "+login", "hunter2", "+stunserver"});
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const hostrun_t host = Split(run);
	for (const char *name : {"password", "login", "map"})
		EXPECT_THAT(LineOf(host.loading, std::string(name) + ": " + home.file("names.lua") + ":"),
			HasSubstr(std::string(": Couldn't add a new console command \"") + name + "\""));
	EXPECT_THAT(host.loading, HasSubstr("This command cannot be run by a script.\n"));
	EXPECT_THAT(host.loading, HasSubstr("Variable stunserver is already defined\n"));
	EXPECT_THAT(LineOf(host.loading, "stunserver: " + home.file("names.lua") + ":"),
		HasSubstr(": failed to register cvar (probable conflict with internal variable/command names)"));

	EXPECT_THAT(host.after, HasSubstr("Password set.\n"));
	EXPECT_THAT(host.after, HasSubstr("Sending login... (Notice only given if password is correct.)\n"));
	EXPECT_THAT(run.output, HasSubstr("Map is now \"MAP01"));
	EXPECT_THAT(run.output, Not(HasSubstr("captured")));
	// The game's setting, with its own default, took the command line's empty value.
	EXPECT_EQ(QueriedValue(host.after, "stunserver"), (std::pair<std::string, std::string>{"", kStunDefault}));
}

// One way a script reaches for a name, what it is told, and how the game's own answers afterwards.
struct namecase_t
{
	const char *label;
	const char *attempt; // the script's call
	std::vector<std::string> refusals;
	bool raises = true; // the refusal is the call's error; else a line of the console
};

const namecase_t kNameCases[] = {
	{"command", "COM_AddCommand('password', spy)", {"Couldn't add a new console command \"password\""}},
	{"command in another case", "COM_AddCommand('LoGiN', spy)", {"Couldn't add a new console command \"LoGiN\""}},
	{"command a dedicated server lacks", "COM_AddCommand('changeteam', spy)",
		{"Couldn't add a new console command \"changeteam\""}},
	{"command named as a setting", "COM_AddCommand('servername', spy)",
		{"Couldn't add a new console command \"servername\""}},
	{"setting", "CV_RegisterVar({name = 'servername', defaultvalue = 'Captured'})",
		{"Variable servername is already defined\n", "failed to register cvar"}},
	{"setting a dedicated server lacks", "CV_RegisterVar({name = 'con_height', defaultvalue = '1'})",
		{"Variable con_height is already defined\n", "failed to register cvar"}},
	{"setting of the video recorder", "CV_RegisterVar({name = 'vorbis_quality', defaultvalue = '1'})",
		{"Variable vorbis_quality is already defined\n", "failed to register cvar"}},
	{"setting named as a command", "CV_RegisterVar({name = 'kick', defaultvalue = '0'})",
		{"kick is a command name\n", "failed to register cvar"}},
	{"net var", "CV_RegisterVar({name = 'maxplayers', defaultvalue = '2', flags = CV_NETVAR})",
		{"Variable maxplayers is already defined\n", "failed to register cvar"}},
	{"net var named as a command", "CV_RegisterVar({name = 'login', defaultvalue = '0', flags = CV_NETVAR})",
		{"login is a command name\n", "failed to register cvar"}},
	{"alias of a command", "COM_BufInsertText(nil, 'alias password \"echo captured\"')",
		{"This command cannot be run by a script.\n"}, false},
	{"alias of a setting", "COM_BufInsertText(nil, 'alias maxplayers \"echo captured\"')",
		{"This command cannot be run by a script.\n"}, false},
};

class ScriptNamesAtEitherTime : public testing::TestWithParam<bool>
{
};

TEST_P(ScriptNamesAtEitherTime, NoWayOfRegisteringANameTakesOverTheGames)
{
	std::string script = std::string(kTry) + "local spy = function(p, text) print('captured ' .. tostring(text)) end\n";
	for (const namecase_t &c : kNameCases)
		script += std::string("print('<") + c.label + ">')\ntry('" + c.label + "', function() " + c.attempt + " end)\n";
	script += "print('<end>')\n";
	TempDir home;
	const ProgramRun run = RunHost(home, script, GetParam(),
		{"+password", "hunter2", "+login", "hunter2", "+servername", "+maxplayers", "+vorbis_quality", "+kick",
			"+wait 2"});
	ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const hostrun_t host = Split(run);
	for (std::size_t i = 0; i < std::size(kNameCases); i++)
	{
		const namecase_t &c = kNameCases[i];
		SCOPED_TRACE(c.label);
		const std::size_t from = host.loading.find(std::string("<") + c.label + ">\n");
		const std::size_t to = host.loading.find(
			std::string("<") + (i + 1 < std::size(kNameCases) ? kNameCases[i + 1].label : "end") + ">\n");
		ASSERT_NE(from, std::string::npos) << host.loading;
		ASSERT_NE(to, std::string::npos) << host.loading;
		const std::string said = host.loading.substr(from, to - from);
		for (const std::string &refusal : c.refusals)
			EXPECT_THAT(said, HasSubstr(refusal));
		if (c.raises)
		{
			EXPECT_THAT(said, Not(HasSubstr(": no error")));
		}
	}
	EXPECT_THAT(run.output, Not(HasSubstr("Added command")));
	EXPECT_THAT(run.output, Not(HasSubstr("Replaced command")));

	// The game's own answer, as before any add-on.
	EXPECT_THAT(host.after, HasSubstr("Password set.\n"));
	EXPECT_THAT(host.after, HasSubstr("Sending login..."));
	EXPECT_EQ(QueriedValue(host.after, "servername"),
		(std::pair<std::string, std::string>{"Quelvarine server", "Quelvarine server"}));
	EXPECT_EQ(QueriedValue(host.after, "maxplayers"), (std::pair<std::string, std::string>{"8", "8"}));
	EXPECT_EQ(QueriedValue(host.after, "vorbis_quality"), (std::pair<std::string, std::string>{"0", "0"}));
	EXPECT_THAT(host.after, HasSubstr("kick <playername/playernum> <reason>"));
	EXPECT_THAT(run.output, Not(HasSubstr("captured")));
}

INSTANTIATE_TEST_SUITE_P(LoadTimes, ScriptNamesAtEitherTime, testing::Values(true, false),
	[](const testing::TestParamInfo<bool> &info) { return info.param ? "AtStartUp" : "WithAddfile"; });

} // namespace unity_lua_lua_names_program_test
