// Add-on scripts as their author meets them: the dedicated server run with a
// script file on its command line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "process_helpers.h"

namespace unity_lua_lua_program_test
{

using testing::HasSubstr;
using testing::Not;

class ScriptProgram : public ::testing::Test
{
protected:
	ProgramRun Run(const std::string &script, std::vector<std::string> extra)
	{
		const std::string path = home_.file("addon.lua");
		write_file(path, script);
		std::vector<std::string> args = {"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "+stunserver", "",
			"+holepunchserver", "", "-file", path};
		args.insert(args.end(), extra.begin(), extra.end());
		return run_program({args, home_.path().string(), "", ""});
	}

	TempDir home_;
};

TEST_F(ScriptProgram, AScriptPrintsAfterTheHostsLines)
{
	const ProgramRun run = Run(
		"print('hello') print(APPLICATION) addHook('GameQuit', function(q) print('leaving', q) end)", {"+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output,
		HasSubstr("Pardon me while I initialize the Lua scripting interface...\nLoading Lua script "
				  "from " +
			home_.file("addon.lua") + "\nhello\nQuelvarine\n"));
	EXPECT_THAT(run.output, HasSubstr("leaving\ntrue\n")) << "the quit command runs the GameQuit hooks";
}

TEST_F(ScriptProgram, AnEndlessScriptIsStoppedAndTheMapStillLoads)
{
	const ProgramRun run = Run("print('looping')\nwhile true do end\n", {"+map", "MAP01", "+wait 2", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::size_t stopped = run.output.find(home_.file("addon.lua") +
		":2: script took too long\nstack traceback:\n"
		"    " +
		home_.file("addon.lua") + ":2: in main chunk");
	const std::size_t map = run.output.find("Map is now \"MAP01");
	EXPECT_NE(stopped, std::string::npos) << run.output;
	EXPECT_NE(map, std::string::npos) << run.output;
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
	EXPECT_EQ(run.output.find("broken every tic"), run.output.rfind("broken every tic")) << run.output;
	EXPECT_THAT(run.output, HasSubstr("tic 0\n"));
}

TEST_F(ScriptProgram, NoLuaRunsNoScript)
{
	const ProgramRun run = Run("print('hello')", {"-nolua", "+quit"});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, Not(HasSubstr("Pardon me")));
	EXPECT_THAT(run.output, Not(HasSubstr("Loading Lua script")));
	EXPECT_THAT(run.output, Not(HasSubstr("hello\n")));
}

} // namespace unity_lua_lua_program_test
