// Screen modes, renderer switching and the palette hand-over.
#include "screen/screen.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/con_display.h"
#include "console/con_hooks.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "console/m_argv.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "game/g_game.h"
#include "info/info_maincfg.h"
#include "playsim/p_user.h"
#include "net/d_netxcmd.h"
#include "net/d_clisrv.h"
#include "game/f_finale.h"
#include "game/g_records.h"
#include "core/i_time.h"
#include "kart/k_color.h"
#include "render/r_fps.h"
#include "core/m_assert.h"
#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "render/r_main.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "core/z_zone.h"
#include "rhi/rhi.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"

int32_t scr_bpp = 1;

void SCR_ResetRequests()
{
	VID_ResetRequests();
}

void SCR_SetDrawFuncs()
{
	R_SetDrawFuncs();
}

// The old block is freed before the new one is requested, so both are never held at once, and the
// new pixels start out zeroed. At 320 x 200 the pitch is 320 and the five planes take 5 * 320 *
// 200 = 320000 bytes. Pointers taken into the previous buffer are invalid afterwards.
void SCR_SetScreenSize(int32_t width, int32_t height)
{
	vid.width = width;
	vid.height = height;
	vid.bytesperpixel = 1;
	vid.pitch = static_cast<size_t>(vid.width) * vid.bytesperpixel;
	vid.framebuf = nullptr;
	std::free(vid.screenbuf);
	vid.screenbuf = static_cast<uint8_t *>(std::calloc(5, vid.pitch * vid.height));
	if (!vid.screenbuf)
		I_Error("%s", "Not enough memory for video buffer\n");
	// The screens never point into the freed buffer.
	V_Init();
}

void SCR_ResetScreen()
{
	SCR_ResetRequests();
	SCR_ResetOverlays();
	VID_ResetRecord();
	scr_bpp = 1;
	V_ResetScreens();
	R_ResetDrawFuncs();
}

// ---------------------------------------------------------------- overlays

namespace
{
// The frame-rate measurement.
bool fps_init = false;
uint64_t fps_enter = 0;
double total_frame_time = 0;
int32_t frame_index = 0;
double averageFPS = 0;

// The counter's colours: "Mint" near the target, "Raspberry" below half of it.
constexpr uint16_t kMint = 54, kRaspberry = 21;

// The marathon clock and its two drifting marks.
uint32_t entertic = 0, oldentertics = 0;
uint32_t antisplice[2] = {48, 0};

// The sign is not counted: 0 gives 1, 60 gives 2 and -144 gives 3.
int32_t DigitCount(int32_t n)
{
	int32_t digits = 1;
	for (; n >= 10 || n <= -10; n /= 10)
		digits++;
	return digits;
}
} // namespace

// Averages over a window of frames instead of timing single ones. A window closes on its 17th
// frame, or sooner once it spans 0.05 seconds: with 20 ms frames the third brings it to 0.06,
// giving 1 / (0.06 / 3) = 50. The first call after a reset only sets the starting time and adds
// nothing to the total.
void SCR_CalculateFPS()
{
	const uint64_t now = I_GetPreciseTime();
	if (!fps_init)
	{
		fps_enter = now;
		fps_init = true;
	}
	total_frame_time += static_cast<double>(now - fps_enter) / static_cast<double>(I_GetPrecisePrecision());
	fps_enter = now;
	const bool enough = frame_index >= 16 || total_frame_time >= 0.05;
	// The test above sees the count without this frame and the division below sees it included, so
	// the divisor is at least 1.
	frame_index++;
	if (!enough)
		return;
	averageFPS = 1.0 / (total_frame_time / frame_index);
	total_frame_time = 0;
	frame_index = 0;
}

double SCR_AverageFPS()
{
	return averageFPS;
}

// Against a target of 60, a rate above 54 gets the first colour, one below 30 the second, and
// those between keep the null colormap. Without a positive cap the refresh rate serves as the
// target and only the measured rate is drawn.
void SCR_DisplayTicRate()
{
	const int32_t cap = R_GetFramerateCap();
	const int32_t target = cap > 0 ? cap : I_GetRefreshRate();
	const auto shown = static_cast<int32_t>(std::lround(averageFPS));
	const uint8_t *colormap = nullptr;
	if (shown > 0.9 * target)
		colormap = R_GetTranslationColormap(TC_RAINBOW, kMint, GTC_CACHE);
	else if (shown < 0.5 * target)
		colormap = R_GetTranslationColormap(TC_RAINBOW, kRaspberry, GTC_CACHE);
	constexpr uint32_t flags = V_SNAPTOBOTTOM | V_SNAPTORIGHT;
	constexpr fixed16_t y = 190 * FRACUNIT;
	if (cap <= 0)
	{
		V_DrawPingNum(317 * FRACUNIT, y, flags, shown, colormap);
		return;
	}
	V_DrawPingNum(317 * FRACUNIT, y, flags, cap, colormap);
	// The slash and the measured number shift left by 4 units for each digit of the cap: a cap of
	// 60 puts them at 313 - 8 = 305, a cap of 144 at 301.
	const int32_t slashx = 313 - 4 * DigitCount(cap);
	if (patch_t *slash = v_hooks.frame_slash ? v_hooks.frame_slash() : nullptr)
		V_DrawStretchyFixedPatch(slashx * FRACUNIT, y, FRACUNIT, FRACUNIT, flags, slash, colormap);
	V_DrawPingNum(slashx * FRACUNIT, y, flags, shown, colormap);
}

void SCR_DisplayMarathonInfo()
{
	entertic = I_GetTime();
	uint32_t flags = V_SNAPTOBOTTOM;
	// This function adds no time once the game is complete or while MA_RUNNING is set. The first
	// draw with MA_INIT only clears that flag, so the tics gone by since oldentertics was last
	// written are not charged to the clock.
	if (gamecomplete)
		flags |= V_YELLOWMAP;
	else if (!(marathonmode & MA_RUNNING))
	{
		if (marathonmode & MA_INIT)
			marathonmode &= static_cast<uint8_t>(~MA_INIT);
		else
			marathontime += entertic - oldentertics;
	}
	const uint32_t d = entertic - oldentertics;
	// Mark positions are kept in thirteenths of a unit, so per tic one mark moves 17/13 units and
	// the other exactly 1. At width 1280 with dupx 4 the wrap is 13 * 320 + 13 = 4173, which keeps
	// the whole-unit positions between 0 and 320.
	const uint32_t wrap = 13 * static_cast<uint32_t>(vid.width / std::max(vid.dupx, 1)) + 13;
	antisplice[0] = (antisplice[0] + 17 * d) % wrap;
	antisplice[1] = (antisplice[1] + 13 * d) % wrap;
	char text[64];
	std::snprintf(text, sizeof text, "%i:%02i:%02i.%02i", static_cast<int>(G_TicsToHours(marathontime)),
		static_cast<int>(G_TicsToMinutes(marathontime, false)), static_cast<int>(G_TicsToSeconds(marathontime)),
		static_cast<int>(G_TicsToCentiseconds(marathontime)));
	// Stored only after the clock and both marks have used the difference from the previous draw.
	oldentertics = entertic;

	const auto left = static_cast<int32_t>(antisplice[0] / 13), right = static_cast<int32_t>(antisplice[1] / 13);
	V_DrawFill(left - 1, 192, 1, 8, static_cast<int32_t>(V_SNAPTOBOTTOM | V_SNAPTOLEFT));
	V_DrawFill(left, 192, 1, 8, static_cast<int32_t>(31 | V_SNAPTOBOTTOM | V_SNAPTOLEFT));
	V_DrawFill(321 - right, 192, 1, 8, static_cast<int32_t>(V_SNAPTOBOTTOM | V_SNAPTORIGHT));
	V_DrawFill(320 - right, 192, 1, 8, static_cast<int32_t>(31 | V_SNAPTOBOTTOM | V_SNAPTORIGHT));
	V_DrawPromptBack(-8, cons_backcolor.value);
	V_DrawCenteredString(160, 192, flags, text);
}

void SCR_ResetOverlays()
{
	// With this cleared, the next measurement takes its own time as the start instead of counting
	// everything since the last frame.
	fps_init = false;
	fps_enter = 0;
	total_frame_time = 0;
	frame_index = 0;
	averageFPS = 0;
	entertic = oldentertics = 0;
	antisplice[0] = 48;
	antisplice[1] = 0;
}

void SCR_DisplayLocalPing()
{
	// The player number indexes three tables below, so it must be within range before they are
	// read.
	if (!v_hooks.draw_ping || consoleplayer < 0 || consoleplayer >= MAXPLAYERS)
		return;
	const bool menuopen = con_hooks.menu_open && con_hooks.menu_open();
	if (gamestate == GS_LEVEL && r_splitscreen && !menuopen)
		return;
	// Moves up by 11 units when the tic-rate counter is switched on, leaving the counter its place
	// at the bottom.
	const fixed16_t y = (cv_ticrate.value ? 170 : 181) * FRACUNIT;
	v_hooks.draw_ping(307 * FRACUNIT, y, playerpingtable[consoleplayer], playerdelaytable[consoleplayer],
		playerpacketlosstable[consoleplayer], V_SNAPTOBOTTOM | V_SNAPTORIGHT, 0);
}

void SCR_ClosedCaptions()
{
	// No captions are drawn while gamestate and wipegamestate differ, that is, while a change of
	// state is still pending.
	if (gamestate != wipegamestate || !v_hooks.caption_lines)
		return;
	int32_t basey = 180;
	if (gamestate == GS_LEVEL)
		basey = F_PromptActive() ? 138 : r_splitscreen ? 172 : 180;
	const bool gamepaused = paused || P_AutoPause();
	v_caption_t lines[V_CAPTIONLINES];
	v_hooks.caption_lines(lines);
	for (int32_t i = 0; i < V_CAPTIONLINES; i++)
	{
		const v_caption_t &line = lines[i];
		if (!line.text)
			continue;
		// The music caption blinks out its last moments.
		if (line.music && !gamepaused && line.tics < flashingtics && (line.tics & 1))
			continue;
		// The height depends on the slot and not on how many captions are shown, so an empty slot
		// leaves a gap and the others keep their rows.
		int32_t y = basey - 10 * i;
		if (line.bob && *line.bob)
		{
			y -= *line.bob * vid.dupy;
			// Several frames can be drawn within one tic; counting down only on a new tic keeps
			// the bob's speed independent of the frame rate.
			if (renderisnewtic)
				(*line.bob)--;
		}
		uint32_t flags = V_SNAPTOBOTTOM | V_SNAPTORIGHT;
		// Fades out over the last 20 tics in steps of two: 19 tics left adds 0, 10 adds 5 and 0
		// adds 10 to the transparency field.
		if (line.tics < 20)
			flags |= static_cast<uint32_t>((20 - line.tics) / 2) << V_ALPHASHIFT;
		const char glyph = line.music ? '\x19' : line.placed ? '\x1E' : ' ';
		char text[64];
		std::snprintf(text, sizeof text, "%c [%s]", glyph, line.text);
		V_DrawRightAlignedString(300, y, flags, text);
	}
}

// ---------------------------------------------------------------- palettes

void V_SetPalette(int32_t palettenum)
{
	// Loaded on first use, so a caller needs no earlier load.
	if (!pLocalPalette)
		LoadPalette(GetPalette());
	if (palettenum == 0)
		palettenum = cv_palettenum.value;
	// Checked after the setting has been substituted, so a bad setting is caught as well as a bad
	// argument. The fallback is sub-palette 0 itself, not the setting again.
	if (palettenum < 0 || static_cast<std::size_t>(palettenum) >= V_SubPaletteCount())
	{
		CONS_Alert(ALERT_WARNING, "cv_palettenum %d out of range\n", palettenum);
		palettenum = 0;
	}
	// Each sub-palette holds 256 colours, so number 2 starts at entry 512.
	const RGBA_t *shown = pLocalPalette + static_cast<std::size_t>(palettenum) * 256;
	if (rendermode == render_opengl)
	{
		if (v_hooks.hw_set_palette)
			v_hooks.hw_set_palette(shown);
	}
	else if (rendermode != render_none)
		I_SetPalette(shown);
}

void V_SetPaletteLump(const char *name)
{
	// The load comes first because V_SetPalette picks its colours out of the loaded palette.
	LoadPalette(name);
	V_SetPalette(0);
}

// Only replaces the loaded colours; they reach the display with the next V_SetPalette.
void V_ReloadPalette()
{
	LoadPalette(GetPalette());
}

// ---------------------------------------------------------------- the console's drawing

namespace
{

// The console picture centred on the screen with its bottom edge at lines; on
// a screen wider than the picture the strips beside it take its top-left
// colour when that pixel is opaque.
void DrawConsoleBackpic(const char *name, int32_t lines)
{
	lumpnum_t lump = W_CheckNumForName(name);
	if (lump == LUMPERROR)
		lump = W_GetNumForName("MISSING");
	patch_t *patch = W_CachePatchNum(lump, ZT_PATCH);
	if (!patch)
		return;
	const int32_t scale = std::max(vid.dupx, 1);
	// Half the picture's 320 units is 160. At width 1366 and scale 4 this is 683 - 640 = 43 pixels
	// on the left; 0 or less means there are no strips to fill.
	const int32_t x0 = vid.width / 2 - 160 * scale;
	if (x0 > 0 && patch->width > 0 && patch->columns && patch->columnofs)
	{
		// A post starts with its top offset and length, and its pixels begin at the fourth byte.
		// Offset 0 with a length above 0 therefore means the column's top pixel is opaque and
		// post[3] is its colour.
		const uint8_t *post = patch->columns + patch->columnofs[0];
		if (post[0] == 0 && post[1] > 0)
		{
			const auto colour = static_cast<int32_t>(post[3] | V_NOSCALESTART);
			V_DrawFill(0, 0, x0, lines, colour);
			V_DrawFill(x0 + 320 * scale, 0, vid.width - (x0 + 320 * scale), lines, colour);
		}
	}
	cliprect_t saved;
	V_SaveClipRect(&saved);
	// The picture keeps its full height and slides with the console, so its top lies above the
	// screen while the console is partly open: 300 lines at scale 4 put it at 300 - 800 = -500.
	// The clip holds it to the console's area.
	V_SetClipRect(x0, 0, 320 * scale, lines, V_NOSCALESTART);
	V_DrawStretchyFixedPatch(x0 * FRACUNIT, (lines - 200 * scale) * FRACUNIT, FRACUNIT, FRACUNIT, V_NOSCALESTART, patch,
		nullptr);
	V_RestoreClipRect(&saved);
	// Pairs with W_CachePatchNum above; a new early return after that call would need its own
	// unlock.
	W_UnlockCachedPatch(patch);
}

bool ShowsConsoleHudLines()
{
	switch (gamestate)
	{
	case GS_LEVEL:
	case GS_INTERMISSION:
	case GS_VOTING:
	case GS_CREDITS:
	case GS_EVALUATION:
	case GS_CEREMONY:
	case GS_CUTSCENE:
	case GS_WAITINGPLAYERS: return true;
	default: return false;
	}
}

} // namespace

void SCR_InstallConsoleHooks()
{
	// The lambdas read the globals on each call, so the console sees later renderer and view
	// changes without the hooks being installed again.
	con_hooks.graphics_started = [] { return graphics_started; };
	con_hooks.renderer_draws = [] { return rendermode != render_none; };
	con_hooks.draw_fill = V_DrawFill;
	con_hooks.draw_character = V_DrawCharacter;
	con_hooks.draw_fade_back = V_DrawFadeConsBack;
	con_hooks.draw_backpic = DrawConsoleBackpic;
	con_hooks.draw_string = [](int32_t x, int32_t y, uint32_t flags, const char *text) {
		V_DrawStringScaled(x, y, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, 0, text);
	};
	con_hooks.character_height = V_CharacterHeight;
	con_hooks.shows_hud_lines = ShowsConsoleHudLines;
	con_hooks.view_top = [] { return viewwindowy; };
	con_hooks.frame_tics = [] { return renderdeltatics; };
}

// ---------------------------------------------------------------- modes and renderers

void SCR_Startup()
{
	// A dedicated server still sets up the screens and the palette, but skips the scale factors
	// and the screen settings.
	if (!dedicated)
	{
		vid.mode = 0;
		V_Init();
		V_Recalc();
		CV_RegisterList(cvlist_screen);
	}
	else
		V_Init();
	V_SetPalette(0);
}

// The number after a parameter, 0 when it is missing or has none.
static int32_t NumberParm(const char *name)
{
	// M_CheckParm has to run first: the two calls after it take no name and go on from the
	// parameter it found.
	if (!M_CheckParm(name) || !M_IsNextParm())
		return 0;
	return std::atoi(M_GetNextParm());
}

void SCR_CheckDefaultMode()
{
	if (dedicated)
		return;
	int32_t width = NumberParm("-width");
	int32_t height = NumberParm("-height");
	// Both sizes must be given. With only one of them, the pair from the settings is used, so the
	// two sources never mix.
	if (width != 0 && height != 0)
		CONS_Printf("Using resolution: %d x %d\n", width, height);
	else
	{
		CONS_Printf("Default resolution: %d x %d (%d bits)\n", cv_scr_width.value, cv_scr_height.value,
			cv_scr_depth.value);
		width = cv_scr_width.value;
		height = cv_scr_height.value;
	}
	int32_t mode = VID_GetModeForSize(width, height);
	if (mode < 0)
	{
		mode = VID_GetNearestModeForSize(width, height);
		CONS_Alert(ALERT_WARNING, "%d x %d is not a listed video mode; using %s instead\n", width, height,
			VID_GetModeName(mode));
	}
	// Requests store the mode number plus one, because 0 means that nothing is pending: mode 0 is
	// requested as 1, and SCR_SetMode takes the one off again.
	setmodeneeded = mode + 1;

	if (cv_renderer.value == rendermode)
		return;
	// A renderer already chosen wins over the setting, which is put back to the one running.
	if (chosenrendermode != render_none)
	{
		CV_StealthSetValue(&cv_renderer, rendermode);
		return;
	}
	SCR_ChangeRenderer();
}

// Only records a request; the switch itself happens in SCR_SetMode. Nothing is requested when the
// setting already matches the running renderer.
void SCR_ChangeRenderer()
{
	if (chosenrendermode != render_none || cv_renderer.value == rendermode)
		return;
	if (cv_renderer.value == render_opengl && vid.glavailable == VID_GL_LIBRARY_ERROR)
	{
		CONS_Alert(ALERT_ERROR, M_CheckParm("-nogl") ? "OpenGL rendering was disabled!\n" : "OpenGL never loaded\n");
		// The setting shows the renderer in use, so the configuration keeps what runs.
		CV_StealthSetValue(&cv_renderer, rendermode);
		return;
	}
	// The setting differs from the running renderer here, so this branch means OpenGL is being
	// left, and its textures are cleared while it is still the current renderer.
	if (rendermode == render_opengl && vid.glavailable == VID_GL_LIBRARY_LOADED && v_hooks.hw_clear_all_textures)
		v_hooks.hw_clear_all_textures();
	setrenderneeded = static_cast<uint8_t>(cv_renderer.value);
}

void SCR_SetMode()
{
	// During a wipe the requests stay pending, and a later call carries them out.
	if (dedicated || (!setmodeneeded && !setrenderneeded) || WipeInAction)
		return;
	if (setrenderneeded)
	{
		// The renderer is checked here only when no mode change is pending; otherwise VID_SetMode
		// below is the call that follows.
		if (!setmodeneeded)
			VID_CheckRenderer();
		vid.rebuild = 1;
	}
	if (setmodeneeded)
		VID_SetMode(setmodeneeded - 1);
	V_SetPalette(0);
	SCR_SetDrawFuncs();
	// Comes last, since the tests above read the requests; left set, they would repeat the whole
	// change on the next call.
	SCR_ResetRequests();
}

void SCR_Recalc()
{
	if (dedicated)
		return;
	scr_bpp = vid.bytesperpixel;
	V_Recalc();
	V_Init();
	R_SetViewSize();
	con_recalc = 1;
}

void SCR_SetDefaultMode()
{
	CV_SetValue(&cv_scr_width, vid.width);
	CV_SetValue(&cv_scr_height, vid.height);
}

// 640 x 400 passes with a factor of 2 both ways. 640 x 480 fails because 480 is no multiple of
// 200, and 960 x 400 fails because the factors are 3 and 2.
bool SCR_IsAspectCorrect(int32_t width, int32_t height)
{
	return width % 320 == 0 && height % 200 == 0 && width / 320 == height / 200;
}

void SCR_ChangeFullscreen()
{
	if (!allow_fullscreen || !graphics_started)
		return;
	// The list is prepared before the lookup because the request is a position in it. The current
	// size is asked for again, so that SCR_SetMode sets the mode anew with the changed setting.
	VID_PrepareModeList();
	setmodeneeded = VID_GetModeForSize(vid.width, vid.height) + 1;
}

void SCR_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_fullscreen, SCR_ChangeFullscreen);
	CV_SetChangeHandler(cv_renderer, SCR_ChangeRenderer);
}
