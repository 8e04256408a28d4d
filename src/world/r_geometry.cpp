// The shared map geometry: points, angles and subsectors.

#include "world/r_geometry.h"

#include <cstddef>

#include "world/p_setup.h"
#include "world/r_defs.h"

namespace
{

// The side of (x, y) against the line through (nx, ny) with direction (ndx, ndy).
int32_t PointOnLineSide(fixed16_t x, fixed16_t y, fixed16_t nx, fixed16_t ny, fixed16_t ndx, fixed16_t ndy)
{
	if (ndx == 0)
	{
		if (x <= nx)
			return ndy > 0;
		return ndy < 0;
	}
	if (ndy == 0)
	{
		if (y <= ny)
			return ndx < 0;
		return ndx > 0;
	}
	const fixed16_t dx = FixedWrapSub(x, nx);
	const fixed16_t dy = FixedWrapSub(y, ny);
	// Quick decision by the signs alone.
	if ((ndy ^ ndx ^ dx ^ dy) < 0)
		return (ndy ^ dx) < 0;
	const fixed16_t left = FixedMul(ndy >> FRACBITS, dx);
	const fixed16_t right = FixedMul(dy, ndx >> FRACBITS);
	return right >= left;
}

// The octant rules shared by the angle functions: the signs of the
// differences and their magnitudes pick the octant, Slope the table index.
template <uint64_t (*Slope)(uint32_t, uint32_t)>
binangle_t OctantAngle(bool xneg, bool yneg, uint64_t ax, uint64_t ay)
{
	const auto tan = [](uint64_t num, uint64_t den) {
		return tantoangle[Slope(static_cast<uint32_t>(num), static_cast<uint32_t>(den))];
	};
	if (!xneg)
	{
		if (!yneg)
			return ax > ay ? tan(ay, ax) : ANGLE_90 - tan(ax, ay);
		return ax > ay ? 0u - tan(ay, ax) : ANGLE_270 + tan(ax, ay);
	}
	if (!yneg)
		return ay >= ax ? ANGLE_90 + tan(ax, ay) : ANGLE_180 - tan(ay, ax);
	return ay < ax ? ANGLE_180 + tan(ay, ax) : ANGLE_270 - tan(ax, ay);
}

constexpr uint64_t WrappingSlope(uint32_t num, uint32_t den)
{
	return SlopeDiv(num, den);
}

template <uint64_t (*Slope)(uint32_t, uint32_t)>
binangle_t PointToAngle(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y)
{
	const fixed16_t dx = FixedWrapSub(x, px);
	const fixed16_t dy = FixedWrapSub(y, py);
	if (dx == 0 && dy == 0)
		return 0;
	return OctantAngle<Slope>(dx < 0, dy < 0, FixedAbsU(dx), FixedAbsU(dy));
}

} // namespace

int32_t R_PointOnSide(fixed16_t x, fixed16_t y, const bspnode_t *node)
{
	return PointOnLineSide(x, y, node->x, node->y, node->dx, node->dy);
}

binangle_t R_PointToAngle2(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y)
{
	return PointToAngle<WrappingSlope>(px, py, x, y);
}

binangle_t R_PointToAngleEx(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y)
{
	return PointToAngle<SlopeDivEx>(px, py, x, y);
}

binangle_t R_DeltaToAngle64(int64_t dx, int64_t dy)
{
	if (dx == 0 && dy == 0)
		return 0;
	const auto magnitude = [](int64_t d) { return d < 0 ? 0 - static_cast<uint64_t>(d) : static_cast<uint64_t>(d); };
	// The full magnitudes pick the octant; only their low words reach the slope division.
	return OctantAngle<SlopeDivEx>(dx < 0, dy < 0, magnitude(dx), magnitude(dy));
}

int32_t R_PointOnSegSide(fixed16_t x, fixed16_t y, const seg_t *seg)
{
	const fixed16_t lx = seg->v1->x;
	const fixed16_t ly = seg->v1->y;
	return PointOnLineSide(x, y, lx, ly, FixedWrapSub(seg->v2->x, lx), FixedWrapSub(seg->v2->y, ly));
}

fixed16_t R_PointToDist2(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y)
{
	return FixedHypot(FixedWrapSub(x, px), FixedWrapSub(y, py));
}

subsector_t *R_PointInSubsector(fixed16_t x, fixed16_t y)
{
	if (numnodes == 0)
		return subsectors;
	std::size_t nodenum = numnodes - 1;
	while (!(nodenum & NF_SUBSECTOR))
	{
		const bspnode_t *node = &nodes[nodenum];
		nodenum = node->children[R_PointOnSide(x, y, node)];
	}
	return &subsectors[nodenum & ~static_cast<std::size_t>(NF_SUBSECTOR)];
}
