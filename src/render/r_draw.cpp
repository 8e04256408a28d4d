/*
 * Prepares the address tables through which the drawers reach the screen, blends colours, and
 * builds and caches the palette maps that recolour skins. The address tables are computed from
 * vid, the view size, r_splitscreen and screens[0], so R_InitViewBuffer has to run again when one
 * of these changes. Blending works on 32-bit colours; the palette version takes a ready table
 * where it can and otherwise blends and searches for the nearest entry. Cached maps live in level
 * memory while the pointer rows outlive it, so the cache must be flushed when that memory goes.
 */
#include "render/r_draw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <memory>
#include <numeric>

#include <cstdio>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "info/info.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "sdl/i_system.h"
#include "world/r_defs.h"

bool skincolor_modified[MAXSKINCOLORS];

int32_t columnofs[MAXVIEWBUFFERWIDTH];
uint8_t *ylookup[MAXVIEWBUFFERHEIGHT];
uint8_t *ylookup1[MAXVIEWBUFFERHEIGHT];
uint8_t *ylookup2[MAXVIEWBUFFERHEIGHT];
uint8_t *ylookup3[MAXVIEWBUFFERHEIGHT];
uint8_t *ylookup4[MAXVIEWBUFFERHEIGHT];
uint8_t *topleft;

// ---------------------------------------------------------------- view buffer and border

int32_t viewwindowx, viewwindowy;
lumpnum_t viewborderlump[8];

void R_InitViewBuffer(int32_t width, int32_t height)
{
	const int32_t bytesperpixel = vid.bytesperpixel;
	if (bytesperpixel < 1 || bytesperpixel > 4)
		I_Error("R_InitViewBuffer: wrong bytesperpixel value %d\n", bytesperpixel);
	width = std::min(width, MAXVIEWWIDTH);
	height = std::min(height, MAXVIEWHEIGHT);
	viewwindowx = viewwindowy = 0;
	for (int32_t x = 0; x < width; x++)
		columnofs[x] = x * bytesperpixel;
	uint8_t *const base = screens[0];
	// The row tables keep their former entries in this case, while columnofs is already filled.
	if (!base)
		height = 0; // no screen to address
	const std::ptrdiff_t rowbytes = static_cast<std::ptrdiff_t>(vid.width) * bytesperpixel;
	const std::ptrdiff_t viewrowbytes = static_cast<std::ptrdiff_t>(viewwidth) * bytesperpixel;
	for (int32_t y = 0; y < height; y++)
	{
		// With vid.width 320, one byte per pixel and views of 160 x 100, row 0 of the four grid
		// views starts at bytes 0, 160, 32000 and 32160.
		ylookup[y] = ylookup1[y] = base + y * rowbytes;
		uint8_t *const lower = base + (viewheight + y) * rowbytes;
		if (r_splitscreen == 1)
		{
			// Two views stacked: the second starts below the first.
			ylookup2[y] = ylookup3[y] = lower;
			ylookup4[y] = lower + viewrowbytes;
		}
		else
		{
			// A 2 x 2 grid: top right, bottom left, bottom right.
			ylookup2[y] = ylookup1[y] + viewrowbytes;
			ylookup3[y] = lower;
			ylookup4[y] = lower + viewrowbytes;
		}
	}
}

void R_InitViewBorder()
{
	// Looked up in this order, kept as top, bottom, left, right, then the corners in reading order.
	static constexpr struct
	{
		const char *name;
		int32_t slot;
	} lumps[] = {{"brdr_t", BRDR_T}, {"brdr_b", BRDR_B}, {"brdr_l", BRDR_L}, {"brdr_r", BRDR_R}, {"brdr_tl", BRDR_TL},
		{"brdr_bl", BRDR_BL}, {"brdr_tr", BRDR_TR}, {"brdr_br", BRDR_BR}};
	for (const auto &lump : lumps)
		viewborderlump[lump.slot] = W_GetNumForName(lump.name);
}

void R_VideoErase(std::size_t offset, std::size_t count)
{
	if (!screens[0] || !screens[1])
		return;
	// Never past the end of the screen.
	const std::size_t size = vid.pitch * static_cast<std::size_t>(vid.height);
	// Checked before the subtraction below, which is unsigned and would wrap to a huge count for
	// an offset past the end.
	if (offset >= size)
		return;
	count = std::min(count, size - offset);
	std::memcpy(screens[0] + offset, screens[1] + offset, count);
}

void R_ResetViewBuffer()
{
	viewwindowx = viewwindowy = 0;
	std::fill(std::begin(viewborderlump), std::end(viewborderlump), 0);
	std::fill(std::begin(columnofs), std::end(columnofs), 0);
	std::fill_n(ylookup, MAXVIEWBUFFERHEIGHT, nullptr);
	std::fill_n(ylookup1, MAXVIEWBUFFERHEIGHT, nullptr);
	std::fill_n(ylookup2, MAXVIEWBUFFERHEIGHT, nullptr);
	std::fill_n(ylookup3, MAXVIEWBUFFERHEIGHT, nullptr);
	std::fill_n(ylookup4, MAXVIEWBUFFERHEIGHT, nullptr);
	topleft = nullptr;
}

void R_ResetSkincolorMarks()
{
	std::fill(std::begin(skincolor_modified), std::end(skincolor_modified), false);
}

namespace
{

constexpr int32_t AST_COPY = 0;
constexpr int32_t AST_TRANSLUCENT = 1;

uint8_t Channel(uint32_t colour, int shift)
{
	return static_cast<uint8_t>(colour >> shift);
}

uint32_t Opaque(int32_t r, int32_t g, int32_t b)
{
	// Adding can exceed 255 and subtracting can go below 0; unclamped, either would spill into the
	// neighbouring channels.
	auto clamp = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
	return clamp(r) | clamp(g) << 8 | clamp(b) << 16 | 0xFF000000u;
}

uint32_t ToColour(const RGBA_t &entry)
{
	// Alpha is widened first because a value of 128 or more shifted by 24 does not fit a signed
	// int.
	return entry.red | entry.green << 8 | entry.blue << 16 | static_cast<uint32_t>(entry.alpha) << 24;
}

} // namespace

uint32_t ASTBlendPixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha)
{
	const int32_t br = Channel(background, 0), bg = Channel(background, 8), bb = Channel(background, 16);
	const int32_t fr = Channel(foreground, 0), fg = Channel(foreground, 8), fb = Channel(foreground, 16);
	switch (style)
	{
	case AST_TRANSLUCENT:
	{
		// The two alphas combine by sum, not product: a texel alpha of 200 at strength 155 gives
		// 100, and a sum of 255 or less leaves the background.
		int32_t a = static_cast<int16_t>(Channel(foreground, 24) + alpha - 255);
		if (a <= 0)
			return background;
		a = a > 255 ? 255 : a;
		// Over a fully transparent background there is nothing to mix with, so anything short of
		// full strength stays transparent.
		if (Channel(background, 24) == 0)
			return a == 255 ? foreground : 0;
		// For example, 200 over 100 at a = 51 gives (200 * 51 + 100 * 204) / 255 = 120.
		return Opaque((fr * a + br * (255 - a)) / 255, (fg * a + bg * (255 - a)) / 255,
			(fb * a + bb * (255 - a)) / 255);
	}
	case AST_COPY: return foreground | 0xFF000000u;
	case AST_ADD:
	case AST_SUBTRACT:
	case AST_REVERSESUBTRACT:
	{
		const float f = alpha / 255.0f;
		// At alpha 255, background 100 and foreground 60 give 160 when added, 40 when subtracted,
		// and -40, clamped to 0, when reverse-subtracted.
		auto mix = [&](int32_t b, int32_t fc) {
			const float scaled = fc * f;
			if (style == AST_ADD)
				return static_cast<int32_t>(b + scaled);
			if (style == AST_SUBTRACT)
				return static_cast<int32_t>(b - scaled);
			return static_cast<int32_t>(scaled - b);
		};
		return Opaque(mix(br, fr), mix(bg, fg), mix(bb, fb));
	}
	case AST_MODULATE:
		// Alpha plays no part here, and dividing by 256 means even white darkens a little: 255
		// over 255 gives 254.
		return Opaque(static_cast<int32_t>(br * (fr / 256.0f)), static_cast<int32_t>(bg * (fg / 256.0f)),
			static_cast<int32_t>(bb * (fb / 256.0f)));
	default: return 0xFF000000u;
	}
}

const int32_t ASTTextureBlendingThreshold[2] = {23, 231};

uint32_t ASTBlendTexturePixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha)
{
	if (style == AST_TRANSLUCENT)
	{
		// Both comparisons are strict, so alphas 23 and 231 themselves are still blended.
		if (alpha > ASTTextureBlendingThreshold[1])
			return foreground;
		if (alpha < ASTTextureBlendingThreshold[0])
			return background;
	}
	return ASTBlendPixel(background, foreground, style, alpha);
}

// The table level grows with alpha: 23 gives 215 / 232 + 1 = 1, 128 gives 5 and 231 gives 9. Since
// the background is used as the row, the place of the drawn colour, a higher level lets more of
// the foreground through.
uint8_t ASTBlendPaletteIndexes(uint8_t background, uint8_t foreground, int32_t style, uint8_t alpha)
{
	if (style == AST_COPY)
		return foreground;
	if (style == AST_TRANSLUCENT)
	{
		if (alpha > 231)
			return foreground;
		if (alpha < 23)
			return background;
		// Index 255 in the background survives a partial blend; only an alpha above 231 has
		// replaced it by this point.
		if (background == 0xFF)
			return 0xFF;
		// Before start-up reads the tables, the blend below stands for them.
		if (const uint8_t *table = R_GetTranslucencyTable((8 * alpha + 31) / 232 + 1))
			return table[background * 256 + foreground];
	}
	// Serves the other styles too: the result is a free colour, so it has to be matched back to a
	// palette entry.
	const uint32_t blended = ASTBlendPixel(ToColour(pMasterPalette[background]), ToColour(pMasterPalette[foreground]),
		style, alpha);
	return NearestPaletteColor(Channel(blended, 0), Channel(blended, 8), Channel(blended, 16), pMasterPalette);
}

namespace
{

constexpr int32_t kCacheRows = TRANSLATION_CACHE_ROWS;
constexpr int32_t kDefaultRow = 255;
constexpr int32_t kFirstCodeRow = 256;

// The identity map handed out for requests outside the tables.
const std::array<uint8_t, 256> kIdentityMap = [] {
	std::array<uint8_t, 256> map{};
	std::iota(map.begin(), map.end(), uint8_t{0});
	return map;
}();

// The cache row of a skin or code; -1 for neither.
int32_t CacheRow(int32_t skin)
{
	if (skin >= 0 && skin < kDefaultRow)
		return skin;
	if (skin == TC_DEFAULT)
		return kDefaultRow;
	if (skin >= TC_BOSS && skin <= TC_INTERMISSION)
		return kFirstCodeRow + (skin - TC_BOSS);
	return -1;
}

int32_t RowSkin(int32_t row)
{
	if (row < kDefaultRow)
		return row;
	return row == kDefaultRow ? TC_DEFAULT : TC_BOSS + (row - kFirstCodeRow);
}

uint8_t *NewMap(int32_t skin, uint16_t colour, int32_t tag)
{
	auto *map = static_cast<uint8_t *>(Z_Malloc(256, tag, nullptr));
	K_GenerateZudaColormap(map, skin, colour);
	return map;
}

// Rebuilds in place every cached map of a colour whose values changed.
void RebuildColour(uint16_t colour)
{
	// Writing into the existing blocks keeps pointers already handed out valid. The mark belongs
	// to the colour, not to a skin, so it may be cleared only after every row is done, or other
	// skins would keep stale maps.
	for (int32_t row = 0; row < kCacheRows; row++)
		if (translationtablecache[row] && translationtablecache[row][colour])
			K_GenerateZudaColormap(translationtablecache[row][colour], RowSkin(row), colour);
	skincolor_modified[colour] = false;
}

} // namespace

uint8_t **translationtablecache[TRANSLATION_CACHE_ROWS];

uint8_t *R_BuildTranslationColormap(int32_t skin, uint16_t colour, uint8_t flags)
{
	const int32_t row = CacheRow(skin);
	const bool known = row >= 0 && colour < numskincolors;
	// Without GTC_CACHE the map is generated afresh, so the changed mark is neither needed nor
	// cleared.
	if (!(flags & GTC_CACHE))
	{
		if (known)
			return NewMap(skin, colour, ZT_STATIC);
		// The identity map is copied here because the caller owns, and may free, what it gets.
		auto *map = static_cast<uint8_t *>(Z_Malloc(256, ZT_STATIC, nullptr));
		std::memcpy(map, kIdentityMap.data(), 256);
		return map;
	}
	// This hands out the shared constant map itself: it must be neither written to nor freed.
	if (!known)
		return const_cast<uint8_t *>(kIdentityMap.data());
	uint8_t **&maps = translationtablecache[row];
	// A row is allocated at the first request for its skin; the zeroed entries mean "not built
	// yet".
	if (!maps)
		maps = static_cast<uint8_t **>(Z_Calloc(MAXSKINCOLORS * sizeof(uint8_t *), ZT_STATIC, nullptr));
	// Comes before the lookup so that an outdated map is not returned; if none exists yet, this
	// just clears the mark and the map is built below.
	if (skincolor_modified[colour])
		RebuildColour(colour);
	if (!maps[colour])
		maps[colour] = NewMap(skin, colour, ZT_LEVEL);
	return maps[colour];
}

// Drops the pointers without freeing the maps, and keeps the rows for reuse. Skipping this after
// level memory is released would leave the inline lookup returning dangling pointers.
void R_FlushTranslationColormapCache()
{
	for (uint8_t **maps : translationtablecache)
		if (maps)
			std::fill(maps, maps + MAXSKINCOLORS, nullptr);
}

void R_ResetTranslationColormapCache()
{
	for (uint8_t **&maps : translationtablecache)
	{
		// Frees just the row of pointers, not the maps it points to; the null makes the next
		// request allocate a new row.
		Z_Free(maps);
		maps = nullptr;
	}
}
