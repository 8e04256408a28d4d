// Colour translation, blending and palette matching of the software renderer.
#pragma once

#include <cstdint>

#include "screen/v_video.h"

// The index of the entry of palette (pMasterPalette when null) nearest to the
// colour; ties go to the lowest index.
uint8_t NearestPaletteColor(int32_t r, int32_t g, int32_t b, const RGBA_t *palette);
