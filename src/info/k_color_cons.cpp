#include "console/command.h"
#include "info/info_colors.h"

// Filled from the skin-colour table by K_ResetColorLists at start-up; until
// then only colour 0 is there.
CV_PossibleValue_t Color_cons_t[MAXSKINCOLORS + 1] = {{0, "Default"}};
CV_PossibleValue_t Followercolor_cons_t[MAXSKINCOLORS + 3] = {{65534, "Opposite"}, {65535, "Match"}, {0, "Default"}};

void K_ResetColorLists()
{
	for (int32_t color = 0; color < MAXSKINCOLORS; color++)
	{
		Color_cons_t[color] = {color, skincolors[color].name};
		Followercolor_cons_t[color + 2] = Color_cons_t[color];
	}
	Color_cons_t[MAXSKINCOLORS] = {0, nullptr};
	Followercolor_cons_t[0] = {65534, "Opposite"};
	Followercolor_cons_t[1] = {65535, "Match"};
	Followercolor_cons_t[MAXSKINCOLORS + 2] = {0, nullptr};
}
