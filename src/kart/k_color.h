// The translation maps that draw sprites in skin colours (the colour table
// itself is info/info_colors.h).
#pragma once

#include <cstdint>

#include "info/info_colors.h"

// The palette the maps measure (the one shown: gamma and colour cube
// applied), 256 entries of red, green, blue and alpha bytes; null while none
// is loaded. The screen module sits above this one: the start-up installs
// the hook (D_InstallHooks in app/).
extern const uint8_t *(*K_ShownPaletteHook)();

// Fills the 256-byte map of a skin number (0-254) or translation code in a
// skin colour.
void K_GenerateZudaColormap(uint8_t *map, int32_t skin, uint16_t colour);
// Each palette entry to the ramp entry of the colour nearest in luminance
// (0 and 31 kept).
void K_RainbowColormap(uint8_t *map, uint16_t colour);
// Each palette entry to one of the first 32 by its hit-lag brightness.
void K_HitlagColormap(uint8_t *map);
// 0-255, gamma 2.2 weighted.
uint8_t K_ColorRelativeLuminance(uint8_t r, uint8_t g, uint8_t b);
// Brightness of an RGBA colour (red in the lowest byte) for the hit-lag effect.
uint8_t K_HitlagColorValue(uint32_t colour);
// The colour of the rainbow cycle at a tic count.
uint16_t K_RainbowColor(uint32_t time);
// Whether a player (or, with follower, a follower) may use the colour.
bool K_ColorUsable(uint16_t colour, bool follower, bool checkunlock);
