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

	// The screen with the script added; without the drive the start never comes for the script, whose karts wait.
	PngImage ScriptShot(std::string text, bool drive, const std::string &name)
	{
		const std::string script = (home_.path() / (name + ".lua")).string();
		if (!drive)
			text = "local starttime = 100000\n" + text;
		write_file(script, text);
		// The route driver steers from where the kart is as the command is built: its drive through the row is
		// timed for commands that act at the next tic.
		PngImage image = Shot({"-file", script, "+mindelay", "0"}, (name + ".png").c_str());
		EXPECT_EQ(image.width, 640u);
		EXPECT_EQ(image.height, 400u);
		return image;
	}

	TempDir home_, out_;
};

TEST_F(RingsFrame, TheWaitingKartsViewShowsTheCollectedRingGoneAndTheOthersStay)
{
	const PngImage waited = ScriptShot(yrvo::fixtures::Map01RingLane(true), false, "waited");
	const PngImage driven = ScriptShot(yrvo::fixtures::Map01RingLane(true), true, "driven");
	ASSERT_FALSE(HasFailure());
	// The lower view, player 2's: the ring player 1 took stands nearest, a few
	// pixels across; the circle's other rings and the HUD's ring counter stay.
	const ringchange_t c = LowerViewChange(waited, driven);
	EXPECT_GE(c.gone, 20) << "the collected ring is still drawn";
	EXPECT_LE(c.gone, 60) << "more than one ring went";
	EXPECT_LE(c.right - c.left, 12u) << "the pixels gone are one ring's";
	EXPECT_LE(c.bottom - c.top, 12u) << "the pixels gone are one ring's";
	EXPECT_LE(c.moved, 4) << "ring pixels where none stood";
	EXPECT_GT(c.before - c.gone, 1000) << "the other rings and the counter stay";
}

TEST_F(RingsFrame, AfterTheKartDroveThroughTheFirstRowTheWaitingKartsViewShowsItGone)
{
	const std::string script = std::string(yrvo::fixtures::kMap01RouteDriver) + yrvo::fixtures::kMap01RowWatch;
	const PngImage waited = ScriptShot(script, false, "rowwaited");
	const PngImage driven = ScriptShot(script, true, "rowdriven");
	ASSERT_FALSE(HasFailure());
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
