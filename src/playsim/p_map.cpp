#include "playsim/p_map.h"

#include <vector>

#include "math/m_bbox.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "render/r_main.h"
#include "world/r_defs.h"

trymove_t g_tm;

namespace
{
// Stand-in: the swept box-versus-line test reads these; it comes with object movement.
std::vector<line_t *> g_lines;
} // namespace

// Stand-in: the real check also walks the blockmap's lines, polyobjects,
// 3D floors, slopes and objects; this one takes the floor and ceiling of
// the sector at (x, y) and always fits.
bool P_CheckPosition(mobj_t *thing, fixed16_t x, fixed16_t y, trymoveresult_t *result)
{
	g_tm.thing = thing;
	g_tm.x = x;
	g_tm.y = y;
	g_tm.bbox[BOXTOP] = FixedWrapAdd(y, thing->radius);
	g_tm.bbox[BOXBOTTOM] = FixedWrapSub(y, thing->radius);
	g_tm.bbox[BOXLEFT] = FixedWrapSub(x, thing->radius);
	g_tm.bbox[BOXRIGHT] = FixedWrapAdd(x, thing->radius);
	g_tm.flags = thing->flags;
	const sector_t *sector = R_PointInSubsector(x, y)->sector;
	g_tm.floorz = g_tm.dropoffz = sector->floorheight;
	g_tm.ceilingz = g_tm.ceilingdropoffz = sector->ceilingheight;
	g_tm.floorrover = g_tm.ceilingrover = nullptr;
	g_tm.floorslope = g_tm.ceilingslope = nullptr;
	g_tm.floorpic = sector->floorpic;
	g_tm.ceilingpic = sector->ceilingpic;
	g_tm.ceilingline = nullptr;
	g_tm.blocked = false;
	if (result)
		*result = trymoveresult_t{true, nullptr, nullptr, {0, 0}};
	return true;
}

// Stand-in: the real move steps through the swept test, line crossings and
// step heights; this one places the object and takes the floor and ceiling.
bool P_TryMove(mobj_t *thing, fixed16_t x, fixed16_t y, bool, trymoveresult_t *result)
{
	P_CheckPosition(thing, x, y, result);
	P_UnsetThingPosition(thing);
	thing->floorz = g_tm.floorz;
	thing->ceilingz = g_tm.ceilingz;
	thing->floorrover = g_tm.floorrover;
	thing->ceilingrover = g_tm.ceilingrover;
	thing->x = x;
	thing->y = y;
	P_SetThingPosition(thing);
	return true;
}

// Stand-in: the real check moves the objects of the sector and its 3D floors
// with the planes and crushes them; objects do not follow planes yet.
bool P_CheckSector(sector_t *, bool)
{
	return false;
}

void P_TestLine(line_t *line)
{
	g_lines.push_back(line);
}
