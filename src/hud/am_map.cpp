/*
 * Projects the level's lines, objects and players from map units onto a canvas, either the live
 * screen or an off-screen minimap picture. AM_Start sizes the canvas and opens the view,
 * AM_Responder turns keys into zoom, pan and toggles, AM_Ticker applies those once a tic, and
 * AM_Drawer paints the result. AM_MinimapGenerate uses the same line classes and drawing helpers
 * with a canvas of its own, and M_MinimapGenerate saves its picture. The view lives in the one
 * state object am, so a window must have its scale set before it is centred.
 */
#include "hud/am_map.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/inputevent.h"
#include "core/keys.h"
#include "core/m_misc.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_terrain.h"
#include "math/tables.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_map.h"
#include "playsim/p_maputl.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_draw.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

bool automapactive = false;

namespace
{
// Fixed-point 16.16 to a double: 98304 becomes 1.5.
double FixedToFloat(fixed16_t value)
{
	return value / 65536.0;
}

// Where the lines go: a palette picture and the window of the map it shows.
struct Canvas
{
	// DrawLine writes to pixels only when line is null, so a canvas needs one or the other. Pixels
	// are borrowed, one byte each, with rows exactly width bytes apart.
	int32_t width = 0, height = 0;
	uint8_t *pixels = nullptr;
	// The legacy renderer's line drawer, in place of the pixels.
	void (*line)(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) = nullptr;
	double x = 0, y = 0; // the window's lower left corner, map units
	double scale = 1;    // pixels a map unit
};

struct AutomapState
{
	Canvas canvas;
	double minscale = 1, maxscale = 1;
	// A factor applied to the scale on each tic; 1 means no zoom key is acting.
	double zoom = 1;
	double panx = 0, pany = 0; // map units a tic
	bool follow = true, grid = false, big = false;
	// The window that the '0' key puts back when it leaves the whole-level view.
	double savedx = 0, savedy = 0, savedscale = 1;
	// The map the sizes were worked out for; -1 makes the next AM_Start treat the level as new.
	int16_t lastmap = -1;
	int32_t lastwidth = 0, lastheight = 0;
	// Set only while AM_MinimapGenerate draws; the wall drawers then leave out lines whose class
	// is not generated.
	bool minigen = false;
};
AutomapState am;

constexpr int32_t kBackground = 31, kGrid = 24, kThing = 96, kCross = 16;

// Map bounds from the level's minimap information.
struct Bounds
{
	double minx, miny, maxx, maxy, width, height;
};

// Width and height are held to at least 1 because MinScale divides by them.
Bounds LevelBounds()
{
	const double w = std::max(minimapinfo.map_w, 1), h = std::max(minimapinfo.map_h, 1);
	return {static_cast<double>(minimapinfo.min_x), static_cast<double>(minimapinfo.min_y),
		static_cast<double>(minimapinfo.max_x), static_cast<double>(minimapinfo.max_y), w, h};
}

// The scale at which the whole level fits: the tighter axis decides. A 320x200 canvas over
// 6400x8000 units gives min(0.05, 0.025) = 0.025.
double MinScale(const Canvas &canvas, const Bounds &bounds)
{
	return std::min(canvas.width / bounds.width, canvas.height / bounds.height);
}

// Cohen-Sutherland's outcode of a pixel against the canvas.
int32_t Outcode(const Canvas &canvas, double x, double y)
{
	return (x < 0 ? 1 : 0) | (x >= canvas.width ? 2 : 0) | (y < 0 ? 4 : 0) | (y >= canvas.height ? 8 : 0);
}

// A map line in pixels: y grows downward from the canvas' bottom.
void DrawLine(const Canvas &canvas, double x1, double y1, double x2, double y2, int32_t colour)
{
	double ax = (x1 - canvas.x) * canvas.scale, ay = canvas.height - (y1 - canvas.y) * canvas.scale;
	double bx = (x2 - canvas.x) * canvas.scale, by = canvas.height - (y2 - canvas.y) * canvas.scale;
	// A shared bit means both ends lie beyond the same edge, so nothing can show. Lines that
	// merely pass a corner get through and are dropped pixel by pixel below.
	if (Outcode(canvas, ax, ay) & Outcode(canvas, bx, by))
		return;
	const auto whole = [](double v) {
		// Clamped first, since casting a double outside the integer's range is undefined. The next
		// line turns truncation into a floor: -0.5 truncates to 0 and becomes -1, so it does not
		// land in the first column.
		const auto t = static_cast<int32_t>(std::clamp(v, -1e9, 1e9));
		return t - (v < t ? 1 : 0);
	};
	if (canvas.line)
	{
		canvas.line(whole(ax), whole(ay), whole(bx), whole(by), colour);
		return;
	}
	// Bresenham from end to end, pixels outside the canvas skipped.
	int32_t px = whole(ax), py = whole(ay);
	const int32_t qx = whole(bx), qy = whole(by);
	// dy is kept negative, so one error term serves both axes. From (0,0) to (3,1), dx is 3, dy is
	// -1 and error starts at 2; the pixels are (0,0), (1,0), (2,1), (3,1).
	const int32_t dx = std::abs(qx - px), dy = -std::abs(qy - py);
	const int32_t sx = px < qx ? 1 : -1, sy = py < qy ? 1 : -1;
	const auto width = static_cast<uint32_t>(canvas.width), height = static_cast<uint32_t>(canvas.height);
	const auto value = static_cast<uint8_t>(colour);
	int32_t error = dx + dy;
	// Each round moves at least one axis, so dx plus the height bounds the walk; the sum is taken
	// in 64 bits.
	for (int64_t steps = 0; steps <= int64_t{dx} - dy; steps++)
	{
		// As unsigned numbers, negative coordinates become huge, so one comparison an axis covers
		// both edges.
		if (static_cast<uint32_t>(px) < width && static_cast<uint32_t>(py) < height)
			canvas.pixels[static_cast<std::size_t>(py) * width + static_cast<uint32_t>(px)] = value;
		if (px == qx && py == qy)
			break;
		// Both tests use the error from before either step; when both pass, the pixel moves
		// diagonally.
		const int32_t twice = 2 * error;
		if (twice >= dy)
		{
			error += dy;
			px += sx;
		}
		if (twice <= dx)
		{
			error += dx;
			py += sy;
		}
	}
}

// A shape of point pairs (in 16-unit steps) turned by angle, at x, y.
void DrawShape(const Canvas &canvas, const double (*points)[4], std::size_t count, double x, double y, binangle_t angle,
	int32_t colour)
{
	// A full turn is 2^32 angle units. At 0x40000000, a quarter turn, c is 0 and s is 16, so the
	// point (1, 0) lands 16 map units above the object.
	const double radians = angle * (2.0 * M_PI / 4294967296.0);
	const double c = std::cos(radians) * 16, s = std::sin(radians) * 16;
	for (std::size_t i = 0; i < count; i++)
	{
		const double *p = points[i];
		DrawLine(canvas, x + p[0] * c - p[1] * s, y + p[0] * s + p[1] * c, x + p[2] * c - p[3] * s,
			y + p[2] * s + p[3] * c, colour);
	}
}

// Each row is one stroke, x1, y1, x2, y2, with the tip on +x, the direction of angle 0. DrawShape
// multiplies by 16, so this tip reaches 16 units out.
constexpr double kThinTriangle[][4] = {{-0.5, -0.7, 1, 0}, {1, 0, -0.5, 0.7}, {-0.5, 0.7, -0.5, -0.7}};
constexpr double kArrow[][4] = {{-1, 0, 8.0 / 7, 0}, {8.0 / 7, 0, 4.0 / 7, 2.0 / 7}, {8.0 / 7, 0, 4.0 / 7, -2.0 / 7},
	{-1, 0, -9.0 / 7, 2.0 / 7}, {-1, 0, -9.0 / 7, -2.0 / 7}, {-5.0 / 7, 0, -1, 2.0 / 7}, {-5.0 / 7, 0, -1, -2.0 / 7}};

// Heights of a sector's planes at a point, in whole units.
struct Heights
{
	int32_t floor, ceiling;
};

// A sloped plane can differ between a line's ends, so callers ask at both vertices. Whole units
// keep a fractional difference such as 64.25 against 64.75 from counting as a step.
Heights HeightsAt(const sector_t *sector, const vertex_t *v)
{
	return {FixedInt(P_GetZAt(sector->f_slope, v->x, v->y, sector->floorheight)),
		FixedInt(P_GetZAt(sector->c_slope, v->x, v->y, sector->ceilingheight))};
}

bool TerrainMatters(int32_t flat)
{
	return K_TerrainHasAffect(K_GetTerrainForFlatNum(flat), false);
}

bool SameGround(const sector_t *a, const sector_t *b)
{
	return a->damagetype == b->damagetype && a->friction == b->friction && a->offroad == b->offroad;
}

// Different flats still match when neither has a terrain effect, so a purely decorative change of
// texture does not separate two 3D floors.
bool FlatsMatch(int32_t a, int32_t b)
{
	return a == b || (!TerrainMatters(a) && !TerrainMatters(b));
}

bool SolidFof(const ffloor_t *fof)
{
	// Compared with the full mask rather than tested for non-zero, so all of FOF_SOLID's bits have
	// to be set.
	return (fof->fofflags & FOF_SOLID) == FOF_SOLID;
}

// Two 3D floors match when both are solid, their tops and bottoms meet at both ends of the line,
// and their control sectors agree in ground properties and flats that matter.
bool FofsMatch(const ffloor_t *a, const ffloor_t *b, const line_t *line)
{
	if (!SolidFof(a) || !SolidFof(b))
		return false;
	for (const vertex_t *v : {line->v1, line->v2})
	{
		if (FixedInt(P_GetZAt(*a->t_slope, v->x, v->y, *a->topheight)) !=
				FixedInt(P_GetZAt(*b->t_slope, v->x, v->y, *b->topheight)) ||
			FixedInt(P_GetZAt(*a->b_slope, v->x, v->y, *a->bottomheight)) !=
				FixedInt(P_GetZAt(*b->b_slope, v->x, v->y, *b->bottomheight)))
			return false;
	}
	// The control sector's number is an index into sectors, so it is checked before use.
	if (a->secnum >= numsectors || b->secnum >= numsectors)
		return false;
	const sector_t *ca = &sectors[a->secnum], *cb = &sectors[b->secnum];
	return SameGround(ca, cb) && FlatsMatch(*a->toppic, *b->toppic) && FlatsMatch(*a->bottompic, *b->bottompic);
}

// Every solid 3D floor of one side has its match on the other.
bool FofsCovered(const sector_t *from, const sector_t *to, const line_t *line)
{
	for (const ffloor_t *fof = from->ffloors; fof; fof = fof->next)
	{
		if (!SolidFof(fof))
			continue;
		bool matched = false;
		for (const ffloor_t *other = to->ffloors; other && !matched; other = other->next)
			matched = FofsMatch(fof, other, line);
		if (!matched)
			return false;
	}
	return true;
}

// A line's pass (1 walls, 2 height and property changes, 4 3D-floor edges)
// and colour; pass 0 for none. drawn is false for lines the generator leaves out.
struct LineClass
{
	// pass is a single bit, so callers can select several classes with one mask.
	int32_t pass, colour;
	bool generated = true;
	bool blocking = false; // drawn in colour 0 in pass 1 first
};

// Takes the first rule that fits, so the order is the priority: missing sides, closed sectors,
// tall steps, special lines, then lesser changes. Moving a test changes the colour of lines that
// meet several of them.
LineClass Classify(const line_t *line)
{
	const sector_t *front = line->frontsector, *back = line->backsector;
	if (!front)
		return {0, 0};
	const Heights f1 = HeightsAt(front, line->v1), f2 = HeightsAt(front, line->v2);
	const auto closed = [](const Heights &a, const Heights &b) { return a.floor >= a.ceiling && b.floor >= b.ceiling; };
	if (!back || line->sidenum[1] == UINT16_MAX)
	{
		// One end with room between floor and ceiling is enough to call the sector open. A sector
		// closed at both ends with an unsloped floor gets colour 40 and is left out of the
		// generated picture.
		const bool open = f1.floor < f1.ceiling || f2.floor < f2.ceiling;
		if (open || front->f_slope)
			return {1, 0};
		return {1, 40, false};
	}
	const Heights b1 = HeightsAt(back, line->v1), b2 = HeightsAt(back, line->v2);
	const bool frontclosed = closed(f1, f2), backclosed = closed(b1, b2);
	if (frontclosed && backclosed)
		return {2, 24, false};
	// Exactly one side has no room, so the line bounds the playable space like a one-sided wall.
	if (frontclosed != backclosed)
		return {1, 0};

	LineClass result{0, 0};
	// A solid middle texture blocks only if the first side really has one; the side number is
	// checked before it indexes sides.
	result.blocking = (line->flags & (ML_IMPASSABLE | ML_BLOCKPLAYERS)) ||
		((line->flags & ML_MIDSOLID) && line->sidenum[0] < numsides && sides[line->sidenum[0]].midtexture);
	// A difference equal to the step is not a wall. With a step of 24, floors at 0 and 24 make a
	// height change, 0 and 25 a wall; either end suffices.
	const int32_t step = FixedInt(P_BaseStepUp());
	if (std::abs(f1.floor - b1.floor) > step || std::abs(f2.floor - b2.floor) > step)
		return {1, 0, true, result.blocking};
	if (line->special == 2001)
		return {1, 98, true, result.blocking};
	if (P_IsLineTripWire(line))
		return {1, 132, true, result.blocking};

	// From here both sides are open and the floors are within a step. Floor differences win over
	// ceiling differences, then ground properties, flats and 3D floors follow. For ceilings, one
	// end closer than a step is enough for colour 88: gaps of 0 and 128 still give 88.
	const bool floorsdiffer = f1.floor != b1.floor || f2.floor != b2.floor;
	const bool ceilingsdiffer = f1.ceiling != b1.ceiling || f2.ceiling != b2.ceiling;
	LineClass change{2, 24, true, result.blocking};
	if (floorsdiffer)
		change.colour = 240;
	else if (ceilingsdiffer)
		change.colour = std::abs(f1.ceiling - b1.ceiling) < step || std::abs(f2.ceiling - b2.ceiling) < step ? 88 : 24;
	else if (!SameGround(front, back))
		change.colour = 240;
	else if (front->floorpic != back->floorpic && (TerrainMatters(front->floorpic) || TerrainMatters(back->floorpic)))
		change.colour = 240;
	else if (front->ceilingpic != back->ceilingpic &&
		(TerrainMatters(front->ceilingpic) || TerrainMatters(back->ceilingpic)))
		change.colour = 88;
	else if (FofsCovered(front, back, line) && FofsCovered(back, front, line))
		change.generated = false;
	else
		change = {4, 148, true, result.blocking};
	return change;
}

// The passes' lines, classified once for all the passes asked for.
void DrawWalls(const Canvas &canvas, const std::vector<int32_t> &passes)
{
	std::vector<LineClass> classes(numlines);
	for (std::size_t i = 0; i < numlines; i++)
		classes[i] = Classify(&lines[i]);
	for (int32_t pass : passes)
		for (std::size_t i = 0; i < numlines; i++)
		{
			const line_t *line = &lines[i];
			const LineClass &c = classes[i];
			const auto draw = [&](int32_t colour) {
				DrawLine(canvas, FixedToFloat(line->v1->x), FixedToFloat(line->v1->y), FixedToFloat(line->v2->x),
					FixedToFloat(line->v2->y), colour);
			};
			// This stroke ignores the generated flag, so a blocking line between otherwise
			// matching sectors still appears in the picture. In the order 4, 2, 1 it also covers
			// the colour such a line got in pass 2.
			if (c.blocking && (pass & 1))
				draw(0);
			if ((c.pass & pass) && !(am.minigen && !c.generated))
				draw(c.colour);
		}
}

// The single-trip form for the live view: no list to allocate, but overlaps follow line order
// instead of pass order. A blocking line's class colour is drawn straight over its colour 0.
void DrawWallsOnce(const Canvas &canvas, int32_t passes)
{
	for (std::size_t i = 0; i < numlines; i++)
	{
		const line_t *line = &lines[i];
		const LineClass c = Classify(line);
		const auto draw = [&](int32_t colour) {
			DrawLine(canvas, FixedToFloat(line->v1->x), FixedToFloat(line->v1->y), FixedToFloat(line->v2->x),
				FixedToFloat(line->v2->y), colour);
		};
		if (c.blocking && (passes & 1))
			draw(0);
		if (!(c.pass & passes) || (am.minigen && !c.generated))
			continue;
		draw(c.colour);
	}
}

template <typename F>
void ForEachMobj(F &&visit)
{
	// The list is circular with its head as the sentinel; the null test covers one not set up yet.
	// The next link is read after the visit, so a visitor must not unlink or free the object.
	for (thinker_t *th = thlist[THINK_MOBJ].next; th && th != &thlist[THINK_MOBJ]; th = th->next)
	{
		mobj_t *mo = reinterpret_cast<mobj_t *>(th);
		// Only P_MobjThinker's entries are read as objects; the function test must come before the
		// cast pointer is used.
		if (th->function == P_MobjThinker && !P_MobjWasRemoved(mo))
			visit(mo);
	}
}

// The objects the generator stamps into the picture as triangles; springs are recognised by flag
// instead of by type.
bool MarkedType(const mobj_t *mo)
{
	switch (mo->type)
	{
	case MT_RING:
	case MT_BLUESPHERE:
	case MT_RANDOMITEM:
	case MT_ITEMCAPSULE:
	case MT_WAYPOINT:
	case MT_OVERTIME_CENTER:
	case MT_PAPERITEMSPOT: return true;
	default: return (mo->flags & MF_SPRING) != 0;
	}
}

// Keeps the generator's marks off damaging, slippery or slow ground. If the floor has no terrain
// definition, the ceiling's is judged instead.
bool PlainGround(const sector_t *sector)
{
	if (sector->damagetype || sector->friction < 0xF500 || sector->offroad)
		return false;
	const terraindef_t *terrain = K_GetTerrainForFlatNum(sector->floorpic);
	if (!terrain)
		terrain = K_GetTerrainForFlatNum(sector->ceilingpic);
	return !K_TerrainHasAffect(terrain, false);
}

// The console player's object if there is one, otherwise that of the first player in the game who
// has one; null when nobody does.
const mobj_t *FollowedObject()
{
	if (consoleplayer >= 0 && consoleplayer < MAXPLAYERS && players[consoleplayer].mo)
		return players[consoleplayer].mo;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i] && players[i].mo)
			return players[i].mo;
	return nullptr;
}

// The window's width in map units, so it changes with the scale: 320 pixels at 0.05 show 6400
// units.
double WindowWidth()
{
	return am.canvas.width / am.canvas.scale;
}

double WindowHeight()
{
	return am.canvas.height / am.canvas.scale;
}

// Clamps the centre rather than the window's edges, so up to half a window may show space outside
// the level. The scale must be final first, because it sets how far the corner lies from the
// centre.
void CentreOn(double x, double y)
{
	const Bounds b = LevelBounds();
	x = std::clamp(x, b.minx, b.maxx);
	y = std::clamp(y, b.miny, b.maxy);
	am.canvas.x = x - WindowWidth() / 2;
	am.canvas.y = y - WindowHeight() / 2;
}

void CentreOnFollowed()
{
	if (const mobj_t *mo = FollowedObject())
		CentreOn(FixedToFloat(mo->x), FixedToFloat(mo->y));
}

void SetScale(double scale)
{
	// The centre is taken with the old scale, before the next line changes it; otherwise the zoom
	// would pivot on the lower left corner.
	const double cx = am.canvas.x + WindowWidth() / 2, cy = am.canvas.y + WindowHeight() / 2;
	am.canvas.scale = std::clamp(scale, am.minscale, am.maxscale);
	CentreOn(cx, cy);
}

bool DeveloperMode()
{
	return cht_debug != 0 || M_CheckParm("-debug");
}
} // namespace

// Recomputes the sizes only for a new map or screen size, so reopening on the same level keeps the
// earlier scale. The window then moves to the followed object, or stays where it was if there is
// none.
void AM_Start()
{
	const bool newlevel = am.lastmap != gamemap;
	if (newlevel || am.lastwidth != vid.width || am.lastheight != vid.height)
	{
		am.canvas.width = vid.width;
		am.canvas.height = vid.height;
		am.canvas.pixels = screens[0];
		am.lastwidth = vid.width;
		am.lastheight = vid.height;
		const Bounds b = LevelBounds();
		am.minscale = MinScale(am.canvas, b);
		// At the closest, two map units fill the screen's height.
		am.maxscale = am.canvas.height / 2.0;
		// A new level opens at 10/7 of the fitting scale, showing about 70% of it along the
		// tighter axis. A mere resize keeps the scale.
		if (newlevel)
			am.canvas.scale = std::min(am.minscale * 10 / 7, am.maxscale);
		am.lastmap = gamemap;
	}
	// For a tiny level the fitting scale can exceed the closest one: 1x1 units on 320x200 give 200
	// against 100. The inner max keeps the clamp's limits in order.
	am.canvas.scale = std::clamp(am.canvas.scale, am.minscale, std::max(am.minscale, am.maxscale));
	CentreOnFollowed();
	automapactive = true;
}

void AM_Stop()
{
	automapactive = false;
	// Key releases are ignored while the map is closed, so a zoom or pan key still held here would
	// otherwise carry on at the next opening.
	am.zoom = 1;
	am.panx = am.pany = 0;
}

bool AM_Responder(inputevent_t *ev)
{
	if (!DeveloperMode() || (ev->type != ev_keydown && ev->type != ev_keyup))
		return false;
	const int32_t key = ev->data1;
	const bool down = ev->type == ev_keydown;
	if (!automapactive)
	{
		if (down && key == KEY_TAB && !altdown)
		{
			// The saved window may belong to another level, so each opening starts outside the
			// whole-level view.
			am.big = false;
			AM_Start();
			return true;
		}
		return false;
	}
	constexpr double kZoomOut = 64250.0 / 65536, kZoomIn = 66846.0 / 65536;
	if (!down)
	{
		if (key == KEY_MINUS || key == KEY_EQUALS)
			am.zoom = 1;
		if (!am.follow && (key == KEY_LEFTARROW || key == KEY_RIGHTARROW))
			am.panx = 0;
		if (!am.follow && (key == KEY_UPARROW || key == KEY_DOWNARROW))
			am.pany = 0;
		// Releases are passed on, even those that ended a zoom or pan, so other responders see
		// them too.
		return false;
	}
	// Four pixels a tic whatever the scale; at 0.05 that is 80 map units. The speed is fixed at
	// the key press.
	const double pan = 4 / am.canvas.scale;
	switch (key)
	{
	case KEY_TAB: AM_Stop(); return true;
	case KEY_MINUS: am.zoom = kZoomOut; return true;
	case KEY_EQUALS: am.zoom = kZoomIn; return true;
	case '0':
		am.big = !am.big;
		if (am.big)
		{
			am.savedx = am.canvas.x, am.savedy = am.canvas.y, am.savedscale = am.canvas.scale;
			// The scale is set before CentreOn, which reads it. While follow is on, the next tic
			// centres on the followed object again, at this scale.
			am.canvas.scale = am.minscale;
			CentreOn((LevelBounds().minx + LevelBounds().maxx) / 2, (LevelBounds().miny + LevelBounds().maxy) / 2);
		}
		else
			am.canvas.x = am.savedx, am.canvas.y = am.savedy, am.canvas.scale = am.savedscale;
		return true;
	case 'f': am.follow = !am.follow; return true;
	case 'g': am.grid = !am.grid; return true;
	case KEY_LEFTARROW:
	case KEY_RIGHTARROW:
		if (!am.follow)
			am.panx = key == KEY_LEFTARROW ? -pan : pan;
		return true;
	case KEY_UPARROW:
	case KEY_DOWNARROW:
		if (!am.follow)
			am.pany = key == KEY_DOWNARROW ? -pan : pan;
		return true;
	default: return false;
	}
}

void AM_Ticker()
{
	if (!automapactive)
		return;
	if (!cht_debug)
	{
		AM_Stop();
		return;
	}
	if (dedicated)
		return;
	// Follow comes first, so that zooming pivots on the object's current position.
	if (am.follow)
		CentreOnFollowed();
	// The factor compounds while a key is held: ten tics change the scale about 1.22-fold, until
	// SetScale's limits stop it.
	if (am.zoom != 1)
		SetScale(am.canvas.scale / am.zoom);
	if (am.panx || am.pany)
	{
		// A pan in progress wins over follow, which would otherwise pull the window back on the
		// next tic.
		am.follow = false;
		CentreOn(am.canvas.x + WindowWidth() / 2 + am.panx, am.canvas.y + WindowHeight() / 2 + am.pany);
	}
}

void AM_Drawer()
{
	// A screen whose size no longer matches the canvas is left alone until AM_Start measures
	// again.
	if (!automapactive || !screens[0] || vid.width != am.canvas.width || vid.height != am.canvas.height)
		return;
	const v_hw2d_t *hw = rendermode == render_opengl ? v_hooks.hw_2d : nullptr;
	// Chosen anew on each draw, as the renderer can change; without a hook the lines go into the
	// screen's pixels.
	am.canvas.line = hw ? hw->am_line : nullptr;
	am.canvas.pixels = screens[0];
	if (am.canvas.line)
		V_DrawFill(0, 0, vid.width, vid.height, kBackground | V_NOSCALESTART);
	else
		std::fill(screens[0], screens[0] + static_cast<std::size_t>(vid.width) * vid.height, uint8_t{kBackground});
	if (am.grid)
	{
		const double step = 128, ox = FixedToFloat(bmaporgx), oy = FixedToFloat(bmaporgy);
		const double left = am.canvas.x, bottom = am.canvas.y;
		// Starts at the first grid line on or right of the window's edge, counted from the
		// blockmap's origin. With ox -1000 and left 0, ceil(7.8125) is 8, so x starts at 24.
		for (double x = ox + std::ceil((left - ox) / step) * step; x < left + WindowWidth(); x += step)
			DrawLine(am.canvas, x, bottom, x, bottom + WindowHeight(), kGrid);
		for (double y = oy + std::ceil((bottom - oy) / step) * step; y < bottom + WindowHeight(); y += step)
			DrawLine(am.canvas, left, y, left + WindowWidth(), y, kGrid);
	}
	// Walls go down before the objects, and the players come last, so arrows stay visible on top.
	DrawWallsOnce(am.canvas, 1 | 2 | 4);
	ForEachMobj([](const mobj_t *mo) {
		if (!mo->player)
			DrawShape(am.canvas, kThinTriangle, std::size(kThinTriangle), FixedToFloat(mo->x), FixedToFloat(mo->y),
				mo->angle, kThing);
	});
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		const player_t &p = players[i];
		if (!playeringame[i] || p.spectator || !p.mo)
			continue;
		int32_t colour = kThing;
		// Players without a colour, or without a translation table for it, keep the ordinary thing
		// colour.
		if (p.mo->color)
			if (const uint8_t *map = R_GetTranslationColormap(TC_DEFAULT, p.mo->color, GTC_CACHE))
				colour = map[104];
		DrawShape(am.canvas, kArrow, std::size(kArrow), FixedToFloat(p.mo->x), FixedToFloat(p.mo->y), p.mo->angle,
			colour);
	}
	if (!am.follow)
	{
		const double cx = am.canvas.x + WindowWidth() / 2, cy = am.canvas.y + WindowHeight() / 2;
		// Dividing by the scale keeps the cross's arms at four pixels at any zoom.
		const double d = 4 / am.canvas.scale;
		DrawLine(am.canvas, cx - d, cy, cx + d, cy, kCross);
		DrawLine(am.canvas, cx, cy - d, cx, cy + d, kCross);
	}
}

// Draws on a canvas of its own, so the automap's window is not touched. The multiplier must be
// positive; the command limits it to 1-10.
minimappicture_t AM_MinimapGenerate(int32_t multiplier)
{
	minimappicture_t picture;
	if (automapactive || minimapinfo.minimap_w <= 0 || minimapinfo.minimap_h <= 0)
		return picture;
	picture.width = multiplier * minimapinfo.minimap_w;
	picture.height = multiplier * minimapinfo.minimap_h;
	picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 255);

	Canvas canvas;
	canvas.width = picture.width;
	canvas.height = picture.height;
	canvas.pixels = picture.pixels.data();
	const Bounds bounds = LevelBounds();
	const double minscale = MinScale(canvas, bounds);
	// Five per cent below the fitting scale leaves a margin. For 1000 units across 100 pixels the
	// scale is 0.095 and the window 1052.6 units wide, so the 2.5% offset puts 26.3 units on each
	// side.
	canvas.scale = minscale - minscale / 20;
	canvas.x = bounds.minx - 0.025 * (canvas.width / canvas.scale);
	canvas.y = bounds.miny - 0.025 * (canvas.height / canvas.scale);

	am.minigen = true;
	// Marks are stamped before the lines, so walls stay unbroken where they meet.
	ForEachMobj([&](const mobj_t *mo) {
		if (MarkedType(mo) && mo->subsector && PlainGround(mo->subsector->sector))
			DrawShape(canvas, kThinTriangle, std::size(kThinTriangle), FixedToFloat(mo->x), FixedToFloat(mo->y),
				mo->angle, kBackground);
	});
	// Edges of 3D floors first, walls last, so walls win where lines overlap.
	DrawWalls(canvas, {4, 2, 1});
	am.minigen = false;
	am.lastmap = -1; // the automap works its sizes out again
	return picture;
}

void M_MinimapGenerate()
{
	if (gamestate != GS_LEVEL)
	{
		CONS_Alert(ALERT_ERROR, "You must be in a level to generate a preliminary minimap!\n");
		return;
	}
	if (automapactive)
	{
		CONS_Alert(ALERT_ERROR, "The automap is active! Please deactivate it and try again.\n");
		return;
	}
	int32_t multiplier = 1;
	if (const std::size_t option = COM_CheckPartialParm("-m"))
	{
		if (option + 1 >= COM_Argc())
		{
			CONS_Alert(ALERT_ERROR, "No multiplier follows parameter '%s'.\n", COM_Argv(option));
			return;
		}
		// Text that is not a number reads as 0, which the range check refuses.
		multiplier = std::atoi(COM_Argv(option + 1));
		if (multiplier < 1 || multiplier > 10)
		{
			CONS_Alert(ALERT_ERROR, "Multiplier %d must be within range 1-10.\n", multiplier);
			return;
		}
	}
	const char *mapname = G_BuildMapName(gamemap);
	// The name becomes part of a path, so it is checked before the path is built.
	if (!mapname || !M_IsPlainFileName(mapname))
	{
		CONS_Alert(ALERT_ERROR, "This map's name cannot name a file; no minimap was written.\n");
		return;
	}
	char path[512];
	if (multiplier > 1)
		std::snprintf(path, sizeof path, "%s/%s-MINIMAP-%d.png", yrvohome, mapname, multiplier);
	else
		std::snprintf(path, sizeof path, "%s/%s-MINIMAP.png", yrvohome, mapname);

	const minimappicture_t picture = AM_MinimapGenerate(multiplier);
	uint8_t palette[256 * 3] = {};
	const RGBA_t *source = cv_screenshot_colorprofile.value && pLocalPalette ? pLocalPalette : pMasterPalette;
	// Subpalettes follow one another in blocks of 256 colours: number 2 starts at entry 512. A
	// negative number falls back to the first.
	const int32_t sub = std::max(st_palette, 0);
	for (int32_t i = 0; source && i < 256; i++)
	{
		const RGBA_t &c = source[static_cast<std::size_t>(sub) * 256 + i];
		palette[3 * i] = c.red, palette[3 * i + 1] = c.green, palette[3 * i + 2] = c.blue;
	}
	// An empty picture or a missing hook counts as a failed save, and neither gets as far as the
	// call.
	const bool saved = !picture.pixels.empty() && hud_hooks.save_png &&
		hud_hooks.save_png(path, picture.pixels.data(), picture.width, picture.height, palette);
	if (!saved)
	{
		CONS_Alert(ALERT_ERROR, "Couldn't create %s\n", path);
		return;
	}
	CONS_Printf(
		"%s saved.\nRemember that this is not a complete minimap,\nand must be edited before putting in-game.\n", path);
	if (multiplier > 1)
		CONS_Printf("You should divide its size by %d!\n", multiplier);
}

// Replacing the whole state also forgets the last map, so the next opening measures the level
// afresh.
void AM_Reset()
{
	automapactive = false;
	am = AutomapState{};
}
