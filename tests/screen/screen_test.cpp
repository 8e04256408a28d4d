// Screen modes: the start-up resolution and renderer, requests waiting out
// wipes, renderer refusal, the screen start-up.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "screen/screen_test_util.h"
#include "support/engine_states.h"

namespace unity_screen_screen_test
{

using ::testing::HasSubstr;
using yrvo::test::Captured;

namespace
{

// Fixture for tests that request screen modes and renderers through the engine's globals. The
// palette archive must be there before a mode change, and the three settings are put back because
// the code under test writes to them itself.
class ScreenModes : public ScreenTest
{
protected:
	// Every mode change shows the palette again.
	void SetUp() override { AddLumps({{"PLAYPAL", yrvo::fixtures::TestPalette()}}); }
	void TearDown() override
	{
		for (consvar_t *var : {&cv_renderer, &cv_scr_width, &cv_scr_height})
			CV_StealthSet(var, var->defaultvalue);
		ScreenTest::TearDown();
	}
};

TEST(ScreenShape, AspectCorrectSizes)
{
	// Correct means the same whole multiple of 320 x 200 in both directions. 1920 x 1200 is 6 and
	// 6; 960 x 400 is 3 and 2, 1280 x 1000 is 4 and 5, and 1080 is no multiple of 200.
	const std::tuple<int32_t, int32_t, bool> cases[] = {{640, 400, true}, {320, 200, true}, {1920, 1200, true},
		{960, 400, false}, {640, 401, false}, {1920, 1080, false}, {1280, 1000, false}};
	for (auto [width, height, correct] : cases)
		EXPECT_EQ(SCR_IsAspectCorrect(width, height), correct) << width << "x" << height;
}

TEST_F(ScreenModes, StartUpResolution)
{
	struct Case
	{
		std::vector<std::string> params;
		const char *printed;
		// The request is the mode's number plus one, so that 0 can mean no request: 10 asks for
		// mode 9.
		int32_t request; // setmodeneeded
	};
	// Width and height count only when both are given and not zero; otherwise the default size is
	// used. Their order on the command line doesn't matter.
	const Case cases[] = {
		{{}, "Default resolution: 640 x 400 (16 bits)\n", 16},
		{{"-width", "1280"}, "Default resolution: 640 x 400 (16 bits)\n", 16},
		{{"-width", "1280", "-height", "0"}, "Default resolution: 640 x 400 (16 bits)\n", 16},
		{{"-width", "1280", "-height", "800"}, "Using resolution: 1280 x 800\n", 10},
		{{"-height", "1080", "-width", "1920"}, "Using resolution: 1920 x 1080\n", 2},
		// A size the mode table lacks requests the nearest listed mode, and says so.
		{{"-width", "1000", "-height", "700"},
			"Using resolution: 1000 x 700\nWARNING: 1000 x 700 is not a listed video mode; using 1024x768 instead\n",
			13},
		{{"-width", "2560", "-height", "1440"},
			"Using resolution: 2560 x 1440\nWARNING: 2560 x 1440 is not a listed video mode; using 1920x1200 instead\n",
			1},
	};
	StartGraphics();
	for (const Case &c : cases)
	{
		CommandLine(c.params);
		// Clears the request of the case before, which could otherwise pass for the result of this
		// one.
		SCR_ResetRequests();
		EXPECT_EQ(Captured([] { SCR_CheckDefaultMode(); }), c.printed);
		EXPECT_EQ(setmodeneeded, c.request) << c.printed;
	}
	CommandLine({});
	yrvo::test::UseDedicatedServer();
	SCR_ResetRequests();
	EXPECT_EQ(Captured([] { SCR_CheckDefaultMode(); }), "") << "a dedicated server has no screen mode";
	EXPECT_EQ(setmodeneeded, 0);
}

TEST_F(ScreenModes, ModeRequestsWaitOutAWipe)
{
	StartGraphics();
	CommandLine({"-width", "1280", "-height", "800"});
	Captured([] { SCR_CheckDefaultMode(); });
	// During the wipe the call changes nothing and keeps the request: the mode is still 17 and 10
	// is still waiting. The next call, outside the wipe, carries it out.
	yrvo::test::DuringAWipe([] { SCR_SetMode(); });
	EXPECT_EQ(vid.mode, 17);
	EXPECT_EQ(setmodeneeded, 10);
	SCR_SetMode();
	EXPECT_EQ(vid.mode, 9);
	EXPECT_EQ(vid.width, 1280);
	EXPECT_EQ(setmodeneeded, 0);
	EXPECT_EQ(vid.rebuild, 1);
	// The scale factor is worked out here from the new width: 1280 / 320 = 4.
	SCR_Recalc();
	EXPECT_EQ(vid.dupx, 4);

	// Writes the size in use into the settings.
	SCR_SetDefaultMode();
	EXPECT_EQ(cv_scr_width.value, 1280);
	EXPECT_EQ(cv_scr_height.value, 800);
}

TEST_F(ScreenModes, RendererSwitchWaitsOutAWipe)
{
	StartGraphics();
	EXPECT_EQ(Captured([] { CV_Set(&cv_renderer, "Legacy GL"); }), "");
	// Changing the setting only files a request; the switch itself happens in SCR_SetMode.
	EXPECT_EQ(setrenderneeded, render_opengl);
	yrvo::test::DuringAWipe([] { SCR_SetMode(); });
	EXPECT_EQ(setrenderneeded, render_opengl);
	yrvo::test::DrawnAfterModeChange();
	Captured([] { SCR_SetMode(); });
	// The request is cleared even though the switch fails, so it isn't tried again on each later
	// call.
	EXPECT_EQ(setrenderneeded, 0);
	EXPECT_EQ(vid.rebuild, 1);
	// The legacy driver has no library here: the switch fails into software.
	EXPECT_EQ(rendermode, render_soft);
	EXPECT_EQ(vid.glavailable, VID_GL_LIBRARY_ERROR);
}

TEST_F(ScreenModes, RefusedRendererSwitchKeepsTheSettingTrue)
{
	struct Case
	{
		std::vector<std::string> params;
		const char *message;
	};
	const Case cases[] = {
		{{"-nogl"}, "OpenGL rendering was disabled!\n"},
		{{}, "OpenGL never loaded\n"},
	};
	for (const Case &c : cases)
	{
		StartGraphics(c.params);
		// Without -nogl nothing has tried to load OpenGL yet, so the failure has to be provoked
		// first. Both cases then reach the setting change with the library known to be unusable.
		if (vid.glavailable != VID_GL_LIBRARY_ERROR)
			Captured([] { VID_StartupOpenGL(); }); // fails: no legacy driver here
		ASSERT_EQ(vid.glavailable, VID_GL_LIBRARY_ERROR);
		const std::string printed = Captured([] { CV_Set(&cv_renderer, "Legacy GL"); });
		EXPECT_THAT(printed, HasSubstr(c.message));
		// The first and the last occurrence are at the same place only if the message appears
		// once.
		EXPECT_EQ(printed.find(c.message), printed.rfind(c.message)) << "reported once: " << printed;
		EXPECT_EQ(setrenderneeded, 0);
		EXPECT_STREQ(cv_renderer.string, "Software") << "the setting shows the renderer in use";
		// Takes graphics and the renderer choice back down, so that the next case starts with its
		// own parameters.
		Captured([] { I_ShutdownGraphics(); });
		I_ResetRenderMode();
	}
}

TEST_F(ScreenModes, ForcedRendererTakesTheSettingSilently)
{
	StartGraphics({"-software"});
	CV_StealthSet(&cv_renderer, "Legacy GL");
	// Removing -software shows that the choice made when graphics started still holds.
	// SCR_CheckDefaultMode then corrects the setting without a message or a switch request.
	CommandLine({});
	EXPECT_EQ(Captured([] { SCR_CheckDefaultMode(); }), "Default resolution: 640 x 400 (16 bits)\n");
	EXPECT_STREQ(cv_renderer.string, "Software");
	EXPECT_EQ(setrenderneeded, 0);
}

TEST_F(ScreenModes, StartupLoadsThePaletteAndSetsTheScreens)
{
	// Mode 9 is 1280 x 800. SCR_Startup sets the mode number to 0, but the scale of 4 still
	// follows from that width.
	UseMode(9);
	SCR_Startup();
	EXPECT_EQ(vid.mode, 0);
	EXPECT_EQ(vid.dupx, 4);
	// The second screen begins right after the first, which takes pitch x height bytes.
	EXPECT_EQ(screens[1], vid.screenbuf + vid.pitch * vid.height);
	ASSERT_NE(pLocalPalette, nullptr);
	EXPECT_EQ(pLocalPalette[7].red, 7);
}

} // namespace

} // namespace unity_screen_screen_test
