// The scripts' HUD as an add-on author meets it: the real program on MAP01 in
// its window with an add-on whose HUD hook draws a fill, a picture and a
// string over the race HUD, and one that switches the clock and the minimap
// off and turns the profiler on; each window read back through the X server beside the
// same moment of the game without the add-on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "game/game_process.h"
#include "game/x_session.h"
#include "net/net_program.h"
#include "temp_dir.hpp"

namespace unity_lua_lua_hud_display_test
{
namespace
{

using namespace std::chrono_literals;
using Rgb = std::array<uint8_t, 3>;

struct Box
{
	int x0, y0, x1, y1; // in 320 x 200 units, right and bottom excluded
};
// Where the add-on draws: its fill, its 16 x 16 picture and its string; all clear of the race HUD's elements.
constexpr Box kFill{120, 60, 160, 80}, kPicture{180, 60, 196, 76}, kString{100, 100, 220, 110};
// The race clock with its sticker at (172, 9), and MAP01's minimap centred on (270, 84).
constexpr Box kClock{172, 5, 316, 22}, kMinimap{222, 36, 318, 132}, kMinimapMirror{2, 36, 98, 132};
// The profiler's header line at the top left, at half scale.
constexpr Box kProfileHeader{0, 0, 90, 4};

const char kDrawingScript[] = R"(
hud.add(function(v, player, cam)
	v.drawFill(120, 60, 40, 20, 35)
	v.draw(180, 60, v.cachePatch("HUDPLATE"))
	v.drawString(100, 100, "SCRIPT HUD TEXT", V_YELLOWMAP)
end, "game")
)";
const char kSwitchingScript[] = R"(hud.disable("minimap") hud.disable("time"))";

// The most common colour in the box and its share of the box's pixels.
std::pair<Rgb, double> Dominant(const RgbFrame &f, const Box &b)
{
	std::map<Rgb, int> counts;
	int total = 0;
	for (int y = b.y0 * f.height / 200; y < b.y1 * f.height / 200; y++)
		for (int x = b.x0 * f.width / 320; x < b.x1 * f.width / 320; x++, total++)
		{
			const uint8_t *p = f.at(x, y);
			counts[{p[0], p[1], p[2]}]++;
		}
	const auto best = std::max_element(counts.begin(), counts.end(),
		[](const auto &a, const auto &b) { return a.second < b.second; });
	return {best->first, total ? static_cast<double>(best->second) / total : 0};
}

// The share of the box's pixels that differ clearly between two frames.
double Changed(const RgbFrame &a, const RgbFrame &b, const Box &box)
{
	int changed = 0, total = 0;
	for (int y = box.y0 * a.height / 200; y < box.y1 * a.height / 200; y++)
		for (int x = box.x0 * a.width / 320; x < box.x1 * a.width / 320; x++, total++)
		{
			const uint8_t *p = a.at(x, y), *q = b.at(x, y);
			changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
		}
	return total ? static_cast<double>(changed) / total : 0;
}

// The largest share of one row of the box whose pixels are clearly brighter in a than in b: a straight
// light line drawn over a, where the moving view's differences make no full rows.
double BrightenedRow(const RgbFrame &a, const RgbFrame &b, const Box &box)
{
	double best = 0;
	const int x0 = box.x0 * a.width / 320, x1 = box.x1 * a.width / 320;
	for (int y = box.y0 * a.height / 200; y < box.y1 * a.height / 200; y++)
	{
		int brighter = 0;
		for (int x = x0; x < x1; x++)
		{
			const uint8_t *p = a.at(x, y), *q = b.at(x, y);
			brighter += p[0] >= q[0] && p[1] >= q[1] && p[2] >= q[2] && p[0] + p[1] + p[2] - q[0] - q[1] - q[2] > 60;
		}
		best = std::max(best, static_cast<double>(brighter) / std::max(x1 - x0, 1));
	}
	return best;
}

int Bright(const RgbFrame &f, const Box &b)
{
	int count = 0;
	for (int y = b.y0 * f.height / 200; y < b.y1 * f.height / 200; y++)
		for (int x = b.x0 * f.width / 320; x < b.x1 * f.width / 320; x++)
		{
			const uint8_t *p = f.at(x, y);
			count += p[0] > 170 && p[1] > 170 && p[2] > 170;
		}
	return count;
}

class ScriptHudWindow : public testing::Test
{
protected:
	// An add-on with the script and a 16 x 16 picture of palette colour 120.
	std::string Addon(const char *name, const char *script)
	{
		const std::filesystem::path path = home_.path() / name;
		const yrvo::fixtures::Bytes bytes = yrvo::fixtures::WadBuilder()
												.Lump("LUA_HUD", std::string(script))
												.Lump("HUDPLATE", yrvo::fixtures::SolidPatch(16, 16, 120))
												.Build();
		std::ofstream(path, std::ios::binary)
			.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
		return path.string();
	}
	// The window after the title card and the start's camera sweep (on a slow machine, the first frame that is
	// ready when a test for it is given), and (later) a second look, the first frame then that is ready for it
	// when such a test is given; the program is closed after.
	std::vector<RgbFrame> Run(std::vector<std::string> extra, std::chrono::seconds second = 0s,
		const std::function<bool(const RgbFrame &)> &ready = nullptr,
		const std::function<bool(const RgbFrame &)> &secondready = nullptr)
	{
		XSession x;
		EXPECT_TRUE(x.ok()) << "no X display with the XTest extension";
		if (!x.ok())
			return {};
		ProgramOptions options;
		std::vector<std::string> args = {"-nolog", "-home", home_.path().string(), "-nosound", "-win", "-warp", "MAP01",
			"+drawpickups", "No"};
		args.insert(args.end(), extra.begin(), extra.end());
		options.args = Offline(args);
		options.home = home_.path().string();
		options.display = true;
		GameProcess game(options);
		const unsigned long window = WaitForWindow(x, game, Scaled(30s));
		EXPECT_NE(window, 0u) << "no window appeared\n" << game.output();
		if (!window)
			return {};
		WatchWindow(x, window, game, Scaled(15s), TitleCardShown);
		WatchWindow(x, window, game, Scaled(40s), [](const RgbFrame &frame) { return !TitleCardShown(frame); });
		std::this_thread::sleep_for(Scaled(9s));
		std::vector<RgbFrame> frames = {x.Capture(window)};
		if (ready && !ready(frames[0]))
			frames[0] = WatchWindow(x, window, game, Scaled(30s), ready).frame;
		if (second > 0s)
		{
			std::this_thread::sleep_for(Scaled(second));
			frames.push_back(x.Capture(window));
			if (secondready && !secondready(frames[1]))
				frames[1] = WatchWindow(x, window, game, Scaled(second), secondready).frame;
		}
		x.Close(window);
		EXPECT_TRUE(game.WaitForExit(Scaled(20s))) << game.output();
		return frames;
	}

	TempDir home_;
};

TEST_F(ScriptHudWindow, AnAddonsHookDrawsOverTheRaceHud)
{
	const std::vector<RgbFrame> plain = Run({});
	// The frame once the hook's fill and picture both show: in a slowed program's first frames the picture was half
	// covered.
	const std::vector<RgbFrame> drawn = Run({"-file", Addon("hud.wad", kDrawingScript)}, 0s, [](const RgbFrame &frame) {
		return Dominant(frame, kFill).second > 0.97 && Dominant(frame, kPicture).second > 0.97;
	});
	ASSERT_EQ(plain.size(), 1u);
	ASSERT_EQ(drawn.size(), 1u);
	ASSERT_FALSE(plain[0].empty());
	ASSERT_FALSE(drawn[0].empty());

	const auto [fill, fillshare] = Dominant(drawn[0], kFill);
	EXPECT_GT(fillshare, 0.97) << "the fill is one colour";
	EXPECT_LT(Dominant(plain[0], kFill).second, 0.9) << "without the add-on the level shows there";
	const auto [plate, plateshare] = Dominant(drawn[0], kPicture);
	EXPECT_GT(plateshare, 0.97) << "the picture is one colour";
	EXPECT_NE(plate, fill) << "the picture's colour is not the fill's";
	const auto [ink, inkshare] = Dominant(drawn[0], kString);
	EXPECT_GT(Changed(plain[0], drawn[0], kString), 0.1) << "the string's letters";
	EXPECT_NE(ink, fill);
}

TEST_F(ScriptHudWindow, AnAddonSwitchesTheClockOffAndTheProfilerShows)
{
	const std::vector<RgbFrame> plain = Run({});
	ASSERT_EQ(plain.size(), 1u);
	const int plainheader = Bright(plain[0], kProfileHeader);
	const std::vector<RgbFrame> switched = Run(
		{"-file", Addon("switch.wad", kSwitchingScript), "+cheats", "On", "+lua_profile", "35", "+wait", "900",
			"+lua_profile", "0"},
		25s, [&](const RgbFrame &frame) { return Bright(frame, kProfileHeader) > plainheader + 20; },
		[&](const RgbFrame &frame) { return Bright(frame, kProfileHeader) <= plainheader + 5; });
	ASSERT_EQ(plain.size(), 1u);
	ASSERT_EQ(switched.size(), 2u);
	EXPECT_GT(Changed(plain[0], switched[0], kClock), 0.2) << "the clock's pixels went";
	EXPECT_GT(BrightenedRow(plain[0], switched[0], kMinimap), 0.7) << "the minimap's outline went";
	EXPECT_LT(BrightenedRow(plain[0], switched[0], kMinimapMirror), 0.5) << "the view alone has no such line";
	EXPECT_GT(Bright(switched[0], kProfileHeader), Bright(plain[0], kProfileHeader) + 20)
		<< "the profiler's header shows";
	EXPECT_LE(Bright(switched[1], kProfileHeader), Bright(plain[0], kProfileHeader) + 5)
		<< "and goes with lua_profile 0";
}

} // namespace
} // namespace unity_lua_lua_hud_display_test
