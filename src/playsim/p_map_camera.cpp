// Camera collision: the chase camera's cut-down try-move. A racing player's
// camera never collides; a camera whose player is out of the race (no contest)
// keeps out of walls, steps up at most 24 units and slides along walls.
// Sectors and 3D floors marked MSF_NOCLIPCAMERA let cameras through.
#include <algorithm>
#include <cstdlib>

#include "math/m_bbox.h"
#include "playsim/d_player.h"
#include "playsim/p_inter.h"
#include "playsim/p_map.h"
#include "playsim/p_map_local.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_user.h"
#include "world/r_geometry.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

using namespace p_map_local;

namespace
{
// Moves a camera through the level and settles the floor and ceiling around it. A move enters at
// P_TryCameraMove, which decides by the shown player whether the camera is refused, placed as
// asked or led through SteppedMove. P_CheckCameraPosition gathers the room at a point into g_tm,
// first from planes, 3D floors and polyobjects, then from the lines crossed, and its caller judges
// that room. P_SlideCameraMove traces for the nearest wall and turns the momentum along it. The
// line callbacks get no camera argument, so mapcampointer must be set before blocks or a path are
// walked.
camera_t *mapcampointer;
constexpr fixed16_t kCameraStep = 64 * FRACUNIT, kCameraStepUp = 24 * FRACUNIT;

bool ClipsCamera(const sector_t *sector)
{
	return !(sector->flags & MSF_NOCLIPCAMERA);
}

const sector_t *ControlSector(const ffloor_t *rover)
{
	// An index past the sector table gives null, which SolidForCamera takes as not solid.
	return rover->secnum < numsectors ? &sectors[rover->secnum] : nullptr;
}

bool SolidForCamera(const ffloor_t *rover)
{
	const uint32_t f = rover->fofflags;
	const sector_t *control = ControlSector(rover);
	// A 3D floor must exist, block non-players and draw its sides or planes, so an invisible
	// blocker does not hold the camera.
	return (f & FOF_EXISTS) && (f & FOF_BLOCKOTHERS) && (f & (FOF_RENDERSIDES | FOF_RENDERPLANES)) && control &&
		ClipsCamera(control);
}

// The camera's bottom nearer the middle of a solid extent than its top: the
// extent lies below the camera and is its floor, else it is its ceiling.
bool ExtentIsFloor(const camera_t *cam, fixed16_t top, fixed16_t bottom)
{
	// Worked in 64 bits because a polyobject may span INT32_MIN to INT32_MAX, whose difference
	// overflows 32. For an extent from 64 to 128 the middle is 96: a camera 16 high at 100 is 4
	// and 20 away, so it is a floor; at 70 it is 26 and 10 away, so it is a ceiling.
	const int64_t middle = bottom + (static_cast<int64_t>(top) - bottom) / 2;
	return std::llabs(cam->z - middle) < std::llabs(static_cast<int64_t>(cam->z) + cam->height - middle);
}

// Raises the tested floor to a solid extent's top or lowers the ceiling to its bottom.
void FitExtent(const camera_t *cam, fixed16_t top, fixed16_t bottom)
{
	if (ExtentIsFloor(cam, top, bottom))
	{
		// Extents can only narrow the room: a top at or under the present floor changes nothing,
		// so the order of 3D floors does not decide which top wins.
		if (top > g_tm.floorz)
			g_tm.floorz = g_tm.dropoffz = top;
	}
	else if (bottom < g_tm.ceilingz)
		g_tm.ceilingz = g_tm.ceilingdropoffz = bottom;
}

void FitSolidFloors(const camera_t *cam, const sector_t *sector, fixed16_t x, fixed16_t y)
{
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!SolidForCamera(rover))
			continue;
		FitExtent(cam, P_GetFFloorTopZAt(rover, x, y), P_GetFFloorBottomZAt(rover, x, y));
	}
}

// Solid polyobjects standing on the point, unless their control sector lets cameras through.
void FitPolyobjects(const camera_t *cam, fixed16_t x, fixed16_t y)
{
	// The blocks are widened by kMaxRadius, but the test inside is for the point itself and not
	// for the camera's box.
	ForEachSolidPolyobject(BlocksAround(g_tm.bbox, kMaxRadius), [cam, x, y](const polyobj_t *po) {
		const sector_t *control = Polyobj_ControlSector(po);
		if ((control && !ClipsCamera(control)) || !P_PointInsidePolyobj(po, x, y))
			return;
		fixed16_t bottom, top;
		PolyobjectExtent(po, &bottom, &top);
		FitExtent(cam, top, bottom);
	});
}

// A sector's floor and ceiling as a camera sees them: camsec and heightsec
// stand in for the sector's own planes.
void CameraPlanes(const camera_t *cam, const sector_t *sector, const line_t *line, fixed16_t *floor, fixed16_t *ceiling)
{
	// camsec wins over heightsec; a negative index means there is no substitute, and one past the
	// table falls through to the sector's own planes.
	const int32_t substitute = sector->camsec >= 0 ? sector->camsec : sector->heightsec;
	if (substitute >= 0 && static_cast<std::size_t>(substitute) < numsectors)
	{
		const sector_t *s = &sectors[substitute];
		*floor = P_GetSectorFloorZAt(s, cam->x, cam->y);
		*ceiling = P_GetSectorCeilingZAt(s, cam->x, cam->y);
		return;
	}
	*floor = P_CameraFloorZ(cam, sector, nullptr, g_tm.x, g_tm.y, line, false, false);
	*ceiling = P_CameraCeilingZ(cam, sector, nullptr, g_tm.x, g_tm.y, line, true, false);
}

void OpenAcrossFloors(const camera_t *cam, const sector_t *sector, lineopening_t *open)
{
	for (const ffloor_t *rover = sector->ffloors; rover; rover = rover->next)
	{
		if (!SolidForCamera(rover))
			continue;
		const fixed16_t top = P_GetFFloorTopZAt(rover, cam->x, cam->y);
		const fixed16_t bottom = P_GetFFloorBottomZAt(rover, cam->x, cam->y);
		P_NarrowOpening(open, ExtentIsFloor(cam, top, bottom), top, bottom);
	}
}

void CameraLineOpening(const line_t *line, lineopening_t *open)
{
	// Without a back sector the opening stays as NewOpening made it, so both callbacks handle
	// one-sided lines before they come here.
	if (!line->backsector)
		return;
	fixed16_t frontfloor, frontceiling, backfloor, backceiling;
	CameraPlanes(mapcampointer, line->frontsector, line, &frontfloor, &frontceiling);
	CameraPlanes(mapcampointer, line->backsector, line, &backfloor, &backceiling);
	open->top = std::min(frontceiling, backceiling);
	open->highceiling = std::max(frontceiling, backceiling);
	open->bottom = std::max(frontfloor, backfloor);
	open->lowfloor = std::min(frontfloor, backfloor);
	OpenAcrossFloors(mapcampointer, line->frontsector, open);
	OpenAcrossFloors(mapcampointer, line->backsector, open);
	// Taken last, since the 3D floors on either side may have lowered the top or raised the
	// bottom.
	open->range = open->top - open->bottom;
}

lineopening_t NewOpening()
{
	// The limits start at the extremes so that any real height narrows them.
	lineopening_t open{};
	open.top = open.highceiling = INT32_MAX;
	open.bottom = open.lowfloor = INT32_MIN;
	open.toppic = open.bottompic = -1;
	return open;
}

int32_t PIT_CheckCameraLine(line_t *line)
{
	if (line->polyobj && !(line->polyobj->flags & POF_SOLID))
		return BMIT_CONTINUE;
	// P_BoxOnLineSide gives -1 when the line cuts the box; a box wholly on one side is not touched
	// by it.
	if (!BoxesOverlap(g_tm.bbox, line->bbox) || P_BoxOnLineSide(g_tm.bbox, line) != -1)
		return BMIT_CONTINUE;
	// A one-sided wall stops a camera in front of it, judged from where the camera is now and not
	// from the tested point. One already behind the wall may come back through.
	if (!line->backsector)
		return P_PointOnLineSide(mapcampointer->x, mapcampointer->y, line) ? BMIT_CONTINUE : BMIT_ABORT;
	lineopening_t open = NewOpening();
	CameraLineOpening(line, &open);
	if (open.top < g_tm.ceilingz)
	{
		g_tm.ceilingz = open.top;
		g_tm.ceilingline = line;
	}
	if (open.bottom > g_tm.floorz)
		g_tm.floorz = open.bottom;
	// The dropoff heights go the other way from the floor and ceiling: they keep the highest
	// ceiling and lowest floor met.
	g_tm.ceilingdropoffz = std::max(g_tm.ceilingdropoffz, open.highceiling);
	g_tm.dropoffz = std::min(g_tm.dropoffz, open.lowfloor);
	return BMIT_CONTINUE;
}

void Place(camera_t *cam, fixed16_t x, fixed16_t y, fixed16_t floorz, fixed16_t ceilingz)
{
	// g_tm is written along with the camera, so code that reads it after the move sees the same
	// floor and ceiling.
	cam->x = x;
	cam->y = y;
	cam->subsector = R_PointInSubsector(x, y);
	cam->floorz = g_tm.floorz = floorz;
	cam->ceilingz = g_tm.ceilingz = ceilingz;
}

player_t *ShownPlayer(const camera_t *cam)
{
	// The view number is the camera's place in the camera array, so cam must point into that
	// array. Without hooks there is one view, and it shows the player of the same number.
	const int32_t view = static_cast<int32_t>(cam - camera);
	const int32_t views = user_hooks.views ? user_hooks.views() : 1;
	if (view < 0 || view >= NUMLOCALVIEWS || view >= views)
		return nullptr;
	const int32_t shown = user_hooks.view_player ? user_hooks.view_player(view) : view;
	return shown >= 0 && shown < MAXPLAYERS ? &players[shown] : nullptr;
}

fixed16_t StepToward(fixed16_t from, fixed16_t to)
{
	// The gap is 64 bits wide because two far coordinates can differ by more than 32 bits hold.
	// The clamp lands exactly on the target: from 0 to 150 units the steps end at 64, 128 and 150.
	const int64_t gap = static_cast<int64_t>(to) - from;
	return static_cast<fixed16_t>(from + std::clamp<int64_t>(gap, -kCameraStep, kCameraStep));
}

// The no-contest camera: steps of at most 64 units, each checked.
bool SteppedMove(fixed16_t x, fixed16_t y, camera_t *cam)
{
	// The steps run on local copies and the camera is written by Place alone, so a refused move
	// leaves its position as it was. The loop body runs at least once, so a move of no length is
	// checked too.
	fixed16_t tryx = cam->x, tryy = cam->y;
	do
	{
		tryx = StepToward(tryx, x);
		tryy = StepToward(tryy, y);
		if (!P_CheckCameraPosition(tryx, tryy, cam) || g_tm.ceilingz - g_tm.floorz < cam->height)
			return false;
		g_tm.floatok = true;
		if (g_tm.ceilingz < cam->z + cam->height)
		{
			// A ceiling below the camera's top is accepted while the step stays in the camera's
			// own subsector and the ceiling is not under its bottom. The gap test above has shown
			// that floor plus height fits below the real ceiling.
			if (R_PointInSubsector(tryx, tryy) != cam->subsector || g_tm.ceilingz < cam->z)
				return false;
			Place(cam, x, y, g_tm.floorz, g_tm.floorz + cam->height);
			return true;
		}
		// A rise of exactly 24 units passes; a drop of any depth passes as well.
		if (g_tm.floorz - cam->z > kCameraStepUp)
			return false;
	} while (tryx != x || tryy != y);
	Place(cam, x, y, g_tm.floorz, g_tm.ceilingz);
	return true;
}

// The nearest wall a slide trace meets: the traversal state of one slide.
fixed16_t bestslidefrac;
line_t *bestslideline, *secondslideline;

} // namespace

void p_map_local::ResetCameraMove()
{
	mapcampointer = nullptr;
	bestslidefrac = 0;
	bestslideline = secondslideline = nullptr;
}

namespace
{

bool PTR_SlideCameraTraverse(intercept_t *in)
{
	// True lets the trace go on to the next line, false ends it at this one.
	line_t *line = in->d.line;
	if (line->backsector)
	{
		lineopening_t open = NewOpening();
		CameraLineOpening(line, &open);
		const camera_t *cam = mapcampointer;
		// Any floor above the camera's bottom counts as a wall here, even a step that SteppedMove
		// would climb.
		if (open.range >= cam->height && open.top - cam->z >= cam->height && cam->z >= open.bottom)
			return true;
	}
	else if (P_PointOnLineSide(mapcampointer->x, mapcampointer->y, line))
		return true;
	// The three corner traces share these values, so the nearest hit of them all remains.
	if (in->frac < bestslidefrac)
	{
		secondslideline = bestslideline;
		bestslidefrac = in->frac;
		bestslideline = line;
	}
	return false;
}

void TraceCorners(const camera_t *cam)
{
	// Starts from the three corners that can meet a wall first and skips the one trailing on both
	// axes. With both momenta positive these are (x+r, y+r), (x-r, y+r) and (x+r, y-r).
	const fixed16_t leadx = cam->momx > 0 ? cam->x + cam->radius : cam->x - cam->radius;
	const fixed16_t trailx = cam->momx > 0 ? cam->x - cam->radius : cam->x + cam->radius;
	const fixed16_t leady = cam->momy > 0 ? cam->y + cam->radius : cam->y - cam->radius;
	const fixed16_t traily = cam->momy > 0 ? cam->y - cam->radius : cam->y + cam->radius;
	P_PathTraverse(leadx, leady, leadx + cam->momx, leady + cam->momy, PT_ADDLINES, PTR_SlideCameraTraverse);
	P_PathTraverse(trailx, leady, trailx + cam->momx, leady + cam->momy, PT_ADDLINES, PTR_SlideCameraTraverse);
	P_PathTraverse(leadx, traily, leadx + cam->momx, traily + cam->momy, PT_ADDLINES, PTR_SlideCameraTraverse);
}

// The rest of the momentum turned along the wall.
void AlongWall(const line_t *line, fixed16_t *movex, fixed16_t *movey)
{
	// Walls along an axis need no angles: dropping the other component is exact.
	if (line->slopetype == ST_HORIZONTAL)
	{
		*movey = 0;
		return;
	}
	if (line->slopetype == ST_VERTICAL)
	{
		*movex = 0;
		return;
	}
	const binangle_t lineangle = R_PointToAngle2(0, 0, line->dx, line->dy);
	binangle_t moveangle = R_PointToAngle2(0, 0, *movex, *movey);
	binangle_t delta = moveangle - lineangle;
	if (delta > ANGLE_180)
		delta += ANGLE_180;
	const fixed16_t len = FixedHypot(*movex, *movey);
	// The cosine keeps the part of the move that runs along the wall. A move of (0, 10) at a wall
	// running at 45 degrees has length 10, keeps about 7.07 and becomes (5, 5).
	const fixed16_t newlen = FixedMul(len, finecosine[delta >> ANGLETOFINESHIFT]);
	moveangle = lineangle;
	*movex = FixedMul(newlen, finecosine[moveangle >> ANGLETOFINESHIFT]);
	*movey = FixedMul(newlen, finesine[moveangle >> ANGLETOFINESHIFT]);
}
} // namespace

bool P_CheckCameraPosition(fixed16_t x, fixed16_t y, camera_t *thiscam)
{
	// Must come first, since CameraPlanes and the line callback read the position and box from
	// g_tm. The camera itself is not moved, and true still leaves the caller to check that the gap
	// holds it.
	SetTestBox(x, y, thiscam->radius);
	g_tm.ceilingline = nullptr;
	mapcampointer = thiscam;
	sector_t *sector = R_PointInSubsector(x, y)->sector;
	if (!ClipsCamera(sector))
	{
		// The room is made exactly the camera's own extent, so the height tests of SteppedMove
		// pass, and lines and polyobjects are not looked at.
		g_tm.floorz = g_tm.dropoffz = thiscam->z;
		g_tm.ceilingz = g_tm.ceilingdropoffz = thiscam->z + thiscam->height;
		return true;
	}
	fixed16_t floor, ceiling;
	CameraPlanes(thiscam, sector, nullptr, &floor, &ceiling);
	g_tm.floorz = g_tm.dropoffz = floor;
	g_tm.ceilingz = g_tm.ceilingdropoffz = ceiling;
	FitSolidFloors(thiscam, sector, x, y);
	FitPolyobjects(thiscam, x, y);
	const BlockRange blocks = BlocksAround(g_tm.bbox, kMaxRadius);
	// Raised again after the polyobject pass, so that a line lying in several blocks is tested
	// once.
	validcount++;
	for (int32_t bx = blocks.xl; bx <= blocks.xh; bx++)
		for (int32_t by = blocks.yl; by <= blocks.yh; by++)
			if (!P_BlockLinesIterator(bx, by, PIT_CheckCameraLine))
				return false;
	return true;
}

bool P_TryCameraMove(fixed16_t x, fixed16_t y, camera_t *thiscam)
{
	g_tm.floatok = false;
	player_t *player = ShownPlayer(thiscam);
	if (!player)
		return false;
	if (!player->mo)
	{
		// A player without an object gives no collision; the sector is the one the camera was last
		// in, or that of the target if it has none yet.
		const sector_t *sector = thiscam->subsector ? thiscam->subsector->sector : R_PointInSubsector(x, y)->sector;
		Place(thiscam, x, y, P_CameraFloorZ(thiscam, sector, nullptr, x, y, nullptr, false, false),
			P_CameraCeilingZ(thiscam, sector, nullptr, x, y, nullptr, true, false));
		return true;
	}
	if (!(player->pflags & PF_NOCONTEST))
	{
		// The camera's own extent stands in for floor and ceiling, so no level height limits it.
		Place(thiscam, x, y, thiscam->z, thiscam->z + thiscam->height);
		g_tm.floatok = true;
		return true;
	}
	return SteppedMove(x, y, thiscam);
}

void P_SlideCameraMove(camera_t *thiscam)
{
	mapcampointer = thiscam;
	for (int32_t attempt = 0; attempt < 2; attempt++)
	{
		// One more than a whole move, so an unchanged value tells that no corner met a wall.
		bestslidefrac = FRACUNIT + 1;
		bestslideline = secondslideline = nullptr;
		TraceCorners(thiscam);
		if (bestslidefrac == FRACUNIT + 1)
		{
			// The corners saw nothing, so the axes are tried apart: y here and, if that is
			// refused, x after the loop.
			if (!P_TryCameraMove(thiscam->x, thiscam->y + thiscam->momy, thiscam))
				break;
			return;
		}
		// Stops 1/32 of the move short of the wall. With a wall at 0x8000, half the move, the
		// camera goes 0x7800; the margin is added back below, so the other half is left to slide.
		bestslidefrac -= 0x800;
		if (bestslidefrac > 0)
		{
			const fixed16_t movex = FixedMul(thiscam->momx, bestslidefrac);
			const fixed16_t movey = FixedMul(thiscam->momy, bestslidefrac);
			if (!P_TryCameraMove(thiscam->x + movex, thiscam->y + movey, thiscam))
				break;
		}
		bestslidefrac = std::min(FRACUNIT, FRACUNIT - (bestslidefrac + 0x800));
		if (bestslidefrac <= 0)
			return;
		fixed16_t movex = FixedMul(thiscam->momx, bestslidefrac), movey = FixedMul(thiscam->momy, bestslidefrac);
		AlongWall(bestslideline, &movex, &movey);
		// The second attempt traces from the new place with this turned momentum, which finds the
		// other wall of a corner.
		thiscam->momx = movex;
		thiscam->momy = movey;
		if (P_TryCameraMove(thiscam->x + movex, thiscam->y + movey, thiscam))
			return;
	}
	P_TryCameraMove(thiscam->x + thiscam->momx, thiscam->y, thiscam);
}

void P_CheckHoopPosition(mobj_t *hoopthing, fixed16_t x, fixed16_t y, fixed16_t z, fixed16_t)
{
	constexpr fixed16_t kReach = 24 * FRACUNIT, kDrop = 28 * FRACUNIT;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		mobj_t *mo = players[i].mo;
		if (!playeringame[i] || !mo || players[i].spectator)
			continue;
		// Exactly 24 units away is already out of reach. With the hoop at z 100 the height is
		// compared with 72, so a player's z must lie above 48 and below 96.
		const auto far = [](int64_t a, int64_t b) { return std::abs(a - b) >= kReach; };
		if (far(mo->x, x) || far(mo->y, y) || far(mo->z, int64_t{z} - kDrop))
			continue;
		// The first player in index order takes the hoop; the return keeps a second one from
		// touching it in the same call.
		P_TouchSpecialThing(hoopthing, mo, false);
		return;
	}
}
