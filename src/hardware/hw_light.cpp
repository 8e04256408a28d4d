#include "hardware/hw_light.h"

// Stand-in: the built-in light rows come with the legacy renderer's lights;
// until then every row is dark.
light_t lspr[NUMLIGHTS];
