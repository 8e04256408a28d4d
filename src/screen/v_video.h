// 2D drawing calls, the picture drawer, palettes, gamma and the colour cube.
#pragma once

#include <cstddef>
#include <cstdint>

#include "audio/s_caption_line.h"
#include "math/m_fixed.h"
#include "resources/r_palette.h"

struct patch_t;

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

// A run of vertices as the fills hand it to the batch: triangles in screen
// pixels with texture coordinates, one colour, a flat lump or -1.
struct v_vertex_t
{
	float x, y, u, v;
};
struct v_vertices_t
{
	const v_vertex_t *vertices;
	std::size_t count;
	int32_t blend;
	float r, g, b, a;
	int32_t flat_lumpnum;
};

// One font: glyph i draws character start + i; a glyph may be missing (null).
struct font_t
{
	patch_t **font;
	uint8_t start;
	uint8_t size;
};

// The legacy renderer's fills and screen effects, which the fill calls hand
// their work to in its mode (32-bit colours as 0xRRGGBB00).
struct v_hw2d_t
{
	void (*fill)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c);
	void (*fade_fill)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint16_t colour, uint8_t strength);
	void (*console_fill)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint32_t colour);
	void (*diag)(int32_t x, int32_t y, int32_t size, int32_t c);
	void (*fade_screen)(uint16_t colour, uint8_t strength);
	void (*custom_fade_screen)(uint8_t index, int32_t strength);
	void (*console_back)(uint32_t colour, int32_t height);
	void (*prompt_back)(uint32_t colour, int32_t boxheight);
	void (*encore_invert)();
	void (*flat_fill)(int32_t x, int32_t y, int32_t w, int32_t h, int32_t flatlump);
	void (*view_border)(int32_t lines); // the top lines base rows around the view (0: all)
	// An automap line between two screen pixels in a palette colour.
	void (*am_line)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
};

// What the drawing calls need of the modules above the screen. The HUD's and
// the legacy renderer's are installed first thing (D_InstallHooks in app/);
// the batch's owner (hwr2/twodee) installs the recorder. The defaults: a fully
// shown HUD, no dialogue box, nothing recorded or handed on.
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
	void (*hw_finish_update)(bool vidwait);           // the legacy renderer's present
	void (*hw_set_view_size)();                       // the legacy renderer's view sizes, after a layout change
	const v_hw2d_t *hw_2d;                            // the legacy renderer's fills
	void (*record_vertices)(const v_vertices_t &run); // into yrvo::g_2d
	// The HUD's font table by number; null for a font it lacks.
	const font_t *(*font)(int32_t fontno);
	// The HUD's controller-button pictures: kind as yrvo::Draw::Button, pressed
	// 0 or 1, or -1 to animate.
	void (*draw_button)(fixed16_t x, fixed16_t y, uint32_t flags, int32_t button, int32_t version, int32_t pressed);
	// The level's thumbnail scaled to width.
	void (*draw_map_thumbnail)(fixed16_t x, fixed16_t y, fixed16_t width, uint32_t flags, uint16_t map,
		const uint8_t *colormap);
	// The HUD's slash picture of the frame-rate counter, or null.
	patch_t *(*frame_slash)();
	// The HUD's connection figures of a player (ping and delay in tics).
	void (*draw_ping)(fixed16_t x, fixed16_t y, uint32_t ping, uint32_t mindelay, uint32_t packetloss, uint32_t flags,
		int8_t side);
	// The sound system's caption lines, line 0 first.
	void (*caption_lines)(v_caption_t lines[V_CAPTIONLINES]);
	// The HUD's song credit strip, over every finished frame.
	void (*song_credits)();
};
extern v_hooks_t v_hooks;

// ---------------------------------------------------------------- screens and scales

// The five 8-bit software screens; screen 0 is the one shown.
extern uint8_t *screens[5];

// Points the screens at vid's buffer (screen 0 at its frame buffer when it has one).
void V_Init();
// No screen at all, as before the first video mode.
void V_ResetScreens();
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
// What drawing pictures with one set of scales and flags (a string's glyphs)
// works out once: V_DrawPatchInRun(run, x, y, patch, colormap) draws exactly
// what V_DrawStretchyFixedPatch with the run's scales and flags does.
struct v_patchrun_t
{
	fixed16_t pscale, vscale;
	uint32_t flags;
	bool records;         // a software quad for each picture; else the legacy hook's drawing or nothing
	int32_t d;            // the whole-pixel scale
	float rowheight;      // the pixels of one picture row down
	int32_t snapx, snapy; // the snapping's move of scaled starts
	int32_t blend;
	float alpha;
};
void V_StartPatchRun(v_patchrun_t *run, fixed16_t pscale, fixed16_t vscale, uint32_t flags);
void V_DrawPatchInRun(const v_patchrun_t &run, fixed16_t x, fixed16_t y, patch_t *patch, const uint8_t *colormap);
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
// The whole palettes of 256 colours the palette lump gave (0 before one is loaded).
std::size_t V_PaletteCount();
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

// Hands the palette settings their change handler (before they register).
void V_InstallCvarHandlers();

// ---------------------------------------------------------------- fills and screen effects

// The console's colours by "con_backcolor" index: 0xRRGGBB00.
uint32_t V_ConsoleColour(int32_t index);
// Side of the square texture of a flat lump of that length: the whole square
// root of a power of two, 0 for any other length.
uint32_t V_FlatSide(std::size_t length);

// A rectangle in the console colour, half translucent.
void V_DrawFillConsoleMap(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c);
// A right triangle of legs wh, its right angle at the bottom left.
void V_DrawDiag(int32_t x, int32_t y, int32_t wh, int32_t c);
// A rectangle fading toward palette colour (below 256) or darkening (256 up).
void V_DrawFadeFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t c, uint16_t colour, uint8_t strength);
// Fades the whole screen by the rules of V_DrawFadeFill.
void V_DrawFadeScreen(uint16_t colour, int32_t strength);
// A rectangle tiled with a flat lump.
void V_DrawFlatFill(int32_t x, int32_t y, int32_t w, int32_t h, int32_t flatlump);
// Covers the screen with copies of the picture.
void V_DrawPatchFill(patch_t *patch);
// Copies h rows of w bytes into software screen scrn at (x, y).
void V_DrawBlock(int32_t x, int32_t y, int32_t scrn, int32_t w, int32_t h, const uint8_t *src);
// The named colormap lump as a new 8,192-byte map (the caller frees it); null
// for no name or no lump (warned once per name).
uint8_t *V_LoadCustomFadeMap(const char *name);
const uint8_t *V_OffsetIntoFadeMap(const uint8_t *map, int32_t strength);
// Fades software screen 0 through the colormap lump at the strength (0 to 31).
void V_DrawCustomFadeScreen(const char *colormap, int32_t strength);
// The console background over the top lines pixel rows.
void V_DrawFadeConsBack(int32_t lines);
// The box behind a text prompt at the bottom of the screen.
void V_DrawPromptBack(int32_t boxheight, int32_t colour);
// The tape-noise effect of menu backgrounds, on the software screens.
void V_DrawVhsEffect(bool rewind);
// The tape-noise bars back at the top, as at start-up.
void V_ResetVhsEffect();

// ---------------------------------------------------------------- fonts and text

// How a font is measured for a call.
enum class fontdim_t
{
	kCentered,
	kVariable,
	kBunched,
	kMenu,
	kGamemode,
	kFile,
	kLSTitle,
	kFixed,
};
struct fontspec_t
{
	int32_t chw;    // fixed cell width in units, 0 when proportional
	int32_t spacew; // advance of a space or a missing glyph
	int32_t lfh;    // line height
	fontdim_t dimfunc;
	int8_t button_yofs;
};
void V_GetFontSpecification(int32_t font, uint32_t flags, fontspec_t *spec);
// The x offset of a glyph in its cell, and its advance in place of w (fixed16_t).
fixed16_t V_CharacterDim(fontdim_t dim, fixed16_t scale, fixed16_t chw, int32_t hchw, int32_t dupx, fixed16_t *w);

void V_DrawStringScaled(fixed16_t x, fixed16_t y, fixed16_t scale, fixed16_t spacescale, fixed16_t lfscale,
	uint32_t flags, const uint8_t *colormap, int32_t font, const char *text);
fixed16_t V_StringScaledWidth(fixed16_t scale, fixed16_t spacescale, fixed16_t lfscale, uint32_t flags, int32_t font,
	const char *text);
// The text with line breaks where it passes w; a new string in zone memory that the caller frees.
char *V_ScaledWordWrap(fixed16_t w, fixed16_t scale, fixed16_t spacescale, fixed16_t lfscale, uint32_t flags,
	int32_t font, const char *text);
const uint8_t *V_GetStringColormap(uint32_t flags);
int32_t V_DanceYOffset(int32_t counter);
void V_DrawCharacterScaled(fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags, int32_t font, int32_t c,
	const uint8_t *colormap);
void V_DrawCharacter(int32_t x, int32_t y, int32_t c, bool lowercase);
// The height of the tallest glyph V_DrawCharacter draws; 0 when the font has none.
int32_t V_CharacterHeight();
void V_DrawChatCharacter(int32_t x, int32_t y, int32_t c, bool lowercase, const uint8_t *colormap);

// Aligned wrappers: whole units, or fixed16_t for the AtFixed ones.
void V_DrawCenteredString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawCenteredSmallString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedSmallString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawCenteredThinString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedThinString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawCenteredStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text);
void V_DrawCenteredThinStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedThinStringAtFixed(fixed16_t x, fixed16_t y, uint32_t flags, const char *text);
void V_DrawCenteredTimerString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedTimerString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawCenteredMenuString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedMenuString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawCenteredGamemodeString(int32_t x, int32_t y, uint32_t flags, const uint8_t *colormap, const char *text);
void V_DrawRightAlignedGamemodeString(int32_t x, int32_t y, uint32_t flags, const uint8_t *colormap, const char *text);
void V_DrawCenteredFileString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedFileString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawCenteredLSTitleHighString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedLSTitleHighString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawCenteredLSTitleLowString(int32_t x, int32_t y, uint32_t flags, const char *text);
void V_DrawRightAlignedLSTitleLowString(int32_t x, int32_t y, uint32_t flags, const char *text);

// ---------------------------------------------------------------- title cards and numbers

// Width in units of the last line of title-card lettering.
int32_t V_TitleCardStringWidth(const char *text, bool small);
// The title-card lettering has a letter for the byte (upper-cased).
bool V_TitleCardHasGlyph(uint8_t c, bool small);
// The centre of the last line's letters and digits, in units from its start.
int32_t V_CenteredTitleCardStringOffset(const char *text, bool small);
// Two-layer title-card lettering; timer and threshold fold the letters open.
void V_DrawTitleCardStringFixed(fixed16_t x, fixed16_t y, fixed16_t scale, const char *text, uint32_t flags,
	bool bossmode, int32_t timer, int32_t threshold, bool small);
// Tall numbers whose right end is at (x, y): as many digits as needed, or exactly digits.
void V_DrawTallNum(int32_t x, int32_t y, uint32_t flags, int32_t num);
void V_DrawPaddedTallNum(int32_t x, int32_t y, uint32_t flags, int32_t num, int32_t digits);
// Ping digits drawn leftward from x; the x of the last digit drawn.
fixed16_t V_DrawPingNum(fixed16_t x, fixed16_t y, uint32_t flags, int32_t num, const uint8_t *colormap);
// Three profile digits left of x.
void V_DrawProfileNum(int32_t x, int32_t y, uint32_t flags, uint8_t num);
// The tallest level-title glyph of the text.
int32_t V_LevelNameHeight(const char *text);
