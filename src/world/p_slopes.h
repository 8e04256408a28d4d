// Slopes: planes that are not level. A sector's floor or ceiling points to a
// shared plane record; every height query on that surface goes through it.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"
#include "math/m_vector.h"
#include "math/tables.h"
#include "world/r_defs.h"

struct mobj_t;

enum : uint8_t
{
	SL_NOPHYSICS = 1, // objects on it get no slope physics
	SL_DYNAMIC = 2,   // a thinker keeps the plane up to date
};

struct pslope_t
{
	uint16_t id;
	pslope_t *next;

	vector3_t o;            // a point of the plane
	vector3_t normal;       // unit normal, z never negative
	vector2_t d;            // unit horizontal direction in which the plane rises
	fixed16_t zdelta;       // rise per unit along d
	binangle_t zangle;      // the angle of (1, -zdelta)
	binangle_t xydirection; // downhill direction

	uint8_t flags;
	fixed16_t minz, maxz; // over the sector's start vertices, for planes made from a line

	fixed16_t equation[4]; // a, b, c, d of a plane made from an equation; else zeros

	int8_t lightoffset;      // 32-step light scale
	int16_t finelightoffset; // 256-step light scale
};

// The level's slopes, newest first, and the last id given.
extern pslope_t *slopelist;
extern uint16_t slopecount;

// Empties the list at the start of every level load.
void P_ResetSlopes();
// A new zero-filled slope with those flags, at the head of the list, with the next id.
pslope_t *P_AddSlope(uint8_t flags);
pslope_t *P_SlopeById(uint16_t id);

// Rebuilds a plane through three points.
void P_ReconfigureViaVertexes(pslope_t *slope, const vector3_t &p1, const vector3_t &p2, const vector3_t &p3);
// A new slope from the plane a*x + b*y + c*z + d = 0.
pslope_t *MakeViaEquationConstants(fixed16_t a, fixed16_t b, fixed16_t c, fixed16_t d);
// The normal from zangle and d, then the light offsets.
void P_CalculateSlopeNormal(pslope_t *slope);
void P_UpdateSlopeLightOffset(pslope_t *slope);

// Height queries: three products and a few sums, no allocation.
inline fixed16_t P_GetSlopeZAt(const pslope_t *slope, fixed16_t x, fixed16_t y)
{
	const fixed16_t along = FixedWrapAdd(FixedMul(FixedWrapSub(x, slope->o.x), slope->d.x),
		FixedMul(FixedWrapSub(y, slope->o.y), slope->d.y));
	return FixedWrapAdd(slope->o.z, FixedMul(along, slope->zdelta));
}
inline fixed16_t P_GetZAt(const pslope_t *slope, fixed16_t x, fixed16_t y, fixed16_t z)
{
	return slope ? P_GetSlopeZAt(slope, x, y) : z;
}
inline fixed16_t P_GetSectorFloorZAt(const sector_t *sector, fixed16_t x, fixed16_t y)
{
	return sector->f_slope ? P_GetSlopeZAt(sector->f_slope, x, y) : sector->floorheight;
}
inline fixed16_t P_GetSectorCeilingZAt(const sector_t *sector, fixed16_t x, fixed16_t y)
{
	return sector->c_slope ? P_GetSlopeZAt(sector->c_slope, x, y) : sector->ceilingheight;
}

// ------------------------------------------------------------------ dynamic slopes
// The thinker of a dynamic slope made from a line.
struct dynlineslope_t
{
	thinker_t thinker;
	pslope_t *slope;
	int32_t plane; // 0 front floor, 1 front ceiling, 2 back floor, 3 back ceiling
	line_t *controlline;
	fixed16_t extent; // from the line to the far side of the sloped sector
};

// The thinker of a dynamic slope made from three vertex things.
struct dynvertexslope_t
{
	thinker_t thinker;
	pslope_t *slope;
	sector_t *heightsectors[3]; // whose floors drive the corners
	vector3_t corners[3];
	fixed16_t startsectorheights[3];
	fixed16_t startcornerheights[3];
	uint8_t relativemask; // bit i: corner i moves relative to its start height
};

void T_DynamicSlopeLine(thinker_t *thinker);
void T_DynamicSlopeVert(thinker_t *thinker);

// The two thinkers live on thinker list 3. plane: 0 front floor, 1 front
// ceiling, 2 back floor, 3 back ceiling of the control line.
void P_AddDynLineSlopeThinker(pslope_t *slope, int32_t plane, line_t *controlline, fixed16_t extent);
// Vertex i follows heightsectors[i]'s floor; relative to its start height when bit i of relativemask is set.
void P_AddDynVertexSlopeThinker(pslope_t *slope, sector_t *const heightsectors[3], const vector3_t corners[3],
	uint8_t relativemask);

// ------------------------------------------------------------------ spawning
// Makes the planes a map describes (vertex heights, lines 700 and 704, anchors,
// copies) in a fixed order; with fromnetsave no dynamic thinker is started.
void P_SpawnSlopes(bool fromnetsave);
// The greatest distance from the line to the vertices of the sector's other lines; -1.0 when none.
fixed16_t GetExtent(const sector_t *sector, const line_t *line);
void P_CopySectorSlope(line_t *line);

// ------------------------------------------------------------------ slope physics
bool P_CanApplySlopePhysics(const mobj_t *mo, const pslope_t *slope);
bool P_CanApplySlopeLaunch(const mobj_t *mo, const pslope_t *slope);
void P_QuantizeMomentumToSlope(vector3_t *momentum, const pslope_t *slope);
void P_ReverseQuantizeMomentumToSlope(vector3_t *momentum, pslope_t *slope);
void P_SlopeLaunch(mobj_t *mo);
fixed16_t P_GetWallTransferMomZ(const mobj_t *mo, const pslope_t *slope);
void P_HandleSlopeLanding(mobj_t *mo, pslope_t *slope);
void P_ButteredSlope(mobj_t *mo);

// The height of a 3D floor's top or bottom at (x, y): through its slope when
// it has one, else its plane's height.
fixed16_t P_GetFFloorTopZAt(const ffloor_t *rover, fixed16_t x, fixed16_t y);
fixed16_t P_GetFFloorBottomZAt(const ffloor_t *rover, fixed16_t x, fixed16_t y);
