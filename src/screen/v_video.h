// 2D drawing calls, the picture drawer, palettes, gamma and the colour cube.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/m_fixed.h"

struct patch_t;

// A colour: red in the lowest byte, then green, blue and alpha.
struct RGBA_t
{
	uint8_t red;
	uint8_t green;
	uint8_t blue;
	uint8_t alpha;
};

// ---------------------------------------------------------------- drawing flags

// clang-format off
enum : uint32_t
{
	V_PARAMMASK = 0xFF,
	V_VFLIP = 0x10,
	V_NOSCALEPATCH = 0x100, V_SMALLSCALEPATCH = 0x200, V_MEDSCALEPATCH = 0x300, V_SCALEPATCHMASK = 0x300,
	V_6WIDTHSPACE = 0x400, V_OLDSPACING = 0x800, V_MONOSPACE = 0xC00, V_SPACINGMASK = 0xC00,
	V_PURPLEMAP = 0x1000, V_YELLOWMAP = 0x2000, V_GREENMAP = 0x3000, V_BLUEMAP = 0x4000, V_REDMAP = 0x5000,
	V_GRAYMAP = 0x6000, V_ORANGEMAP = 0x7000, V_SKYMAP = 0x8000, V_LAVENDERMAP = 0x9000, V_GOLDMAP = 0xA000,
	V_AQUAMAP = 0xB000, V_MAGENTAMAP = 0xC000, V_PINKMAP = 0xD000, V_BROWNMAP = 0xE000, V_TANMAP = 0xF000,
	V_CHARCOLORMASK = 0xF000, V_CHARCOLORSHIFT = 12,
	V_10TRANS = 0x10000, V_20TRANS = 0x20000, V_30TRANS = 0x30000, V_40TRANS = 0x40000, V_50TRANS = 0x50000,
	V_60TRANS = 0x60000, V_70TRANS = 0x70000, V_80TRANS = 0x80000, V_90TRANS = 0x90000, V_TRANSLUCENT = 0x50000,
	V_HUDTRANSHALF = 0xA0000, V_HUDTRANS = 0xB0000, V_HUDTRANSPLUS = 0xC0000,
	V_ALPHAMASK = 0xF0000, V_ALPHASHIFT = 16,
	V_ADD = 0x100000, V_SUBTRACT = 0x200000, V_REVERSESUBTRACT = 0x300000, V_MODULATE = 0x400000,
	V_OVERLAY = 0x500000, V_BLENDMASK = 0x700000, V_BLENDSHIFT = 20,
	V_SNAPTOTOP = 0x1000000, V_SNAPTOBOTTOM = 0x2000000, V_SNAPTOLEFT = 0x4000000, V_SNAPTORIGHT = 0x8000000,
	V_FLIP = 0x10000000, V_FORCEUPPERCASE = 0x10000000,
	V_SLIDEIN = 0x20000000,
	V_NOSCALESTART = 0x40000000,
	V_SPLITSCREEN = 0x80000000,
};
// clang-format on

// ---------------------------------------------------------------- hooks

// A picture quad as the drawing calls hand it to the frame's 2D batch: screen
// pixels, blend as the batch numbers it (0 alpha, 1 multiply, 2 additive,
// 3 subtractive, 4 reverse subtractive, 5 invert).
struct v_quad_t
{
	patch_t *patch;
	const uint8_t *colormap;
	int32_t blend;
	float r, g, b, a;
	float xmin, ymin, xmax, ymax;
	bool clip;
	float clip_left, clip_right, clip_top, clip_bottom;
	bool flip, vflip;
};

// What the drawing calls need of the modules above the screen. The HUD's and
// the legacy renderer's are installed at start-up (game/d_hooks); the batch's
// owner (hwr2/twodee) installs the recorder. The defaults: a fully shown HUD,
// no dialogue box, nothing recorded or handed on.
struct v_hooks_t
{
	int32_t (*hud_translucency)();              // st_translucency, 0-10
	fixed16_t (*hud_fadein)();                  // st_fadein of the view being drawn
	fixed16_t (*dialogue_slide)(fixed16_t max); // K_GetDialogueSlide
	void (*record_quad)(const v_quad_t &quad);  // into yrvo::g_2d
	void (*hw_draw_stretchy_fixed_patch)(fixed16_t x, fixed16_t y, fixed16_t pscale, fixed16_t vscale, uint32_t flags,
		patch_t *patch, const uint8_t *colormap);
	void (*hw_set_palette)(const RGBA_t *palette); // 256 entries
	void (*hw_clear_all_textures)();
	void (*hw_finish_update)(bool vidwait); // the legacy renderer's present
};
extern v_hooks_t v_hooks;

// ---------------------------------------------------------------- screens and scales

// The five 8-bit software screens; screen 0 is the one shown.
extern uint8_t *screens[5];

// Points the screens at vid's buffer (screen 0 at its frame buffer when it has one).
void V_Init();
// Recomputes vid's 2D scale factors from its size.
void V_Recalc();

// HUD translucency: 0 (invisible) to 10 (opaque), as the flags ask for it.
int32_t V_GetHUDTranslucency(uint32_t flags);
// The translucency level (0 opaque, 10 and above invisible) of an element.
int32_t V_ElementTransLevel(uint32_t flags);
// Moves pixel coordinates for edge snapping, split-screen views and slide-in.
void V_AdjustXYWithSnap(int32_t *x, int32_t *y, uint32_t flags, int32_t dupx, int32_t dupy);

// The clip rectangle: right and bottom exclusive.
struct cliprect_t
{
	int32_t left, right, top, bottom;
	uint32_t flags;
	bool enabled;
};
// x, y, w, h in base units (fixed16_t), or in whole pixels with V_NOSCALESTART.
void V_SetClipRect(fixed16_t x, fixed16_t y, fixed16_t w, fixed16_t h, uint32_t flags);
void V_ClearClipRect();
// The rectangle when one is set, else null.
const cliprect_t *V_GetClipRect();
void V_SaveClipRect(cliprect_t *out);
void V_RestoreClipRect(const cliprect_t *in);

// ---------------------------------------------------------------- the picture drawer

// Draws a picture at (x, y) in base units, scaled by pscale across and vscale
// down (all fixed16_t), with a colour translation or none.
void V_DrawStretchyFixedPatch(fixed16_t x, fixed16_t y, fixed16_t pscale, fixed16_t vscale, uint32_t flags,
	patch_t *patch, const uint8_t *colormap);
// Shows the region (sx, sy, w, h) of the picture at (x, y).
void V_DrawCroppedPatch(fixed16_t x, fixed16_t y, fixed16_t pscale, uint32_t flags, patch_t *patch, fixed16_t sx,
	fixed16_t sy, fixed16_t w, fixed16_t h);
// The "CONTINS" picture for a continue at (x, y).
void V_DrawContinueIcon(int32_t x, int32_t y, uint32_t flags, int32_t skin, uint16_t colour);

// No clip rectangle, as at start-up.
void V_ResetDrawing();

// ---------------------------------------------------------------- palettes

// The palette lump as loaded (256 entries per sub-palette, alpha 255), the
// same in linear light, and the palette shown; null until a palette is loaded.
extern RGBA_t *pMasterPalette;
extern RGBA_t *pGammaCorrectedPalette;
extern RGBA_t *pLocalPalette;
// The loaded lump's length in bytes as read (the palettes hold whole sub-palettes).
extern std::size_t currentPaletteSize;
// The colour cube: [red][green][blue][channel], and whether it is in use.
extern float Cubepal[2][2][2][3];
extern bool Cubeapply;

// Loads the palette lump and rebuilds the palettes and the cube.
void LoadPalette(const char *lumpname);
// The name of the palette lump to load now.
const char *GetPalette();
// The lump of map palette number n: "PAL%04u" of n - 1 for 1-10,000, else "PLAYPAL".
const char *R_GetPalname(uint16_t num);
// Each of red, green and blue as (c/255)^power * 255, truncated.
RGBA_t V_GammaCorrect(RGBA_t colour, double power);
// Passes a colour through the cube in place; nothing when the cube is off.
void V_CubeApply(uint8_t rgb[3]);
// Number of whole sub-palettes loaded.
std::size_t V_SubPaletteCount();
// Frees the palettes; the cube off, as at start-up.
void V_ResetPalettes();

// Turns colours back into palette indices, computing each cell on first use.
struct colorlookup_t
{
	bool init = false;
	RGBA_t palette[256] = {};
	uint16_t table[0x10000] = {};
};

// Makes the lookup serve palette (a no-op when it already does); with
// makecolors every cell is computed at once.
void InitColorLUT(colorlookup_t *lut, const RGBA_t *palette, bool makecolors);
uint8_t GetColorLUT(colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b);
// The cell as stored, for lookups made with makecolors.
uint8_t GetColorLUTDirect(const colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b);

// Hands the palette settings their change handler (before they register).
void V_InstallCvarHandlers();

// Darkens the screen with the colour at the strength.
void V_DrawFadeScreen(uint16_t colour, int32_t strength);
// Fades the screen through the colormap lump at the strength (0 to 31).
void V_DrawCustomFadeScreen(const char *colormap, int32_t strength);
// A zone copy of the text with line breaks where it would pass width pixels
// in the font at the scales; the caller frees it.
char *V_ScaledWordWrap(fixed16_t width, fixed16_t scale, fixed16_t hscale, fixed16_t vscale, uint32_t flags,
	int32_t font, const char *text);
