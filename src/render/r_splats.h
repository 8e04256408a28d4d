// Floor sprites: a sprite picture laid flat on the ground or on a slope,
// projected by its four corners and filled row by row with the floor-sprite
// span drawers.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "render/r_main.h"

struct mobj_t;
struct pslope_t;
struct vissprite_t;

// The render flag that lays a floor sprite on the object's floor-sprite slope.
inline constexpr uint32_t RF_SLOPESPLAT = 0x10;

// One screen row of the floor sprite being drawn: the 16.16 columns of its two
// ends; xmin 0x7FFFFFFF and xmax -0x80000000 when no edge reached the row.
struct splatrow_t
{
	int32_t xmin, xmax;
};
// One row per screen row and a spare one: the walk of an edge that ends on the
// last row writes the row after it.
inline constexpr int32_t RASTERTAB_ROWS = MAXVIEWHEIGHT + 1;
extern splatrow_t rastertab[RASTERTAB_ROWS];
// The rows of the last floor sprite forgotten, as at start-up.
void R_ResetSplats();

// Walks one screen edge, already clipped to the rows of the screen, into rastertab.
void rasterize_segment_tex(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Draws one floor sprite (mfloorclip and mceilingclip hold its clip rows).
void R_DrawFloorSplat(vissprite_t *vis);
// The tilt of a floor sprite whose object type has one of its own: true with
// the record filled; false, the record untouched, for any other type.
bool R_SplatSlope(const mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, pslope_t *slope);
