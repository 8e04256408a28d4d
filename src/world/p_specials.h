// Level specials: animated textures and flats, sector specials and their set-up.
#pragma once

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

struct sector_t;

// Sets the asked-for planes' texture angle and adds the offsets to theirs.
void P_ApplyFlatAlignment(sector_t *sector, binangle_t angle, fixed16_t xoffs, fixed16_t yoffs, bool floor,
	bool ceiling);
