#include "console/command.h"
#include "kart/k_color.h"

// Stand-in: the real tables are filled at start-up from the skin-colour table,
// one row per colour with its name; only colour 0 exists so far.
CV_PossibleValue_t Color_cons_t[MAXSKINCOLORS + 1] = {{0, "Default"}};
CV_PossibleValue_t Followercolor_cons_t[MAXSKINCOLORS + 3] = {{65534, "Opposite"}, {65535, "Match"}, {0, "Default"}};
