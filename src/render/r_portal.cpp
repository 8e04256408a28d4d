// Portals: the list of windows of one view and the view point of each.
#include "render/r_portal.h"

#include <algorithm>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

// Keeps a singly linked queue of view windows, where new ones join at portal_cap and drawn ones
// leave at portal_base. A window made from two lines gets its clip rows later, from the wall loop,
// which writes through g_portal; a skybox window copies its rows from a sky plane at once.
// Portal_ClipApply loads a window's rows into the renderer's clip arrays, and Portal_Remove
// unlinks and frees it. Portal_InitList has to run before the first window of a view, because
// NewPortal links to whatever portal_cap holds.
portalwindow_t *portal_base, *portal_cap;
portalwindow_t *g_portal;
int32_t portalrender;
line_t *portalclipline;
sector_t *portalcullsector;
int32_t portalclipstart, portalclipend;
bool portalskipprecipmobjs;

namespace
{

template <typename T>
T *Rows(std::size_t count)
{
	return static_cast<T *>(Z_Malloc(sizeof(T) * count, ZT_LEVEL, nullptr));
}

portalwindow_t *NewPortal(int32_t x1, int32_t x2)
{
	// Zeroed memory leaves next null, which ends the list. The rows below are not cleared, so they
	// must be filled before Portal_ClipApply reads them.
	auto *portal = static_cast<portalwindow_t *>(Z_Calloc(sizeof(portalwindow_t), ZT_LEVEL, nullptr));
	portal->start = static_cast<int16_t>(x1);
	portal->end = static_cast<int16_t>(x2);
	// One entry more than the drawn columns, since RenderSegLoop also accepts index end - start:
	// start 10 and end 20 give 11 entries.
	const std::size_t count = static_cast<std::size_t>(std::max(portal->end - portal->start + 1, 1));
	portal->ceilingclip = Rows<int16_t>(count);
	portal->floorclip = Rows<int16_t>(count);
	portal->frontscale = Rows<fixed16_t>(count);
	if (portal_cap)
		portal_cap->next = portal;
	else
		portal_base = portal;
	portal_cap = portal;
	portal->pass = static_cast<uint8_t>(portalrender + 1);
	portal->isskybox = 0;
	portal->clipline = -1;
	return portal;
}

fixed16_t Midpoint(fixed16_t a, fixed16_t b)
{
	return static_cast<fixed16_t>(static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)) / 2);
}

// The camera's movement from the centre point, scaled: k > 0 divides, k < 0 multiplies.
fixed16_t Scaled(fixed16_t camera, fixed16_t centre, int16_t k)
{
	if (k > 0)
		return (camera - centre) / k;
	// Both factors change sign, so the movement keeps its direction: k = -2, camera 10 and centre
	// 4 give -2 * (4 - 10) = 12.
	if (k < 0)
		return k * (centre - camera);
	return 0;
}

bool UsesColumn(const visplane_t *plane, int32_t x)
{
	return !(plane->top[x] == PLANE_UNCOVERED_TOP && plane->bottom[x] == 0);
}

} // namespace

void Portal_InitList()
{
	portalrender = 0;
	portal_base = portal_cap = nullptr;
}

void Portal_Add2Lines(int32_t line1, int32_t line2, int32_t x1, int32_t x2)
{
	const line_t *start = &lines[line1];
	const line_t *exit = &lines[line2];
	portalwindow_t *portal = NewPortal(x1, x2);
	// The start line's direction is taken reversed. Two lines running the same way give a half
	// turn, two running opposite ways give 0.
	const binangle_t dangle = R_PointToAngle2(0, 0, exit->dx, exit->dy) - R_PointToAngle2(start->dx, start->dy, 0, 0);
	const fixed16_t sx = Midpoint(start->v1->x, start->v2->x), sy = Midpoint(start->v1->y, start->v2->y);
	const fixed16_t ex = Midpoint(exit->v1->x, exit->v2->x), ey = Midpoint(exit->v1->y, exit->v2->y);
	const fixed16_t dist = R_PointToDist2(sx, sy, viewx, viewy);
	// The eye keeps its distance to the start line's midpoint, while its bearing turns by dangle
	// around the exit line's midpoint.
	const binangle_t a = R_PointToAngle2(sx, sy, viewx, viewy) + dangle;
	portal->viewx = ex + FixedMul(finecosine[a >> ANGLETOFINESHIFT], dist);
	portal->viewy = ey + FixedMul(finesine[a >> ANGLETOFINESHIFT], dist);
	// Height above the floor is kept: an eye at 100 over a start floor of 64 stands at 36 over an
	// exit floor of 0.
	portal->viewz = viewz + exit->frontsector->floorheight - start->frontsector->floorheight;
	portal->viewangle = viewangle + dangle;
	portal->clipline = line2;
	g_portal = portal;
}

void Portal_AddSkybox(const player_t *player, const visplane_t *plane)
{
	const mobj_t *viewpoint = player->skyboxviewpoint;
	if (!viewpoint)
		return;
	int32_t start = plane->minx;
	int32_t end = std::min(plane->maxx + 1, viewwidth);
	if (end <= start)
		return;
	// Unused columns are trimmed from both edges; unused ones in the middle stay and are closed in
	// the loop below.
	while (start < end && !UsesColumn(plane, start))
		start++;
	while (end > start && !UsesColumn(plane, end - 1))
		end--;
	portalwindow_t *portal = NewPortal(start, end);
	for (int32_t x = start; x < end; x++)
	{
		const std::size_t k = static_cast<std::size_t>(x - start);
		if (!UsesColumn(plane, x))
			portal->ceilingclip[k] = portal->floorclip[k] = -1;
		else
		{
			// The clip rows lie just outside the open ones: plane rows 10 to 50 give clips 9 and
			// 51.
			portal->ceilingclip[k] = static_cast<int16_t>(plane->top[x] - 1);
			portal->floorclip[k] = static_cast<int16_t>(plane->bottom[x] + 1);
		}
		portal->frontscale[k] = INT32_MAX;
	}
	portal->viewx = viewpoint->x;
	portal->viewy = viewpoint->y;
	portal->viewz = viewpoint->z;
	portal->viewangle = viewpoint->angle + viewangle;

	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	if (header && player->skyboxcenterpoint)
	{
		const mobj_t *centre = player->skyboxcenterpoint;
		const fixed16_t dx = Scaled(viewx, centre->x, header->skybox_scalex);
		const fixed16_t dy = Scaled(viewy, centre->y, header->skybox_scaley);
		const fixed16_t cosine = finecosine[viewpoint->angle >> ANGLETOFINESHIFT];
		const fixed16_t sine = finesine[viewpoint->angle >> ANGLETOFINESHIFT];
		// The scaled movement is rotated by the skybox view point's own angle before it is added.
		portal->viewx += FixedMul(dx, cosine) - FixedMul(dy, sine);
		portal->viewy += FixedMul(dx, sine) + FixedMul(dy, cosine);
	}
	const int16_t kz = header ? header->skybox_scalez : 0;
	if (kz > 0)
		portal->viewz = viewpoint->z + viewz / kz;
	else if (kz < 0)
		portal->viewz = viewpoint->z - kz * viewz;
	portal->isskybox = 1;
	portal->clipline = -1;
}

void Portal_AddSkyboxPortals(const player_t *player)
{
	int16_t count = 0;
	for (visplane_t *chain : visplanes)
		for (visplane_t *plane = chain; plane; plane = plane->next)
			if (plane->flatnum == skyflatnum && plane->damagetype == 0)
			{
				Portal_AddSkybox(player, plane);
				// Emptying has to follow Portal_AddSkybox, which reads the plane's rows.
				R_EmptyPlane(plane);
				count++;
			}
	g_renderstats.skyboxportals = count;
}

void Portal_ClipApply(const portalwindow_t *portal)
{
	const int32_t width = std::clamp(viewwidth, 0, MAXVIEWWIDTH);
	for (int32_t x = 0; x < width; x++)
	{
		if (x >= portal->start && x < portal->end)
		{
			const std::size_t k = static_cast<std::size_t>(x - portal->start);
			ceilingclip[x] = portal->ceilingclip[k];
			floorclip[x] = portal->floorclip[k];
			frontscale[x] = portal->frontscale[k];
		}
		else
		{
			// With the floor clip at -1 and the ceiling clip at viewheight no row is left open,
			// the same state a solid wall leaves behind.
			floorclip[x] = -1;
			ceilingclip[x] = static_cast<int16_t>(viewheight);
		}
	}
}

void Portal_Remove(portalwindow_t *portal)
{
	portalcullsector = nullptr;
	// The list start moves to portal->next whatever portal is, so passing a window other than the
	// head would drop those before it.
	portal_base = portal->next;
	if (!portal_base)
		portal_cap = nullptr;
	Z_Free(portal->ceilingclip);
	Z_Free(portal->floorclip);
	Z_Free(portal->frontscale);
	Z_Free(portal);
}

void Portal_Reset()
{
	portal_base = portal_cap = g_portal = nullptr;
	portalrender = 0;
	portalclipline = nullptr;
	portalcullsector = nullptr;
	portalclipstart = portalclipend = 0;
	portalskipprecipmobjs = false;
}
