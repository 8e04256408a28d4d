// The drawing calls of the full-screen presentation: pictures by lump name and
// text in the named fonts, centred or from its left edge.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// The fonts the presentation draws with, by their numbers in the font table.
enum f_font_t : int32_t
{
	FONT_HUD = 0,
	FONT_MENU = 1,
	FONT_THIN = 2,
	FONT_CREDITS = 6,
	FONT_SUBTITLE = 17,
	FONT_GAMEMODE = 20,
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
