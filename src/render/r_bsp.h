// What the BSP walk asks of each subsector: its visible planes, the fake
// flats of sectors that borrow a control sector's heights, and the light
// lists 3D floors cut into sectors.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct ffloor_t;
struct levelflat_t;
struct sector_t;
struct subsector_t;

// The sector to draw: sec itself, or tempsec filled with the control
// sector's heights and pictures as the view sees them. The floor and ceiling
// light levels go where the pointers point (when given).
sector_t *R_FakeFlat(sector_t *sec, sector_t *tempsec, int32_t *floorlightlevel, int32_t *ceilinglightlevel, bool back);
// Rebuilds the sector's light list from its 3D floors.
void R_Prep3DFloors(sector_t *sector);
// The light-list entry that lights a plane at that height.
int32_t R_GetPlaneLight(const sector_t *sector, fixed16_t planeheight, bool underside);
// Whether the plane keeps its colours in Encore mode.
bool R_NoEncore(const sector_t *sector, const levelflat_t *flat, bool ceiling);
// Whether the plane is drawn as rippling water.
bool R_IsRipplePlane(const sector_t *sector, const ffloor_t *fof, bool ceiling);
// The floor, ceiling, 3D-floor and polyobject planes of a subsector whose
// sector the walk drew as frontsector (R_FakeFlat's answer).
void R_AddSubsectorPlanes(subsector_t *sub, sector_t *frontsector, int32_t floorlightlevel, int32_t ceilinglightlevel);
