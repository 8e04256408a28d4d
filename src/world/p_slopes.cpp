// Slope records, plane construction, light offsets and the dynamic slope thinkers.
#include "world/p_slopes.h"

#include <algorithm>
#include <iterator>

#include "core/z_zone.h"
#include "render/r_main.h"
#include "world/p_interp.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"

// Builds sloped planes and keeps them in step with moving sectors. Each slope is held as an
// origin, an upward unit normal and values derived from it: uphill direction, rise and two angles.
// P_AddSlope makes the record and links it into slopelist; planes then come from three points,
// from equation constants, or from a direction and angle, and every path ends by refreshing the
// light offsets. The two dynamic thinkers reread sector heights and rebuild their slope, and the
// slope records are level memory, so P_ResetSlopes drops the list instead of freeing it.
pslope_t *slopelist = nullptr;
uint16_t slopecount = 0;

void P_ResetSlopes()
{
	slopelist = nullptr;
	slopecount = 0;
}

// The record starts zeroed and goes to the head of the list. Ids count up from 1 in order of
// creation, and P_SlopeById searches by them.
pslope_t *P_AddSlope(uint8_t flags)
{
	auto *slope = static_cast<pslope_t *>(Z_Calloc(sizeof(pslope_t), ZT_LEVEL, nullptr));
	slope->flags = flags;
	slope->next = slopelist;
	slopelist = slope;
	slope->id = ++slopecount;
	return slope;
}

pslope_t *P_SlopeById(uint16_t id)
{
	pslope_t *slope = slopelist;
	while (slope && slope->id != id)
		slope = slope->next;
	return slope;
}

namespace
{

// Wraps instead of overflowing: the lowest value negates to itself.
fixed16_t Negate(fixed16_t v)
{
	return FixedWrapSub(0, v);
}

// Whole light steps: the value rounded to the nearest unit, halves up.
int32_t RoundToSteps(fixed16_t v)
{
	return FixedInt(FixedWrapAdd(v, FRACUNIT / 2));
}

// From a unit normal pointing up: the uphill direction, the rise and both angles.
void FinishFromNormal(pslope_t *slope)
{
	const vector3_t &n = slope->normal;
	const fixed16_t h = FixedHypot(n.x, n.y);
	// For the normal (-0.6, 0, 0.8) h is 0.6, so d is (1, 0) and zdelta 0.6 / 0.8 = 0.75: the
	// plane rises 0.75 for each unit towards +x.
	slope->d.x = FixedDiv(Negate(n.x), h);
	slope->d.y = FixedDiv(Negate(n.y), h);
	slope->zdelta = FixedDiv(h, n.z);
	slope->xydirection = R_PointToAngle2(0, 0, slope->d.x, slope->d.y) + ANGLE_180;
	slope->zangle = R_PointToAngle2(0, 0, FRACUNIT, Negate(slope->zdelta));
	P_UpdateSlopeLightOffset(slope);
}

} // namespace

void P_UpdateSlopeLightOffset(pslope_t *slope)
{
	const vector3_t &n = slope->normal;
	slope->lightoffset = 0;
	slope->finelightoffset = 0;
	// A normal without height belongs to no floor or ceiling, so it keeps offsets of zero.
	if (n.z == 0)
		return;

	fixed16_t shade;
	if (maplighting.directional)
	{
		const fixed16_t h = FixedHypot(Negate(n.x), Negate(n.y));
		// A level plane faces no direction, so directional light leaves it unchanged.
		if (h == 0)
			return;
		const fixed16_t nx = FixedDiv(Negate(n.x), h), ny = FixedDiv(Negate(n.y), h);
		const uint32_t a = maplighting.angle >> ANGLETOFINESHIFT;
		// The dot product of the facing and the light's angle runs from -1 to 1; adding 1 and
		// halving maps it to 0 to 1, with 0.5 for a slope across the light.
		shade = FixedWrapAdd(FixedWrapAdd(FixedMul(nx, finecosine[a]), FixedMul(ny, finesine[a])), FRACUNIT) / 2;
	}
	else
	{
		// The absolute values fold every facing into a quarter turn: along y gives shade 0, along
		// x gives 1, and the diagonal 0.5.
		const binangle_t angle = R_PointToAngle2(0, 0, static_cast<fixed16_t>(FixedAbsU(n.y)),
			static_cast<fixed16_t>(FixedAbsU(n.x)));
		shade = FixedDiv2(static_cast<fixed16_t>(angle), static_cast<fixed16_t>(ANGLE_90));
	}

	const uint32_t steep = 3 * FixedAbsU(slope->zdelta);
	// Half of three times the rise, capped at 1.0: a rise of 0.5 gives 0.75, and from about two
	// thirds up the full contrast applies.
	const fixed16_t tilt = steep >= 0x20002 ? FRACUNIT : static_cast<fixed16_t>(steep >> 1);
	const fixed16_t strength = FixedMul(static_cast<fixed16_t>(maplighting.contrast) << FRACBITS, tilt);
	// Spreads shade over -strength to +strength. With strength 16 and shade 0.75, v is 24 - 16 =
	// 8, so the fine offset is 8 and the coarse one 1.
	const fixed16_t v = FixedWrapSub(FixedMul(shade, strength * 2), strength);
	slope->lightoffset = static_cast<int8_t>(RoundToSteps(v / 8));
	slope->finelightoffset = static_cast<int16_t>(RoundToSteps(v));
}

void P_ReconfigureViaVertexes(pslope_t *slope, const vector3_t &p1, const vector3_t &p2, const vector3_t &p3)
{
	std::fill(std::begin(slope->equation), std::end(slope->equation), 0);
	slope->o = p1;

	vector3_t u, w;
	FV3_SubEx(&p2, &p1, &u);
	FV3_SubEx(&p3, &p1, &w);
	// Three points at one height make a level plane. It is filled in directly because
	// FinishFromNormal would divide by a horizontal length of zero.
	if (u.z == 0 && w.z == 0)
	{
		slope->normal = {0, 0, FRACUNIT};
		slope->d = {0, 0};
		slope->zdelta = 0;
		slope->zangle = 0;
		slope->xydirection = 0;
		P_UpdateSlopeLightOffset(slope);
		return;
	}

	// Scale so the largest component becomes 32.0: the cross product then fits 32 bits.
	const uint32_t largest = std::max(
		{FixedAbsU(u.x), FixedAbsU(u.y), FixedAbsU(u.z), FixedAbsU(w.x), FixedAbsU(w.y), FixedAbsU(w.z)});
	// If the largest component is 640.0, the scale is 20.0 and that component becomes 32.0. Both
	// vectors share the scale, so the direction of their cross product is unchanged.
	const fixed16_t scale = static_cast<fixed16_t>(largest >> 5);
	FV3_Divide(&u, scale);
	FV3_Divide(&w, scale);

	vector3_t n;
	FV3_Cross(&u, &w, &n);
	const fixed16_t len = R_PointToDist2(0, 0, R_PointToDist2(0, 0, n.x, n.y), n.z);
	// Dividing by a negative length also turns the normal over, so it points up whichever way
	// round the three points are given.
	FV3_Divide(&n, n.z < 0 ? Negate(len) : len);
	slope->normal = n;
	FinishFromNormal(slope);
}

pslope_t *MakeViaEquationConstants(fixed16_t a, fixed16_t b, fixed16_t c, fixed16_t d)
{
	pslope_t *slope = P_AddSlope(0);
	slope->equation[0] = a;
	slope->equation[1] = b;
	slope->equation[2] = c;
	slope->equation[3] = d;

	fixed16_t z0 = 0;
	if (c != 0)
	{
		// The plane is ax + by + cz + d = 0, so above the map's origin z is -d / c: c = 2.0 and d
		// = -128.0 give 64.0.
		if (FixedAbsU(c) > static_cast<uint32_t>(FRACUNIT))
			z0 = Negate(FixedDiv(d, c));
		else
		{
			// The reciprocal of a very small c does not fit 32 bits, so up to a raw value of 4 the
			// largest number of the same sign takes its place.
			const fixed16_t inverse = FixedAbsU(c) > 4 ? FixedDiv2(FRACUNIT, c) : (c > 0 ? INT32_MAX : INT32_MIN);
			z0 = Negate(FixedMul(d, inverse));
		}
	}
	slope->o = {0, 0, z0};

	vector3_t n = {a, b, c};
	FV3_Normalize(&n);
	if (n.z < 0)
		FV3_Negate(&n);
	slope->normal = n;
	FinishFromNormal(slope);
	return slope;
}

// Reverses FinishFromNormal, so d and zangle must be set. A rise of 0.75 has a zangle with cosine
// 0.8 and sine -0.6; with d at (1, 0) that gives the normal (-0.6, 0, 0.8) again.
void P_CalculateSlopeNormal(pslope_t *slope)
{
	const uint32_t fine = slope->zangle >> ANGLETOFINESHIFT;
	slope->normal.z = finecosine[fine];
	slope->normal.x = FixedMul(finesine[fine], slope->d.x);
	slope->normal.y = FixedMul(finesine[fine], slope->d.y);
	P_UpdateSlopeLightOffset(slope);
}

// ------------------------------------------------------------------ dynamic slopes

void T_DynamicSlopeLine(thinker_t *thinker)
{
	auto *dyn = reinterpret_cast<dynlineslope_t *>(thinker);
	const line_t *line = dyn->controlline;
	const sector_t *front = line->frontsector, *back = line->backsector;
	fixed16_t h0, h1;
	// Planes 2 and 3 are 0 and 1 with the two sectors swapped, so the slope starts at the back
	// sector's height.
	switch (dyn->plane)
	{
	case 0: h0 = front->floorheight, h1 = back->floorheight; break;
	case 1: h0 = front->ceilingheight, h1 = back->ceilingheight; break;
	case 2: h0 = back->floorheight, h1 = front->floorheight; break;
	case 3: h0 = back->ceilingheight, h1 = front->ceilingheight; break;
	default: return;
	}
	pslope_t *slope = dyn->slope;
	// Set before the early return: when both sectors move by the same amount the steepness stays
	// equal, but the whole plane must still move.
	slope->o.z = h0;
	const fixed16_t dz = FixedWrapSub(h1, h0);
	const fixed16_t zdelta = FixedDiv(dz, dyn->extent);
	if (zdelta == slope->zdelta)
		return;
	slope->zdelta = zdelta;
	slope->zangle = R_PointToAngle2(0, 0, dyn->extent, Negate(dz));
	P_CalculateSlopeNormal(slope);
}

void T_DynamicSlopeVert(thinker_t *thinker)
{
	auto *dyn = reinterpret_cast<dynvertexslope_t *>(thinker);
	for (std::size_t i = 0; i < 3; i++)
	{
		fixed16_t z = dyn->heightsectors[i]->floorheight;
		// A relative corner keeps its starting distance from its sector's floor: a corner at 96
		// over a floor at 64 goes to 112 when the floor reaches 80. The other corners take the
		// floor height itself.
		if (dyn->relativemask & (1u << i))
			z = FixedWrapAdd(z, FixedWrapSub(dyn->startcornerheights[i], dyn->startsectorheights[i]));
		dyn->corners[i].z = z;
	}
	P_ReconfigureViaVertexes(dyn->slope, dyn->corners[0], dyn->corners[1], dyn->corners[2]);
}

void P_AddDynLineSlopeThinker(pslope_t *slope, int32_t plane, line_t *controlline, fixed16_t extent)
{
	auto *dyn = static_cast<dynlineslope_t *>(Z_Calloc(sizeof(dynlineslope_t), ZT_LEVSPEC, nullptr));
	dyn->thinker.function = T_DynamicSlopeLine;
	dyn->slope = slope;
	dyn->plane = plane;
	dyn->controlline = controlline;
	dyn->extent = extent;
	P_AddThinker(THINK_DYNSLOPE, &dyn->thinker);
	levelinterp_hooks.dyn_slope(&dyn->thinker, slope);
}

void P_AddDynVertexSlopeThinker(pslope_t *slope, sector_t *const heightsectors[3], const vector3_t corners[3],
	uint8_t relativemask)
{
	auto *dyn = static_cast<dynvertexslope_t *>(Z_Calloc(sizeof(dynvertexslope_t), ZT_LEVSPEC, nullptr));
	dyn->thinker.function = T_DynamicSlopeVert;
	dyn->slope = slope;
	for (std::size_t i = 0; i < 3; i++)
	{
		dyn->heightsectors[i] = heightsectors[i];
		dyn->corners[i] = corners[i];
		// These heights are the reference for relative corners, so they must be taken before the
		// sectors begin to move.
		dyn->startsectorheights[i] = heightsectors[i]->floorheight;
		dyn->startcornerheights[i] = corners[i].z;
	}
	dyn->relativemask = relativemask;
	P_AddThinker(THINK_DYNSLOPE, &dyn->thinker);
}

// The rover holds pointers to the slope and height, so a plane that has moved is seen at the next
// call without any update here.
fixed16_t P_GetFFloorTopZAt(const ffloor_t *rover, fixed16_t x, fixed16_t y)
{
	return P_GetZAt(*rover->t_slope, x, y, *rover->topheight);
}

fixed16_t P_GetFFloorBottomZAt(const ffloor_t *rover, fixed16_t x, fixed16_t y)
{
	return P_GetZAt(*rover->b_slope, x, y, *rover->bottomheight);
}
