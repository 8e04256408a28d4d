#include "kart/k_color.h"

// Stand-in: the real count comes from the colour table and grows with add-ons.
int32_t numskincolors = 1;
