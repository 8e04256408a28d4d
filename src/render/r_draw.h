// Span and column drawing, colour translation, blending and palette matching
// of the software renderer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kart/k_color.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"

// Set for a colour whose values changed, so its cached translations are rebuilt.
extern bool skincolor_modified[MAXSKINCOLORS];
// No colour marked changed, as at start-up.
void R_ResetSkincolorMarks();

// The colour a text names: its number (1 to numskincolors - 1) or the first
// colour from 1 whose name equals it in any case; 0 when none.
uint16_t R_GetColorByName(const char *name);
// The colour named "Super <name> 1"; 0 when none.
uint16_t R_GetSuperColorByName(const char *name);

// The index of the entry of palette (pMasterPalette when null) nearest to the
// colour; ties go to the lowest index.
uint8_t NearestPaletteColor(int32_t r, int32_t g, int32_t b, const RGBA_t *palette);

// NearestPaletteColor of one palette for many colours: the same answers (ties
// to the lowest index), found among a few entries instead of all 256. The
// colour cube is cut into 16 x 16 x 16 cells; each cell lists, nearest first,
// the entries that can be the nearest to some colour inside it. The palette
// is copied, so the index may outlive it.
class NearestColorIndex
{
public:
	explicit NearestColorIndex(const RGBA_t *palette);
	uint8_t Find(int32_t r, int32_t g, int32_t b) const;
	const RGBA_t *Palette() const { return palette_; }

private:
	struct Candidate
	{
		int32_t cellDistance; // squared distance from the cell to the entry
		uint8_t index;
	};
	static constexpr int kCellShift = 4;
	static constexpr int kCellsPerSide = 256 >> kCellShift;
	static constexpr int kCells = kCellsPerSide * kCellsPerSide * kCellsPerSide;

	RGBA_t palette_[256];
	uint32_t first_[kCells + 1];
	std::vector<Candidate> candidates_;
};

// Blends two colours (red in the lowest byte) in a style (patchalphastyle_t;
// 0 copies, 1 is translucent); alpha is the strength 0-255.
uint32_t ASTBlendPixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha);
// ASTBlendPixel, except that a translucent texel of an alpha below the first
// threshold leaves the background and one above the second replaces it.
uint32_t ASTBlendTexturePixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha);
extern int32_t ASTTextureBlendingThreshold[2];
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

// What the span drawer needs of the flat it draws.
struct drawspandata_t
{
	uint16_t flatwidth = 0, flatheight = 0;
	bool powersoftwo = false;
	int32_t nflatxshift = 0, nflatyshift = 0, nflatshiftup = 0, nflatmask = 0;
};
