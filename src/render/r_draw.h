// Span and column drawing, colour translation, blending and palette matching
// of the software renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kart/k_color.h"
#include "math/m_fixed.h"
#include "render/r_data.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"

// Set for a colour whose values changed, so its cached translations are rebuilt.
extern bool skincolor_modified[MAXSKINCOLORS];
// No colour marked changed, as at start-up.
void R_ResetSkincolorMarks();

// Blends two colours (red in the lowest byte) in a style (patchalphastyle_t;
// 0 copies, 1 is translucent); alpha is the strength 0-255.
uint32_t ASTBlendPixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha);
// ASTBlendPixel, except that a translucent texel of an alpha below the first
// threshold leaves the background and one above the second replaces it.
uint32_t ASTBlendTexturePixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha);
extern const int32_t ASTTextureBlendingThreshold[2];
// Blends two palette indices of pMasterPalette; translucency reads the
// translucency tables (background as the row).
uint8_t ASTBlendPaletteIndexes(uint8_t background, uint8_t foreground, int32_t style, uint8_t alpha);

// Bit of R_GetTranslationColormap's flags: keep the map in the cache.
constexpr uint8_t GTC_CACHE = 1;

// The translation cache: rows of MAXSKINCOLORS maps (null until built), for
// skins 0-254 by number, TC_DEFAULT at 255 and the other codes from 256 on.
inline constexpr int32_t TRANSLATION_CACHE_ROWS = 264;
extern uint8_t **translationtablecache[TRANSLATION_CACHE_ROWS];

// Builds what the cache lacks, rebuilds changed colours, answers the rest.
uint8_t *R_BuildTranslationColormap(int32_t skin, uint16_t colour, uint8_t flags);

// The 256-byte translation map of a skin (or code) in a colour. A cached map
// belongs to the cache and lasts until the level memory goes; an uncached one
// is a new block (purge tag 1) the caller owns. A skin outside 0-254 and the
// codes, or a colour at or above numskincolors, gives the identity map.
// A cached map of a skin already built is two loads and one flag test.
inline uint8_t *R_GetTranslationColormap(int32_t skin, uint16_t colour, uint8_t flags)
{
	if ((flags & GTC_CACHE) && skin >= 0 && skin < 255 && colour < numskincolors && !skincolor_modified[colour])
		if (uint8_t **maps = translationtablecache[skin]; maps && maps[colour])
			return maps[colour];
	return R_BuildTranslationColormap(skin, colour, flags);
}
// Forgets every cached map (the maps go with the level memory).
void R_FlushTranslationColormapCache();
// The cache's rows freed, as at start-up (for tests and shut-down).
void R_ResetTranslationColormapCache();

// The view buffer's address tables: a column's byte offset inside a row, and
// each view row's first byte in screen 0, for the whole screen and for each of
// the four split-screen views. The drawers address the screen only through these.
constexpr int32_t MAXVIEWBUFFERWIDTH = 4 * 1920;
constexpr int32_t MAXVIEWBUFFERHEIGHT = 4 * 1200;
extern int32_t columnofs[MAXVIEWBUFFERWIDTH];
extern uint8_t *ylookup[MAXVIEWBUFFERHEIGHT];
extern uint8_t *ylookup1[MAXVIEWBUFFERHEIGHT];
extern uint8_t *ylookup2[MAXVIEWBUFFERHEIGHT];
extern uint8_t *ylookup3[MAXVIEWBUFFERHEIGHT];
extern uint8_t *ylookup4[MAXVIEWBUFFERHEIGHT];

// The view window's place on the screen, and the border pictures' lumps.
extern int32_t viewwindowx, viewwindowy;
enum
{
	BRDR_T,
	BRDR_B,
	BRDR_L,
	BRDR_R,
	BRDR_TL,
	BRDR_TR,
	BRDR_BL,
	BRDR_BR,
};
extern lumpnum_t viewborderlump[8];
// Fills columnofs and the row tables for views of this size (at most 1920 x 1200).
void R_InitViewBuffer(int32_t width, int32_t height);
// Looks up the eight border pictures; a missing one is fatal.
void R_InitViewBorder();
// Copies count bytes at offset from the background screen onto screen 0.
void R_VideoErase(std::size_t offset, std::size_t count);
// No window offset and no border lumps, as at start-up.
void R_ResetViewBuffer();

// The current view's top-left pixel in screen 0; the main loop sets it before
// it draws each split-screen view. The column and fog drawers address the
// screen from it, a row being vid.width bytes.
extern uint8_t *topleft;

// ---------------------------------------------------------------- column drawers

// One light band of a wall (kept by the wall drawing); heights are screen
// rows with 12 fraction bits.
struct seglight_t
{
	int32_t height, heightstep;
	int32_t botheight, botheightstep; // the casting 3D floor's bottom, for cutting casters
	int32_t startheight;              // the first column's height
	int16_t lightlevel;
	customcolormap_t *extra_colormap;
	const uint8_t *rcolormap; // the light table of this column below the band's top
	int32_t flags;            // the band's 3D-floor flags
	int32_t lightnum;
};

// Everything a column drawer reads: one screen column from y1 to y2 inclusive.
struct drawcolumndata_t
{
	const uint8_t *colormap;   // light table of every texel
	const uint8_t *fullbright; // light table of the texels the brightmap marks
	int32_t x, y1, y2;
	fixed16_t step;    // texture rows per screen row
	fixed16_t midfrac; // texture position at the view's centre row
	uint8_t fromtop;   // the texture position starts at 0 at y1
	uint8_t shadowcolor;
	const uint8_t *source;    // sourcelength texels
	const uint8_t *brightmap; // as source, 0 marks a bright texel; or null
	const uint8_t *flatcolormap;
	const uint8_t *transmap; // 256 x 256: row = the colour drawn, column = the colour on screen
	const uint8_t *translation;
	const seglight_t *lights; // the wall's light bands in this column, top to bottom
	int32_t lightcount;
	int32_t lightroom;
	int32_t wrapheight; // the texture's height: a source of other length repeats every wrapheight rows
	int32_t sourcelength;
	uint8_t flatcolor;
};

// Column drawer kinds, the index of the drawer tables.
enum : uint8_t
{
	COLKIND_BASE,
	COLKIND_TRANS,
	COLKIND_TRANSLATED,
	COLKIND_SHADOWED,
	COLKIND_TRANSTRANSLATED,
	COLKIND_2SMULTIPATCH,
	COLKIND_2SMULTIPATCHTRANS,
	COLKIND_FOG,
	COLKIND_DROPSHADOW,
	COLDRAWFUNC_MAX
};

// The textured column drawers and their brightmapped twins. Nothing is drawn
// for an empty column or one not wholly on the screen.
void R_DrawColumn(const drawcolumndata_t *dc);
void R_DrawTranslucentColumn(const drawcolumndata_t *dc);
void R_DrawTranslatedColumn(const drawcolumndata_t *dc);
void R_DrawColumnShadowed(const drawcolumndata_t *dc);
void R_DrawTranslatedTranslucentColumn(const drawcolumndata_t *dc);
void R_Draw2sMultiPatchColumn(const drawcolumndata_t *dc); // texel 255 is a hole
void R_Draw2sMultiPatchTranslucentColumn(const drawcolumndata_t *dc);
void R_DrawColumn_Brightmap(const drawcolumndata_t *dc);
void R_DrawTranslucentColumn_Brightmap(const drawcolumndata_t *dc);
void R_DrawTranslatedColumn_Brightmap(const drawcolumndata_t *dc);
void R_DrawColumnShadowed_Brightmap(const drawcolumndata_t *dc);
void R_DrawTranslatedTranslucentColumn_Brightmap(const drawcolumndata_t *dc);
void R_Draw2sMultiPatchColumn_Brightmap(const drawcolumndata_t *dc);
void R_Draw2sMultiPatchTranslucentColumn_Brightmap(const drawcolumndata_t *dc);
// Applies colormap to what the screen holds.
void R_DrawFogColumn(const drawcolumndata_t *dc);
// Blends shadowcolor over the screen; the caller has bounded the column.
void R_DrawDropShadowColumn(const drawcolumndata_t *dc);
// flatcolormap[flatcolor] down the column: the highlight drawer of every kind.
void R_DrawColumn_Flat(const drawcolumndata_t *dc);

// ---------------------------------------------------------------- span drawers

struct visplane_t;

struct floatv3_t
{
	float x, y, z;
};

// Everything a span drawer reads, and what the row mappers keep beside it:
// one screen row from x1 to x2 inclusive.
struct drawspandata_t
{
	int32_t y, x1, x2;
	const uint8_t *colormap;       // light table; the sloped drawers move their per-pixel rows by its place
	const uint8_t *fullbright;     // light table of brightmapped texels
	const uint8_t *translation;    // of floor-sprite texels
	const uint8_t *forcedcolormap; // replaces the distance light of flat rows, or null
	fixed16_t xfrac, yfrac;        // texture position at x1 (flat rows)
	fixed16_t xstep, ystep;
	fixed16_t wateryofs;
	int32_t bgrowofs; // rows between a water pixel and the background it blends
	fixed16_t xoffs, yoffs;
	uint16_t srcwidth, srcheight;
	bool powersoftwo; // square with a side of 8 to 2048, and the geometry fields match it
	visplane_t *curplane;
	// Row-major texels: 8-bit palette indices, 16-bit for floor sprites (high
	// byte 0: transparent). The brightmap has the same layout, or is null.
	const uint8_t *source;
	const uint8_t *brightmap;
	const uint8_t *transmap;
	float zeroheight;
	floatv3_t su, sv, sz; // numerators of u and v and their denominator (sloped rows)
	floatv3_t slopeorigin, slopeuaxis, slopevaxis;
	uint32_t xshift, yshift, shiftup, ymask; // power-of-two geometry
	fixed16_t planeheight;
	const uint8_t *const *lightrow; // the light tables by distance (flat rows) or depth (sloped rows)
	int32_t ripplephase;
	fixed16_t ripplexofs, rippleyofs;
	bool ripple;
	uint8_t flatcolor;
};

// Span drawer kinds, the index of the drawer tables.
enum : uint8_t
{
	SPANKIND_BASE,
	SPANKIND_TRANS,
	SPANKIND_TILTED,
	SPANKIND_TILTEDTRANS,
	SPANKIND_SPLAT,
	SPANKIND_TRANSSPLAT,
	SPANKIND_TILTEDSPLAT,
	SPANKIND_TILTEDTRANSSPLAT,
	SPANKIND_SPRITE,
	SPANKIND_TRANSSPRITE,
	SPANKIND_TILTEDSPRITE,
	SPANKIND_TILTEDTRANSSPRITE,
	SPANKIND_WATER,
	SPANKIND_TILTEDWATER,
	SPANKIND_FOG,
	SPANKIND_TILTEDFOG,
	SPANDRAWFUNC_MAX
};

// The textured span drawers of one pixel operation: flat or sloped rows
// (_Tilted), with a brightmap or without, power-of-two square sources or any
// size (_NPO2). Flat rows keep off the end of screen 0; sloped rows need at
// least one pixel and light each pixel by its depth (floor sprites excepted).
#define R_DECLARE_SPAN_DRAWERS(name) \
	void name(const drawspandata_t *ds); \
	void name##_Brightmap(const drawspandata_t *ds); \
	void name##_NPO2(const drawspandata_t *ds); \
	void name##_Brightmap_NPO2(const drawspandata_t *ds); \
	void name##_Tilted(const drawspandata_t *ds); \
	void name##_Tilted_Brightmap(const drawspandata_t *ds); \
	void name##_Tilted_NPO2(const drawspandata_t *ds); \
	void name##_Tilted_Brightmap_NPO2(const drawspandata_t *ds);
R_DECLARE_SPAN_DRAWERS(R_DrawSpan)
R_DECLARE_SPAN_DRAWERS(R_DrawTranslucentSpan)
R_DECLARE_SPAN_DRAWERS(R_DrawSplat) // texel 255 is transparent
R_DECLARE_SPAN_DRAWERS(R_DrawTranslucentSplat)
R_DECLARE_SPAN_DRAWERS(R_DrawFloorSprite) // 16-bit texels through translation
R_DECLARE_SPAN_DRAWERS(R_DrawTranslucentFloorSprite)
R_DECLARE_SPAN_DRAWERS(R_DrawTranslucentWaterSpan) // blends over screen 1, bgrowofs rows away
#undef R_DECLARE_SPAN_DRAWERS

// Applies colormap (sloped: the per-pixel light) to what the screen holds.
void R_DrawFogSpan(const drawspandata_t *ds);
void R_DrawFogSpan_Tilted(const drawspandata_t *ds);
// The highlight drawers: colormap[flatcolor] along the row; sloped rows take
// flatcolor through each pixel's light table.
void R_DrawSpan_Flat(const drawspandata_t *ds);
void R_DrawTiltedSpan_Flat(const drawspandata_t *ds);
