// A real window and OpenGL context on an X display (Xvfb with Mesa's software
// rasteriser): window creation, contexts across renderer switches, full screen,
// vertical sync, mouse capture and mouse motion.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "console/con_display.h"
#include "game/d_event.h"
#include "game/g_game.h"
#include "hardware/hw_drv.h"
#include "hwr2/i_video_frame.h"
#include "resources/w_wad.h"
#include "support/test_world.h"
#include "sdl/i_video.h"
#include "core/keys.h"
#include "console/m_argv.h"
#include "menus/m_menu.h"
#include "rhi/rhi.h"
#include "screen/screen.h"
#include "sdl/sdlmain.h"
#include "sdl/video_test_util.h"
#include "fixtures/archive_builder.h"
#include "fixtures/picture_builder.h"
#include "resources/w_wad.h"
#include "temp_dir.hpp"
#include "support/engine_states.h"

namespace unity_sdl_window_test
{

namespace
{

// Goes into the driver table's HW_INIT slot, so a test can decide whether a switch to the legacy
// renderer succeeds.
bool fake_driver_init()
{
	return true;
}

bool failing_driver_init()
{
	return false;
}

class Window : public VideoTest
{
protected:
	// A failed ASSERT leaves this helper, not the test that called it.
	void Start(const std::vector<std::string> &params)
	{
		StartGraphics(params);
		ASSERT_TRUE(graphics_started);
		ASSERT_NE(window, nullptr);
	}

	// Every presented frame draws through the shader programs.
	void SetUp() override
	{
		const std::string shaders = std::string(YRVO_DATA_DIR) + "/shaders.pk3";
		bool loaded = false;
		// W_InitFile reports failure as INT16_MAX. The result is kept in a variable and asserted
		// outside, because an ASSERT within the lambda would leave just the lambda.
		yrvo::test::Captured([&] { loaded = W_InitFile(shaders.c_str(), true, true) != INT16_MAX; });
		ASSERT_TRUE(loaded);
	}
	void TearDown() override
	{
		// Graphics is shut down first, while the engine state it was started with is still in
		// place.
		VideoTest::TearDown();
		yrvo::test::ResetEngine();
	}

	// Window changes reach the X server asynchronously. Twenty rounds of 5 ms give them about 100
	// ms to arrive and be pumped before a test reads the window's state.
	static void Settle()
	{
		for (int i = 0; i < 20; i++)
		{
			SDL_PumpEvents();
			SDL_Delay(5);
		}
	}

	static bool Fullscreen()
	{
		// The desktop flag is made of more than one bit and contains the plain full-screen bit, so
		// the whole mask is compared; a nonzero test would accept exclusive full screen as well.
		return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
	}
};

TEST_F(Window, StartsAs320By200WithAPresenterContext)
{
	Start({});
	EXPECT_STREQ(SDL_GetWindowTitle(window), "Quelvarine v2.3");
	int w = 0, h = 0;
	SDL_GetWindowSize(window, &w, &h);
	EXPECT_EQ(w, 320);
	EXPECT_EQ(h, 200);
	EXPECT_FALSE(Fullscreen());
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
	EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);

	// The attribute queries below read the current context, so there must be one.
	ASSERT_NE(SDL_GL_GetCurrentContext(), nullptr);
	int major = 0, minor = 0;
	SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
	SDL_GL_GetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, &minor);
	// Version 2.1 gives 2 * 10 + 1 = 21.
	EXPECT_EQ(major * 10 + minor, 21);
	ASSERT_NE(yrvo::sys::get_rhi({}), nullptr);
	I_FinishUpdate(); // clears and swaps
	// SDL reports 0 for a display whose rate it does not know.
	EXPECT_GE(I_GetRefreshRate(), 0);
}

// The interface object presents to the window it was made for: stopping the
// video side closes that window, so the object goes with it and a new start
// makes one for the new window.
TEST_F(Window, ShutdownDropsTheInterfaceOfTheClosedWindow)
{
	Start({});
	ASSERT_NE(yrvo::sys::get_rhi({}), nullptr);
	// Called by hand to close the window in mid-test; the fixture calls it once more at the end.
	TearDown();
	EXPECT_EQ(window, nullptr);
	EXPECT_EQ(yrvo::sys::get_rhi({}), nullptr) << "kept an interface to a closed window";

	Start({});
	ASSERT_NE(yrvo::sys::get_rhi({}), nullptr);
	// SDL keeps its last error until it is cleared, so this limits the check to what presenting a
	// frame in the new window raises.
	SDL_ClearError();
	I_FinishUpdate();
	EXPECT_STREQ(SDL_GetError(), "");
}

// The legacy driver's entry points go with the context its shutdown closes, and the next start binds them again.
TEST_F(Window, TheLegacyDriverIsBoundAgainAfterAShutdown)
{
	Start({});
	VID_StartupOpenGL();
	ASSERT_NE(hwdriver.slots[HW_INIT], nullptr);
	TearDown();
	EXPECT_EQ(hwdriver.slots[HW_INIT], nullptr) << "kept the closed context's driver";
	EXPECT_EQ(hwdriver.slots[HW_SLOT_DrawPolygon], nullptr);

	Start({});
	VID_StartupOpenGL();
	// Compares with the address hwSym looks up, so a slot that is merely not null would not pass.
	EXPECT_EQ(hwdriver.slots[HW_INIT], hwSym("Init", nullptr));
	EXPECT_EQ(hwdriver.slots[HW_SLOT_DrawPolygon], hwSym("DrawPolygon", nullptr));
}

TEST_F(Window, BorderlessParameter)
{
	Start({"-borderless"});
	EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
}

TEST_F(Window, FullScreenOnlyWhenPermittedAndNotRefused)
{
	Start({});
	// Setting the variable alone does not switch the window; the mode set that follows reads it.
	CV_SetValue(&cv_fullscreen, 1);
	VID_SetMode(14);
	EXPECT_FALSE(Fullscreen()) << "full screen is permitted only once the mode list is prepared";

	VID_PrepareModeList();
	VID_SetMode(13);
	// The flags are read after the server has had time to act on the change.
	Settle();
	EXPECT_TRUE(Fullscreen());

	CV_SetValue(&cv_fullscreen, 0);
	VID_SetMode(14);
	Settle();
	EXPECT_FALSE(Fullscreen());
	int w = 0, h = 0;
	SDL_GetWindowSize(window, &w, &h);
	// Mode 14 is 640 by 480, so leaving full screen must also give the window the size of the new
	// mode.
	EXPECT_EQ(w, 640);
	EXPECT_EQ(h, 480);
	EXPECT_EQ(vid.realwidth, 640);
}

TEST_F(Window, WinParameterKeepsTheWindowOutOfFullScreen)
{
	Start({"-win"});
	CV_SetValue(&cv_fullscreen, 1);
	// The mode list is prepared and the variable is on, so -win is what keeps the window out of
	// full screen.
	VID_PrepareModeList();
	VID_SetMode(14);
	Settle();
	EXPECT_FALSE(Fullscreen());
}

TEST_F(Window, RendererSwitchesReuseTheirContexts)
{
	// The switch to the legacy renderer hands it the palette.
	TempDir folder;
	const std::string palette = folder.file("palette.wad");
	yrvo::fixtures::WadBuilder().Lump("PLAYPAL", yrvo::fixtures::TestPalette()).Write(palette);
	testing::internal::CaptureStderr();
	ASSERT_NE(W_InitFile(palette.c_str(), true, true), INT16_MAX);
	testing::internal::GetCapturedStderr();
	Start({});
	// Kept for comparison: each later switch must come back to this same handle rather than make a
	// new context.
	SDL_GLContext presenter = SDL_GL_GetCurrentContext();
	yrvo::rhi::Rhi *rhi = yrvo::sys::get_rhi({});
	ASSERT_NE(rhi, nullptr);

	// A driver that starts: the switch takes the legacy renderer's own context.
	VID_StartupOpenGL();
	// Replaced after VID_StartupOpenGL, which binds the table and would otherwise overwrite the
	// fake entry.
	hwdriver.slots[HW_INIT] = reinterpret_cast<hwfunc_t>(fake_driver_init);
	setrenderneeded = render_opengl;
	EXPECT_TRUE(VID_CheckRenderer());
	EXPECT_EQ(rendermode, render_opengl);
	EXPECT_EQ(vid.glavailable, VID_GL_LIBRARY_LOADED);
	SDL_GLContext legacy = SDL_GL_GetCurrentContext();
	EXPECT_NE(legacy, nullptr);
	EXPECT_NE(legacy, presenter);

	setrenderneeded = render_soft;
	EXPECT_TRUE(VID_CheckRenderer());
	EXPECT_EQ(SDL_GL_GetCurrentContext(), presenter);
	EXPECT_EQ(yrvo::sys::get_rhi({}), rhi) << "the interface object is made once";

	setrenderneeded = render_opengl;
	EXPECT_TRUE(VID_CheckRenderer());
	EXPECT_EQ(SDL_GL_GetCurrentContext(), legacy);

	// A driver that fails: software mode, presenting in its own context again.
	hwdriver.slots[HW_INIT] = reinterpret_cast<hwfunc_t>(failing_driver_init);
	// Back to software first, so that the next request is a true change of renderer and runs the
	// failing entry.
	setrenderneeded = render_soft;
	VID_CheckRenderer();
	setrenderneeded = render_opengl;
	EXPECT_FALSE(VID_CheckRenderer());
	EXPECT_EQ(rendermode, render_soft);
	EXPECT_EQ(vid.glavailable, VID_GL_LIBRARY_ERROR);
	EXPECT_EQ(SDL_GL_GetCurrentContext(), presenter);
	// The driver table is global, so the proper entry goes back in.
	hwdriver.slots[HW_INIT] = hwSym("Init", nullptr);
	// The palettes are reset before the archives that supplied them are shut down.
	V_ResetPalettes();
	W_Shutdown();
}

TEST_F(Window, ModeChangeRecentresButRendererSwitchDoesNot)
{
	Start({});
	// A spot away from the centre, so that any recentring shows.
	SDL_SetWindowPosition(window, 3, 4);
	Settle();
	int x = 0, y = 0;
	VID_CheckRenderer();
	Settle();
	SDL_GetWindowPosition(window, &x, &y);
	EXPECT_EQ(x, 3);
	EXPECT_EQ(y, 4);

	// Mode 14 plus one, the form a pending mode request takes. VID_SetMode recentres the window
	// while such a request is set; it is called directly here, so the test clears the request
	// itself.
	setmodeneeded = 15;
	VID_SetMode(14);
	setmodeneeded = 0;
	Settle();
	SDL_GetWindowPosition(window, &x, &y);
	SDL_Rect bounds;
	SDL_GetDisplayBounds(0, &bounds);
	// The display's own origin is added because it need not be 0. On a display 1920 wide at origin
	// 0, x would be (1920 - 640) / 2 = 640.
	EXPECT_EQ(x, bounds.x + (bounds.w - 640) / 2);
	EXPECT_EQ(y, bounds.y + (bounds.h - 480) / 2);
}

} // namespace

namespace
{

class MouseGrab : public Window
{
protected:
	// Sets up the state in which capture is allowed: in a level, not paused, no menu and the
	// console up. Tests then change one condition at a time.
	void SetUp() override
	{
		G_SetGamestate(GS_LEVEL);
		yrvo::test::UsePaused(false);
		menuactive = false;
		con_destlines = 0;
	}

	// Gives the window both focuses, as a window manager would.
	static bool Focus()
	{
		// The X server answers asynchronously, slowly on a busy machine: ask again now
		// and then, for up to ten seconds.
		for (int i = 0; i < 2000 && !(SDL_GetKeyboardFocus() == window && SDL_GetMouseFocus() == window); i++)
		{
			// Every 40th round of 5 ms asks again, which is about every 200 ms.
			if (i % 40 == 0)
			{
				// A window made after another one was closed may still be waiting to be mapped.
				SDL_ShowWindow(window);
				SDL_RaiseWindow(window);
				SDL_SetWindowInputFocus(window);
				// Mouse focus follows the pointer, so it has to be moved inside the window.
				SDL_WarpMouseInWindow(window, 10, 10);
			}
			SDL_PumpEvents();
			SDL_Delay(5);
		}
		// Throws away the events that gaining focus posted, so a test counts just its own.
		Collect();
		return SDL_GetKeyboardFocus() == window && SDL_GetMouseFocus() == window;
	}

	// Relative mode and the window grab must both be on; either alone does not count as captured.
	static bool Captured() { return SDL_GetRelativeMouseMode() && SDL_GetWindowGrab(window); }

	// Queues a motion event as if the mouse had moved. The window id ties it to the test window,
	// and the position stays fixed because the tests measure the relative values.
	static void Motion(int32_t xrel, int32_t yrel)
	{
		SDL_Event event{};
		event.type = SDL_MOUSEMOTION;
		event.motion.windowID = SDL_GetWindowID(window);
		event.motion.xrel = xrel;
		event.motion.yrel = yrel;
		event.motion.x = 1;
		event.motion.y = 1;
		SDL_PushEvent(&event);
	}
};

TEST_F(MouseGrab, StartUpCapturesUnlessRefused)
{
	Start({});
	// The X server may refuse the pointer grab of a window that is not mapped yet.
	EXPECT_TRUE(SDL_GetRelativeMouseMode());
	EXPECT_TRUE(wrapmouseok);
	VID_SetMode(16);
	EXPECT_FALSE(Captured()) << "every mode set releases the mouse";
	EXPECT_FALSE(wrapmouseok);
	// Each set of parameters needs a start of its own, so the running one is shut down first.
	TearDown();

	Start({"-nomousegrab"});
	EXPECT_FALSE(Captured());
	TearDown();

	Start({"-nomouse"});
	EXPECT_NE(disable_mouse, 0);
	EXPECT_FALSE(Captured());
}

TEST_F(MouseGrab, UpdateCapturesOnlyWhenTheRulesAllow)
{
	// Starting without a grab leaves the mouse free, so the first check does not see a capture
	// left from start-up.
	Start({"-nomousegrab"});
	ASSERT_TRUE(Focus());
	CV_SetValue(&cv_usemouse, 0);
	I_UpdateMouseGrab();
	EXPECT_FALSE(Captured()) << "use_mouse off";

	CV_SetValue(&cv_usemouse, 1);
	EXPECT_TRUE(Captured()) << "switching use_mouse on captures by the rules";
	// Releases the mouse so the first case below begins uncaptured.
	SDLforceUngrabMouse();

	struct Case
	{
		gamestate_t state;
		uint8_t paused;
		int32_t console;
		bool menu;
		bool captures;
	};
	const Case cases[] = {
		{GS_LEVEL, 0, 0, false, true},
		{GS_INTERMISSION, 0, 0, false, true},
		{GS_CONTINUING, 0, 0, false, true},
		{GS_CUTSCENE, 0, 0, false, true},
		{GS_TITLESCREEN, 0, 0, false, false},
		{GS_TITLESCREEN, 0, 0, true, true},
		{GS_LEVEL, 1, 0, false, false},
		{GS_LEVEL, 0, 100, false, false},
		{GS_LEVEL, 0, 100, true, true},
	};
	// A pause, a lowered console or the title screen each prevent capture. An open menu lifts the
	// ban for the title screen and for the console, as the rows with menu set to true show.
	for (const Case &c : cases)
	{
		G_SetGamestate(c.state);
		yrvo::test::UsePaused(c.paused);
		con_destlines = c.console;
		menuactive = c.menu;
		I_UpdateMouseGrab();
		EXPECT_EQ(Captured(), c.captures)
			<< "state " << c.state << " paused " << int(c.paused) << " console " << c.console << " menu " << c.menu;
		// Without this, a capture from one case would still be on in the next and hide a refusal.
		SDLforceUngrabMouse();
	}
	G_SetGamestate(GS_TITLESCREEN);
	CV_SetValue(&cv_alwaysgrabmouse, 1);
	I_UpdateMouseGrab();
	EXPECT_TRUE(Captured()) << "alwaysgrabmouse";
	CV_SetValue(&cv_alwaysgrabmouse, 0);
	CV_SetValue(&cv_usemouse, 0);
}

TEST_F(MouseGrab, MotionIsSummedAndScaledToTheMode)
{
	Start({});
	CV_SetValue(&cv_usemouse, 1);
	ASSERT_TRUE(Focus());
	ASSERT_TRUE(Captured());
	SDL_SetWindowSize(window, 1280, 800); // a 320 by 200 mode in a larger window
	Settle();
	// Drops whatever the resize posted.
	Collect();

	Motion(3, -2);
	Motion(5, 4);
	std::vector<inputevent_t> posted = Collect();
	// Both motions are added up into one event: x is 3 + 5 = 8 and y is -2 + 4 = 2. The window is
	// four times the mode in each direction, 1280 / 320 and 800 / 200, which gives 32 and, with y
	// turned round, -8.
	ASSERT_EQ(posted.size(), 1u);
	EXPECT_EQ(posted[0].type, ev_mouse);
	EXPECT_EQ(posted[0].data2, 32);
	EXPECT_EQ(posted[0].data3, -8) << "downward motion counts negative";

	Motion(0, -1);
	posted = Collect();
	ASSERT_EQ(posted.size(), 1u);
	EXPECT_EQ(posted[0].data3, 4) << "moving up gives a positive value";
	CV_SetValue(&cv_usemouse, 0);
}

TEST_F(MouseGrab, ConsoleDownReleasesTheMouseAndDropsButtons)
{
	Start({});
	CV_SetValue(&cv_usemouse, 1);
	ASSERT_TRUE(Focus());
	Motion(1, 1); // the first motion of the run never releases
	Collect();

	con_destlines = 100;
	SDL_Event button{};
	button.type = SDL_MOUSEBUTTONDOWN;
	button.button.windowID = SDL_GetWindowID(window);
	button.button.button = SDL_BUTTON_RIGHT;
	SDL_PushEvent(&button);
	// The button is swallowed by the console, not held back: nothing of it turns up in the later
	// polls either.
	EXPECT_TRUE(Collect().empty()) << "buttons post nothing while the console is down";

	Motion(2, 2);
	EXPECT_TRUE(Collect().empty());
	EXPECT_FALSE(Captured()) << "motion releases the mouse";

	con_destlines = 0;
	// Raising the console does not capture by itself here; the update applies the rules again.
	I_UpdateMouseGrab();
	EXPECT_TRUE(Captured());
	// SDL copies an event when it is pushed, so the same one can be sent twice.
	SDL_PushEvent(&button);
	std::vector<inputevent_t> posted = Collect();
	ASSERT_EQ(posted.size(), 1u);
	EXPECT_EQ(posted[0].type, ev_keydown);
	// SDL numbers the right button 3, after the middle one, but the game's keys put it second.
	EXPECT_EQ(posted[0].data1, KEY_MOUSE1 + 1) << "the right button is MOUSE2";
	CV_SetValue(&cv_usemouse, 0);
}

TEST_F(MouseGrab, FocusLossReleases)
{
	Start({});
	CV_SetValue(&cv_usemouse, 1);
	ASSERT_TRUE(Focus());
	I_UpdateMouseGrab();
	// Must hold beforehand, or the check after the focus loss would prove nothing.
	ASSERT_TRUE(Captured());
	SDL_Event lost{};
	lost.type = SDL_WINDOWEVENT;
	lost.window.windowID = SDL_GetWindowID(window);
	lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
	// The loss is announced by an event alone while the window may keep its actual focus, so the
	// release has to come from handling the event.
	SDL_PushEvent(&lost);
	Collect();
	EXPECT_FALSE(Captured());
	EXPECT_TRUE(window_notinfocus);
	CV_SetValue(&cv_usemouse, 0);
}

} // namespace

} // namespace unity_sdl_window_test
