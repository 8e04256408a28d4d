/*
 * Resolves the lump name on each call and passes the cached patch or the text on to the V_
 * drawers, so a caller holds no lump number or patch. Text is measured and drawn at a scale of
 * one.
 */
#include "game/f_draw.h"

#include "core/z_zone.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"

void F_DrawPicture(const char *name, fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags, const uint8_t *colormap)
{
	const lumpnum_t lump = W_CheckNumForName(name);
	if (lump == LUMPERROR)
		return;
	V_DrawStretchyFixedPatch(x, y, scale, scale, flags, W_CachePatchNum(lump, ZT_CACHE), colormap);
}

bool F_PictureSize(const char *name, int32_t *width, int32_t *height)
{
	*width = *height = 0;
	const lumpnum_t lump = W_CheckNumForName(name);
	if (lump == LUMPERROR)
		return false;
	const patch_t *patch = W_CachePatchNum(lump, ZT_CACHE);
	*width = patch->width;
	*height = patch->height;
	return true;
}

void F_DrawString(f_font_t font, f_align_t align, fixed16_t x, fixed16_t y, uint32_t flags, const char *text)
{
	if (align == ALIGN_CENTRE)
	{
		// Moved by whole units, as the aligned text drawers move.
		const fixed16_t width = V_StringScaledWidth(FRACUNIT, FRACUNIT, FRACUNIT, flags, font, text);
		// A text 101 units wide moves 50 to the left: the integer division drops the odd unit and
		// any fraction.
		x -= width / (2 * FRACUNIT) * FRACUNIT;
	}
	V_DrawStringScaled(x, y, FRACUNIT, FRACUNIT, FRACUNIT, flags, nullptr, font, text);
}
