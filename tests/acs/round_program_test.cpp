// Map scripts steering the round as a host meets them: a dedicated server runs
// an add-on of two maps whose first level-start script adds two bots, shows
// an announcer line, plays a tune and ten seconds later warps to the second
// map without statistics; the second map's level-start script reports in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "acs/round_addon.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_acs_round_program_test
{

TEST(RoundProgram, TheFirstMapsScriptAddsBotsAndWarpsTenSecondsIn)
{
	TempDir home;
	const std::string addon = home.file("round.pk3");
	yrvo::fixtures::WriteBytes(addon, yrvo::test::RoundAddon());
	// Bots are nobody connected: the server idles at the round start, and each debug category's net command
	// wakes it for ten seconds more.
	const std::vector<std::string> args = {"-dedicated", "-nolog", "-bindaddr", "127.0.0.1", "-file", addon, "+cheats",
		"On", "+wait", "5", "+map", "MAP02", "+wait", "35", "+devmode", "GameLogic", "+wait", "420", "+devmode",
		"Setup", "+wait", "140", "+echo", "waited", "+quit"};
	const ProgramRun run = run_program({args, home.path().string(), "", ""});
	EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
	const std::string &out = run.output;
	const std::size_t first = out.find("Bot 1 has been added to the game");
	const std::size_t second = out.find("Bot 2 has been added to the game");
	const std::size_t slots = out.find("\nbots in slots 0 and 1\n");
	const std::size_t warp = out.find("\nwarping at tic ");
	const std::size_t loaded = out.find("Map is now \"MAP03: Second");
	const std::size_t next = out.find("\nMAP03 running\n");
	ASSERT_NE(first, std::string::npos) << out;
	ASSERT_NE(second, std::string::npos) << out;
	ASSERT_NE(slots, std::string::npos) << out;
	ASSERT_NE(warp, std::string::npos) << out;
	ASSERT_NE(loaded, std::string::npos) << out;
	ASSERT_NE(next, std::string::npos) << out;
	const int tic = std::stoi(out.substr(warp + std::string("\nwarping at tic ").size()));
	EXPECT_GE(tic, 350) << "ten seconds of the level's clock";
	EXPECT_LT(tic, 360);
	EXPECT_LT(second, warp);
	EXPECT_LT(warp, loaded) << "the second map loads once the ten seconds are up";
	EXPECT_LT(loaded, next);
	EXPECT_THAT(out, testing::Not(testing::HasSubstr("dismissed"))) << "no player of this machine enters";
	EXPECT_LT(next, out.find("\nwaited"));
}

} // namespace unity_acs_round_program_test
