// The drawing calls of the full-screen presentation: pictures by lump name,
// text in the named fonts, fills and the dialogue box's back.
#pragma once

#include <cstdint>
#include <string>

#include "math/m_fixed.h"

// The fonts the presentation draws with.
enum f_font_t : int32_t
{
	FONT_HUD = 0,
	FONT_THIN,
	FONT_MENU,
	FONT_TITLECARD,
	FONT_GAMEMODE,
	FONT_CREDITS = 6,
	FONT_SUBTITLE = 17,
};

enum f_align_t : int32_t
{
	ALIGN_LEFT,
	ALIGN_CENTRE,
};

// Draws the picture lump at (x, y) in 320 x 200 units, scaled; nothing when the lump is missing.
void F_DrawPicture(const char *name, fixed16_t x, fixed16_t y, fixed16_t scale, uint32_t flags,
	const uint8_t *colormap = nullptr);
// The picture's size in pixels; false, with zeros, when the lump is missing.
bool F_PictureSize(const char *name, int32_t *width, int32_t *height);
// Draws text in a font, its left edge or centre at x.
void F_DrawString(f_font_t font, f_align_t align, fixed16_t x, fixed16_t y, uint32_t flags, const char *text);
// Draws text in the title-card font, letter by letter up to the timer (negative: all).
void F_DrawTitleCardString(const char *text, fixed16_t x, fixed16_t y, uint32_t flags, int32_t timer);
// Draws the dialogue box's back, boxheight text lines tall, in the colour.
void F_DrawPromptBack(int32_t boxheight, int32_t colour);
// Tiles the picture over the whole screen.
void F_DrawPatchFill(const char *name);
// The text word-wrapped to width units at scale 1 in the font.
std::string F_WordWrap(f_font_t font, int32_t width, const char *text);
// Draws the intermission's continue button with its slide-in and slide-out timers.
void F_DrawIntermissionButton(int32_t slidein, int32_t slideout);
