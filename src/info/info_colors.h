// The skin-colour table: the colours by number with their names and ramps,
// the colour settings' lists of them, and the codes that name special
// translation maps in place of a skin.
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
// Both lists again from the colour table: every colour by its number and name.
void K_ResetColorLists();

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

// The colour a text names: its number (1 to numskincolors - 1) or the first
// colour from 1 whose name equals it in any case; 0 when none.
uint16_t R_GetColorByName(const char *name);
// The colour named "Super <name> 1"; 0 when none.
uint16_t R_GetSuperColorByName(const char *name);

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
