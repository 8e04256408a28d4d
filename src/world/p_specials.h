// Level specials: line specials and the one dispatcher that runs them, sector
// specials and actions, the finish line, animated textures and flats.
#pragma once

#include <cstdint>

#include "world/r_defs.h"

struct mobj_t;
struct player_t;
struct polyobj_t;

// Gives the level flats of the map being loaded their animation words.
void P_SetupLevelFlatAnims();

// ------------------------------------------------------------------ activation

// Who runs a special, and on whose behalf. Scripts see these field names.
struct activator_t
{
	mobj_t *mo;       // counted reference; may be null
	line_t *line;     // the line whose special runs, or null
	uint8_t side;     // 0: the object came from the line's front, 1: from its back
	sector_t *sector; // the sector the special runs for; may be null
	polyobj_t *po;    // set by scripts only
};

// True for the numbers that crossing, pushing, things and sector actions may
// run: 400-499, 2001 and 2003-2005.
bool P_CanActivateSpecial(int16_t special);

// Runs one special. args holds NUM_SCRIPT_ARGS numbers (never null);
// stringargs NUM_SCRIPT_STRINGARGS texts or null. True when the special did
// its work or is not known; false when it failed (with a game-logic debug line).
bool P_ProcessSpecial(activator_t *activator, int16_t special, int32_t *args, char **stringargs);

// ------------------------------------------------------------------ helpers of the special branches

// A tag argument: its low 16 bits, signed.
inline mtag_t P_SpecialTag(int32_t arg)
{
	return static_cast<mtag_t>(static_cast<uint16_t>(arg));
}

// The first sector carrying tag, or null.
sector_t *P_FirstSectorOfTag(mtag_t tag);
// The first line carrying tag, or null.
line_t *P_FirstLineOfTag(mtag_t tag);

// The source sector of a special: the first sector of tag when tag is not 0,
// else the front sector of the activating line. Null when there is none; the
// caller reports which of the two was missing (tag != 0 tells).
sector_t *P_SpecialSourceSector(const activator_t *activator, mtag_t tag);
