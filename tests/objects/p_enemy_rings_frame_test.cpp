// The first track's first ring row as the game draws it: after player 1's
// kart has driven through the row, the second view, whose kart waits on the
// grid looking down the start straight at the row, shows no ring where the
// rings stood; with player 1 waiting too, the same frame shows them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdint>
#include <string>
#include <vector>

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

TEST_F(RingsFrame, TheSecondViewShowsTheFirstRowGoneAfterPlayerOnePassedIt)
{
	// The route driver steers player 1 only; player 2 stays on its start.
	std::string driver = yrvo::fixtures::kMap01RouteDriver;
	const std::string guard = "if not mo or p.bot";
	const std::size_t at = driver.find(guard);
	ASSERT_NE(at, std::string::npos);
	driver.replace(at, guard.size(), "if #p ~= 0 or not mo or p.bot");
	const std::string script = (home_.path() / "driver.lua").string();
	write_file(script, driver);

	const PngImage waited = Shot({}, "waited.png");
	const PngImage driven = Shot({"-file", script}, "driven.png");
	ASSERT_EQ(waited.width, 640u);
	ASSERT_EQ(driven.width, 640u);
	ASSERT_EQ(waited.height, 400u);
	ASSERT_EQ(driven.height, 400u);
	// The row stands across the straight in front of the item boxes: in the
	// lower view, the band under the boxes (one of them, taken, turns gold)
	// and over the waiting kart.
	int32_t rings = 0, gone = 0, moved = 0;
	for (uint32_t y = 244; y < 290; y++)
		for (uint32_t x = 0; x < 640; x++)
		{
			const uint8_t before = waited.pixels[y * 640 + x], after = driven.pixels[y * 640 + x];
			rings += RingColour(before);
			gone += RingColour(before) && !RingColour(after);
			moved += RingColour(after) && after != before;
		}
	EXPECT_GT(rings, 30) << "the waiting frame shows the row's rings";
	EXPECT_GE(gone * 10, rings * 9) << "ring pixels still drawn after the drive: " << rings - gone << " of " << rings;
	EXPECT_EQ(moved, 0) << "no ring drawn where none stood";
}

} // namespace unity_objects_p_enemy_rings_frame_test
