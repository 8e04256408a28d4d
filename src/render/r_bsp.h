// What the BSP walk asks of each subsector: its visible planes, the fake
// flats of sectors that borrow a control sector's heights, and the light
// lists 3D floors cut into sectors.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/tables.h"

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

struct seg_t;
struct polyobj_t;

// The walk's state for the wall code: the sector being walked and the other
// side of the current seg (fake-flat substitutes), the seg, the view angle
// to its first vertex, and whether the two sectors leave no opening.
extern sector_t *frontsector, *backsector;
extern seg_t *curline;
extern binangle_t rw_angle1;
extern bool doorclosed;

// Solid-column ranges of the pass, sorted and disjoint between two sentinels.
struct cliprange_t
{
	int32_t first, last;
};
inline constexpr int32_t MAXSEGS = 961;

// Draw segments start again (the first becomes the next free one).
void R_ClearDrawSegs();
// Columns 0 .. viewwidth - 1 open.
void R_ClearClipSegs();
// Only columns start .. end - 1 open.
void R_PortalClearClipSegs(int32_t start, int32_t end);
// Walks the whole tree for one pass (0 the view, n the n-th portal).
void R_RenderFirstBSPNode(int32_t pass);
// The subsector's polyobjects in po_ptrs, nearest first.
void R_SortPolyObjects(subsector_t *sub);
// Orders two segs of one polyobject: negative when a is nearer.
int32_t R_PolysegCompare(const seg_t *a, const seg_t *b);
// A two-sided line between two sectors that would draw nothing.
bool R_IsEmptyLine(const seg_t *seg, const sector_t *front, const sector_t *back);
// A finish, respawn or death line while "debugfinishline" is on.
bool R_IsDebugLine(const seg_t *seg);
// The open ranges as a list (for tests and debugging): the used ranges
// between the sentinels.
const cliprange_t *R_SolidSegs(int32_t *count);
// The walk's caches freed, as at start-up.
void R_ResetBSP();

// Which corners of a box (indices of its top, bottom, left and right) bound it
// as seen from each of the nine positions round it: y class * 4 + x class.
inline constexpr int32_t checkcoord[12][4] = {
	{3, 0, 2, 1},
	{3, 0, 2, 0},
	{3, 1, 2, 0},
	{0, 0, 0, 0},
	{2, 0, 2, 1},
	{0, 0, 0, 0},
	{3, 1, 3, 0},
	{0, 0, 0, 0},
	{2, 0, 3, 1},
	{2, 1, 3, 1},
	{2, 1, 3, 0},
	{0, 0, 0, 0},
};
