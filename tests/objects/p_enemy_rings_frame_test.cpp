// MAP01's rings as the game draws them. The circle: player 1's kart drives
// through the ring on its lane while player 2's kart waits beside the circle,
// its view on it; after the drive that view shows the ring gone and every
// other ring of the circle where it stood; without the drive, the same frame
// shows the ring. The row: player 1's kart drives the route from the grid
// through the first ring row while player 2's waits by it; after the drive
// the row is gone from player 2's view, without it the row stands.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fixtures/ring_lane.h"
#include "fixtures/route_driver.h"
#include "process_helpers.h"
#include "support/png_read.h"

namespace unity_objects_p_enemy_rings_frame_test
{

// A ring's picture is drawn in the palette's ramp 3 (entries 48-63).
bool RingColour(uint8_t index)
{
	return index >= 48 && index <= 63;
}

class RingsFrame : public ::testing::Test
{
protected:
	// The 640 x 400 screen of two views, 400 tics after the level is in play.
	PngImage Shot(const std::vector<std::string> &extra, const char *name)
	{
		std::vector<std::string> args = extra;
		args.insert(args.end(), {"-width", "640", "-height", "400", "-splitscreen", "2", "-tics", "400", "MAP01"});
		args.push_back((out_.path() / name).string());
		const ProgramRun run = run_program({args, home_.path().string(), "", "", YRVO_RENDERSHOT_PATH});
		PngImage image;
		EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.output;
		EXPECT_TRUE(ReadPng((out_.path() / name).string(), image)) << run.output;
		return image;
	}

	TempDir home_, out_;
};

TEST_F(RingsFrame, TheWaitingKartsViewShowsTheCollectedRingGoneAndTheOthersStay)
{
	const auto shot = [&](bool drive, const char *name) {
		const std::string script = (home_.path() / (std::string(name) + ".lua")).string();
		std::string text = yrvo::fixtures::Map01RingLane(true);
		if (!drive)
			text = "local starttime = 100000\n" + text; // the start never comes for this script
		write_file(script, text);
		return Shot({"-file", script}, (std::string(name) + ".png").c_str());
	};
	const PngImage waited = shot(false, "waited");
	const PngImage driven = shot(true, "driven");
	ASSERT_EQ(waited.width, 640u);
	ASSERT_EQ(driven.width, 640u);
	ASSERT_EQ(waited.height, 400u);
	ASSERT_EQ(driven.height, 400u);
	// The lower view, player 2's: the ring player 1 took stands nearest, a few
	// pixels across; the circle's other rings and the HUD's ring counter stay.
	int32_t rings = 0, gone = 0, moved = 0;
	uint32_t left = 640, right = 0, top = 400, bottom = 0; // the box round the pixels gone
	for (uint32_t y = 200; y < 400; y++)
		for (uint32_t x = 0; x < 640; x++)
		{
			const uint8_t before = waited.pixels[y * 640 + x], after = driven.pixels[y * 640 + x];
			rings += RingColour(before);
			moved += RingColour(after) && !RingColour(before);
			if (!RingColour(before) || RingColour(after))
				continue;
			gone++;
			left = std::min(left, x), right = std::max(right, x);
			top = std::min(top, y), bottom = std::max(bottom, y);
		}
	EXPECT_GE(gone, 20) << "the collected ring is still drawn";
	EXPECT_LE(gone, 60) << "more than one ring went";
	EXPECT_LE(right - left, 12u) << "the pixels gone are one ring's";
	EXPECT_LE(bottom - top, 12u) << "the pixels gone are one ring's";
	EXPECT_LE(moved, 4) << "ring pixels where none stood";
	EXPECT_GT(rings - gone, 1000) << "the other rings and the counter stay";
}

// The ring pixels of player 2's view (the lower one) that one frame has and the other has not.
struct ringchange_t
{
	int32_t before = 0, gone = 0, moved = 0;
	uint32_t left = 640, right = 0, top = 400, bottom = 0; // the box round the pixels gone
};

ringchange_t LowerViewChange(const PngImage &before, const PngImage &after)
{
	ringchange_t c;
	for (uint32_t y = 200; y < 400; y++)
		for (uint32_t x = 0; x < 640; x++)
		{
			const bool was = RingColour(before.pixels[y * 640 + x]), is = RingColour(after.pixels[y * 640 + x]);
			c.before += was;
			c.moved += is && !was;
			if (!was || is)
				continue;
			c.gone++;
			c.left = std::min(c.left, x), c.right = std::max(c.right, x);
			c.top = std::min(c.top, y), c.bottom = std::max(c.bottom, y);
		}
	return c;
}

TEST_F(RingsFrame, AfterTheKartDroveThroughTheFirstRowTheWaitingKartsViewShowsItGone)
{
	const auto shot = [&](bool drive, const char *name) {
		const std::string script = (home_.path() / (std::string(name) + ".lua")).string();
		std::string text = std::string(yrvo::fixtures::kMap01RouteDriver) + yrvo::fixtures::kMap01RowWatch;
		if (!drive)
			text = "local starttime = 100000\n" + text; // the start never comes for these scripts
		write_file(script, text);
		return Shot({"-file", script}, (std::string(name) + ".png").c_str());
	};
	const PngImage waited = shot(false, "rowwaited");
	const PngImage driven = shot(true, "rowdriven");
	ASSERT_EQ(waited.width, 640u);
	ASSERT_EQ(driven.width, 640u);
	ASSERT_EQ(waited.height, 400u);
	ASSERT_EQ(driven.height, 400u);
	// The row stands some 350 units off, five rings in a short slanting line, each a few pixels across; nothing
	// else in that view is drawn in the rings' colours.
	const ringchange_t c = LowerViewChange(waited, driven);
	EXPECT_GE(c.before, 80) << "without the drive the row is drawn";
	EXPECT_EQ(c.gone, c.before) << "after the drive a ring of the row is still drawn";
	EXPECT_LE(c.moved, 4) << "ring pixels where none stood";
	EXPECT_LE(c.right - c.left, 64u) << "the pixels gone are the row's";
	EXPECT_LE(c.bottom - c.top, 24u) << "the pixels gone are the row's";
}

} // namespace unity_objects_p_enemy_rings_frame_test
