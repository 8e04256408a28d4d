#include "game/f_draw.h"

#include "core/calltrace.h"
#include "core/z_zone.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"

namespace
{
const char *FontName(f_font_t font)
{
	switch (font)
	{
	case FONT_HUD: return "hud";
	case FONT_THIN: return "thin";
	case FONT_MENU: return "menu";
	case FONT_TITLECARD: return "titlecard";
	case FONT_GAMEMODE: return "gamemode";
	case FONT_CREDITS: return "credits";
	case FONT_SUBTITLE: return "subtitle";
	}
	return "?";
}
} // namespace

// Stand-in: the frame's 2D batch records pictures itself once it lands; until then each
// picture is noted with its place, scale and flags, and handed to the picture drawer.
void F_DrawPicture(const char *name, fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags, const uint8_t *colormap)
{
	CallTrace_Note("F_DrawPicture", "%.8s %d %d %d %#x%s", name, x / FRACUNIT, y / FRACUNIT, scale, flags,
		colormap ? " mapped" : "");
	if (rendermode == render_none || !W_LumpExists(name))
		return;
	V_DrawStretchyFixedPatch(x, y, scale, scale, flags, W_CachePatchName(name, ZT_CACHE), colormap);
}

bool F_PictureSize(const char *name, int32_t *width, int32_t *height)
{
	*width = *height = 0;
	if (!W_LumpExists(name))
		return false;
	const patch_t *patch = W_CachePatchName(name, ZT_CACHE);
	*width = patch->width;
	*height = patch->height;
	return true;
}

// Stand-in: the fonts and their text drawers land with the screen's text work; this one notes the call.
void F_DrawString(f_font_t font, f_align_t align, fixed16_t x, fixed16_t y, uint32_t flags, const char *text)
{
	CallTrace_Note("F_DrawString", "%s %s %d %d %#x %s", FontName(font), align == ALIGN_CENTRE ? "centre" : "left",
		x / FRACUNIT, y / FRACUNIT, flags, text);
}

// Stand-in: the title-card lettering lands with the screen's text work; this one notes the call.
void F_DrawTitleCardString(const char *text, fixed16_t x, fixed16_t y, uint32_t flags, int32_t timer)
{
	CallTrace_Note("F_DrawTitleCardString", "%d %d %#x %d %s", x / FRACUNIT, y / FRACUNIT, flags, timer, text);
}

// Stand-in: the dialogue box's back lands with the screen's overlays; this one notes the call.
void F_DrawPromptBack(int32_t boxheight, int32_t colour)
{
	CallTrace_Note("F_DrawPromptBack", "%d %d", boxheight, colour);
}

// Stand-in: the tiled fill lands with the screen's picture drawer; this one notes the call.
void F_DrawPatchFill(const char *name)
{
	CallTrace_Note("F_DrawPatchFill", "%.8s", name);
}

// Stand-in: the word wrap needs the fonts' glyph widths, which land with the screen's text work;
// this one keeps the text as it is.
std::string F_WordWrap(f_font_t, int32_t, const char *text)
{
	CallTrace_Note("F_WordWrap");
	return text;
}

// Stand-in: the intermission's continue button lands with the round-end screens; this one notes the call.
void F_DrawIntermissionButton(int32_t slidein, int32_t slideout)
{
	CallTrace_Note("F_DrawIntermissionButton", "%d %d", slidein, slideout);
}
