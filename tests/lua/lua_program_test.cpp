// Add-on scripts as their author meets them: the dedicated server run with a
// script file on its command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process_helpers.h"

namespace unity_lua_lua_program_test
{

using testing::HasSubstr;
using testing::Not;

// The tests share no state through this fixture: googletest builds a new one per test, so home_ is
// a separate folder for each, with its own script and its own saved settings.
class ScriptProgram : public ::testing::Test
{
protected:
	// Writes the script into home_, starts the server on it and gives back its exit status and
	// output. A second call in the same test overwrites addon.lua but keeps the folder, so that
	// run starts with whatever the first one left there.
	ProgramRun Run(const std::string &script, std::vector<std::string> extra)
	{
		const std::string path = home_.file("addon.lua");
		write_file(path, script);
		std::vector<std::string> args = {"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "+stunserver", "",
			"+holepunchserver", "", "-file", path};
		// The caller's arguments go last, so its console commands follow the -file option on the
		// command line.
		args.insert(args.end(), extra.begin(), extra.end());
		return run_program({args, home_.path().string(), "", ""});
	}

	// Holds the script and is also handed to run_program, which is why a test can look under it
	// for files the server wrote.
	TempDir home_;
};

TEST_F(ScriptProgram, AScriptPrintsAfterTheHostsLines)
{
	const ProgramRun run = Run(
		"print('hello') print(APPLICATION) addHook('GameQuit', function(q) print('leaving', q) end)", {"+quit"});
	// WEXITSTATUS means something only after a normal exit, so WIFEXITED is tested first; a server
	// killed by a signal fails here and its output is shown.
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	// One substring covers all four lines, so their order is checked too and nothing may be
	// printed between them. The last line is what print(APPLICATION) gives.
	EXPECT_THAT(run.output,
		HasSubstr("Loading Lua script from " + home_.file("addon.lua") +
			"\nPardon me while I initialize the Lua scripting interface...\nhello\nQuelvarine\n"));
	// The hook's print passes two values, and here they come out on lines of their own; "true" is
	// the argument q.
	EXPECT_THAT(run.output, HasSubstr("leaving\ntrue\n")) << "the quit command runs the GameQuit hooks";
}

TEST_F(ScriptProgram, AnEndlessScriptIsStoppedAndTheMapStillLoads)
{
	// The loop stands on the script's second line, which is where the ":2:" in the expected
	// message and traceback comes from.
	const ProgramRun run = Run("print('looping')\nwhile true do end\n", {"+map", "MAP01", "+wait 2", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t stopped = run.output.find(home_.file("addon.lua") +
		":2: script took too long\nstack traceback:\n"
		"    " +
		home_.file("addon.lua") + ":2: in main chunk");
	const std::size_t map = run.output.find("Map is now \"MAP01");
	EXPECT_NE(stopped, std::string::npos) << run.output;
	EXPECT_NE(map, std::string::npos) << run.output;
	// npos is the largest size_t, so a missing map line would satisfy this comparison by itself;
	// the two checks above rule that out.
	EXPECT_LT(stopped, map);
}

TEST_F(ScriptProgram, HooksRunWithTheLevelAndAFailingOneIsToldOnce)
{
	const ProgramRun run = Run(
		"addHook('MapLoad', function(map) print('MapLoad ' .. map) end)\n"
		"addHook('ThinkFrame', function() if leveltime % 35 == 0 then print('tic ' .. leveltime) end end)\n"
		"addHook('PreThinkFrame', function() error('broken every tic') end)\n",
		{"+map", "MAP01", "+wait 10", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("MapLoad 1\n"));
	EXPECT_THAT(run.output, HasSubstr(":3: broken every tic\nstack traceback:\n"));
	// Equal first and last positions mean the text occurs once. Both would also be npos if it
	// never occurred, which the check before this excludes. The hook fails on tic after tic, so a
	// second report would move rfind.
	EXPECT_EQ(run.output.find("broken every tic"), run.output.rfind("broken every tic")) << run.output;
	// The hook prints when leveltime is a multiple of 35, so this line shows that it already ran
	// at leveltime 0.
	EXPECT_THAT(run.output, HasSubstr("tic 0\n"));
}

TEST_F(ScriptProgram, NoLuaRunsNoScript)
{
	const ProgramRun run = Run("print('hello')", {"-nolua", "+quit"});
	// The checks below look for missing text, which a server that died at once would also satisfy;
	// the normal exit has to be established as well.
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, Not(HasSubstr("Pardon me")));
	EXPECT_THAT(run.output, Not(HasSubstr("Loading Lua script")));
	EXPECT_THAT(run.output, Not(HasSubstr("hello\n")));
}

// An add-on's command, a setting it saves, and console text it may not run.
constexpr const char *kCommandScript =
	"COM_AddCommand('hello', function(p, who) print('hello ' .. tostring(who) .. ' from ' .. (p and p.name or "
	"'the host')) end)\n"
	"CV_RegisterVar({name = 'hello_greeting', defaultvalue = 'Hi', flags = CV_SAVE})\n"
	"COM_BufAddText(nil, 'exec x.cfg')\n";

// The text of the first file of that name under the folder; empty when there is none.
std::string FileUnder(const std::filesystem::path &folder, const std::string &name)
{
	// The iteration order is unspecified, so with several files of that name any of them may be
	// returned. The iterator throws if the folder doesn't exist.
	for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.path().filename() == name)
			return read_file(entry.path().string());
	// An empty text makes the caller's HasSubstr check fail with a readable message.
	return "";
}

TEST_F(ScriptProgram, AScriptCommandAnswersItsSettingIsSavedAndClosedTextIsRefused)
{
	// The file must exist: its echo would show up if the exec ran, so the absence of "ran x.cfg"
	// comes from the refusal and not from a missing file.
	write_file(home_.file("x.cfg"), "echo ran x.cfg\n");
	// "Howdy" differs from the default 'Hi', so finding it in the saved file shows that the
	// command line's value was taken over and written.
	const ProgramRun run = Run(kCommandScript,
		{"+hello_greeting", "Howdy", "+map", "MAP01", "+wait 2", "+hello world", "+wait 2", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	// The match stops after "from " because the script ends the line with either the player's name
	// or 'the host'.
	EXPECT_THAT(run.output, HasSubstr("\nhello world from "));
	EXPECT_THAT(run.output, HasSubstr("This command cannot be run by a script.\n"));
	EXPECT_THAT(run.output, Not(HasSubstr("ran x.cfg")));
	EXPECT_THAT(FileUnder(home_.path(), "dquelconfig.cfg"), HasSubstr("hello_greeting \"Howdy\""));
}

// Counts the level's objects by type; spawns three rings before player 1 (the
// level's origin without one), each entering a state whose action is replaced.
constexpr const char *kObjectsScript =
	"COM_AddCommand('countobjs', function()\n"
	"	local counts, types = {}, {}\n"
	"	for mo in mobjs.iterate() do\n"
	"		if not counts[mo.type] then table.insert(types, mo.type) end\n"
	"		counts[mo.type] = (counts[mo.type] or 0) + 1\n"
	"	end\n"
	"	table.sort(types)\n"
	"	print('objects by type:')\n"
	"	for _, t in ipairs(types) do print(tostring(mobjinfo[t].string) .. ' ' .. counts[t]) end\n"
	"end)\n"
	"function A_SetTics(mo, v1)\n"
	"	print('A_SetTics replaced ' .. v1)\n"
	"end\n"
	"COM_AddCommand('spawnrings', function()\n"
	"	local front\n"
	"	for mo in mobjs.iterate() do\n"
	"		if mo.player and not front then front = mo end\n"
	"	end\n"
	"	local x, y, z, angle = 0, 0, 0, 0\n"
	"	if front then x, y, z, angle = front.x, front.y, front.z, front.angle end\n"
	"	states[10000] = {SPR_NULL, 0, 35, A_SetTics, 7, 0, mobjinfo[MT_RING].spawnstate}\n"
	"	for i = 1, 3 do\n"
	"		local ring = P_SpawnMobj(x + P_ReturnThrustX(angle, 64 * i * FRACUNIT), y + P_ReturnThrustY(angle, 64 * i "
	"* FRACUNIT), z, MT_RING)\n"
	"		ring.state = 10000\n"
	"	end\n"
	"	print('spawned 3 rings' .. (front and ' before player 1' or ''))\n"
	"end)\n";

// The listing the last "objects by type:" line begins, as type name and count.
std::map<std::string, int> LastCount(const std::string &output)
{
	std::map<std::string, int> counts;
	// Searching from the end picks the newest listing when the command ran more than once.
	const std::size_t start = output.rfind("objects by type:\n");
	if (start == std::string::npos)
		return counts;
	std::istringstream lines(output.substr(start + std::strlen("objects by type:\n")));
	std::string name;
	int count = 0;
	// Reading goes on while the text keeps the pattern of a word and a number, and stops at the
	// first pair that breaks it. A following line "spawned 3 rings" would be taken as a type
	// "spawned" with count 3.
	while (lines >> name >> count)
		counts[name] = count;
	return counts;
}

TEST_F(ScriptProgram, ScriptCommandsCountAndSpawnObjectsWhoseReplacedActionRuns)
{
	const ProgramRun run = Run(kObjectsScript,
		{"+map", "MAP01", "+wait 5", "+countobjs", "+wait 5", "+spawnrings", "+wait 5", "+countobjs", "+wait 5",
			"+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t first = run.output.find("objects by type:\n");
	ASSERT_NE(first, std::string::npos) << run.output;
	// Cutting the output at the spawn message makes the first listing the last one in the text,
	// and keeps that message from being read as a count. If the message is missing, the whole
	// output is used, both maps are equal and the comparison with rings + 3 fails.
	const std::map<std::string, int> before = LastCount(run.output.substr(0, run.output.find("spawned 3 rings")));
	const std::map<std::string, int> after = LastCount(run.output);
	EXPECT_FALSE(before.empty()) << run.output;
	// A map without rings has no RING line, and at() would throw, so that case counts as 0.
	const int rings = before.contains("RING") ? before.at("RING") : 0;
	ASSERT_TRUE(after.contains("RING")) << run.output;
	EXPECT_EQ(after.at("RING"), rings + 3) << run.output;
	std::size_t replaced = 0;
	// The 7 is the value the script stores after A_SetTics in state 10000; it arrives in the
	// replacement as v1.
	for (std::size_t at = run.output.find("A_SetTics replaced 7\n"); at != std::string::npos;
		 at = run.output.find("A_SetTics replaced 7\n", at + 1))
		replaced++;
	EXPECT_EQ(replaced, 3u) << "once per ring entering the state\n" << run.output;
}

// An add-on author's floor lift: a command raises a sector's floor by a number of units and another prints the
// floor heights, both through the map library.
constexpr const char *kFloorsScript =
	"COM_AddCommand('raisefloor', function(p, sector, units)\n"
	"	local s = sectors[tonumber(sector)]\n"
	"	s.floorheight = s.floorheight + tonumber(units) * FRACUNIT\n"
	"end)\n"
	"COM_AddCommand('floors', function()\n"
	"	for s in sectors.iterate do print('sector ' .. #s .. ' floor ' .. s.floorheight / FRACUNIT) end\n"
	"end)\n";

TEST_F(ScriptProgram, AScriptCommandRaisesAFloorThatTheNextOnePrints)
{
	// This run only reads the floor, so the expected height comes from the map itself and no
	// height is written into the test.
	const ProgramRun before = Run(kFloorsScript, {"+map", "MAP01", "+wait 5", "+floors", "+wait 2", "+quit"});
	const ProgramRun run = Run(kFloorsScript,
		{"+map", "MAP01", "+wait 5", "+raisefloor 3 64", "+wait 2", "+floors", "+wait 2", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t at = before.output.find("sector 3 floor ");
	ASSERT_NE(at, std::string::npos) << before.output;
	// stoi stops at the first character that isn't part of the number, here the line's end. It
	// throws when no number follows.
	const int old = std::stoi(before.output.substr(at + std::strlen("sector 3 floor ")));
	// The closing newline makes the number match whole: from a floor of 0 the text is "64\n",
	// which a wrong 640 wouldn't contain.
	EXPECT_THAT(run.output, HasSubstr("sector 3 floor " + std::to_string(old + 64) + "\n")) << run.output;
	EXPECT_THAT(run.output, HasSubstr("sector 2 floor ")) << "the other sectors are listed too";
}

} // namespace unity_lua_lua_program_test
