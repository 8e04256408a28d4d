// Script files as an add-on author meets them: a dedicated server saving a
// score in its home's "luafiles" and refusing a path out of it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "net/net_program.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_files_program_test
{
using testing::HasSubstr;

constexpr char kSaveScript[] = "COM_AddCommand('savescore', function(player, score)\n"
							   "  local f = io.openlocal('scores.txt', 'w')\n"
							   "  f:write(score) f:close() print('saved ' .. score)\n"
							   "end)\n"
							   "COM_AddCommand('savefile', function(player, name)\n"
							   "  io.openlocal(name, 'w')\n"
							   "end)\n";

TEST(ScriptFilesProgram, ADedicatedServerSavesAScoreAndRefusesAPathOutOfItsFolder)
{
	TempDir home;
	const std::string script = home.file("save.lua");
	write_file(script, kSaveScript);
	const ProgramRun run = run_program(
		{Offline({"-dedicated", "-nolog", "-home", home.path().string(), "-bindaddr", "127.0.0.1", "-file", script,
			 "+map", "MAP01", "+wait 5", "+savefile ../x.txt", "+wait 5", "+savescore 42", "+wait 5", "+quit"}),
			home.path().string(), ""});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	EXPECT_THAT(run.output, HasSubstr("access denied to ../x.txt"));
	EXPECT_THAT(run.output, HasSubstr("saved 42\n")) << "the server kept running";
	EXPECT_EQ(read_file(home.file("quelvarine/luafiles/scores.txt")), "42");
	EXPECT_FALSE(std::filesystem::exists(home.file("quelvarine/x.txt")));
}

} // namespace unity_lua_lua_files_program_test
