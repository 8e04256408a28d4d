// Span and column drawing, colour translation, blending and palette matching
// of the software renderer.
#pragma once

#include <cstdint>

#include "kart/k_color.h"
#include "screen/v_video.h"

// Set for a colour whose values changed, so its cached translations are rebuilt.
extern bool skincolor_modified[MAXSKINCOLORS];

// The colour a text names: its number (1 to numskincolors - 1) or the first
// colour from 1 whose name equals it in any case; 0 when none.
uint16_t R_GetColorByName(const char *name);
// The colour named "Super <name> 1"; 0 when none.
uint16_t R_GetSuperColorByName(const char *name);

// The index of the entry of palette (pMasterPalette when null) nearest to the
// colour; ties go to the lowest index.
uint8_t NearestPaletteColor(int32_t r, int32_t g, int32_t b, const RGBA_t *palette);
