// The title card and the race HUD in the game window (Xvfb): the render shot
// in its window mode, at a tic inside the card and one after it, with the
// HUD shown and hidden. The card's generated pictures stand where its tic
// puts them, with their own pixels, and nothing else of the frame changes;
// the race HUD's elements stand at their anchors in one and in four views.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <array>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "process_helpers.h"
#include "support/png_read.h"
#include "temp_dir.hpp"

namespace unity_hud_hud_display_test
{

namespace
{

using Rgb = std::array<uint8_t, 3>;

struct Box
{
	int left, top, right, bottom; // right and bottom excluded
	bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Where the base data's card pictures stand from its 40th to its 104th tic
// (320 x 200): the chevrons met in the corners, the round bar down the left,
// the banner along the bottom, the round circle on the bar, the lettering.
constexpr Box kChevron1{200, 0, 320, 60}, kChevron2{0, 140, 120, 200}, kRoundBar{24, 0, 48, 200},
	kBanner{0, 153, 320, 173}, kCircle{16, 140, 56, 180}, kLettering{40, 56, 284, 120};
// The part of the finish line's beam left of the round bar: it turns until the
// start, so the level itself changes there between the two tics.
constexpr Box kFinishBeam{0, 48, 24, 90};

// The base data's pictures are plates of a ramp's shade framed in its first shade.
constexpr int Shade(int ramp, int shade)
{
	return ramp * 16 + shade;
}
// The greys run over the palette's first 32 colours: a grey plate's 16 shades stand spread over them.
constexpr int Grey(int shade)
{
	return (shade * 31 + 7) / 15;
}

class HudDisplay : public testing::Test
{
protected:
	// The render shot's picture of MAP01 after tics, in the window or not, with "showhud" as given.
	PngImage Shot(int tics, bool window, const char *showhud, int views = 1, bool tags = false)
	{
		const std::string png = (out_.path() / ("shot" + std::to_string(shots_++) + ".png")).string();
		std::vector<std::string> args = {"-tics", std::to_string(tics), "-splitscreen", std::to_string(views)};
		// MAP01's minimap stands over the view where these shots look for the other elements: an add-on switches
		// it off (the script HUD's window test shows it and its switch).
		const std::string nominimap = (out_.path() / "nominimap.lua").string();
		std::ofstream(nominimap) << "hud.disable('minimap')\n";
		args.insert(args.end(), {"-file", nominimap});
		if (window)
			args.push_back("-window");
		if (tags)
			args.push_back("-tags");
		// The item boxes bob as the level runs: shots of two tics compared pixel for pixel leave them out.
		if (hide_pickups_)
			args.insert(args.end(), {"+cheats", "On", "+drawpickups", "No"});
		args.insert(args.end(), {"+showhud", showhud, "MAP01", png});
		const ProgramRun run = run_program({args, home_.path().string(), "", "", YRVO_RENDERSHOT_PATH, true});
		EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
		output_ = run.output;
		PngImage image;
		EXPECT_TRUE(ReadPng(png, image)) << run.output;
		return image;
	}
	// Where the last shot's views tracked the other players' tags (with "-tags"): one line a view and player.
	struct TagPoint
	{
		int view, player;
		double x, y;
		bool on_screen;
	};
	std::vector<TagPoint> TagPoints() const
	{
		std::vector<TagPoint> points;
		std::istringstream lines(output_);
		for (std::string line; std::getline(lines, line);)
		{
			int view = 0, player = 0, x = 0, y = 0, on = 0;
			if (std::sscanf(line.c_str(), "tag %d %d %d %d %d", &view, &player, &x, &y, &on) == 5)
				points.push_back({view, player, x / 65536.0, y / 65536.0, on != 0});
		}
		return points;
	}
	TempDir home_, out_;
	std::string output_;
	int shots_ = 0;
	bool hide_pickups_ = false;
};

TEST_F(HudDisplay, TheCardsPicturesStandWhereItsTicPutsThem)
{
	hide_pickups_ = true;
	// The palette as the window shows it: the indexed render shot's.
	const PngImage indexed = Shot(0, false, "No");
	ASSERT_EQ(indexed.palette.size(), 256u);
	const auto colour = [&](int index) { return indexed.palette[static_cast<std::size_t>(index)]; };

	// 20 tics into the level the card is at its 56th tic (it ran 35 before the
	// level); after 150 it has ended and the HUD has faded in.
	const PngImage card = Shot(20, true, "Yes"), cardhidden = Shot(20, true, "No");
	const PngImage after = Shot(150, true, "Yes"), afterhidden = Shot(150, true, "No");
	ASSERT_EQ(std::pair(card.width, card.height), std::pair(320u, 200u));
	ASSERT_EQ(std::pair(after.width, after.height), std::pair(320u, 200u));

	const auto each = [](const std::function<void(int, int)> &f) {
		for (int y = 0; y < 200; y++)
			for (int x = 0; x < 320; x++)
				f(x, y);
	};
	// The card is no part of the HUD overlay, and the race HUD waits under
	// it: during the card "showhud" changes no pixel, after it it does.
	int cardhud = 0, afterhud = 0;
	each([&](int x, int y) {
		cardhud += card.Rgb(x, y) != cardhidden.Rgb(x, y);
		afterhud += after.Rgb(x, y) != afterhidden.Rgb(x, y);
	});
	EXPECT_EQ(cardhud, 0);
	EXPECT_GT(afterhud, 0);

	// Without the HUD the frames differ only inside the card's pictures (and where the beam turns).
	const Box boxes[] = {kChevron1, kChevron2, kRoundBar, kBanner, kCircle, kLettering, kFinishBeam};
	int outside = 0, chevrons = 0, changedchevrons = 0;
	each([&](int x, int y) {
		const bool changed = cardhidden.Rgb(x, y) != afterhidden.Rgb(x, y);
		const bool inside = std::any_of(std::begin(boxes), std::end(boxes),
			[&](const Box &b) { return b.Holds(x, y); });
		outside += changed && !inside;
		if ((kChevron1.Holds(x, y) || kChevron2.Holds(x, y)) && !kLettering.Holds(x, y) && !kBanner.Holds(x, y) &&
			!kRoundBar.Holds(x, y))
		{
			chevrons++;
			changedchevrons += changed;
		}
	});
	EXPECT_EQ(outside, 0) << "pixels changed outside the card's pictures";
	EXPECT_GT(changedchevrons, chevrons * 9 / 10) << "the translucent chevrons cover their corners";

	// The opaque pictures with their own pixels: the bar's fill down its column
	// (above the circle), the circle's fill, the banner's fill or frame along its row.
	for (int y = 0; y < kCircle.top; y++)
		for (int x = kRoundBar.left + 1; x < kRoundBar.right - 1; x++)
			ASSERT_EQ(card.Rgb(x, y), colour(Shade(2, 6))) << x << ", " << y;
	for (int y = kCircle.top + 1; y < kCircle.bottom - 1; y++)
		for (int x = kCircle.left + 1; x < kCircle.right - 1; x++)
			ASSERT_EQ(card.Rgb(x, y), colour(Shade(4, 6))) << x << ", " << y;
	for (int x = 0; x < 320; x++)
	{
		if (!kCircle.Holds(x, 160) && !kRoundBar.Holds(x, 160))
		{
			ASSERT_TRUE(card.Rgb(x, 160) == colour(Shade(8, 4)) || card.Rgb(x, 160) == colour(Shade(8, 0))) << x;
		}
	}

	// The lettering: white letters in black outlines, right of the bar.
	int white = 0, black = 0;
	each([&](int x, int y) {
		if (!kLettering.Holds(x, y) || kRoundBar.Holds(x, y))
			return;
		white += card.Rgb(x, y) == colour(0);
		black += card.Rgb(x, y) == colour(31);
	});
	EXPECT_GT(white, 200);
	EXPECT_GT(black, 200);
}

// The pixels "showhud" changes lie inside these boxes, and the stickers show
// their generated plates: the time sticker (ramp 3, shade 5) with the white
// digits of the clock, the lap sticker (shade 6) and the speedometer's unit
// (its word on a plate of shade 6) in one view; the small lap flag (shade 9)
// and the local ping meter (ramp 5, shade 6) in each of four views, the
// second counters in white.
TEST_F(HudDisplay, TheRaceHudStandsAtItsAnchorsInOneAndFourViews)
{
	const PngImage indexed = Shot(0, false, "No");
	ASSERT_EQ(indexed.palette.size(), 256u);
	const auto colour = [&](int index) { return indexed.palette[static_cast<std::size_t>(index)]; };
	const Rgb white = colour(0);

	// The changed pixels: every one inside a box, and some in each box.
	const auto check = [](const PngImage &on, const PngImage &off, const std::vector<Box> &boxes) {
		std::vector<int> inside(boxes.size(), 0);
		int outside = 0;
		for (int y = 0; y < 200; y++)
			for (int x = 0; x < 320; x++)
			{
				if (on.Rgb(x, y) == off.Rgb(x, y))
					continue;
				const auto it = std::find_if(boxes.begin(), boxes.end(), [&](const Box &b) { return b.Holds(x, y); });
				if (it == boxes.end())
					outside++;
				else
					inside[static_cast<std::size_t>(it - boxes.begin())]++;
			}
		EXPECT_EQ(outside, 0) << "the HUD drew outside its elements";
		for (std::size_t i = 0; i < boxes.size(); i++)
			EXPECT_GT(inside[i], 0) << "box " << i << " holds nothing of the HUD";
	};
	const auto count = [](const PngImage &image, const Box &box, const Rgb &rgb) {
		int n = 0;
		for (int y = box.top; y < box.bottom; y++)
			for (int x = box.left; x < box.right; x++)
				n += image.Rgb(x, y) == rgb;
		return n;
	};

	// One view, after the start: the clock at (172, 9); the laps at (9, 171)
	// under the rings, lives and speedometer.
	const PngImage one = Shot(400, true, "Yes"), onehidden = Shot(400, true, "No");
	ASSERT_EQ(std::pair(one.width, one.height), std::pair(320u, 200u));
	constexpr Box kTime{172, 9, 320, 30}, kStanding{0, 140, 100, 200};
	check(one, onehidden, {kTime, kStanding});
	EXPECT_EQ(one.Rgb(180, 15), colour(Shade(3, 5))) << "the time sticker";
	EXPECT_GT(count(one, {205, 12, 300, 23}, white), 100) << "the clock's digits";
	EXPECT_EQ(one.Rgb(15, 177), colour(Shade(3, 6))) << "the lap sticker";
	// The unit, percent, at (38, 146): its narrow sign in the middle of its 40 x 12 plate, whose ends stay clear
	// (a word such as KMH would fill them).
	EXPECT_EQ(one.Rgb(70, 149), colour(Shade(3, 6))) << "the speedometer's unit";
	EXPECT_EQ(count(one, {40, 147, 51, 156}, colour(Shade(3, 6))), 11 * 9) << "the unit's plate left of its sign";

	// Four views: each view's standing elements in its bottom corner (the
	// right-hand views' at the right-hand anchors), the counters between them.
	const PngImage four = Shot(400, true, "Yes", 4), fourhidden = Shot(400, true, "No", 4);
	constexpr Box kTopCounter{150, 0, 170, 8}, kBottomCounter{150, 189, 170, 200};
	const std::vector<Box> corners = {{0, 70, 50, 100}, {265, 70, 320, 100}, {0, 170, 50, 200}, {265, 170, 320, 200}};
	// The local ping meter, 6 x 6, in each view's outer top corner (the views on the left snap it left).
	const std::vector<Box> pings = {{0, 0, 6, 6}, {314, 0, 320, 6}, {0, 100, 6, 106}, {314, 100, 320, 106}};
	std::vector<Box> boxes = corners;
	boxes.insert(boxes.end(), pings.begin(), pings.end());
	boxes.insert(boxes.end(), {kTopCounter, kBottomCounter});
	// Four karts start later: each view still shows its countdown sign (48 high about the view's middle, 50), and
	// the other views' karts ahead carry their tags, in a band across each row of views.
	boxes.insert(boxes.end(), {{0, 26, 320, 74}, {0, 126, 320, 174}});
	check(four, fourhidden, boxes);
	for (const auto &[x, y] : {std::pair(40, 97), {314, 97}, {40, 197}, {314, 197}})
		EXPECT_EQ(four.Rgb(x, y), colour(Shade(3, 9))) << "the lap flag at " << x << ", " << y;
	for (const Box &ping : pings)
	{
		EXPECT_EQ(four.Rgb(ping.left, ping.top), colour(Shade(5, 0))) << "the ping meter's frame at " << ping.left;
		EXPECT_EQ(four.Rgb(ping.left + 3, ping.top + 3), colour(Shade(5, 6))) << "its fill at " << ping.left;
	}
	EXPECT_GT(count(four, kTopCounter, white), 10);
	EXPECT_GT(count(four, kBottomCounter, white), 10);
}

// Two views. Before the countdown each view shows its start lights: five bulbs (lamps in grey housings of
// 10 x 10 framed in white, drawn about their middle) 12 apart about the view's anchor (160, 16), each apart from
// the next. View 2 shows player 1's local tag, a plate
// of 10 x 10 in the kart's colours, with its corner at the point the view tracks for that kart's tag, over the
// kart's body; view 1 looks away from player 2 behind it, and its tracker says so. During the countdown each view
// shows the countdown sign centred at its anchor.
TEST_F(HudDisplay, TheStartLightsAndTheOtherLocalPlayersTagStandWhereTheViewsPutThemInTwoViews)
{
	const PngImage indexed = Shot(0, false, "No");
	ASSERT_EQ(indexed.palette.size(), 256u);
	const auto colour = [&](int index) { return indexed.palette[static_cast<std::size_t>(index)]; };

	// Tic 135: the bulbs lit, the word POSITION!! between its flashes.
	const PngImage lights = Shot(135, true, "No", 2), lit = Shot(135, true, "Yes", 2, true);
	ASSERT_EQ(std::pair(lit.width, lit.height), std::pair(320u, 200u));
	// A lamp is unlit grey, or lit red, yellow or green.
	const std::vector<Rgb> lamps = {colour(Grey(10)), colour(Shade(2, 1)), colour(Shade(3, 1)), colour(Shade(5, 1))};
	for (const int top : {0, 100})
	{
		for (const int bulb : {136, 148, 160, 172, 184})
		{
			SCOPED_TRACE("the bulb at " + std::to_string(bulb) + " in the view at " + std::to_string(top));
			// Each bulb whole: its frame's corners, its housing, its lamp in the middle, and the gap to the next.
			EXPECT_EQ(lit.Rgb(bulb - 5, top + 11), colour(Grey(0)));
			EXPECT_EQ(lit.Rgb(bulb + 4, top + 20), colour(Grey(0)));
			EXPECT_EQ(lit.Rgb(bulb - 4, top + 12), colour(Grey(12)));
			EXPECT_NE(std::find(lamps.begin(), lamps.end(), lit.Rgb(bulb, top + 16)), lamps.end());
			EXPECT_EQ(lit.Rgb(bulb + 6, top + 16), lights.Rgb(bulb + 6, top + 16)) << "a gap after the bulb";
		}
		EXPECT_EQ(lit.Rgb(189, top + 16), lights.Rgb(189, top + 16)) << "nothing right of the lights";
		EXPECT_EQ(lit.Rgb(130, top + 16), lights.Rgb(130, top + 16)) << "nothing left of them";
		EXPECT_EQ(lit.Rgb(160, top + 21), lights.Rgb(160, top + 21)) << "nothing below them";
	}

	const std::vector<TagPoint> points = TagPoints();
	ASSERT_EQ(points.size(), 2u) << output_;
	EXPECT_EQ(std::pair(points[0].view, points[0].player), std::pair(0, 1));
	EXPECT_FALSE(points[0].on_screen) << "player 2 is behind view 1";
	EXPECT_EQ(std::pair(points[1].view, points[1].player), std::pair(1, 0));
	ASSERT_TRUE(points[1].on_screen);
	// View 2's units start 100 pixels down the screen; the picture's corner stands at the point, in whole pixels.
	const int tagx = static_cast<int>(points[1].x), tagy = 100 + static_cast<int>(points[1].y);
	Box tag{320, 200, 0, 0};
	// What the HUD changed in view 2 between its lights and its lower elements.
	for (int y = 128; y < 160; y++)
		for (int x = 60; x < 280; x++)
			if (lit.Rgb(x, y) != lights.Rgb(x, y))
				tag = {std::min(tag.left, x), std::min(tag.top, y), std::max(tag.right, x + 1),
					std::max(tag.bottom, y + 1)};
	EXPECT_EQ(std::pair(tag.left, tag.top), std::pair(tagx, tagy)) << "the tag's corner and the tracked point";
	ASSERT_EQ(std::pair(tag.right - tag.left, tag.bottom - tag.top), std::pair(10, 10)) << "no tag of 10 x 10";
	const Rgb frame = lit.Rgb(static_cast<uint32_t>(tag.left), static_cast<uint32_t>(tag.top));
	const Rgb fill = lit.Rgb(static_cast<uint32_t>(tag.left + 5), static_cast<uint32_t>(tag.top + 5));
	EXPECT_NE(frame, fill) << "the plate's frame and fill";
	for (int y = tag.top + 1; y < tag.bottom - 1; y++)
		for (int x = tag.left + 1; x < tag.right - 1; x++)
			ASSERT_EQ(lit.Rgb(x, y), fill) << x << ", " << y;
	// Right under it, in the frame without the HUD, the kart's green body.
	int kart = 0;
	for (int y = tag.bottom; y < tag.bottom + 25; y++)
		for (int x = tag.left - 2; x < tag.right + 2; x++)
		{
			const Rgb p = lights.Rgb(x, y);
			kart += p[1] > p[0] + 40 && p[1] > p[2] + 40;
		}
	EXPECT_GT(kart, 4) << "no kart under the tag at " << tag.left << ", " << tag.top;

	// Tic 180: the countdown sign, 48 x 48 centred at its anchor in each view: its teal plate framed in the
	// ramp's first shade, the digit pink on it, edged in dark blue.
	const PngImage on = Shot(180, true, "Yes", 2);
	const Rgb plate = colour(Shade(7, 6)), digit = colour(Shade(13, 0)), edge = colour(Shade(10, 12));
	for (const int cy : {50, 150})
	{
		EXPECT_EQ(on.Rgb(136, cy), colour(Shade(7, 0))) << "the sign's left edge in the view at " << cy;
		EXPECT_EQ(on.Rgb(183, cy), colour(Shade(7, 0))) << "its right edge";
		EXPECT_EQ(on.Rgb(140, cy - 24), colour(Shade(7, 0))) << "its top edge";
		EXPECT_EQ(on.Rgb(140, cy + 23), colour(Shade(7, 0))) << "its bottom edge";
		int pink = 0;
		for (int y = cy - 23; y < cy + 23; y++)
			for (int x = 137; x < 183; x++)
			{
				const Rgb p = on.Rgb(x, y);
				ASSERT_TRUE(p == plate || p == digit || p == edge) << x << ", " << y;
				pink += p == digit;
			}
		EXPECT_EQ(on.Rgb(138, cy - 22), plate) << "its plate";
		EXPECT_GT(pink, 200) << "its digit";
	}
}

} // namespace
} // namespace unity_hud_hud_display_test
