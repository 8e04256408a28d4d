// Zuda colours.
#pragma once

#include <cstdint>

// Number of skin colours, colour 0 (none) included.
extern int32_t numskincolors;
