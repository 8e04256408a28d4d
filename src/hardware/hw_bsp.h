// The level's floors and ceilings as convex polygons, one per subsector, cut
// from the map's bounding box along the node tree when a level is prepared.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/r_defs.h"

// A point of a plane polygon, in map units (z is always 0).
struct planevertex_t
{
	float x, y, z;
};
static_assert(sizeof(planevertex_t) == 12);

// A polygon: its point count, then that many points in the same zone block.
struct planepoly_t
{
	int32_t numpts;

	planevertex_t *pts() { return reinterpret_cast<planevertex_t *>(this + 1); }
	const planevertex_t *pts() const { return reinterpret_cast<const planevertex_t *>(this + 1); }
};
static_assert(sizeof(planepoly_t) == 4);

// The renderer's record of one subsector: its polygon, or null when it got none.
struct extrasubsector_t
{
	planepoly_t *planepoly;
};

// One entry for each subsector, then the spare ones (null before a build).
extern extrasubsector_t *extrasubsectors;
// Entries in use.
extern std::size_t addsubsector;
// The number of spare entries after the subsectors.
inline constexpr std::size_t HWR_SPARESUBSECTORS = 50;

// The float copies of a segment's vertices the build gives it (null before,
// and always for polyobject segments).
inline planevertex_t *HWR_SegV1(const seg_t *seg)
{
	return static_cast<planevertex_t *>(seg->rendererwords[0]);
}
inline planevertex_t *HWR_SegV2(const seg_t *seg)
{
	return static_cast<planevertex_t *>(seg->rendererwords[1]);
}

// Builds every subsector's polygon from the node numbered root (numnodes - 1;
// -1 for a tree without nodes), repairs T-junctions under "gr_solvetjoin" and
// gives the segments their float vertices and lengths. A malformed tree is
// reported as a warning; the subsectors it spoils get no polygon.
void HWR_CreatePlanePolygons(int32_t root);
// The subsector's polygon, or null (any number is taken).
const planepoly_t *HWR_SubsectorPolygon(std::size_t subsector);
// How many warnings the last build gave.
std::size_t HWR_PlanePolygonWarnings();
// The builder's state as a fresh program has it (the entry array freed).
void HWR_ResetPlanePolygons();
