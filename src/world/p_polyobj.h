// Polyobjects: closed outlines of lines that move as a whole.
#pragma once

#include <cstddef>
#include <cstdint>

struct line_t;
struct mobj_t;

enum : uint32_t
{
	POF_CLIPLINES = 0x1,
	POF_CLIPPLANES = 0x2,
	POF_SOLID = 0x3,
	POF_TESTHEIGHT = 0x4,
	POF_NOSPECIALS = 0x1000,
};

// Stand-in: the polyobject record with the fields the sector specials read;
// the polyobject module gives it its vertices, segs, links and movers.
struct polyobj_t
{
	polyobj_t *subsecnext;  // next polyobject in the same subsector's list
	polyobj_t **subsecprev;
	std::size_t numlines;
	line_t **lines;
	uint32_t flags;
	int16_t triggertag;
};

// True when the object's box crosses one of the polyobject's lines.
bool P_MobjTouchingPolyobj(const polyobj_t *po, const mobj_t *mo);
// True when no line has the object's box wholly on its front side.
bool P_MobjInsidePolyobj(const polyobj_t *po, const mobj_t *mo);
