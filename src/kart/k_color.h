// Skin colours and the translation maps that draw sprites in them.
#pragma once

#include <cstdint>

// Number of skin colours in use, colour 0 (none) included; kept with the colour table.
extern int32_t numskincolors;

struct CV_PossibleValue_t;

// Built-in colours, colour 0 (none) included.
constexpr int32_t MAXSKINCOLORS = 1194;
// Every colour by number and name, for the player colour settings.
extern CV_PossibleValue_t Color_cons_t[MAXSKINCOLORS + 1];
// "Opposite" and "Match", then the same colours, for the follower colour settings.
extern CV_PossibleValue_t Followercolor_cons_t[MAXSKINCOLORS + 3];

constexpr int32_t SKINCOLOR_NAME_LENGTH = 32;
constexpr uint16_t SPRAYCAN_NONE = 0xFFFF;

struct skincolor_t
{
	char name[SKINCOLOR_NAME_LENGTH + 1]; // empty: a free slot nobody claimed
	uint8_t ramp[16];                     // palette indices, light to dark
	uint16_t invcolor;
	uint8_t invshade;
	uint16_t chatcolor;
	int32_t accessible;
	uint16_t spraycan;
};
// The colour table (filled with the info tables).
extern skincolor_t skincolors[MAXSKINCOLORS];

// Given in place of a skin number, these codes name special translation maps.
enum translationcode_t : int32_t
{
	TC_BOSS = -128,
	TC_METALVELKO = -127,
	TC_ALLWHITE = -126,
	TC_RAINBOW = -125,
	TC_BLINK = -124,
	TC_DASHMODE = -123,
	TC_HITLAG = -122,
	TC_INTERMISSION = -121,
	TC_DEFAULT = -120,
};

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
