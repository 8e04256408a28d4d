#include "console/command.h"
#include "info/info_colors.h"

// Filled at start-up from the skin-colour table (G_LoadGameSettings); until
// then only colour 0 is there.
CV_PossibleValue_t Color_cons_t[MAXSKINCOLORS + 1] = {{0, "Default"}};
CV_PossibleValue_t Followercolor_cons_t[MAXSKINCOLORS + 3] = {{65534, "Opposite"}, {65535, "Match"}, {0, "Default"}};
