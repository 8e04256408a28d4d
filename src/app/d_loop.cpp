// The main loop: the set-up before the first pass, then one pass after another.
#include "app/d_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/d_teststatus.h"
#include "audio/music.h"
#include "audio/s_sound.h"
#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/memory.h"
#include "core/z_zone.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hwr2/i_video_common.h"
#include "hwr2/i_video_frame.h"
#include "lua/lua_script.h"
#include "media/m_screenshot.h"
#include "math/m_random.h"
#include "menus/k_menu.h"
#include "menus/k_menu_connect.h"
#include "menus/m_menu.h"
#include "menus/s_soundtest.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"

namespace
{
// What one pass leaves for the next.
struct mainloop_t
{
	uint32_t oldentertics = 0;
	uint32_t rendertimeout = UINT32_MAX; // no frame without a new tic before this tic
	int32_t frameskip = 0;               // passes left without drawing
	double deltatics = 0.0;              // the last pass's length in tics
	// The level view is skipped at an interval while a menu is open over a slow level.
	double worldseconds = 0.0;
	int32_t worldframes = 0;
	int32_t lastworldframes = 0;
	double worldinterval = 0.5;
	double sinceworld = 0.0;
	bool skipworld = false;
};
mainloop_t loop;
} // namespace

namespace
{
// The software renderer's frame just drawn goes to the screenshot writer and
// the movie recorder that want it, read back by the presenter's capture (the
// legacy renderer's frames go to them as each is presented: M_SaveLegacyFrame).
void SaveRecordedFrames()
{
	if (rendermode == render_soft && (takescreenshot || moviemode))
		I_CaptureVideoFrame();
}

// The level view is drawn unless a software view stands still: paused, or a
// menu is open over a level that draws too slowly.
bool DrawsWorld()
{
	if (rendermode == render_opengl || cv_renderview.value == 2 || demo.playback)
		return true;
	// The free-flying replay camera and the spectator director come with the
	// views; until then a paused software view stands still.
	if (paused || P_AutoPause())
		return false;
	return !(menuactive && loop.skipworld);
}

void ReevaluateWorldSkip()
{
	const double setting = cv_menuframeskip.value;
	if (setting <= loop.lastworldframes)
		return;
	const double frames = loop.lastworldframes;
	loop.worldinterval = 1.0 / std::max(2.0, frames * frames / setting);
	loop.skipworld = true;
}

// Measures how often the level is drawn while a menu is open, and skips it
// at an interval when that is below the "menuframeskip" rate.
void CountWorldFrame(bool drewworld, double seconds)
{
	if (!cv_menuframeskip.value)
	{
		loop.skipworld = false;
		return;
	}
	if (drewworld)
	{
		loop.worldseconds += seconds;
		loop.worldframes++;
		if (loop.worldseconds > 1.0)
		{
			loop.lastworldframes = loop.worldframes;
			loop.worldseconds = 0.0;
			loop.worldframes = 0;
		}
		loop.sinceworld = 0.0;
		ReevaluateWorldSkip();
		return;
	}
	if (!loop.skipworld)
		return;
	loop.sinceworld += seconds;
	if (loop.sinceworld > loop.worldinterval)
		loop.skipworld = false;
	else
		ReevaluateWorldSkip();
}

// Runs the due tics; true when a frame is worth drawing without interpolation.
bool RunDueTics(uint32_t entertic, int32_t realtics, bool ticking)
{
	P_ResetInterpHudRandSeed(ticking);
	// A stall is dropped, not caught up.
	TryRunTics(realtics >= 9 ? 1 : realtics);
	if (lastdraw || g_singletics == 1 || g_fast_forward || gametic > rendergametic)
	{
		rendergametic = gametic;
		loop.rendertimeout = entertic + 2;
		return true;
	}
	if (loop.rendertimeout >= entertic)
		return false;
	// The network stalls: the cameras keep moving.
	if (gamestate == GS_LEVEL && netgame)
	{
		for (int32_t i = 0; i < realtics; i++)
			P_RunChaseCameras();
		R_UpdateViewInterpolation();
	}
	return true;
}

void SetRenderTimes(bool interp, bool ticking, int32_t realtics)
{
	if (interp)
	{
		renderdeltatics = static_cast<fixed16_t>(loop.deltatics * FRACUNIT);
		rendertimefrac_unpaused = g_time.timefrac;
		rendertimefrac = ticking ? g_time.timefrac : FRACUNIT;
		return;
	}
	renderdeltatics = realtics * FRACUNIT;
	rendertimefrac = rendertimefrac_unpaused = FRACUNIT;
}

void KeepServicesGoing(bool newtic)
{
	S_UpdateSounds();
	if (newtic)
	{
		S_UpdateClosedCaptions();
		S_TickSoundTest();
	}
	LUA_Step();
	if (!dedicated)
		Discord_RunCallbacks();
	Music_Tick();
}

double SecondsSince(uint64_t start)
{
	return static_cast<double>(I_GetPreciseTime() - start) / static_cast<double>(I_GetPrecisePrecision());
}

// The precise-clock counts of one frame at the cap; 0 (never reached) without a cap.
int64_t FrameBudget()
{
	const int32_t cap = R_GetFramerateCap();
	if (cap <= 0)
		return 0;
	return std::llround(static_cast<double>(I_GetPrecisePrecision()) / cap);
}
} // namespace

void D_ResetLoop()
{
	loop = mainloop_t{};
}

void D_StartMainLoop()
{
	if (dedicated)
		server = true;
	I_UpdateTime();
	loop.oldentertics = I_GetTime();
	SCR_SetMode();
	SCR_Recalc();
	chosenrendermode = render_none;
	CONS_Printf("===========================================================================\n"
				"                   We hope you enjoy this game as\n"
				"                     much as we did making it!\n"
				"===========================================================================\n");
	COM_ImmedExecute("cls;version");
	I_FinishUpdate();
	D_OpenTestStatus();
}

void D_MainLoopPass()
{
	const uint64_t start = I_GetPreciseTime();
	Z_Frame_Reset();
	const int64_t budget = FrameBudget();

	I_UpdateTime();
	if (lastwipetic)
	{
		loop.oldentertics = lastwipetic;
		lastwipetic = 0;
	}
	const uint32_t entertic = I_GetTime();
	int32_t realtics = static_cast<int32_t>(entertic - loop.oldentertics);
	if (demo.playback && gamestate == GS_LEVEL)
		realtics *= cv_playbackspeed.value;
	if (!realtics && debugload)
		debugload--;

	const bool interp = R_UsingFrameInterpolation() && !dedicated;
	renderisnewtic = realtics > 0 || g_fast_forward || g_singletics == 1;
	const bool ticking = !paused && !P_AutoPause() && !hu_stopped;
	const bool draw = renderisnewtic && RunDueTics(entertic, realtics, ticking);
	SetRenderTimes(interp, ticking, realtics);

	bool wiped = false;
	bool drewworld = false;
	if ((interp || draw) && !loop.frameskip && !g_fast_forward)
	{
		if (!renderisnewtic)
			P_ResetInterpHudRandSeed(false);
		drewworld = DrawsWorld();
		D_Display(drewworld);
		D_WriteTestStatus();
		SaveRecordedFrames();
		wiped = D_WipedThisFrame();
		drewworld = drewworld && G_GamestateUsesLevel();
	}
	KeepServicesGoing(renderisnewtic);

	const double seconds = SecondsSince(start);
	if (wiped || loop.frameskip >= 3)
		loop.frameskip = 0;
	else
		loop.frameskip = seconds * TICRATE > 1.0 ? loop.frameskip + 1 : 0;
	CountWorldFrame(drewworld, seconds);

	const int64_t elapsed = static_cast<int64_t>(I_GetPreciseTime() - start);
	const bool vsync = cv_vidwait.value && cv_fpscap.value == 0;
	if (g_singletics != 1 && !g_fast_forward && elapsed > 0 && elapsed < budget && !vsync)
		I_SleepDuration(budget - elapsed);
	loop.deltatics = SecondsSince(start) * TICRATE;
	loop.oldentertics = entertic;
}

bool D_ConnectionFrame(bool confirming)
{
	if (dedicated)
		return false;
	I_OsPolling();
	renderdeltatics = FRACUNIT;
	rendertimefrac = FRACUNIT;
	// The console and the controls take the events; the menus wait until the game is joined.
	D_ProcessEvents(false);
	bool back = false;
	{
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		if (!confirming)
			back = M_MenuBackPressed(0);
		else if (menumessage.active)
			M_HandleMenuMessage();
	}
	M_ScreenshotTicker();
	{
		std::lock_guard<std::mutex> lock(k_menu_mutex);
		CL_DrawConnectionStatus();
	}
	CON_Drawer();
	I_UpdateNoBlit();
	I_FinishUpdate();
	S_UpdateSounds();
	S_UpdateClosedCaptions();
	return back;
}

void D_YRVOLoop()
{
	D_StartMainLoop();
	for (;;)
		D_MainLoopPass();
}
