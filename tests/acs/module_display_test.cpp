// A map whose BEHAVIOR lump is cut short, started in the program's window:
// the module is reported, and the level is drawn all the same.
// YRVO_KEEP_FRAME=FILE keeps the last frame read as a PPM picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "acsasm/acsasm.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_acs_module_display_test
{
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(AScriptedMapInTheWindow, ABehaviorLumpCutShortLeavesTheLevelDrawn)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	TempDir home;
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.extras = false;
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	yrvo::fixtures::Bytes cut = yrvo::acsasm::Assemble("string \"hello\"\nscript 1 type 1\n terminate\n");
	cut.resize(cut.size() - 4);
	level.maplumps.push_back({"BEHAVIOR", cut});
	const std::string addon = (home.path() / "scripted.pk3").string();
	yrvo::fixtures::WriteBytes(addon, level.Build());

	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nolog", "-noaudio", "-win", "-file", addon, "-warp", "MAP02"};
	options.home = home.path().string();
	options.display = true;
	GameProcess game(options);
	ASSERT_GT(game.pid(), 0);
	unsigned long window = 0;
	for (const auto end = Clock::now() + Scaled(30s); !window && Clock::now() < end;)
	{
		window = x.FindWindow(game.pid());
		std::this_thread::sleep_for(30ms);
	}
	ASSERT_NE(window, 0u) << "no window appeared\n" << game.output();
	// The level runs a while, past its title card.
	std::size_t colours = 0;
	for (const auto end = Clock::now() + Scaled(20s); Clock::now() < end && colours < 12;)
	{
		std::this_thread::sleep_for(Scaled(1s));
		if (game.output().find("Failed to load ACS module 'MAP02'") != std::string::npos)
		{
			const RgbFrame frame = x.Capture(window);
			colours = DistinctColours(frame);
			if (const char *keep = std::getenv("YRVO_KEEP_FRAME"))
			{
				std::FILE *f = std::fopen(keep, "wb");
				std::fprintf(f, "P6\n%d %d\n255\n", frame.width, frame.height);
				std::fwrite(frame.rgb.data(), 1, frame.rgb.size(), f);
				std::fclose(f);
			}
		}
	}
	const std::string output = game.output();
	x.Close(window);
	EXPECT_TRUE(game.WaitForExit(Scaled(20s))) << output;
	EXPECT_THAT(output, testing::HasSubstr("Failed to load ACS module 'MAP02': "));
	// The fixture room with its missing-texture walls, a kart and the HUD give about 20 colours; a
	// black or one-coloured window gives one or two.
	EXPECT_GE(colours, 12u) << "the window shows the level";
}

} // namespace unity_acs_module_display_test
