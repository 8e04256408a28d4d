// The software renderer's view set-up and the shared geometry.

#include "core/calltrace.h"
#include "render/r_main.h"

#include "console/cvar_table.h"
#include "world/p_setup.h"

// Stand-in: the real one asks for the view size to be recomputed (after a mode
// change, or when the HUD is shown or hidden); this one only notes the call.
void R_SetViewSize()
{
	CallTrace_Note("R_SetViewSize");
}
// Stand-in: the real one recomputes the projection of every view for its new field of view.
static void Fov_OnChange() {}

void R_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_showhud, R_SetViewSize);
	CV_SetChangeHandler(cv_fov, Fov_OnChange);
}

maplighting_t maplighting = {16, 0, false, 0};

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

binangle_t TanToAngle(uint32_t num, uint32_t den)
{
	return tantoangle[SlopeDiv(num, den)];
}

} // namespace

int32_t R_PointOnSide(fixed16_t x, fixed16_t y, const bspnode_t *node)
{
	return PointOnLineSide(x, y, node->x, node->y, node->dx, node->dy);
}

binangle_t R_PointToAngle2(fixed16_t px, fixed16_t py, fixed16_t x, fixed16_t y)
{
	const fixed16_t dx = FixedWrapSub(x, px);
	const fixed16_t dy = FixedWrapSub(y, py);
	if (dx == 0 && dy == 0)
		return 0;
	const uint32_t ax = FixedAbsU(dx);
	const uint32_t ay = FixedAbsU(dy);
	if (dx >= 0)
	{
		if (dy >= 0)
			return ax > ay ? TanToAngle(ay, ax) : ANGLE_90 - TanToAngle(ax, ay);
		return ax > ay ? 0u - TanToAngle(ay, ax) : ANGLE_270 + TanToAngle(ax, ay);
	}
	if (dy >= 0)
		return ay >= ax ? ANGLE_90 + TanToAngle(ax, ay) : ANGLE_180 - TanToAngle(ay, ax);
	return ay < ax ? ANGLE_180 + TanToAngle(ay, ax) : ANGLE_270 - TanToAngle(ax, ay);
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

// Stand-in: the real one checks the field of view against the settings; this one only notes the call.
void R_CheckFOV()
{
	CallTrace_Note("R_CheckFOV");
}

// Stand-in: the real one loads the level's graphics ahead of play; this one only notes the call.
void R_PrecacheLevel()
{
	CallTrace_Note("R_PrecacheLevel");
}

// Stand-in: the software renderer draws the view there; this one only notes the call.
void R_RenderPlayerView(uint8_t)
{
	CallTrace_Note("R_RenderPlayerView");
}

// Stand-in: the real one recomputes the views' windows and projection; this one only notes the call.
void R_ExecuteSetViewSize()
{
	CallTrace_Note("R_ExecuteSetViewSize");
}

// Stand-in: the view-size settings ask for it.
bool setsizeneeded = false;
int32_t viewwidth, viewheight;
int32_t centerx, centery;
fixed16_t centerxfrac, centeryfrac;
fixed16_t fovtan[4];
uint8_t viewssnum;
