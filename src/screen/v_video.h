// Palettes, gamma and the colour cube, and the nearest-colour lookup.
#pragma once

#include <cstdint>

// A colour: red in the lowest byte, then green, blue and alpha.
struct RGBA_t
{
	uint8_t red;
	uint8_t green;
	uint8_t blue;
	uint8_t alpha;
};

// The palette lump as loaded (256 entries per sub-palette, alpha 255), and
// the palette shown; null until a palette is loaded.
extern RGBA_t *pMasterPalette;
extern RGBA_t *pLocalPalette;

// Loads the palette lump and rebuilds the palettes.
void LoadPalette(const char *lumpname);

// Turns colours back into palette indices, computing each cell on first use.
struct colorlookup_t
{
	bool init = false;
	RGBA_t palette[256] = {};
	uint16_t table[0x10000] = {};
};

// Makes the lookup serve palette (a no-op when it already does); with
// makecolors every cell is computed at once.
void InitColorLUT(colorlookup_t *lut, const RGBA_t *palette, bool makecolors);
uint8_t GetColorLUT(colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b);
// The cell as stored, for lookups made with makecolors.
uint8_t GetColorLUTDirect(const colorlookup_t *lut, uint8_t r, uint8_t g, uint8_t b);

// Hands the palette settings their change handler (before they register).
void V_InstallCvarHandlers();

// Lets drawing reach the whole screen again.
void V_ClearClipRect();
// Darkens the screen with the colour at the strength.
void V_DrawFadeScreen(uint16_t colour, int32_t strength);
// Fades the screen through the colormap lump at the strength (0 to 31).
void V_DrawCustomFadeScreen(const char *colormap, int32_t strength);
