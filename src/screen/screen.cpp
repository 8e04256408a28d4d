// Screen modes, renderer switching and the palette hand-over.
#include "screen/screen.h"

#include "core/calltrace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "console/m_argv.h"
#include "game/d_main.h"
#include "game/f_wipe.h"
#include "core/m_assert.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_main.h"
#include "rhi/rhi.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"

viddef_t vid;
int32_t scr_bpp = 1;
int32_t setmodeneeded = 0;
uint8_t setrenderneeded = 0;

void SCR_ResetRequests()
{
	setmodeneeded = 0;
	setrenderneeded = 0;
}

// ---------------------------------------------------------------- drawer tables

colfunc_t colfuncs[COLDRAWFUNC_MAX];
colfunc_t colfuncs_bm[COLDRAWFUNC_MAX];
spanfunc_t spanfuncs[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_bm[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_npo2[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_bm_npo2[SPANDRAWFUNC_MAX];
spanfunc_t spanfuncs_flat[SPANDRAWFUNC_MAX];
colfunc_t colfunc;
spanfunc_t spanfunc;
int32_t colfunctype;

namespace
{

constexpr colfunc_t kColumnDrawers[COLDRAWFUNC_MAX][2] = {
	{R_DrawColumn, R_DrawColumn_Brightmap},
	{R_DrawTranslucentColumn, R_DrawTranslucentColumn_Brightmap},
	{R_DrawTranslatedColumn, R_DrawTranslatedColumn_Brightmap},
	{R_DrawColumnShadowed, R_DrawColumnShadowed_Brightmap},
	{R_DrawTranslatedTranslucentColumn, R_DrawTranslatedTranslucentColumn_Brightmap},
	{R_Draw2sMultiPatchColumn, R_Draw2sMultiPatchColumn_Brightmap},
	{R_Draw2sMultiPatchTranslucentColumn, R_Draw2sMultiPatchTranslucentColumn_Brightmap},
	{R_DrawFogColumn, nullptr},
	{R_DrawDropShadowColumn, nullptr},
};

// A span kind's drawers: plain, brightmapped, any size, both, and flat colour.
struct SpanDrawers
{
	spanfunc_t plain, bm, npo2, bm_npo2, flat;
};

#define SPAN_KIND(name, flat) \
	{ \
		name, name##_Brightmap, name##_NPO2, name##_Brightmap_NPO2, flat \
	}
#define TILTED_SPAN_KIND(name) SPAN_KIND(name##_Tilted, R_DrawTiltedSpan_Flat)
constexpr SpanDrawers kSpanDrawers[SPANDRAWFUNC_MAX] = {
	SPAN_KIND(R_DrawSpan, R_DrawSpan_Flat),
	SPAN_KIND(R_DrawTranslucentSpan, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawSpan),
	TILTED_SPAN_KIND(R_DrawTranslucentSpan),
	SPAN_KIND(R_DrawSplat, R_DrawSpan_Flat),
	SPAN_KIND(R_DrawTranslucentSplat, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawSplat),
	TILTED_SPAN_KIND(R_DrawTranslucentSplat),
	SPAN_KIND(R_DrawFloorSprite, R_DrawSpan_Flat),
	SPAN_KIND(R_DrawTranslucentFloorSprite, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawFloorSprite),
	TILTED_SPAN_KIND(R_DrawTranslucentFloorSprite),
	SPAN_KIND(R_DrawTranslucentWaterSpan, R_DrawSpan_Flat),
	TILTED_SPAN_KIND(R_DrawTranslucentWaterSpan),
	{R_DrawFogSpan, nullptr, nullptr, nullptr, R_DrawSpan_Flat},
	{R_DrawFogSpan_Tilted, nullptr, nullptr, nullptr, R_DrawTiltedSpan_Flat},
};
#undef TILTED_SPAN_KIND
#undef SPAN_KIND

void ClearDrawFuncs()
{
	for (colfunc_t *table : {colfuncs, colfuncs_bm})
		std::fill_n(table, COLDRAWFUNC_MAX, nullptr);
	for (spanfunc_t *table : {spanfuncs, spanfuncs_bm, spanfuncs_npo2, spanfuncs_bm_npo2, spanfuncs_flat})
		std::fill_n(table, SPANDRAWFUNC_MAX, nullptr);
	colfunc = nullptr;
	spanfunc = nullptr;
	colfunctype = COLKIND_BASE;
}

} // namespace

void SCR_SetDrawFuncs()
{
	for (int kind = 0; kind < COLDRAWFUNC_MAX; kind++)
	{
		colfuncs[kind] = kColumnDrawers[kind][0];
		colfuncs_bm[kind] = kColumnDrawers[kind][1];
	}
	for (int kind = 0; kind < SPANDRAWFUNC_MAX; kind++)
	{
		const SpanDrawers &drawers = kSpanDrawers[kind];
		spanfuncs[kind] = drawers.plain;
		spanfuncs_bm[kind] = drawers.bm;
		spanfuncs_npo2[kind] = drawers.npo2;
		spanfuncs_bm_npo2[kind] = drawers.bm_npo2;
		spanfuncs_flat[kind] = drawers.flat;
	}
	colfunctype = COLKIND_BASE;
	colfunc = debugrender_highlight ? R_DrawColumn_Flat : R_DrawColumn;
	spanfunc = debugrender_highlight ? R_DrawSpan_Flat : R_DrawSpan;
}

void R_SetColumnFunc(std::size_t kind, bool brightmapped)
{
	YRVO_ASSERT(kind < COLDRAWFUNC_MAX);
	if (kind >= COLDRAWFUNC_MAX)
		return;
	colfunctype = static_cast<int32_t>(kind);
	if (debugrender_highlight)
		colfunc = R_DrawColumn_Flat;
	else if (brightmapped && colfuncs_bm[kind])
		colfunc = colfuncs_bm[kind];
	else
		colfunc = colfuncs[kind];
}

void R_SetSpanFunc(std::size_t kind, bool npo2, bool brightmapped)
{
	YRVO_ASSERT(kind < SPANDRAWFUNC_MAX);
	if (kind >= SPANDRAWFUNC_MAX)
		return;
	if (debugrender_highlight && spanfuncs_flat[kind])
		spanfunc = spanfuncs_flat[kind];
	else if (brightmapped && spanfuncs_bm[kind])
		spanfunc = npo2 && spanfuncs_bm_npo2[kind] ? spanfuncs_bm_npo2[kind] : spanfuncs_bm[kind];
	else if (npo2 && spanfuncs_npo2[kind])
		spanfunc = spanfuncs_npo2[kind];
	else
		spanfunc = spanfuncs[kind];
}

bool R_SetSpanFuncFlat(std::size_t kind)
{
	if (kind >= SPANDRAWFUNC_MAX || !spanfuncs_flat[kind])
		return false;
	spanfunc = spanfuncs_flat[kind];
	return true;
}

bool R_CheckColumnFunc(std::size_t kind)
{
	return kind < COLDRAWFUNC_MAX && colfunc && (colfunc == colfuncs[kind] || colfunc == colfuncs_bm[kind]);
}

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
	std::free(vid.screenbuf);
	vid = viddef_t{};
	scr_bpp = 1;
	V_Init();
	ClearDrawFuncs();
}

// Stand-in: the real one measures the frame rate; this one only notes the call.
void SCR_CalculateFPS()
{
	CallTrace_Note("SCR_CalculateFPS");
}

// Stand-in: the real one draws the frame-rate and tic-rate counter; this one only notes the call.
void SCR_DisplayTicRate()
{
	CallTrace_Note("SCR_DisplayTicRate");
}

// Stand-in: the real one draws the marathon timer and information; this one only notes the call.
void SCR_DisplayMarathonInfo()
{
	CallTrace_Note("SCR_DisplayMarathonInfo");
}

// Stand-in: the real one draws the closed captions; this one only notes the call.
void SCR_ClosedCaptions()
{
	CallTrace_Note("SCR_ClosedCaptions");
}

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

// ---------------------------------------------------------------- palettes

void V_SetPalette(int32_t palettenum)
{
	if (!pLocalPalette)
		LoadPalette(GetPalette());
	if (palettenum == 0)
		palettenum = cv_palettenum.value;
	if (palettenum < 0 || static_cast<std::size_t>(palettenum) >= V_SubPaletteCount())
	{
		CONS_Alert(ALERT_WARNING, "cv_palettenum %d out of range\n", palettenum);
		palettenum = 0;
	}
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
	LoadPalette(name);
	V_SetPalette(0);
}

void V_ReloadPalette()
{
	LoadPalette(GetPalette());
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

// ---------------------------------------------------------------- modes and renderers

void SCR_Startup()
{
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
	if (width != 0 && height != 0)
		CONS_Printf("Using resolution: %d x %d\n", width, height);
	else
	{
		CONS_Printf("Default resolution: %d x %d (%d bits)\n", cv_scr_width.value, cv_scr_height.value,
			cv_scr_depth.value);
		width = cv_scr_width.value;
		height = cv_scr_height.value;
	}
	setmodeneeded = VID_GetModeForSize(width, height) + 1;

	if (cv_renderer.value == rendermode)
		return;
	if (chosenrendermode != render_none)
	{
		CV_StealthSetValue(&cv_renderer, rendermode);
		return;
	}
	SCR_ChangeRenderer();
}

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
	if (rendermode == render_opengl && vid.glavailable == VID_GL_LIBRARY_LOADED && v_hooks.hw_clear_all_textures)
		v_hooks.hw_clear_all_textures();
	setrenderneeded = static_cast<uint8_t>(cv_renderer.value);
}

void SCR_SetMode()
{
	if (dedicated || (!setmodeneeded && !setrenderneeded) || WipeInAction)
		return;
	if (setrenderneeded)
	{
		if (!setmodeneeded)
			VID_CheckRenderer();
		vid.rebuild = 1;
	}
	if (setmodeneeded)
		VID_SetMode(setmodeneeded - 1);
	V_SetPalette(0);
	SCR_SetDrawFuncs();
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
}

void SCR_SetDefaultMode()
{
	CV_SetValue(&cv_scr_width, vid.width);
	CV_SetValue(&cv_scr_height, vid.height);
}

bool SCR_IsAspectCorrect(int32_t width, int32_t height)
{
	return width % 320 == 0 && height % 200 == 0 && width / 320 == height / 200;
}

void SCR_ChangeFullscreen()
{
	if (!allow_fullscreen || !graphics_started)
		return;
	VID_PrepareModeList();
	setmodeneeded = VID_GetModeForSize(vid.width, vid.height) + 1;
}

void SCR_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_fullscreen, SCR_ChangeFullscreen);
	CV_SetChangeHandler(cv_renderer, SCR_ChangeRenderer);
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
