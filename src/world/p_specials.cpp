// Level specials.
#include "world/p_specials.h"

#include "world/r_defs.h"

// Stand-in: no ANIMDEFS lump is read yet, so no level flat animates; the real
// one gives each level flat in an animation's range its base texture, its
// place in the run, the run's length and its speed.
void P_SetupLevelFlatAnims() {}

// Stand-in: the sector specials arrive with the line and sector actions; this
// one already does all the real one does for the binary-map conversion.
void P_ApplyFlatAlignment(sector_t *sector, binangle_t angle, fixed16_t xoffs, fixed16_t yoffs, bool floor,
	bool ceiling)
{
	if (floor)
	{
		sector->floorangle = angle;
		sector->floorxoffset += xoffs;
		sector->flooryoffset += yoffs;
	}
	if (ceiling)
	{
		sector->ceilingangle = angle;
		sector->ceilingxoffset += xoffs;
		sector->ceilingyoffset += yoffs;
	}
}
