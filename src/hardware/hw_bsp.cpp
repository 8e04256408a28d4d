// The plane polygons: the bounding box of the map cut along every node's
// partition down the tree, each leaf trimmed by its subsector's lines, then
// T-junctions between neighbours closed and the segments given float vertices.
#include "hardware/hw_bsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/cvars.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_main.h"
#include "hardware/hw_units.h"
#include "hwr2/i_video_frame.h"
#include "math/m_bbox.h"
#include "menus/k_menu.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"

extrasubsector_t *extrasubsectors = nullptr;
std::size_t addsubsector = 0;

namespace
{
// Deeper trees than this are taken as malformed (the walks recurse).
constexpr int kMaxDepth = 4096;
// Points closer than this on both axes count as one. It absorbs the rounding of cuts that pass
// through a corner.
constexpr float kSameVertex = 0.45f;
constexpr float kTJoinReach = 1.5f;
constexpr float kShareVertexSq = 0.5625f; // 0.75 map units

uint8_t ls_percent = 0;
uint64_t ls_count = 0;
// Counted per build and read through HWR_PlanePolygonWarnings.
std::size_t warnings = 0;

// A partition or cut line in map units.
struct Divline
{
	double x, y, dx, dy;
};

void Warn(const char *text)
{
	warnings++;
	CONS_Alert(ALERT_WARNING, "%s\n", text);
}

// The points follow the header in the same block, so the number of points is fixed at creation;
// adding one means making a new polygon. The zone tag lets the block go with the level.
planepoly_t *NewPoly(int32_t numpts)
{
	auto *poly = static_cast<planepoly_t *>(Z_Malloc(
		sizeof(planepoly_t) + sizeof(planevertex_t) * static_cast<std::size_t>(numpts), ZT_HWR_PLANE, nullptr));
	poly->numpts = numpts;
	return poly;
}

void FreePoly(planepoly_t *poly)
{
	if (poly)
		Z_Free(poly);
}

bool SameVertex(const planevertex_t &a, const planevertex_t &b)
{
	return std::fabs(a.x - b.x) <= kSameVertex && std::fabs(a.y - b.y) <= kSameVertex;
}

float Units(fixed16_t value)
{
	return static_cast<float>(value) / 65536.0f;
}

// Where line meets the edge from a to b: false when parallel or outside the edge.
bool Intersect(const Divline &line, const planevertex_t &a, const planevertex_t &b, planevertex_t &point,
	double &bspfrac)
{
	// Solves for both lines at once: frac is the position along the edge, bspfrac the position
	// along the cut line. A line from (0,0) with direction (0,64) and an edge from (-64,32) to
	// (64,32) give den 8192, frac 0.5 and bspfrac 0.5, so the point is (0,32).
	const double ex = b.x - a.x, ey = b.y - a.y;
	const double den = line.dy * ex - line.dx * ey;
	if (std::fabs(static_cast<float>(den)) < 1e-36f)
		return false;
	const double frac = ((line.x - a.x) * line.dy + (a.y - line.y) * line.dx) / den;
	// Written as a negated range test so that a NaN is rejected too.
	if (!(frac >= 0 && frac <= 1))
		return false;
	bspfrac = ((line.x - a.x) * ey + (a.y - line.y) * ex) / den;
	point = {static_cast<float>(line.x + bspfrac * line.dx), static_cast<float>(line.y + bspfrac * line.dy), 0};
	return true;
}

// Where line meets the polygon's edge i (from point i to the next, wrapping).
bool IntersectEdge(const Divline &line, const planepoly_t *poly, int32_t i, planevertex_t &point, double &bspfrac)
{
	return Intersect(line, poly->pts()[i], poly->pts()[(i + 1) % poly->numpts], point, bspfrac);
}

// count points of poly from first on, wrapping, appended at out.
void CopyWrapped(const planepoly_t *poly, int32_t first, int32_t count, planevertex_t *out)
{
	for (int32_t k = 0; k < count; k++)
		out[k] = poly->pts()[(first + k) % poly->numpts];
}

// The cut's two ends come first, then the points kept from the old polygon, which preserves the
// winding. The caller still owns poly.
planepoly_t *MakeCut(const planevertex_t &a, const planevertex_t &b, const planepoly_t *poly, int32_t first,
	int32_t count)
{
	planepoly_t *cut = NewPoly(count + 2);
	cut->pts()[0] = a;
	cut->pts()[1] = b;
	CopyWrapped(poly, first, count, cut->pts() + 2);
	return cut;
}

// Splits poly along a node's partition into *front and *back (either may
// stay null); false when the cut is malformed (poly is then freed).
bool SplitPoly(const Divline &line, planepoly_t *poly, planepoly_t **front, planepoly_t **back)
{
	*front = *back = nullptr;
	// ps and pe are the first and second edges the line crosses, vs and ve the points there. The
	// online flags mark a crossing at a corner, whose point would otherwise appear twice in a
	// piece.
	int32_t ps = -1, pe = -1, psonline = 0, peonline = 0;
	planevertex_t vs{}, ve{}, lastpv{}, p{};
	double fracs = 0, frace = 0, f = 0;
	const int32_t n = poly ? poly->numpts : 0;
	for (int32_t i = 0; i < n; i++)
	{
		if (!IntersectEdge(line, poly, i, p, f))
			continue;
		if (ps < 0)
			ps = i, vs = p, fracs = f;
		else if (SameVertex(p, lastpv))
		{
			// The line passes through a corner: the later edge stands for it.
			if (pe < 0)
			{
				ps = i;
				psonline = 1;
			}
			else
			{
				pe = i;
				peonline = 1;
			}
		}
		else if (pe < 0)
		{
			pe = i;
			ve = p;
			frace = f;
		}
		else
		{
			// The line ran through point 0, which edge 0 met at its start and the last edge meets
			// at its end.
			if (SameVertex(p, vs))
				psonline = 1;
			break;
		}
		lastpv = p;
	}
	// Fewer than two crossings leave the polygon in one piece, and it goes to the front whole. A
	// null polygon also ends here, with both results null.
	if (n == 0 || ps < 0 || pe < 0)
	{
		*front = poly;
		return true;
	}
	if (pe <= ps)
	{
		FreePoly(poly);
		Warn("SplitPoly: invalid splitting line");
		return false;
	}
	// Take the square (0,0), (0,64), (64,64), (64,0) and a line up along x = 32. It crosses edge 1
	// at fraction 1 and edge 3 at fraction 0, so ps is 1, pe is 3 and both counts are 2.
	const int32_t nptback = pe - ps - peonline;
	const int32_t nptfront = n - psonline - pe + ps;
	if (nptback > 0)
		*back = MakeCut(ve, vs, poly, ps + 1, nptback);
	if (nptfront > 0)
		*front = MakeCut(vs, ve, poly, pe + 1, nptfront);
	// The crossings were met in polygon order, which can run against the line. In the example
	// above 1 is greater than 0, so the halves are swapped and the right half becomes the front.
	if (fracs > frace)
		std::swap(*front, *back);
	FreePoly(poly);
	if (!*front)
	{
		FreePoly(*back);
		*back = nullptr;
		Warn("WalkBSPNode: no front poly?");
		return false;
	}
	return true;
}

// Trims poly by one cut line, keeping its front; the polygon stays as it is
// with fewer than two distinct intersections.
planepoly_t *CutBySegLine(const Divline &line, planepoly_t *poly)
{
	const int32_t n = poly->numpts;
	int32_t ps = -1;
	planevertex_t vs{}, p{};
	double fracs = 0, f = 0;
	for (int32_t i = 0; i < n; i++)
	{
		if (!IntersectEdge(line, poly, i, p, f))
			continue;
		if (ps < 0)
		{
			ps = i, vs = p, fracs = f;
			continue;
		}
		if (SameVertex(p, vs))
			continue;
		// The order of the two fractions tells which part lies on the line's front side, the
		// right-hand one. The points are passed so that the winding stays the same.
		planepoly_t *cut = fracs <= f ? MakeCut(vs, p, poly, i + 1, n - (i - ps))
									  : MakeCut(p, vs, poly, ps + 1, i - ps);
		FreePoly(poly);
		return cut;
	}
	return poly;
}

// The line runs along the linedef as seen from the seg's own side, so a seg on side 1 has its ends
// swapped. That keeps the subsector on the front side, which CutBySegLine retains.
Divline SegCutLine(const seg_t &seg)
{
	const vertex_t *from = seg.side ? seg.linedef->v2 : seg.linedef->v1;
	const vertex_t *to = seg.side ? seg.linedef->v1 : seg.linedef->v2;
	const double x = Units(from->x), y = Units(from->y);
	return {x, y, Units(to->x) - x, Units(to->y) - y};
}

bool LoadingScreenShown()
{
	if (!HWD_Ready())
		return false;
	if (gamestate == GS_TITLESCREEN && titlemapinaction)
		return false;
	if (demo.playback && demo.attract == DEMO_ATTRACT_CREDITS)
		return false;
	return !g_reloadinggamestate;
}

void DrawLoadingScreen()
{
	I_OsPolling();
	CON_Drawer();
	ls_percent++;
	V_DrawFill(0, 0, 320, 200, levelfadecol ? 31 : 0);
	M_DrawTextBox(102, 92, 13, 1);
	V_DrawStringScaled(110 * FRACUNIT, 100 * FRACUNIT, FRACUNIT, FRACUNIT, FRACUNIT, 0, nullptr, 0, "Loading...");
	char percent[8];
	std::snprintf(percent, sizeof percent, "%d%%", ls_percent * 2);
	V_DrawRightAlignedString(210, 100, 0, percent);
	V_DrawCenteredString(160, 40, V_YELLOWMAP, "LEGACY GL IS INCOMPLETE AND MANY");
	V_DrawCenteredString(160, 50, V_YELLOWMAP, "VISUAL FEATURES ARE MISSING/BROKEN.");
	V_DrawCenteredString(160, 70, V_YELLOWMAP, "USE AT TAZMEROV'S RISK.");
	I_UpdateNoVsync();
}

void LoadingScreenTick()
{
	// The count starts at 0, so the first leaf ticks. With 500 subsectors it is then set to 10,
	// and the next tick comes 11 leaves later. The wrap of the decrement at 0 does not matter,
	// because the count is set again at once.
	if (ls_count-- != 0)
		return;
	ls_count = numsubsectors / 50;
	if (LoadingScreenShown())
		DrawLoadingScreen();
}

void BoxOfPolygon(const planepoly_t *poly, fixed16_t *box)
{
	// Without a polygon the box keeps the values it had.
	if (!poly || poly->numpts <= 0)
		return;
	M_ClearBox(box);
	for (int32_t i = 0; i < poly->numpts; i++)
		M_AddToBox(box, HWR_UnitsToFixed(poly->pts()[i].x), HWR_UnitsToFixed(poly->pts()[i].y));
}

// A leaf: poly trimmed by its subsector's lines and stored as its polygon.
void StoreSubsector(std::size_t s, planepoly_t *poly, fixed16_t *box)
{
	// The function owns poly from here on, so an index outside the level has to free it.
	if (s >= numsubsectors)
	{
		FreePoly(poly);
		return;
	}
	const subsector_t &sub = subsectors[s];
	const std::size_t end = std::min<std::size_t>(numsegs, std::size_t{sub.firstline} + sub.numlines);
	for (std::size_t k = sub.firstline; poly && k < end; k++)
		if (segs[k].linedef && segs[k].linedef->v1 && segs[k].linedef->v2)
			poly = CutBySegLine(SegCutLine(segs[k]), poly);
	// Frees an earlier polygon in case the tree leads to the same subsector twice.
	FreePoly(extrasubsectors[s].planepoly);
	extrasubsectors[s].planepoly = poly;
	LoadingScreenTick();
	BoxOfPolygon(poly, box);
}

void WalkBSPNode(int32_t n, planepoly_t *poly, fixed16_t *box, int depth)
{
	// Tested before the subsector flag, because -1 has every bit set and would pass that test as
	// well.
	if (n == -1)
	{
		// No nodes: the bounding polygon is the level's one subsector.
		StoreSubsector(0, poly, box);
		return;
	}
	if (n & NF_SUBSECTOR)
	{
		StoreSubsector(static_cast<std::size_t>(n & ~NF_SUBSECTOR), poly, box);
		return;
	}
	// The depth limit also ends the walk when a node leads back to itself.
	if (static_cast<std::size_t>(n) >= numnodes || depth > kMaxDepth)
	{
		FreePoly(poly);
		Warn("WalkBSPNode: malformed node tree");
		return;
	}
	bspnode_t &node = nodes[n];
	const Divline line{Units(node.x), Units(node.y), Units(node.dx), Units(node.dy)};
	planepoly_t *front = nullptr, *back = nullptr;
	if (!SplitPoly(line, poly, &front, &back))
		return; // the subtree's subsectors keep no polygon
	// The walk overwrites the node's boxes with the extents of the real polygons. SearchSegInBSP
	// depends on them, so it can run only after the whole walk.
	WalkBSPNode(node.children[0], front, node.bbox[0], depth + 1);
	std::memcpy(box, node.bbox[0], sizeof node.bbox[0]);
	// With no back piece the second child is not visited, and the subsectors found only below it
	// keep a null polygon.
	if (!back)
		return;
	WalkBSPNode(node.children[1], back, node.bbox[1], depth + 1);
	// Two opposite corners are enough to widen the box by the whole back side.
	M_AddToBox(box, node.bbox[1][BOXLEFT], node.bbox[1][BOXTOP]);
	M_AddToBox(box, node.bbox[1][BOXRIGHT], node.bbox[1][BOXBOTTOM]);
}

bool InWidenedBox(const fixed16_t *box, const planevertex_t &p)
{
	return Units(box[BOXBOTTOM]) - kTJoinReach <= p.y && p.y <= Units(box[BOXTOP]) + kTJoinReach &&
		Units(box[BOXLEFT]) - kTJoinReach <= p.x && p.x <= Units(box[BOXRIGHT]) + kTJoinReach;
}

// Whether p lies on the edge from a to b (within 1.5 units), away from its ends.
bool OnEdge(const planevertex_t &p, const planevertex_t &e1, const planevertex_t &e2)
{
	if (SameVertex(p, e1) || SameVertex(p, e2))
		return false;
	if (p.x < std::min(e1.x, e2.x) - kTJoinReach || p.x > std::max(e1.x, e2.x) + kTJoinReach)
		return false;
	if (p.y < std::min(e1.y, e2.y) - kTJoinReach || p.y > std::max(e1.y, e2.y) + kTJoinReach)
		return false;
	// The ends are put in order of y, so neighbours that run along the same edge in opposite
	// directions get the same answer.
	const planevertex_t &a = e2.y < e1.y ? e2 : e1;
	const planevertex_t &b = e2.y < e1.y ? e1 : e2;
	const float length = std::hypot(b.x - a.x, b.y - a.y);
	if (!(length > 0))
		return false;
	const float ux = (b.x - a.x) / length, uy = (b.y - a.y) / length;
	// t is how far along the edge the point's projection falls. For the edge (0,0) to (64,0) and
	// the point (32,1), t is 32 and the squared distance 1 is within 2.25, so the point counts as
	// on the edge.
	const float t = ux * (p.x - a.x) + uy * (p.y - a.y);
	if (!(t >= 0 && t <= length))
		return false;
	const float dx = ux * t - (p.x - a.x), dy = uy * t - (p.y - a.y);
	return dx * dx + dy * dy <= kTJoinReach * kTJoinReach;
}

// Adds p to the first edge it lies on. Once added it is an end of two edges, and OnEdge then
// rejects it on both, so meeting the same point again does not double it there.
void InsertTJoin(std::size_t s, const planevertex_t &p, const planepoly_t *poly)
{
	planepoly_t *q = extrasubsectors[s].planepoly;
	if (!q || q == poly || q->numpts <= 0)
		return;
	const int32_t n = q->numpts;
	for (int32_t i = 0; i < n; i++)
	{
		if (!OnEdge(p, q->pts()[i], q->pts()[(i + 1) % n]))
			continue;
		planepoly_t *grown = NewPoly(n + 1);
		planevertex_t *out = grown->pts();
		// The last edge runs back to point 0, so p can stand in front of it without changing the
		// outline.
		if (i == n - 1)
		{
			out[0] = p;
			std::copy_n(q->pts(), n, out + 1);
		}
		else
		{
			std::copy_n(q->pts(), i + 1, out);
			out[i + 1] = p;
			std::copy_n(q->pts() + i + 1, n - i - 1, out + i + 2);
		}
		extrasubsectors[s].planepoly = grown;
		FreePoly(q);
		return;
	}
}

void SearchSegInBSP(int32_t n, const planevertex_t &p, const planepoly_t *poly, int depth)
{
	if (n == -1)
	{
		InsertTJoin(0, p, poly);
		return;
	}
	if (n & NF_SUBSECTOR)
	{
		const std::size_t s = static_cast<std::size_t>(n & ~NF_SUBSECTOR);
		if (s < numsubsectors)
			InsertTJoin(s, p, poly);
		return;
	}
	if (static_cast<std::size_t>(n) >= numnodes || depth > kMaxDepth)
		return;
	const bspnode_t &node = nodes[n];
	// The widened boxes may overlap, so a point near a partition is followed down both sides.
	if (InWidenedBox(node.bbox[0], p))
		SearchSegInBSP(node.children[0], p, poly, depth + 1);
	if (InWidenedBox(node.bbox[1], p))
		SearchSegInBSP(node.children[1], p, poly, depth + 1);
}

int32_t RootNode()
{
	return numnodes ? static_cast<int32_t>(numnodes - 1) : -1;
}

void SolveTJoins()
{
	CONS_Debug(DBG_RENDER, "Solving T-joins. This may take a while. Please wait...\n");
	if (LoadingScreenShown())
	{
		CON_Drawer();
		I_FinishUpdate();
	}
	for (std::size_t i = 0; i < addsubsector; i++)
	{
		const planepoly_t *poly = extrasubsectors[i].planepoly;
		// A copy of each point: the search may replace other polygons, never this one.
		for (int32_t j = 0; poly && j < poly->numpts; j++)
		{
			const planevertex_t p = poly->pts()[j];
			SearchSegInBSP(RootNode(), p, poly, 0);
		}
	}
}

planevertex_t *NearestPoint(planepoly_t *poly, const vertex_t &v)
{
	if (!poly)
		return nullptr;
	const float x = Units(v.x), y = Units(v.y);
	float best = 1e13f;
	planevertex_t *nearest = nullptr;
	for (int32_t j = 0; j < poly->numpts; j++)
	{
		planevertex_t &p = poly->pts()[j];
		const float d = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
		// On a tie the later point wins.
		if (d <= best)
		{
			best = d;
			nearest = &p;
		}
	}
	return best <= kShareVertexSq ? nearest : nullptr;
}

// Returns a pointer into the polygon when a point lies within reach, so that walls and floors meet
// exactly. Otherwise the seg gets a vertex of its own, which is freed with the plane polygons'
// zone tag.
planevertex_t *SegVertex(planepoly_t *poly, const vertex_t *v)
{
	if (!v)
		return nullptr;
	if (planevertex_t *shared = NearestPoint(poly, *v))
		return shared;
	auto *own = static_cast<planevertex_t *>(Z_Malloc(sizeof(planevertex_t), ZT_HWR_PLANE, nullptr));
	*own = {Units(v->x), Units(v->y), 0};
	return own;
}

void AssignSegVertices()
{
	for (std::size_t s = 0; s < numsubsectors; s++)
	{
		planepoly_t *poly = extrasubsectors[s].planepoly;
		const std::size_t end = std::min<std::size_t>(numsegs,
			std::size_t{subsectors[s].firstline} + subsectors[s].numlines);
		for (std::size_t k = subsectors[s].firstline; k < end; k++)
		{
			seg_t &seg = segs[k];
			// Segs of polyobjects are left without these vertices.
			if (seg.polyowner)
				continue;
			planevertex_t *v1 = SegVertex(poly, seg.v1), *v2 = SegVertex(poly, seg.v2);
			seg.rendererwords[0] = v1;
			seg.rendererwords[1] = v2;
			if (v1 && v2)
				seg.flength = std::hypot(v2->x - v1->x + 0.5f, v2->y - v1->y + 0.5f);
		}
	}
}

planepoly_t *BoundingPolygon()
{
	fixed16_t box[4];
	M_ClearBox(box);
	for (std::size_t i = 0; i < numvertexes; i++)
		M_AddToBox(box, vertexes[i].x, vertexes[i].y);
	planepoly_t *poly = NewPoly(4);
	const float left = Units(box[BOXLEFT]), right = Units(box[BOXRIGHT]);
	const float bottom = Units(box[BOXBOTTOM]), top = Units(box[BOXTOP]);
	// The corners run clockwise from the bottom left, and the later cuts keep that winding.
	poly->pts()[0] = {left, bottom, 0};
	poly->pts()[1] = {left, top, 0};
	poly->pts()[2] = {right, top, 0};
	poly->pts()[3] = {right, bottom, 0};
	return poly;
}
} // namespace

void HWR_CreatePlanePolygons(int32_t root)
{
	CONS_Debug(DBG_RENDER, "Creating polygons, please wait...\n");
	ls_percent = 0;
	ls_count = 0;
	warnings = 0;
	if (LoadingScreenShown())
	{
		CON_Drawer();
		I_FinishUpdate();
	}
	HWR_FreeExtraSubsectors();
	const std::size_t entries = numsubsectors + HWR_SPARESUBSECTORS;
	// Zeroed memory gives each entry a null polygon, which is what a subsector the walk does not
	// reach keeps.
	extrasubsectors = static_cast<extrasubsector_t *>(std::calloc(entries, sizeof(extrasubsector_t)));
	if (!extrasubsectors)
		I_Error("couldn't malloc extrasubsectors totsubsectors %s\n", sizeu1(entries));
	// The first spare entry: those from here on are unused until more subsectors are added.
	addsubsector = numsubsectors;
	if (numsubsectors == 0 || numvertexes == 0)
		return;
	if (root >= 0 && static_cast<std::size_t>(root) >= numnodes)
		root = RootNode();
	fixed16_t rootbox[4];
	M_ClearBox(rootbox);
	WalkBSPNode(root, BoundingPolygon(), rootbox, 0);
	if (cv_glsolvetjoin.value)
		SolveTJoins();
	// Must come after SolveTJoins, which frees and replaces polygons. The segs hold pointers into
	// them from here on.
	AssignSegVertices();
}

// The polygons go with the level's zone tags; only the entry array is freed.
void HWR_FreeExtraSubsectors()
{
	std::free(extrasubsectors);
	extrasubsectors = nullptr;
	addsubsector = 0;
	gl_maploaded = 0;
}

const planepoly_t *HWR_SubsectorPolygon(std::size_t subsector)
{
	// Null covers three cases: nothing built, an index beyond the entries in use, and a subsector
	// without a polygon.
	return extrasubsectors && subsector < addsubsector ? extrasubsectors[subsector].planepoly : nullptr;
}

std::size_t HWR_PlanePolygonWarnings()
{
	return warnings;
}

void HWR_ResetPlanePolygons()
{
	HWR_FreeExtraSubsectors();
	ls_percent = 0;
	ls_count = 0;
	warnings = 0;
}
