// The game's command names that scripts may not take, held against the
// commands the program registers: a dedicated server and a headless game each
// list theirs with "help", and the names known up front are exactly those
// of both together.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <set>
#include <sstream>
#include <string>

#include "app/d_gamenames.h"
#include "net/net_program.h"
#include "process_helpers.h"
#include "scoped_state.h"
#include "temp_dir.hpp"

namespace unity_app_gamenames_program_test
{

namespace
{
// The command names that "help" listed.
std::set<std::string> ListedCommands(const std::string &output)
{
	const std::size_t from = output.find("\nCommands:\n");
	const std::size_t to = output.find("\nCheck ", from);
	std::set<std::string> names;
	if (from == std::string::npos || to == std::string::npos)
		return names;
	std::istringstream words(output.substr(from + 11, to - from - 11));
	for (std::string word; words >> word;)
		if (word != "\x82")
			names.insert(word);
	return names;
}

std::set<std::string> CommandsOf(std::vector<std::string> args)
{
	TempDir home;
	args.insert(args.end(), {"-nolog", "-home", home.path().string(), "-bindaddr", "127.0.0.1", "+help", "+quit"});
	const ProgramRun run = run_program({Offline(args), home.path().string(), ""});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	return ListedCommands(run.output);
}
} // namespace

TEST(GameNamesProgram, TheNamesKnownUpFrontAreTheCommandsTheProgramRegisters)
{
	ScopedEnv video("SDL_VIDEODRIVER", "dummy"), audio("SDL_AUDIODRIVER", "dummy");
	const std::set<std::string> dedicated = CommandsOf({"-dedicated"});
	const std::set<std::string> game = CommandsOf({});
	ASSERT_GT(dedicated.size(), 50u);
	ASSERT_GT(game.size(), dedicated.size());
	std::set<std::string> registered = dedicated;
	registered.insert(game.begin(), game.end());
	for (const std::string &name : registered)
		EXPECT_EQ(D_GameName(name.c_str()), CON_NAME_COMMAND) << name << " is registered but not named up front";
	for (const char *name : D_GameCommands())
		EXPECT_TRUE(registered.count(name)) << name << " is named up front but registered nowhere";
}

} // namespace unity_app_gamenames_program_test
