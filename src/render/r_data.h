// Extra colormaps: the coloured light and fog that maps give sectors, kept in
// one level list so that equal ones are shared.
#pragma once

#include <cstdint>

// Colours are RGBA with red in the lowest byte; the alpha byte is a strength 0-25.
struct customcolormap_t
{
	uint8_t fadestart, fadeend;
	uint8_t flags; // 0x1 fade full-bright sprites, 0x4 fog
	uint32_t rgba;
	uint32_t fadergba;
	uint8_t *lighttable;
	customcolormap_t *next, *prev;
};

inline constexpr uint8_t CMF_FADEFULLBRIGHTSPRITES = 0x1;
inline constexpr uint8_t CMF_FOG = 0x4;
inline constexpr uint32_t DEFAULT_FADERGBA = 0x19000000;

// Head of the level's list; the head is the default colormap.
extern customcolormap_t *extra_colormaps;

// Starts a new list whose head is a new default colormap.
void R_ClearColormaps();
// A new colormap with the default values, not in the list.
customcolormap_t *R_CreateDefaultColormap(bool lighttable);
// The list head, made first when the list is empty.
customcolormap_t *R_GetDefaultColormap();
// A new unlisted colormap with the values of the given one (of the default when null).
customcolormap_t *R_CopyColormap(const customcolormap_t *colormap, bool lighttable);
void R_AddColormapToList(customcolormap_t *colormap);

// Whether the selected parts equal the defaults; a null colormap is the default.
bool R_CheckDefaultColormapByValues(bool checkrgba, bool checkfadergba, bool checkparams, uint32_t rgba,
	uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags);
bool R_CheckDefaultColormap(const customcolormap_t *colormap, bool checkrgba, bool checkfadergba, bool checkparams);
// A null side stands for the default colormap.
bool R_CheckEqualColormaps(const customcolormap_t *a, const customcolormap_t *b, bool checkrgba, bool checkfadergba,
	bool checkparams);

// The first listed colormap with all five values equal, or null.
customcolormap_t *R_GetColormapFromListByValues(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend,
	uint8_t flags);
customcolormap_t *R_GetColormapFromList(const customcolormap_t *colormap);

// Null for the default values; else the listed colormap with these values, or
// a new one, lit and appended.
customcolormap_t *R_CreateColormap(uint32_t rgba, uint32_t fadergba, uint8_t fadestart, uint8_t fadeend, uint8_t flags);

// The colormap a binary map's colormap line names in its three texture
// fields: the colour "#RRGGBBA" (or an alpha letter), the range "#FSSEE"
// (flags, fade start, fade end) and the fade colour; each at most 8 characters.
customcolormap_t *R_CreateColormapFromLinedef(const char *colour, const char *range, const char *fade);
// A new unlisted colormap: augend plus (or, with the matching sub flag,
// minus) addend, field by field, clamped; null stands for the default.
customcolormap_t *R_AddColormaps(const customcolormap_t *augend, const customcolormap_t *addend, bool subR, bool subG,
	bool subB, bool subA, bool subFadeR, bool subFadeG, bool subFadeB, bool subFadeA, bool subFadeStart,
	bool subFadeEnd, bool ignoreFlags, bool lighttable);

// The light table for the colormap's values (32 rows of 256 palette indices).
uint8_t *R_CreateLightTable(const customcolormap_t *colormap);

// Builds the texture table from every loaded archive, then reads the brightmaps.
void R_InitTextureData();

// Rebuilds the light tables from the palette and the 256-byte remap.
void R_ReInitColormaps(uint16_t palette, const uint8_t *remap);
// Drops the cached colour translations.
void R_FlushTranslationColormapCache();
