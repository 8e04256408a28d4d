#include "cvars.h"

// Stand-in: the real one declares the twenty palette variables (global gamma and
// saturation, hue, gamma and saturation of six colour bands) into the player
// list with the palette change handler; it lives with the other declarations.
void CVarList::load() {}
