// Extra colormaps: the coloured light and fog that maps give sectors, kept in
// one level list so that equal ones are shared.
#pragma once

#include <cstddef>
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

// The light table for the colormap's values: 32 rows of 256 palette indices
// (64 with the Encore rows while encoremap is set), level memory; null while
// no palette is loaded, and on a dedicated server, which draws nothing.
uint8_t *R_CreateLightTable(const customcolormap_t *colormap);

// The base light tables: row L (0-31) maps a palette index to the one drawn
// at light level L; rows 32-63 are the same through encoremap.
extern uint8_t *colormaps;
// The level's Encore palette remap (256 indices, level memory), or null.
extern uint8_t *encoremap;
// Start-up: reads COLORMAP (fatal when missing) and starts the colormap list.
void R_InitColormaps();

// Builds the texture table from every loaded archive, then reads the brightmaps.
void R_InitTextureData();
// Composes the level's textures and loads its sprites' pictures ahead of play
// (software renderer, no replay playing), reporting the memory each took.
void R_PrecacheLevel();

// At a level load: the base rows from the palette's "CLM%04u" lump (palette
// 1-10000; COLORMAP otherwise or when missing), the Encore rows from the
// 256-byte remap (or none), and a new colormap list.
void R_ReInitColormaps(uint16_t palette, const uint8_t *remap);

// Translucency level n (1-9) is n x 10 % translucent.
constexpr int32_t NUMTRANSMAPS = 10;
// 256 x 256 tables: row = the colour drawn, column = the colour on screen.
constexpr std::size_t BLEND_TABLE_SIZE = 0x10000;
// The nine tables of the lumps TRANS10 ... TRANS90, one after another.
extern uint8_t *transtables;
// Start-up: reads the translucency tables (a missing lump or one of another
// size than a table is fatal; a dedicated server, which draws nothing, checks
// them and keeps none: transtables stays null) and makes room for the additive, subtractive,
// reverse-subtractive and modulating tables, which are filled from the
// palettes of the moment they start: by R_StartBlendTables where the program
// draws (on threads "blend-tables", beside the rest of the start-up), else at
// the first request of one (a dedicated server never asks). Blend tables
// filled whole from the palettes of now are kept: they would come out the same.
void R_InitTranslucencyTables();
void R_StartBlendTables();
// The translucency table of a level, limited to 1-9; null before start-up.
const uint8_t *R_GetTranslucencyTable(int32_t level);
// The table a blend style draws with at a translucency level: the blend
// tables by style (level limited to 0-8; one modulating table), else the
// translucency table of the level (null for level 0 and below: opaque). The
// first request of a blend table starts filling them when nothing has, and
// waits until they are filled; null before start-up.
const uint8_t *R_GetBlendTable(int32_t style, int32_t level);
// Frees the base light tables, the translucency and blend tables (after the
// blend thread ends) and forgets the Encore remap, as before start-up; the
// nearest-colour indexes and light rows kept for the recent palettes stay
// (they are found by the palette's colours, and would come out the same).
// With keepBlendTables the blend tables stay too: the next
// R_InitTranslucencyTables keeps them if filled from the palettes of then.
void R_ResetColourTables(bool keepBlendTables = false);
// Forgets the nearest-colour indexes and light rows kept for the recent
// palettes, as a fresh start has none.
void R_ClearPaletteTables();
