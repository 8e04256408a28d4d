// The small drawing calls the menu drawers share: pictures and text at whole
// menu-space positions, widths, centred text and the row under the cursor.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/i_time.h"
#include "core/z_zone.h"
#include "menus/k_menu.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"

namespace menudraw
{

inline void Patch(int32_t x, int32_t y, uint32_t flags, patch_t *patch, const uint8_t *colormap = nullptr)
{
	if (patch)
		V_DrawStretchyFixedPatch(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, flags, patch, colormap);
}

inline void Patch(int32_t x, int32_t y, uint32_t flags, const char *name, const uint8_t *colormap = nullptr)
{
	Patch(x, y, flags, W_CachePatchName(name, ZT_CACHE), colormap);
}

inline void Text(int32_t x, int32_t y, uint32_t flags, int32_t font, const char *text,
	const uint8_t *colormap = nullptr)
{
	V_DrawStringScaled(x * FRACUNIT, y * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, flags, colormap, font, text);
}

inline int32_t TextWidth(uint32_t flags, int32_t font, const char *text)
{
	return V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, font, text) / FRACUNIT;
}

inline void CentredText(int32_t x, int32_t y, uint32_t flags, int32_t font, const char *text)
{
	Text(x - TextWidth(flags, font, text) / 2, y, flags, font, text);
}

inline bool TransitionRuns()
{
	return menutransition.tic != menutransition.target;
}

// The transition's progress, 0 to 1.
inline fixed16_t TransitionFrac()
{
	const menutransition_t &t = menutransition;
	if (!TransitionRuns())
		return 0;
	if (!t.incoming)
		return M_TimeFrac(t.tic, t.from ? t.from->transitiontics : 1);
	return M_ReverseTimeFrac(t.tic, t.to ? t.to->transitiontics : 1);
}

// Tics of the game clock since tic, at most 1000.
inline int32_t Since(uint32_t tic)
{
	const uint32_t now = I_GetTime();
	return now > tic ? static_cast<int32_t>(std::min<uint32_t>(now - tic, 1000)) : 0;
}

// The row under the cursor; none on a screen without rows.
inline const menuitem_t *Selected()
{
	if (!currentMenu || !currentMenu->items || itemOn < 0 || itemOn >= currentMenu->itemcount)
		return nullptr;
	return &currentMenu->items[itemOn];
}

} // namespace menudraw
