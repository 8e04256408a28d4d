// Draw lists: the drawing calls of one run of the scripts' HUD hooks, kept
// so that every frame until the next tic can draw them again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/d_main.h"
#include "math/m_fixed.h"

struct patch_t;
struct huddrawlist_t;
using huddrawlist_h = huddrawlist_t *;

// What one hook run may record into a list: past it the drawing call raises
// "too many HUD draw calls", so no script can exhaust the zone (fatal).
inline constexpr std::size_t kHudDrawListMaxItems = 8192;
inline constexpr std::size_t kHudDrawListMaxText = 256u << 10;

huddrawlist_h LUA_HUD_CreateDrawList();
void LUA_HUD_ClearDrawList(huddrawlist_h list);
void LUA_HUD_DestroyDrawList(huddrawlist_h list);
bool LUA_HUD_IsDrawListValid(huddrawlist_h list);
// Whether one more item with text bytes of text would pass the list's limits.
bool LUA_HUD_DrawListFull(huddrawlist_h list, std::size_t text);
// The list's items and the character buffer's capacities, and items in use.
std::size_t LUA_HUD_DrawListCapacity(huddrawlist_h list);
std::size_t LUA_HUD_DrawListTextCapacity(huddrawlist_h list);
std::size_t LUA_HUD_DrawListCount(huddrawlist_h list);

void LUA_HUD_AddDraw(huddrawlist_h list, int32_t x, int32_t y, patch_t *patch, int32_t flags, const uint8_t *colormap);
void LUA_HUD_AddDrawScaled(huddrawlist_h list, fixed16_t x, fixed16_t y, fixed16_t scale, patch_t *patch, int32_t flags,
	const uint8_t *colormap);
void LUA_HUD_AddDrawStretched(huddrawlist_h list, fixed16_t x, fixed16_t y, fixed16_t hscale, fixed16_t vscale,
	patch_t *patch, int32_t flags, const uint8_t *colormap);
void LUA_HUD_AddDrawNum(huddrawlist_h list, int32_t x, int32_t y, int32_t num, int32_t flags);
void LUA_HUD_AddDrawPaddedNum(huddrawlist_h list, int32_t x, int32_t y, int32_t num, int32_t digits, int32_t flags);
void LUA_HUD_AddDrawPingNum(huddrawlist_h list, int32_t x, int32_t y, int32_t flags, int32_t num,
	const uint8_t *colormap);
void LUA_HUD_AddDrawFill(huddrawlist_h list, int32_t x, int32_t y, int32_t w, int32_t h, int32_t c);
void LUA_HUD_AddDrawString(huddrawlist_h list, int32_t x, int32_t y, const char *text, int32_t flags, int32_t align);
void LUA_HUD_AddFadeScreen(huddrawlist_h list, uint16_t colour, uint8_t strength);
void LUA_HUD_AddDrawTitleCardString(huddrawlist_h list, int32_t x, int32_t y, int32_t flags, const char *text,
	bool bossmode, int32_t timer, int32_t threshold, bool small);
void LUA_HUD_AddDrawZudaString(huddrawlist_h list, int32_t x, int32_t y, const char *text, int32_t flags);
// Replays every item in order.
void LUA_HUD_DrawList(huddrawlist_h list);

// drawString's alignments, by their position in its option list.
enum hudalign_e : int32_t
{
	HUDALIGN_LEFT,
	HUDALIGN_CENTER,
	HUDALIGN_RIGHT,
	HUDALIGN_SMALL,
	HUDALIGN_SMALL_CENTER,
	HUDALIGN_SMALL_RIGHT,
	HUDALIGN_THIN,
	HUDALIGN_THIN_CENTER,
	HUDALIGN_THIN_RIGHT,
	HUDALIGN_COUNT
};
// Draws text at (x, y) by the alignment, as drawString does.
void LUA_HUD_DrawAlignedString(int32_t x, int32_t y, const char *text, int32_t flags, int32_t align);

// The list of a kind, made on first use: the game's drawers always have one.
huddrawlist_h LUA_HUD_KindList(int32_t kind);
// Empties every list (before pictures or colormaps they hold go away).
void LUA_HUD_ClearAllDrawLists();
// Frees the five lists, as at start-up.
void LUA_HUD_ResetDrawLists();
