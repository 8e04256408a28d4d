// Sprite definitions and the roll steps of rotated sprite pictures.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

// Roll steps of 5 degrees: the 16.16 cosine and sine of minus each step's
// angle, for steps 1 to 71.
constexpr int32_t ROTANGLES = 72;
constexpr int32_t ROTANGDIFF = 5;
extern fixed16_t rollcosang[ROTANGLES];
extern fixed16_t rollsinang[ROTANGLES];

// Fills the roll tables (the sprite set-up does it at start-up).
void R_InitRollTables();
