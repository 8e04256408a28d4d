// The title card and the race HUD in the game window (Xvfb): the render shot
// in its window mode, at a tic inside the card and one after it, with the
// HUD shown and hidden. The card's generated pictures stand where its tic
// puts them, with their own pixels, and nothing else of the frame changes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <functional>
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

class HudDisplay : public testing::Test
{
protected:
	// The render shot's picture of MAP01 after tics, in the window or not, with "showhud" as given.
	PngImage Shot(int tics, bool window, const char *showhud)
	{
		const std::string png = (out_.path() / ("shot" + std::to_string(shots_++) + ".png")).string();
		std::vector<std::string> args = {"-tics", std::to_string(tics)};
		if (window)
			args.push_back("-window");
		args.insert(args.end(), {"+showhud", showhud, "MAP01", png});
		const ProgramRun run = run_program({args, home_.path().string(), "", "", YRVO_RENDERSHOT_PATH, true});
		EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
		PngImage image;
		EXPECT_TRUE(ReadPng(png, image)) << run.output;
		return image;
	}
	TempDir home_, out_;
	int shots_ = 0;
};

TEST_F(HudDisplay, TheCardsPicturesStandWhereItsTicPutsThem)
{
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
	// The card is no part of the HUD overlay, and the race HUD's elements
	// draw nothing of their own yet: "showhud" changes no pixel.
	int hudpixels = 0;
	each([&](int x, int y) {
		hudpixels += card.Rgb(x, y) != cardhidden.Rgb(x, y);
		hudpixels += after.Rgb(x, y) != afterhidden.Rgb(x, y);
	});
	EXPECT_EQ(hudpixels, 0);

	// The frames differ only inside the card's pictures (and where the beam turns).
	const Box boxes[] = {kChevron1, kChevron2, kRoundBar, kBanner, kCircle, kLettering, kFinishBeam};
	int outside = 0, chevrons = 0, changedchevrons = 0;
	each([&](int x, int y) {
		const bool changed = card.Rgb(x, y) != after.Rgb(x, y);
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

} // namespace
} // namespace unity_hud_hud_display_test
