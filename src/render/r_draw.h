// Span and column drawing, colour translation, blending and palette matching
// of the software renderer.
#pragma once

#include <cstdint>

#include "kart/k_color.h"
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

// Blends two colours (red in the lowest byte) in a style (patchalphastyle_t;
// 0 copies, 1 is translucent); alpha is the strength 0-255.
uint32_t ASTBlendPixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha);
// Blends two palette indices of pMasterPalette.
uint8_t ASTBlendPaletteIndexes(uint8_t background, uint8_t foreground, int32_t style, uint8_t alpha);

// What the span drawer needs of the flat it draws.
struct drawspandata_t
{
	uint16_t flatwidth = 0, flatheight = 0;
	bool powersoftwo = false;
	int32_t nflatxshift = 0, nflatyshift = 0, nflatshiftup = 0, nflatmask = 0;
};
