// Span and column drawing, and the colour-translation cache.
#pragma once

#include <cstdint>

#include "kart/k_color.h"

// Set for a colour whose values changed, so its cached translations are rebuilt.
extern bool skincolor_modified[MAXSKINCOLORS];

// The colour a text names: its number (1 to numskincolors - 1) or the first
// colour from 1 whose name equals it in any case; 0 when none.
uint16_t R_GetColorByName(const char *name);
// The colour named "Super <name> 1"; 0 when none.
uint16_t R_GetSuperColorByName(const char *name);
