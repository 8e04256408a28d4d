// The video-mode table, the video commands and the renderer choice at start-up,
// on SDL's dummy video driver (no window can be made there).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "console/command.h"
#include "game/d_main.h"
#include "rhi/rhi.h"
#include "hardware/hw_drv.h"
#include "sdl/i_video.h"
#include "console/m_argv.h"
#include "screen/screen.h"
#include "sdl/video_test_util.h"

namespace unity_sdl_video_modes_test
{

namespace
{

// SetUp just names the driver, which has to happen before Start brings SDL's video up. The
// renderer test calls SetUp and TearDown itself for each case, so both must bear being run
// repeatedly.
class DummyVideo : public VideoTest
{
protected:
	void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }

	std::string Start(const std::vector<std::string> &params) { return StartGraphics(params); }

	// Queues the text, executes the buffer at once and returns what the commands wrote to standard
	// error. The lines passed in carry their own newline.
	static std::string Run(const std::string &text)
	{
		testing::internal::CaptureStderr();
		COM_BufAddText(text.c_str());
		COM_BufExecute();
		return testing::internal::GetCapturedStderr();
	}
};

// The numbers printed here are the mode indices used throughout these tests, such as 17 for the
// 320 by 200 mode the program starts in.
const std::string modelist = "NOTE: Under SDL2, all modes are supported on all platforms.\n"
							 "Under opengl, fullscreen only supports native desktop resolution.\n"
							 "Under software, the mode is stretched up to desktop resolution.\n"
							 " 0: 1920x1200\n 1: 1920x1080\n 2: 1680x1050\n 3: 1600x1200\n 4: 1600x900\n 5: 1366x768\n"
							 " 6: 1440x900\n 7: 1280x1024\n 8: 1280x960\n 9: 1280x800\n10: 1280x720\n11: 1152x864\n"
							 "12: 1024x768\n13: 800x600\n14: 640x480\n15: 640x400\n16: 320x240\n17: 320x200\n";

TEST(VideoModes, TableQueries)
{
	EXPECT_EQ(VID_NumModes(), 18);
	struct Size
	{
		int32_t width, height, mode;
	};
	// An exact match is needed here: 800 by 601 misses mode 13 by one line and gives -1.
	for (Size s : {Size{320, 200, 17}, Size{1366, 768, 5}, Size{1920, 1200, 0}, Size{1440, 900, 6}, Size{800, 601, -1},
			 Size{1920, 1000, -1}, Size{0, 0, -1}})
		EXPECT_EQ(VID_GetModeForSize(s.width, s.height), s.mode) << s.width << "x" << s.height;

	// The nearest listed mode for a size none has; the first of equally near ones.
	for (Size s : {Size{1000, 700, 12}, Size{2560, 1440, 0}, Size{0, 0, 17}, Size{1920, 1000, 1}, Size{320, 220, 16},
			 Size{-5, 100000, 3}})
		EXPECT_EQ(VID_GetNearestModeForSize(s.width, s.height), s.mode) << s.width << "x" << s.height;

	// -1 is the one index outside the table that has a name; 18, one past the end, and -2 give
	// null.
	EXPECT_STREQ(VID_GetModeName(-1), "Fallback");
	EXPECT_EQ(VID_GetModeName(18), nullptr);
	EXPECT_EQ(VID_GetModeName(-2), nullptr);
	// Every name handed out stays valid while others are asked for.
	const char *first = VID_GetModeName(0);
	// Both names are fetched before either is compared, so a buffer shared between calls would
	// show.
	const char *last = VID_GetModeName(17);
	EXPECT_STREQ(first, "1920x1200");
	EXPECT_STREQ(last, "320x200");
}

TEST_F(DummyVideo, StartsWithoutAWindowAndPrintsTheModeList)
{
	std::string printed = Start({});
	EXPECT_NE(printed.find(modelist), std::string::npos) << printed;
	EXPECT_NE(printed.find("Couldn't create window: "), std::string::npos) << printed;
	EXPECT_TRUE(graphics_started) << "input may be read without a window";
	EXPECT_EQ(vid.width, 320);
	EXPECT_EQ(vid.height, 200);
	EXPECT_EQ(vid.mode, 17);
	EXPECT_EQ(realwidth, 320);
	EXPECT_EQ(realheight, 200);
	ASSERT_NE(vid.screenbuf, nullptr);
	// The pitch equals the width because a pixel takes one byte.
	EXPECT_EQ(vid.pitch, 320u);
	EXPECT_EQ(yrvo::sys::get_rhi({}), nullptr);

	// Filled with 0xFF so that the 0 found at copy[6] must have come from the screen.
	std::vector<uint8_t> copy(320 * 200, 0xFF);
	vid.screenbuf[5] = 7;
	I_ReadScreen(copy.data());
	EXPECT_EQ(copy[5], 7);
	EXPECT_EQ(copy[6], 0);

	testing::internal::CaptureStderr();
	// The fixture's TearDown shuts graphics down again, so a second call must do no harm.
	I_ShutdownGraphics();
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "I_ShutdownGraphics(): ");
	EXPECT_FALSE(graphics_started);
	EXPECT_EQ(rendermode, render_none);
}

TEST_F(DummyVideo, Commands)
{
	Start({});
	struct Case
	{
		const char *line;
		const char *output;
		// The request holds the mode number plus one, leaving 0 to mean that none is pending:
		// "vid_mode 5" stores 6. Text that is no number reads as mode 0 and stores 1, while a
		// number too large for 32 bits is refused rather than wrapped into range.
		int32_t request; // setmodeneeded afterwards
	};
	const Case cases[] = {
		{"vid_nummodes\n", "18 video mode(s) available(s)\n", 0},
		{"vid_mode\n", "vid_mode <modenum> : set video mode, current video mode 17\n", 0},
		{"vid_mode 3 4\n", "vid_mode <modenum> : set video mode, current video mode 17\n", 0},
		{"vid_mode 18\n", "Video mode not present\n", 0},
		{"vid_mode 99999999999\n", "Video mode not present\n", 0},
		{"vid_mode 5\n", "", 6},
		{"vid_mode -1\n", "Video mode not present\n", 0},
		{"vid_mode -5\n", "Video mode not present\n", 0},
		{"vid_mode abc\n", "", 1},
	};
	for (const Case &c : cases)
	{
		// Cleared for each case, since a refused command leaves the request as it was.
		setmodeneeded = 0;
		EXPECT_EQ(Run(c.line), c.output) << c.line;
		EXPECT_EQ(setmodeneeded, c.request) << c.line;
	}
	EXPECT_EQ(Run("vid_modelist\n"), modelist);
	// The last case left a request for mode 0 in this global.
	setmodeneeded = 0;
}

TEST_F(DummyVideo, SetModeClampsTheModeNumber)
{
	Start({});
	struct Case
	{
		int32_t asked, mode, width, height;
	};
	// Numbers outside the table move to its nearest end, -4 to 0 and 40 to 17, and the call still
	// reports success.
	for (Case c : {Case{-4, 0, 1920, 1200}, Case{40, 17, 320, 200}, Case{9, 9, 1280, 800}})
	{
		EXPECT_EQ(VID_SetMode(c.asked), 1);
		EXPECT_EQ(vid.mode, c.mode);
		EXPECT_EQ(vid.width, c.width);
		EXPECT_EQ(vid.height, c.height);
		EXPECT_EQ(vid.rebuild, 1);
		EXPECT_EQ(vid.pitch, static_cast<size_t>(c.width));
		EXPECT_EQ(realwidth, c.width);
	}
}

TEST_F(DummyVideo, RendererChoiceFromTheCommandLine)
{
	struct Case
	{
		std::vector<std::string> params;
		// What the command line asked for, with render_none for no choice. The field after it is
		// the renderer actually running once start-up is done.
		rendermode_t chosen;
		rendermode_t active;
		int32_t glstate;
	};
	// The legacy driver cannot start yet, so choosing it falls back to software.
	const Case cases[] = {
		{{}, render_none, render_soft, VID_GL_LIBRARY_NOTLOADED},
		{{"-software"}, render_soft, render_soft, VID_GL_LIBRARY_NOTLOADED},
		{{"-opengl"}, render_opengl, render_soft, VID_GL_LIBRARY_ERROR},
		{{"-renderer", "lEgAcY gL"}, render_opengl, render_soft, VID_GL_LIBRARY_ERROR},
		{{"-renderer", "software", "-opengl"}, render_soft, render_soft, VID_GL_LIBRARY_NOTLOADED},
		// An unknown name changes nothing, and -software and -opengl are not looked at.
		{{"-renderer", "vulkan", "-opengl"}, render_none, render_soft, VID_GL_LIBRARY_NOTLOADED},
		{{"-renderer", "-opengl"}, render_none, render_soft, VID_GL_LIBRARY_NOTLOADED},
		{{"-renderer"}, render_none, render_soft, VID_GL_LIBRARY_NOTLOADED},
		{{"-nogl", "-opengl"}, render_none, render_soft, VID_GL_LIBRARY_ERROR},
		{{"-nogl", "-software"}, render_soft, render_soft, VID_GL_LIBRARY_ERROR},
	};
	// -renderer takes the next word as its name, even "-opengl", and compares names without regard
	// to case. -nogl marks the library as failed from the start, so a later -opengl is not
	// recorded as a choice.
	for (const Case &c : cases)
	{
		SetUp();
		std::string printed = Start(c.params);
		std::string label = c.params.empty() ? "(none)" : c.params[0] + " " + (c.params.size() > 1 ? c.params[1] : "");
		EXPECT_EQ(chosenrendermode, c.chosen) << label;
		EXPECT_EQ(rendermode, c.active) << label;
		EXPECT_EQ(vid.glavailable, c.glstate) << label;
		TearDown();
	}
}

TEST_F(DummyVideo, LegacyDriverFailureAtRunTimeStaysInSoftware)
{
	Start({});
	// The switch is requested through this global. VID_CheckRenderer clears it even when the
	// switch fails, so the next call does not try again.
	setrenderneeded = render_opengl;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(VID_CheckRenderer());
	testing::internal::GetCapturedStderr();
	EXPECT_EQ(rendermode, render_soft);
	EXPECT_EQ(vid.glavailable, VID_GL_LIBRARY_ERROR);
	EXPECT_EQ(setrenderneeded, 0);
	ASSERT_NE(hwdriver.slots[HW_INIT], nullptr) << "the driver table was bound";
	EXPECT_EQ(hwdriver.slots[2], nullptr) << "slot 2 stays empty";
}

TEST_F(DummyVideo, DedicatedServerHasNoGraphics)
{
	dedicated = true;
	Start({});
	// Put back before the checks. VID_CheckRenderer below therefore runs with the flag off and
	// still returns false, as graphics never started.
	dedicated = false;
	EXPECT_FALSE(graphics_started);
	EXPECT_EQ(rendermode, render_none);
	EXPECT_FALSE(VID_CheckRenderer());
}

} // namespace

} // namespace unity_sdl_video_modes_test
