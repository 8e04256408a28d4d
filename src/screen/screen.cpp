#include "screen/screen.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cstring>

#include "console/cvar_table.h"
#include "sdl/i_video.h"
#include "rhi/rhi.h"

viddef_t vid;
uint8_t *screens[5];
int32_t setmodeneeded = 0;
uint8_t setrenderneeded = 0;

// Stand-in: the real one picks the column and span drawers for the screen size
// and sets every scale of vid. This sets the planes and the integer scale.
void SCR_SetDrawFuncs()
{
	for (int i = 0; i < 5; i++)
		screens[i] = vid.buffer ? vid.buffer + i * vid.rowbytes * vid.height : nullptr;
	vid.dup = std::max(1, std::min(vid.width / 320, vid.height / 200));
}

// Stand-in: the real presenter flushes the frame's 2D batch, blits the software
// screen with its post effects and presents. This clears the window in one
// frame of the device and presents.
void I_FinishUpdate()
{
	if (rendermode != render_soft)
		return;
	yrvo::rhi::Rhi *rhi = yrvo::sys::get_rhi(yrvo::sys::g_current_rhi);
	if (!rhi)
		return;
	const auto ctx = rhi->begin_graphics();
	rhi->begin_default_render_pass(ctx, true);
	rhi->end_render_pass(ctx);
	rhi->end_graphics(ctx);
	rhi->present();
	rhi->finish();
}

// Stand-in: the real one loads the palettes and hands the chosen one on.
void V_SetPalette(int32_t) {}

void VID_BlitLinearScreen(const uint8_t *src, uint8_t *dest, size_t width, size_t height, size_t srcrowbytes,
	size_t destrowbytes)
{
	if (width == srcrowbytes && width == destrowbytes)
	{
		std::memcpy(dest, src, width * height);
		return;
	}
	for (size_t row = 0; row < height; row++)
		std::memcpy(dest + row * destrowbytes, src + row * srcrowbytes, width);
}

// Stand-in: the real one switches between windowed and fullscreen mode.
static void SCR_ChangeFullscreen() {}
// Stand-in: the real one switches between the software and the legacy OpenGL renderer.
static void SCR_ChangeRenderer() {}

void SCR_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_fullscreen, SCR_ChangeFullscreen);
	CV_SetChangeHandler(cv_renderer, SCR_ChangeRenderer);
}

// Stand-in: the real one sets the palette lump the screen uses; this one only notes the call.
void V_SetPaletteLump(const char *)
{
	CallTrace_Note("V_SetPaletteLump");
}

// Stand-in: the real one reloads the palette from its lump; this one only notes the call.
void V_ReloadPalette()
{
	CallTrace_Note("V_ReloadPalette");
}

// Stand-in: the real one inverts the colours of the screen for the encore wipe; this one only notes the call.
void V_EncoreInvertScreen()
{
	CallTrace_Note("V_EncoreInvertScreen");
}

// Stand-in: the real one fills a rectangle of the screen; this one only notes the call.
void V_DrawFill(int32_t, int32_t, int32_t, int32_t, int32_t)
{
	CallTrace_Note("V_DrawFill");
}

// Stand-in: the real one changes the video mode and the renderer; this one only notes the call.
void SCR_SetMode()
{
	CallTrace_Note("SCR_SetMode");
}

// Stand-in: the real one recomputes the scale and the views; this one only notes the call.
void SCR_Recalc()
{
	CallTrace_Note("SCR_Recalc");
}

// Stand-in: the presenter copies the frame into its wipe texture (and shows the start one again after an end capture);
// this one notes which.
void SCR_CaptureWipeScreen(bool endscreen)
{
	CallTrace_Note("SCR_CaptureWipeScreen", "%s", endscreen ? "end" : "start");
}

// Stand-in: the presenter's wipe pass blends the captures through the mask; this one notes their order.
void SCR_DrawWipe(bool reverse)
{
	CallTrace_Note("SCR_DrawWipe", "%s", reverse ? "end to start" : "start to end");
}
