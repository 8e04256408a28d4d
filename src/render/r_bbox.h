// Hitbox outlines: which objects show their box ("renderhitbox"), in which
// colour, and the outline drawn into the view from a box record.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct mobj_t;

// What sprite projection records for a visible box: the object's place
// relative to the view (side and depth), its radius projected on both axes,
// its height and the height of its top above the eye.
struct bboxvis_t
{
	fixed16_t worldx, worldy;
	fixed16_t xscale, yscale;
	fixed16_t thingheight, toprelz;
	uint8_t color;
	bool paper; // two corners joined by one edge
};

bool R_ThingBoundingBoxVisible(const mobj_t *mobj);
uint8_t R_GetBoundingBoxColor(const mobj_t *mobj);
// Draws the outline into the view's part of screen 0 (topleft, rows of the screen width).
void R_DrawThingBoundingBox(const bboxvis_t *vis);
