// A map whose BEHAVIOR lump is cut short, started in the program's window:
// the module is reported, and the level is drawn all the same. A map whose
// level-start script raises its floor shows the room's walls from higher up
// than the same map without scripts, and one whose level-start script
// retextures the room's walls shows the new picture on the wall ahead.
// YRVO_KEEP_FRAME=FILE keeps the last frame read as a PPM picture.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "acsasm/acsasm.h"
#include "fixtures/archive_builder.h"
#include "fixtures/level_builder.h"
#include "fixtures/picture_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "process_helpers.h"
#include "temp_dir.hpp"

namespace unity_acs_module_display_test
{

// The program in a window with the add-on, warped to its MAP02.
ProgramOptions WarpWithAddon(const TempDir &home, const std::string &addon)
{
	ProgramOptions options;
	options.args = {"-home", home.path().string(), "-nolog", "-noaudio", "-win", "-file", addon, "-warp", "MAP02"};
	options.home = home.path().string();
	options.display = true;
	return options;
}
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

	GameProcess game(WarpWithAddon(home, addon));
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

namespace
{
// The one-room map (its sector tagged 1), with the BEHAVIOR lump when given,
// run in the window until the level has been drawn a while: the last frame
// and the program's output.
struct Shown
{
	RgbFrame frame;
	std::string output;
};

// The first row from the top with a pixel of the walls' magenta checks in the
// middle of the view (left of the kart), or the height when none.
int FirstCheckerRow(const RgbFrame &frame)
{
	for (int y = 0; y < frame.height; y++)
		for (int x = frame.width * 22 / 100; x < frame.width / 2; x++)
		{
			const uint8_t *p = frame.at(x, y);
			if (p[0] > 150 && p[2] > 150 && p[1] < 110)
				return y;
		}
	return frame.height;
}

// A solid green wall picture the add-on brings, as the texture GREENWAL.
yrvo::fixtures::Bytes GreenWall()
{
	yrvo::fixtures::PngPicture picture;
	picture.width = 64;
	picture.height = 128;
	picture.kind = yrvo::fixtures::PngPicture::Kind::kRgb;
	for (int i = 0; i < picture.width * picture.height; i++)
		picture.pixels.insert(picture.pixels.end(), {0, 255, 0});
	return yrvo::fixtures::PngFile(picture);
}

// The share of the wall the start view faces (left of the kart) in the green
// of the wall picture, as the palette gives it. The floor's edge crosses the
// middle of the area and the title card slides over its top, so the share
// moves between frames: from 0.2 to 0.7 on the green wall, under 0.01 on the
// map's own missing-texture checks.
double GreenShare(const RgbFrame &frame)
{
	int green = 0, all = 0;
	for (int y = frame.height * 4 / 10; y < frame.height * 6 / 10; y++)
		for (int x = frame.width / 4; x < frame.width * 48 / 100; x++, all++)
		{
			const uint8_t *p = frame.at(x, y);
			green += p[1] > 150 && p[0] < 100 && p[2] < 130;
		}
	return all ? static_cast<double>(green) / all : 0;
}

// Until the wanted frame (when a test names one) comes, bounded: the last frame
// is then that one.
Shown ShowRoom(XSession &x, const yrvo::fixtures::Bytes *behavior, bool greenwall = false,
	const std::function<bool(const RgbFrame &)> &wanted = nullptr)
{
	TempDir home;
	yrvo::fixtures::LevelPk3 level;
	level.map = "MAP02";
	level.extras = false;
	level.headerkeys = "TYPEOFLEVEL = Race\n";
	level.text.Set("sector", 0, "id", "1");
	if (behavior)
		level.maplumps.push_back({"BEHAVIOR", *behavior});
	if (greenwall)
	{
		// Every wall of the room is line 5.
		for (int line = 0; line < 4; line++)
			level.text.Set("linedef", line, "id", "5");
		level.files.push_back({"Textures/GREENWAL.png", GreenWall()});
	}
	const std::string addon = (home.path() / "room.pk3").string();
	yrvo::fixtures::WriteBytes(addon, level.Build());
	GameProcess game(WarpWithAddon(home, addon));
	Shown shown;
	unsigned long window = 0;
	for (const auto end = Clock::now() + Scaled(30s); game.pid() > 0 && !window && Clock::now() < end;)
	{
		window = x.FindWindow(game.pid());
		std::this_thread::sleep_for(30ms);
	}
	if (!window)
		return {RgbFrame{}, game.output()};
	// Past the title card: the level drawn in many colours for a few seconds.
	int drawn = 0;
	for (const auto end = Clock::now() + Scaled(30s); Clock::now() < end && drawn < 4;)
	{
		std::this_thread::sleep_for(Scaled(1s));
		shown.frame = x.Capture(window);
		drawn = DistinctColours(shown.frame) >= 12 ? drawn + 1 : 0;
	}
	if (wanted && !wanted(shown.frame))
	{
		const Watch watch = WatchWindow(x, window, game, Scaled(15s), wanted);
		if (!watch.frame.empty())
			shown.frame = watch.frame;
	}
	x.Close(window);
	game.WaitForExit(Scaled(20s));
	shown.output = game.output();
	return shown;
}
} // namespace

TEST(AScriptedMapInTheWindow, ALevelStartScriptRaisesTheFloorThePlayerSees)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	// Special 405 at once (its last argument): the floors of tag 1 up by 64 units.
	const yrvo::fixtures::Bytes behavior = yrvo::acsasm::Assemble(
		"string \"MAP02 scripts running\"\nscript 1 type 1\n lspec5direct 405 1 0 64 8 1\n beginprint\n"
		" pushnumber 0\n printstring\n endlog\n terminate\n");
	const Shown raised = ShowRoom(x, &behavior);
	const Shown low = ShowRoom(x, nullptr);
	ASSERT_FALSE(raised.frame.empty()) << raised.output;
	ASSERT_FALSE(low.frame.empty()) << low.output;
	EXPECT_THAT(raised.output, testing::HasSubstr("MAP02 scripts running\n"));
	EXPECT_THAT(low.output, testing::Not(testing::HasSubstr("MAP02 scripts running")));
	ASSERT_EQ(raised.frame.width, low.frame.width);
	ASSERT_EQ(raised.frame.height, low.frame.height);
	// From the floor 64 units up the room's checkered walls begin well below the top of the view
	// (about 0.36 of the height); from the low floor they, and the ceiling above them, reach it.
	const int raisedTop = FirstCheckerRow(raised.frame), lowTop = FirstCheckerRow(low.frame);
	EXPECT_GT(raisedTop, lowTop + raised.frame.height / 10) << "raised " << raisedTop << ", low " << lowTop;
}

TEST(AScriptedMapInTheWindow, ALevelStartScriptRetexturesTheWallThePlayerFaces)
{
	XSession x;
	ASSERT_TRUE(x.ok()) << "no X display with the XTest extension";
	// SetLineTexture(5, front, middle, "GREENWAL") as the level starts.
	const yrvo::fixtures::Bytes behavior = yrvo::acsasm::Assemble(
		"string \"GREENWAL\"\nstring \"MAP02 walls retextured\"\nscript 1 type 1\n"
		" pushnumber 5\n pushnumber 0\n pushnumber 1\n pushnumber 0\n setlinetexture\n"
		" beginprint\n pushnumber 1\n printstring\n endlog\n terminate\n");
	// The wall ahead of the start fills the middle of the view: green once the script ran (a frame with a third of
	// it green is waited for), the map's own missing-texture checks without it.
	constexpr double kGreenWall = 0.3, kOwnWall = 0.05;
	const Shown green = ShowRoom(x, &behavior, true,
		[](const RgbFrame &frame) { return GreenShare(frame) > kGreenWall; });
	const Shown plain = ShowRoom(x, nullptr, true);
	ASSERT_FALSE(green.frame.empty()) << green.output;
	ASSERT_FALSE(plain.frame.empty()) << plain.output;
	EXPECT_THAT(green.output, testing::HasSubstr("MAP02 walls retextured\n"));
	EXPECT_GT(GreenShare(green.frame), kGreenWall) << "the retextured wall";
	EXPECT_LT(GreenShare(plain.frame), kOwnWall) << "the map's own wall";
}

} // namespace unity_acs_module_display_test
