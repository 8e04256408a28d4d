// Zuda colours.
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

// Stand-in: the real one also refuses colours not flagged accessible and, when
// asked, colours still locked; this one takes any colour of the table.
bool K_ColorUsable(uint16_t color, bool follower, bool locked);
