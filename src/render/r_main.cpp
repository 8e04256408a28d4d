// The software renderer's view set-up and the shared geometry.

#include "core/calltrace.h"
#include "render/r_main.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "game/d_main.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "playsim/p_maputl.h"
#include "playsim/p_user.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_plane.h"
#include "render/r_sky.h"
#include "render/r_things.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"
#include "core/i_time.h"
#include "core/thread_pool.h"
#include "game/g_build_ticcmd.h"
#include "render/r_bbox.h"
#include "render/r_bsp.h"
#include "render/r_fps.h"
#include "render/r_portal.h"
#include "render/r_segs.h"
#include "resources/p_mapheader.h"
#include "world/p_specials.h"
#include "playsim/p_mobj.h"
#include <vector>

// Builds the projection, angle, slope and light tables for up to four split-screen views, then
// draws a view from them. Setting and zoom changes mostly just raise setsizeneeded;
// R_ExecuteSetViewSize does the rebuild and lowers the flag. R_RenderPlayerView fills the view
// state, walks the map, then draws portal windows, planes and masked parts in that order. The view
// globals such as viewx and viewangle are shared and are overwritten by portal passes, so each
// pass records its own eye for the masked drawing. A rolled view needs R_CheckViewMorph before it
// is drawn and R_ApplyViewMorph afterwards.
void R_SetViewSize()
{
	setsizeneeded = true;
}

static void Fov_OnChange()
{
	R_CheckFOV();
}

void R_InstallCvarHandlers()
{
	CV_SetChangeHandler(cv_showhud, R_SetViewSize);
	CV_SetChangeHandler(cv_fov, Fov_OnChange);
}

binangle_t R_PointToAngle(fixed16_t x, fixed16_t y)
{
	return R_PointToAngle2(viewx, viewy, x, y);
}

binangle_t R_PointToAngle64(int64_t x, int64_t y)
{
	return R_DeltaToAngle64(x - viewx, y - viewy);
}

// The search goes by displayplayers, so a player shown in two views gets the camera of the
// lower-numbered one. An empty slot, with a number outside 0 to MAXPLAYERS - 1, is skipped before
// it can index players.
binangle_t R_PointToAnglePlayer(const player_t *player, fixed16_t x, fixed16_t y)
{
	for (int32_t view = 0; view <= r_splitscreen && view < NUMLOCALVIEWS; view++)
	{
		const int32_t shown = displayplayers[view];
		if (shown >= 0 && shown < MAXPLAYERS && &players[shown] == player)
			return R_PointToAngle2(camera[view].x, camera[view].y, x, y);
	}
	return R_PointToAngle2(viewx, viewy, x, y);
}

fixed16_t R_PointToDist(fixed16_t x, fixed16_t y)
{
	return R_PointToDist2(viewx, viewy, x, y);
}

subsector_t *R_PointInSubsectorOrNull(fixed16_t x, fixed16_t y)
{
	subsector_t *sub = R_PointInSubsector(x, y);
	// Without nodes there is no partition to test against, so the one result is returned
	// unchecked.
	if (numnodes == 0)
		return sub;
	for (uint16_t i = 0; i < sub->numlines; i++)
	{
		const std::size_t index = static_cast<std::size_t>(sub->firstline) + i;
		if (index >= numsegs)
			break;
		const seg_t *seg = &segs[index];
		// Minisegs and segs without a linedef have no map line to take a side of, so they cannot
		// rule the point out.
		if (seg->minisegment || !seg->linedef)
			continue;
		// The test uses the whole map line rather than the seg, and one line with the point on its
		// other side is enough to reject it.
		if (P_PointOnLineSide(x, y, seg->linedef) != seg->side)
			return nullptr;
	}
	return sub;
}

// Divides the projected height by the distance along the ray, both as sines of angles measured
// from the view direction and from the wall's normal. R_ScaleFromGlobalAngle therefore needs
// viewangle, rw_normalangle and rw_distance set for the current wall first.
fixed16_t R_ScaleFromGlobalAngle(binangle_t visangle)
{
	const binangle_t anglea = ANGLE_90 + (visangle - viewangle);
	const binangle_t angleb = ANGLE_90 + (visangle - rw_normalangle);
	const fixed16_t num = FixedMul(projectiony[viewssnum & 3], finesine[angleb >> ANGLETOFINESHIFT]);
	const fixed16_t den = FixedMul(rw_distance, finesine[anglea >> ANGLETOFINESHIFT]);
	constexpr fixed16_t kMaxScale = 64 * FRACUNIT;
	// Catches quotients too large for 16.16 before FixedDiv runs. With num at 160.0, num >>
	// FRACBITS is 160, so a den of 160 raw units or less goes straight to the 64.0 limit.
	if (den <= (num >> FRACBITS))
		return kMaxScale;
	return std::clamp(FixedDiv(num, den), fixed16_t{256}, kMaxScale);
}

bool R_DoCulling(const line_t *cullheight, const line_t *viewcullheight, fixed16_t vz, fixed16_t bottomh,
	fixed16_t toph)
{
	if (!cullheight)
		return false;
	const fixed16_t plane = cullheight->frontsector->floorheight;
	// Group culling applies only while the view stands behind the same line's sector.
	if (cullheight->args[1] && (!viewcullheight || viewcullheight->frontsector != cullheight->frontsector))
		return false;
	// Hides only what lies wholly on the other side of the plane from the eye. With the plane at
	// 128 and the eye at 200, a thing from 0 to 64 is hidden while one from 100 to 150 stays. An
	// eye exactly at 128 counts as below.
	return (vz > plane && toph < plane) || (bottomh > plane && vz <= plane);
}

// Takes the bounding box of three points, the eye and the ends of the two edge rays at drawdist,
// and turns it into blockmap cells. It reads clipangle, so the view tables must have been built.
void R_GetRenderBlockMapDimensions(fixed16_t drawdist, int32_t *xl, int32_t *xh, int32_t *yl, int32_t *yh)
{
	const binangle_t half = clipangle[viewssnum & 3];
	const binangle_t a1 = viewangle - half;
	const binangle_t a2 = viewangle + half;
	const fixed16_t x1 = FixedWrapAdd(viewx, FixedMul(drawdist, finecosine[a1 >> ANGLETOFINESHIFT]));
	const fixed16_t y1 = FixedWrapAdd(viewy, FixedMul(drawdist, finesine[a1 >> ANGLETOFINESHIFT]));
	const fixed16_t x2 = FixedWrapAdd(viewx, FixedMul(drawdist, finecosine[a2 >> ANGLETOFINESHIFT]));
	const fixed16_t y2 = FixedWrapAdd(viewy, FixedMul(drawdist, finesine[a2 >> ANGLETOFINESHIFT]));
	// A corner before the origin wraps to a huge cell, caught below.
	const auto cell = [](fixed16_t v, fixed16_t origin) {
		// The extra 7 bits make cells of 128 map units. A point one unit before the origin becomes
		// 0xFFFF0000, which shifts down to cell 511 instead of a negative number.
		return static_cast<int32_t>(static_cast<uint32_t>(FixedWrapSub(v, origin)) >> (FRACBITS + 7));
	};
	*xl = cell(std::min({x1, x2, viewx}), bmaporgx);
	*xh = cell(std::max({x1, x2, viewx}), bmaporgx);
	*yl = cell(std::min({y1, y2, viewy}), bmaporgy);
	*yh = cell(std::max({y1, y2, viewy}), bmaporgy);
	if (*xh >= bmapwidth)
		*xh = bmapwidth - 1;
	if (*yh >= bmapheight)
		*yh = bmapheight - 1;
	// A low edge that wrapped now exceeds the clamped high edge, so it is moved to cell 0. On a
	// map 100 cells wide, 511 is above 99 and becomes 0.
	if (*xl > *xh)
		*xl = 0;
	if (*yl > *yh)
		*yl = 0;
}

fixed16_t R_FOV(int32_t view)
{
	if (gamestate == GS_TITLESCREEN || gamestate == GS_CEREMONY)
		return 90 * FRACUNIT;
	return cv_fov[view & 3].value;
}

fixed16_t R_PlayerFOV(int32_t view, const player_t *player)
{
	// Scripts set the extra degrees freely: the sum stays a field a view can have.
	const int64_t fov = int64_t{R_FOV(view)} + (player ? player->fovadd : 0);
	return static_cast<fixed16_t>(std::clamp<int64_t>(fov, 1 * FRACUNIT, 179 * FRACUNIT));
}

void R_CheckFOV()
{
	// One differing view is enough, because the flag makes R_ExecuteSetViewSize rebuild all live
	// views. g_fovcache is refreshed there, so the same difference is not reported again.
	for (int32_t view = 0; view <= r_splitscreen && view < 4; view++)
		if (g_fovcache[view] != R_FOV(view))
		{
			setsizeneeded = true;
			return;
		}
}

bool setsizeneeded = false;
int32_t viewwidth, viewheight;
int32_t centerx, centery;
fixed16_t centerxfrac, centeryfrac;
fixed16_t fovtan[4];
uint8_t viewssnum;

fixed16_t viewx, viewy, viewz;
binangle_t viewangle, aimingangle, viewroll;
fixed16_t viewsin, viewcos;
player_t *viewplayer;
sector_t *viewsector;
mobj_t *r_viewmobj;
binangle_t rw_normalangle;
fixed16_t rw_distance;

int32_t scaledviewwidth;
fixed16_t g_fovcache[4];
fixed16_t projection[4], projectiony[4];
float focallengthf[4];
int32_t viewangletox[4][VIEWANGLES];
binangle_t xtoviewangle[4][MAXVIEWWIDTH + 1];
binangle_t clipangle[4], doubleclipangle[4];
fixed16_t yslopetab[4][YSLOPETABSIZE];
fixed16_t skyscale[4];
fixed16_t *yslope;
int16_t screenheightarray[MAXVIEWWIDTH];
uint8_t *scalelight[LIGHTLEVELS][MAXLIGHTSCALE];
uint8_t *zlight[LIGHTLEVELS][MAXLIGHTZ];
int32_t framecount;

namespace
{

// The light map of a level, clamped to the 32 maps.
uint8_t *LightMap(int32_t level)
{
	// Each map is 256 bytes, one per palette colour. The clamp lets callers pass levels below 0 or
	// above 31, which the light formulas regularly produce.
	return colormaps + std::clamp(level, 0, LIGHTLEVELS - 1) * 256;
}

// Fills zlight with pointers into colormaps, so it must run again if that memory moves.
void BuildZLight()
{
	for (int32_t i = 0; i < LIGHTLEVELS; i++)
	{
		const int32_t start = (LIGHTLEVELS - 1 - i) * 2;
		for (int32_t j = 0; j < MAXLIGHTZ; j++)
		{
			// Each distance step is 16 map units, as (j + 1) << 20 is 16.0 times j + 1. For i = 16
			// and j = 7, start is 30, scale >> 12 is 20, and half of that gives map 20. Nearer
			// steps subtract more and so pick a lower map.
			const fixed16_t scale = FixedDiv2(160 * FRACUNIT, (j + 1) << 20);
			zlight[i][j] = LightMap(start - (scale >> 12) / 2);
		}
	}
}

// Divides by viewwidth, so the caller checks that it is above zero. The ratio makes up for
// narrower views, whose walls have smaller scales: for i = 16 and j = 10, a full-width view picks
// map 30 - 5 = 25 and a half-width one 30 - 10 = 20.
void BuildScaleLight(int32_t screenwidth)
{
	std::memset(scalelight, 0xFF, sizeof scalelight);
	for (int32_t i = 0; i < LIGHTLEVELS; i++)
	{
		const int32_t start = (LIGHTLEVELS - 1 - i) * 2;
		for (int32_t j = 0; j < MAXLIGHTSCALE; j++)
			scalelight[i][j] = LightMap(start - (j * screenwidth / viewwidth) / 2);
	}
}

// The column of each fine angle in front of the view, -1 and viewwidth + 1
// marking angles beyond the left and right edges.
void BuildViewAngleToX(int32_t view, fixed16_t focal)
{
	const fixed16_t tan = fovtan[view];
	for (int32_t j = 0; j < VIEWANGLES; j++)
	{
		const fixed16_t t = finetangent[j];
		int32_t column;
		// Angles this far outside the field of view get their marker at once, which keeps the
		// steep tangents near 90 degrees out of the multiplication below.
		if (t > 2 * tan)
			column = -1;
		else if (t < -2 * tan)
			column = viewwidth + 1;
		else
		{
			// Positive tangents lie left of the centre. With the centre at 160.0 and a focal
			// length of 160.0, a tangent of 0.5 gives column 80 and -0.5 gives 240. Adding
			// FRACUNIT - 1 rounds up, and results beyond either edge are held at the marker
			// values.
			const fixed16_t d = FixedWrapSub(centerxfrac, FixedMul(t, focal));
			column = d < -(FRACUNIT * 2 - 1) ? -1
											 : std::min((FixedWrapAdd(d, FRACUNIT - 1)) >> FRACBITS, viewwidth + 1);
		}
		viewangletox[view][j] = column;
	}
}

// The angle of each column: the first fine angle that lands on or left of it.
// The columns fall as the angle grows, so one pass from the right edge finds them all.
void BuildXToViewAngle(int32_t view)
{
	// j is not reset between columns, since a column further left can only be reached at the same
	// or a later angle. The bound on j keeps the search inside the table when no angle reaches the
	// column.
	int32_t j = 0;
	for (int32_t x = viewwidth; x >= 0; x--)
	{
		while (j < VIEWANGLES - 1 && viewangletox[view][j] > x)
			j++;
		xtoviewangle[view][x] = (static_cast<binangle_t>(j) << ANGLETOFINESHIFT) - ANGLE_90;
	}
	// The markers have done their work once the search is over, so they are folded onto the edge
	// columns. Doing this earlier would make angles outside the view look like hits on the edges.
	for (int32_t &column : viewangletox[view])
		if (column == -1)
			column = 0;
		else if (column == viewwidth + 1)
			column = viewwidth;
	// Column 0 is the left edge, so its angle is half the horizontal field of view: about 45
	// degrees for a 90 degree view.
	clipangle[view] = xtoviewangle[view][0];
	doubleclipangle[view] = clipangle[view] * 2;
}

// Fills 16 view heights of rows with the horizon at row 8 * viewheight, so that a window of rows
// can be taken above or below it. Each factor is the projection distance over the row's distance
// from the horizon: with centerx 160 and a tangent of 1.0, ten rows away gives 16.0.
void BuildYSlope(int32_t view)
{
	const fixed16_t tan = fovtan[view];
	for (int32_t k = 0; k < 16 * viewheight; k++)
	{
		const fixed16_t dy = (k - 8 * viewheight) << FRACBITS;
		yslopetab[view][k] = FixedDiv(centerxfrac, FixedMul(std::abs(dy), tan));
	}
}

// Derives one view's tables from its field of view. The centre and size globals must already be
// set, and the column table must come before the angle table that searches it.
void SetupViewProjection(int32_t view, int32_t views)
{
	const fixed16_t fov = R_FOV(view);
	g_fovcache[view] = fov;
	const binangle_t half = FixedAngle(fov / 2);
	// finetangent starts at -90 degrees, hence the added quarter turn. A half angle of 45 degrees
	// lands on index 3072, where the tangent is about 1.0.
	const fixed16_t t = finetangent[((half + ANGLE_90) >> ANGLETOFINESHIFT) & (VIEWANGLES - 1)];
	// A rolled view is drawn wider by its zoom, so that the rotation has picture to fill the
	// corners with. A change of zoom therefore needs a table rebuild.
	fovtan[view] = FixedMul(t, viewmorph[view].zoom);
	// Two stacked full-width views see wider.
	if (views == 2)
		fovtan[view] = static_cast<int32_t>(static_cast<uint32_t>(fovtan[view]) * 17u) / 10;
	projection[view] = projectiony[view] = FixedDiv(centerxfrac, fovtan[view]);
	const fixed16_t focal = FixedDiv(projection[view], finetangent[FINEANGLES / 4 + FINEANGLES / 8]);
	focallengthf[view] = static_cast<float>(focal) / 65536.0f;
	BuildViewAngleToX(view, focal);
	BuildXToViewAngle(view);
	if (rendermode == render_soft && viewheight > 0)
		BuildYSlope(view);
}

} // namespace

void R_ExecuteSetViewSize()
{
	// Lowered before the early return, so a build without a renderer does not keep asking for the
	// rebuild.
	setsizeneeded = false;
	if (rendermode == render_none)
		return;
	// The tables hold views up to 1920 x 1200.
	const int32_t width = std::min(vid.width, MAXVIEWWIDTH);
	const int32_t height = std::min(vid.height, MAXVIEWHEIGHT);
	const int32_t views = r_splitscreen + 1;
	// Two views are stacked at full width; three or four take a quarter of the screen each. A 1280
	// x 800 screen gives 1280 x 400 for two views and 640 x 400 for four.
	viewwidth = views > 2 ? width >> 1 : width;
	viewheight = views > 1 ? height >> 1 : height;
	scaledviewwidth = viewwidth;
	centerx = viewwidth / 2;
	centery = viewheight / 2;
	centerxfrac = centerx << FRACBITS;
	centeryfrac = centery << FRACBITS;
	for (int32_t view = 0; view < views && view < 4; view++)
		SetupViewProjection(view, views);
	R_InitViewBuffer(viewwidth, viewheight);
	std::fill_n(screenheightarray, viewwidth, static_cast<int16_t>(viewheight));
	R_SetSkyScale();
	// Before the colour maps are loaded there is nothing for scalelight to point into, and a zero
	// view width would be divided by.
	if (colormaps && viewwidth > 0)
		BuildScaleLight(width);
	if (rendermode == render_opengl && v_hooks.hw_set_view_size)
		v_hooks.hw_set_view_size();
}

void R_RegisterEngineStuff()
{
	static bool registered = false;
	if (registered)
		return;
	registered = true;
	if (!dedicated)
		COM_AddDebugCommand("debugrender_highlight", Command_Debugrender_highlight);
}

void R_Init()
{
	CONS_Printf("R_InitColormaps()...\n");
	// The colour maps come first because BuildZLight stores pointers into them.
	R_InitColormaps();
	R_InitViewBorder();
	// The scale lights and projections are left to R_ExecuteSetViewSize, which this flag requests.
	setsizeneeded = true;
	R_InitPlanes();
	BuildZLight();
	R_InitDrawNodes();
	framecount = 0;
}

// Rebuilds the view tables immediately rather than through setsizeneeded. During demo playback it
// only reassigns the shown players; otherwise it adds or removes local players.
void SplitScreen_OnChange()
{
	r_splitscreen = std::min<uint8_t>(splitscreen, 3);
	R_ExecuteSetViewSize();
	if (demo.playback)
	{
		// The extra views show the first other players in slot order.
		displayplayers[1] = displayplayers[2] = displayplayers[3] = consoleplayer;
		int32_t next = 1;
		for (int32_t i = 0; i < MAXPLAYERS && next < 4; i++)
			if (playeringame[i] && i != consoleplayer)
				displayplayers[next++] = i;
		return;
	}
	for (int32_t local = 1; local < 4; local++)
		if (local <= splitscreen)
			CL_AddSplitscreenPlayer();
		else
			CL_RemoveSplitscreenPlayer(static_cast<uint8_t>(displayplayers[local]));
	// In an offline game the multiplayer flag simply follows whether the screen is split; a net
	// game keeps its own value.
	if (server && !netgame)
		multiplayer = splitscreen != 0;
}

void R_ResetViewTables()
{
	setsizeneeded = false;
	viewwidth = viewheight = scaledviewwidth = 0;
	centerx = centery = centerxfrac = centeryfrac = 0;
	viewssnum = 0;
	viewx = viewy = viewz = 0;
	viewangle = aimingangle = viewroll = 0;
	viewsin = viewcos = 0;
	viewplayer = nullptr;
	viewsector = nullptr;
	r_viewmobj = nullptr;
	rw_normalangle = 0;
	rw_distance = 0;
	std::fill(std::begin(g_fovcache), std::end(g_fovcache), 0);
	std::fill(std::begin(fovtan), std::end(fovtan), 0);
	std::fill(std::begin(projection), std::end(projection), 0);
	std::fill(std::begin(projectiony), std::end(projectiony), 0);
	std::fill(std::begin(clipangle), std::end(clipangle), 0);
	std::fill(std::begin(doubleclipangle), std::end(doubleclipangle), 0);
	std::fill(std::begin(skyscale), std::end(skyscale), 0);
	yslope = nullptr;
	framecount = 0;
	// The remap buffer and its size are kept for reuse. With rollfine back at 0, a later rolled
	// view no longer matches the record and is rebuilt.
	for (viewmorph_t &morph : viewmorph)
	{
		morph.rollfine = 0;
		morph.zoom = FRACUNIT;
		morph.clipx = 0;
		morph.active = false;
	}
	std::fill(std::begin(focallengthf), std::end(focallengthf), 0.0f);
	std::memset(viewangletox, 0, sizeof viewangletox);
	std::memset(xtoviewangle, 0, sizeof xtoviewangle);
	std::memset(yslopetab, 0, sizeof yslopetab);
	std::fill(std::begin(screenheightarray), std::end(screenheightarray), 0);
	// Both point into the light tables, which a reset of the colour tables frees.
	std::memset(scalelight, 0, sizeof scalelight);
	std::memset(zlight, 0, sizeof zlight);
	ps_numbspcalls = ps_numpolyobjects = ps_numdrawnodes = 0;
	ps_bsptime = ps_sw_spritecliptime = ps_sw_portaltime = ps_sw_planetime = ps_sw_maskedtime = 0;
}

// ---------------------------------------------------------------- view roll

viewmorph_t viewmorph[4];

namespace
{

// The size of one view, from the screen size and the number of views.
void ViewSize(int32_t *w, int32_t *h)
{
	*w = std::min(vid.width, MAXVIEWWIDTH);
	*h = std::min(vid.height, MAXVIEWHEIGHT);
	// These splits must match those in R_ExecuteSetViewSize, since the remap is built for this
	// size and applied to pictures drawn at that one.
	if (r_splitscreen >= 1)
		*h /= 2;
	if (r_splitscreen >= 2)
		*w /= 2;
}

// Marks the rows of the upright picture that the rotated one uses, along the
// top and left edges and their point reflections.
void ClipColumn(viewmorph_t &morph, int32_t w, int32_t h, int16_t xi, int16_t yi)
{
	// Widens the column's range to include the row. Columns outside the view are dropped because x
	// indexes the clip arrays.
	const auto mark = [&](int32_t x, int32_t y) {
		if (x < 0 || x >= w)
			return;
		morph.topclip[x] = static_cast<int16_t>(std::min<int32_t>(morph.topclip[x], y));
		morph.bottomclip[x] = static_cast<int16_t>(std::max<int32_t>(morph.bottomclip[x], y));
	};
	mark(xi, yi);
	mark(w - 1 - xi, h - 1 - yi);
}

// Walks the top and left edges of the rotated view in upright picture coordinates; the reflection
// in ClipColumn supplies the other two edges. c and s arrive already divided by the zoom.
void BuildClip(viewmorph_t &morph, int32_t w, int32_t h, float c, float s, float hw, float hh)
{
	// Each column starts as an empty range, top at h and bottom at -1, so a column that no edge
	// touches stays closed to drawing.
	std::fill_n(morph.topclip, w, static_cast<int16_t>(h));
	std::fill_n(morph.bottomclip, w, int16_t{-1});
	const float startx = -(c * hw - s * hh);
	const float starty = -(c * hh + s * hw);
	float px = startx, py = starty;
	for (int32_t i = 0; i < w; i++)
	{
		ClipColumn(morph, w, h, static_cast<int16_t>(px + hw), static_cast<int16_t>(py + hh - 1.0f));
		px += c;
		py += s;
	}
	px = startx;
	py = starty;
	// The left edge runs at a right angle to the top one, so its step is the top edge's step
	// turned by 90 degrees.
	for (int32_t i = 0; i < h; i++)
	{
		ClipColumn(morph, w, h, static_cast<int16_t>(px + hw), static_cast<int16_t>(py + hh));
		px -= s;
		py += c;
	}
}

// The source offset of each pixel of the view, from its top-left corner in a
// screen of row length W. The lower half reflects the upper half through the
// centre; an odd height's middle row is filled like the upper rows. Offsets
// stay inside the view's rectangle.
void BuildRemap(viewmorph_t &morph, int32_t w, int32_t h, float c, float s, float hw, float hh)
{
	const int32_t W = vid.width;
	// The offset of the view's last pixel. Subtracting a source from it reflects that source
	// through the centre: with w = 4, h = 2 and W = 10, E is 13, and source 1 (row 0, column 1)
	// becomes 12 (row 1, column 2).
	const int32_t E = (h - 1) * W + (w - 1);
	const auto offset = [&](float x, float y) {
		const int32_t xi = std::clamp(static_cast<int32_t>(x), 0, w - 1);
		const int32_t yi = std::clamp(static_cast<int32_t>(y), 0, h - 1);
		return yi * W + xi;
	};
	float rowx = hw - (c * hw - s * hh);
	float rowy = hh - (c * hh + s * hw);
	const int32_t upper = (h + 1) / 2;
	for (int32_t y0 = 0; y0 < upper; y0++)
	{
		float x = rowx, y = rowy;
		const bool mirrored = y0 < h / 2;
		for (int32_t x0 = 0; x0 < w; x0++)
		{
			const int32_t source = offset(x, y);
			// Destinations are packed at w per row while sources use the screen's row length W, so
			// the two offsets are not interchangeable.
			const int32_t index = y0 * w + x0;
			morph.remap[index] = source;
			if (mirrored)
				morph.remap[w * h - 1 - index] = E - source;
			x += c;
			y += s;
		}
		rowx -= s;
		rowy += c;
	}
}

void SetZoom(viewmorph_t &morph, fixed16_t zoom)
{
	// An unchanged zoom must not raise the flag, or a steady roll would rebuild the tables again
	// and again.
	if (morph.zoom == zoom)
		return;
	morph.zoom = zoom;
	setsizeneeded = true;
}

} // namespace

binangle_t R_ViewRollAngle(const player_t *player, int32_t view)
{
	if (gamestate != GS_LEVEL || !player)
		return 0;
	binangle_t roll = player->viewrollangle;
	// Only the tilt is held back for spectators and the free camera; viewrollangle applies to them
	// too. The sum wraps at a full turn, as angles do.
	if (cv_tilting.value && !player->spectator && !camera[view & 3].freecam)
		roll += player->tilt;
	return roll;
}

void R_CheckViewMorph(int32_t view)
{
	viewmorph_t &morph = viewmorph[view & 3];
	int32_t w, h;
	ViewSize(&w, &h);
	// Rounds the roll to the nearest multiple of 4 fine angles, about 0.18 degrees, so tiny
	// changes cause no rebuild. A fine angle of 5 becomes 4, 6 becomes 8, and 8190 wraps round to
	// 0, which is upright.
	const uint32_t rollfine = ((viewroll >> ANGLETOFINESHIFT) + 2) & 0x1FFC;
	if (rollfine == morph.rollfine && morph.remapsize == w * h)
		return;
	morph.rollfine = rollfine;
	if (rollfine == 0)
	{
		morph.active = false;
		morph.clipx = 0;
		SetZoom(morph, FRACUNIT);
		return;
	}
	if (morph.remapsize != w * h)
	{
		delete[] morph.remap;
		morph.remap = new int32_t[static_cast<std::size_t>(w) * h];
		morph.remapsize = w * h;
	}
	float c = static_cast<float>(finecosine[rollfine]) / 65536.0f;
	float s = static_cast<float>(finesine[rollfine]) / 65536.0f;
	const float fw = static_cast<float>(w), fh = static_cast<float>(h);
	// a and b are how much wider and taller the upright picture must be to contain the rotated
	// view. For 320 x 200 at a quarter turn they are about 0.625 and 1.6, so the larger is taken,
	// and rounding up makes the zoom nearly 1.75.
	const float a = (std::abs(c) * fw + fh * std::abs(s)) / fw;
	const float b = (std::abs(c) * fh + fw * std::abs(s)) / fh;
	const int32_t z = static_cast<int32_t>(std::max(a, b) * 65536.0f);
	// Rounded up to the next multiple of 0x4000, minus one, so small roll changes keep the zoom.
	SetZoom(morph, z >= FRACUNIT ? (z | 0x3FFF) : FRACUNIT);
	const float zoom = static_cast<float>(morph.zoom) / 65536.0f;
	// Uses the rounded zoom, the same value the projection is built with, so that picture and
	// rotation agree in scale.
	c /= zoom;
	s /= zoom;
	const float hw = static_cast<float>(w / 2), hh = static_cast<float>(h / 2);
	// The columns at each side that the rotation does not reach. In the 320 x 200 quarter turn the
	// half width needed is about 57 of 160, leaving 102 whole columns to skip.
	morph.clipx = static_cast<int32_t>(hw - (std::abs(c) * hw + std::abs(s) * hh));
	BuildClip(morph, w, h, c, s, hw, hh);
	if (h > 1 && w > 0)
		BuildRemap(morph, w, h, c, s, hw, hh);
	morph.active = true;
}

void R_ApplyViewMorph(int32_t view)
{
	const viewmorph_t &morph = viewmorph[view & 3];
	if (!morph.active || !morph.remap || !screens[0] || !screens[4])
		return;
	int32_t w, h;
	ViewSize(&w, &h);
	if (morph.remapsize != w * h)
		return; // built for another size: the next check rebuilds it
	const int32_t W = vid.width;
	uint8_t *start = screens[0];
	if (r_splitscreen == 1 && view == 1)
		start += static_cast<std::ptrdiff_t>(h) * W;
	else if (r_splitscreen >= 2)
	{
		// Bit 0 of the view number selects the right half and bit 1 the lower half, so view 3
		// starts at w + h * W.
		if (view & 1)
			start += w;
		if (view & 2)
			start += static_cast<std::ptrdiff_t>(h) * W;
	}
	uint8_t *work = screens[4];
	const int32_t *remap = morph.remap;
	const int32_t count = w * h;
	// The rotated picture is gathered in screen 4 first, because writing in place would overwrite
	// pixels that later entries still read. The blit then goes from rows of w to rows of W.
	for (int32_t p = 0; p < count; p++)
		work[p] = start[remap[p]];
	VID_BlitLinearScreen(work, start, static_cast<std::size_t>(w), static_cast<std::size_t>(h),
		static_cast<std::size_t>(w), static_cast<std::size_t>(W));
}

// The forced cases, a missing player included, are decided before the local setting is looked at.
// A living player who is not local to this machine gives false.
bool R_ViewpointHasChasecam(const player_t *player)
{
	if (!player || player->playerstate == PST_DEAD || gamestate == GS_TITLESCREEN || player->spectator)
		return true;
	for (int32_t i = 0; i <= splitscreen && i < 4; i++)
	{
		const int32_t shown = g_localplayers[i];
		if (shown >= 0 && shown < MAXPLAYERS && &players[shown] == player)
			return cv_chasecam[i].value != 0;
	}
	return false;
}

// The skybox argument is ignored, so a player's main view and skybox view get the same answer.
bool R_IsViewpointThirdPerson(const player_t *player, bool)
{
	return R_ViewpointHasChasecam(player);
}

// ---------------------------------------------------------------- frame set-up

int32_t ps_numbspcalls, ps_numpolyobjects, ps_numdrawnodes;
uint64_t ps_bsptime, ps_sw_spritecliptime, ps_sw_portaltime, ps_sw_planetime, ps_sw_maskedtime;

namespace
{

player_t *ViewPlayer(int32_t view)
{
	const int32_t shown = displayplayers[view & 3];
	return shown >= 0 && shown < MAXPLAYERS ? &players[shown] : &players[0];
}

// The view's angle and pitch by the first rule that applies.
void BaseAngles(const player_t *player, const camera_t &cam, int32_t view, binangle_t *angle, binangle_t *aim)
{
	if (player->awayviewtics && player->awayviewmobj)
	{
		*aim = player->awayviewmobj->pitch;
		*angle = player->awayviewmobj->angle;
	}
	else if (cam.chase && player->mo)
	{
		*aim = cam.aiming;
		*angle = cam.angle;
	}
	else if ((demo.playback || player->playerstate == PST_DEAD) && player->mo)
	{
		*aim = 0;
		*angle = player->mo->angle;
	}
	else
	{
		*aim = static_cast<binangle_t>(localaiming[view & 3]);
		*angle = localangle[view & 3];
	}
}

// Unlike R_ViewpointHasChasecam, this does not turn the camera on for a dead player or the title
// screen.
bool ChaseWanted(const player_t *player, int32_t view)
{
	return cv_chasecam[view & 3].value || player->spectator;
}

// Finishes the state that newview points to, so the view context must be selected and the position
// filled in first. Both normal and skybox contexts come here, hence the masks that reduce 4-7 to
// views 0-3.
void SetupCommonFrame(player_t *player, subsector_t *sub)
{
	newview->player = player;
	const vector3_t position{newview->x, newview->y, newview->z};
	vector3_t offset{0, 0, 0};
	P_DoQuakeOffset(static_cast<uint8_t>(viewcontext & 3), &position, &offset);
	newview->x += offset.x;
	newview->y += offset.y;
	newview->z += offset.z;
	newview->roll = R_ViewRollAngle(player, viewcontext & 3);
	// The search runs after the quake offset and only when the caller had no subsector; one that
	// was passed in is kept even if the quake moved the eye.
	if (!sub && numsubsectors)
		sub = R_PointInSubsector(newview->x, newview->y);
	newview->sector = sub ? sub->sector : nullptr;
	R_InterpolateView(rendertimefrac_unpaused);
}

// The camera's position as the skybox sees it.
vector3_t SkyboxCameraPosition(const player_t *player, const camera_t &cam, int32_t view)
{
	vector3_t p{0, 0, 0};
	if (player->awayviewtics && player->awayviewmobj)
		p = {player->awayviewmobj->x, player->awayviewmobj->y, player->awayviewmobj->z};
	else if (cam.chase)
		p = {cam.x, cam.y, cam.z};
	else if (player->mo)
		p = {player->mo->x, player->mo->y, player->viewz};
	P_DoQuakeOffset(static_cast<uint8_t>(view), &p, &p);
	return p;
}

// A positive k shrinks the camera's offset from the centre and a negative one enlarges it. An
// offset of 800 gives 50 for k = 16 and 1600 for k = -2; zero gives no movement.
fixed16_t SkyboxShift(fixed16_t camera, fixed16_t centre, int16_t k)
{
	if (k > 0)
		return (camera - centre) / k;
	if (k < 0)
		return (centre - camera) * k;
	return 0;
}

} // namespace

void R_SetupFrame(int32_t view)
{
	view &= 3;
	player_t *player = ViewPlayer(view);
	camera_t &cam = camera[view];
	// Has to come before any write through newview, which would otherwise land in another view's
	// state.
	R_SetViewContext(static_cast<uint8_t>(view));
	const bool chase = ChaseWanted(player, view);
	// The camera is reset only at the moment it is switched on, so it keeps its own position from
	// then on. The flag is settled here because BaseAngles reads it.
	if (chase && !cam.chase)
	{
		P_ResetCamera(player, &cam);
		cam.chase = true;
	}
	else if (!chase)
		cam.chase = false;
	newview->sky = false;
	BaseAngles(player, cam, view, &newview->angle, &newview->aim);

	subsector_t *sub = nullptr;
	if (player->awayviewtics && player->awayviewmobj)
	{
		const mobj_t *mo = player->awayviewmobj;
		r_viewmobj = player->awayviewmobj;
		newview->x = mo->x;
		newview->y = mo->y;
		newview->z = mo->z;
		sub = mo->subsector;
	}
	else if (!chase && player->mo)
	{
		r_viewmobj = player->mo;
		newview->x = player->mo->x;
		newview->y = player->mo->y;
		newview->z = player->viewz;
		sub = player->mo->subsector;
	}
	else
	{
		// Reached with the chase camera on or when the player has no object. With no view object,
		// the player's own sprite is not left out.
		r_viewmobj = nullptr;
		newview->x = cam.x;
		newview->y = cam.y;
		newview->z = cam.z;
		sub = cam.subsector;
	}
	SetupCommonFrame(player, sub);
}

void R_SkyboxFrame(int32_t view)
{
	view &= 3;
	player_t *player = ViewPlayer(view);
	camera_t &cam = camera[view];
	// Skybox states sit in contexts 4-7, four above the view they belong to.
	R_SetViewContext(static_cast<uint8_t>(view + 4));
	newview->sky = true;
	const mobj_t *viewpoint = player->skyboxviewpoint;
	r_viewmobj = player->skyboxviewpoint;
	if (!viewpoint)
		return;
	binangle_t base = 0, aim = 0;
	BaseAngles(player, cam, view, &base, &aim);
	newview->aim = aim;
	// The player's angle is added to the viewpoint's, so turning the viewpoint object turns the
	// whole sky.
	newview->angle = viewpoint->angle + base;
	newview->x = viewpoint->x;
	newview->y = viewpoint->y;
	newview->z = viewpoint->z;
	const mapheader_t *header = gamemap >= 1 && gamemap <= nummapheaders ? mapheaderinfo[gamemap - 1] : nullptr;
	if (header)
	{
		const vector3_t p = SkyboxCameraPosition(player, cam, view);
		if (const mobj_t *centre = player->skyboxcenterpoint)
		{
			const fixed16_t dx = SkyboxShift(p.x, centre->x, header->skybox_scalex);
			const fixed16_t dy = SkyboxShift(p.y, centre->y, header->skybox_scaley);
			// Turns the shift into the viewpoint's orientation. The quarter turns are exact swaps
			// and sign changes; other angles go through the sine tables. At 90 degrees a shift
			// along x becomes one along y.
			switch (viewpoint->angle)
			{
			case 0: newview->x += dx, newview->y += dy; break;
			case ANGLE_90: newview->x -= dy, newview->y += dx; break;
			case ANGLE_180: newview->x -= dx, newview->y -= dy; break;
			case ANGLE_270: newview->x += dy, newview->y -= dx; break;
			default:
			{
				const fixed16_t c = finecosine[viewpoint->angle >> ANGLETOFINESHIFT];
				const fixed16_t s = finesine[viewpoint->angle >> ANGLETOFINESHIFT];
				newview->x += FixedMul(dx, c) - FixedMul(dy, s);
				newview->y += FixedMul(dx, s) + FixedMul(dy, c);
			}
			}
		}
		// Height needs no centre point, since the camera's own z is scaled. A k of -2 adds twice
		// p.z, while 0 leaves the viewpoint's height alone.
		const int16_t k = header->skybox_scalez;
		if (k > 0)
			newview->z += p.z / k;
		else if (k < 0)
			newview->z -= k * p.z;
	}
	SetupCommonFrame(player, viewpoint->subsector);
}

namespace
{

uint64_t Since(uint64_t start)
{
	return I_GetPreciseTime() - start;
}

// Notes where the pass's draw segments and sprites begin; RecordPassEnd notes where the next would
// go, so each range excludes its end. The eye is saved as well because later portal passes replace
// it.
void RecordPassStart(maskcount_t &mask)
{
	mask.drawsegs[0] = ds_p;
	mask.vissprites[0] = visspritecount;
	mask.viewx = viewx;
	mask.viewy = viewy;
	mask.viewz = viewz;
	mask.viewsector = viewsector;
}

void RecordPassEnd(maskcount_t &mask)
{
	mask.drawsegs[1] = ds_p;
	mask.vissprites[1] = visspritecount;
}

void PutPixel(int32_t x, int32_t y, uint8_t colour)
{
	if (x >= 0 && x < viewwidth && y >= 0 && y < viewheight && topleft)
		topleft[static_cast<std::ptrdiff_t>(y) * vid.width + x] = colour;
}

constexpr uint8_t kOverlayColour = 35;

void OutlineVisplanes()
{
	for (visplane_t *chain : visplanes)
		for (const visplane_t *plane = chain; plane; plane = plane->next)
		{
			const int32_t first = std::max(plane->minx, 0), last = std::min(plane->maxx, viewwidth - 1);
			for (int32_t x = first; x <= last; x++)
			{
				// Columns the plane does not cover carry this marker as their top and have no rows
				// to outline.
				if (plane->top[x] == PLANE_UNCOVERED_TOP)
					continue;
				if (x == first || x == last)
					for (int32_t y = plane->top[x]; y <= plane->bottom[x]; y++)
						PutPixel(x, y, kOverlayColour);
				PutPixel(x, plane->top[x], kOverlayColour);
				PutPixel(x, plane->bottom[x], kOverlayColour);
			}
		}
}

// Takes the place of RenderPortals when the debug setting is on, and empties the list itself
// because each turn removes the head.
void FillPortals()
{
	while (portal_base)
	{
		portalwindow_t *portal = portal_base;
		for (int32_t x = portal->start; x < portal->end; x++)
		{
			// The clip arrays are indexed from the window's first column, and both bounds are
			// exclusive. For a window starting at 100, column 103 reads entry 3.
			const std::size_t k = static_cast<std::size_t>(x - portal->start);
			for (int32_t y = portal->ceilingclip[k] + 1; y < portal->floorclip[k]; y++)
				PutPixel(x, y, kOverlayColour);
		}
		Portal_Remove(portal);
	}
}

// The portal passes, each clipped to its window.
void RenderPortals(std::vector<maskcount_t> &masks)
{
	for (int32_t pass = 1; portal_base; pass++)
	{
		portalwindow_t *portal = portal_base;
		portalrender = portal->pass;
		R_ClearFFloorClips();
		viewx = portal->viewx;
		viewy = portal->viewy;
		viewz = portal->viewz;
		viewangle = portal->viewangle;
		viewsin = finesine[viewangle >> ANGLETOFINESHIFT];
		viewcos = finecosine[viewangle >> ANGLETOFINESHIFT];
		portalclipstart = portal->start;
		portalclipend = portal->end;
		// With a clip line, the view sector is that line's front sector. Without one it is looked
		// up from the portal's eye.
		if (portal->clipline >= 0 && static_cast<std::size_t>(portal->clipline) < numlines)
		{
			portalclipline = &lines[portal->clipline];
			portalcullsector = viewsector = portalclipline->frontsector;
		}
		else
		{
			portalclipline = nullptr;
			portalcullsector = nullptr;
			viewsector = numsubsectors ? R_PointInSubsector(viewx, viewy)->sector : nullptr;
		}
		R_PortalClearClipSegs(portal->start, portal->end);
		Portal_ClipApply(portal);
		// A new count lets lines and sectors already marked in an earlier pass be visited again
		// from this eye.
		validcount++;
		// Growing the vector can move its elements, so the record is reached through back() and no
		// pointer to it is kept across passes.
		masks.emplace_back();
		portalskipprecipmobjs = portal->isskybox != 0;
		curdrawsegs = ds_p;
		RecordPassStart(masks.back());
		R_RenderFirstBSPNode(pass);
		R_AddPrecipitationSprites();
		RecordPassEnd(masks.back());
		portalskipprecipmobjs = false;
		// Sprites are clipped against the window, so this must come before the portal is removed.
		R_ClipSprites(masks.back().drawsegs[0], portal);
		Portal_Remove(portal);
	}
}

} // namespace

void R_RenderPlayerView()
{
	const int32_t view = viewssnum & 3;
	player_t *player = ViewPlayer(view);
	std::vector<maskcount_t> masks(1);
	R_SetupFrame(view);
	framecount++;
	validcount++;
	g_renderstats = {};
	R_ClearPlanes();
	const viewmorph_t &morph = viewmorph[view];
	// A rolled view narrows the column range and starts from the outline that R_CheckViewMorph
	// built, so parts the rotation discards are not drawn. The copies come after R_ClearPlanes, so
	// the outline is what the map walk starts with.
	if (morph.active)
	{
		portalclipstart = morph.clipx;
		portalclipend = viewwidth - morph.clipx - 1;
		R_PortalClearClipSegs(portalclipstart, portalclipend);
		std::copy_n(morph.topclip, MAXVIEWWIDTH, ceilingclip);
		std::copy_n(morph.bottomclip, MAXVIEWWIDTH, floorclip);
	}
	else
	{
		portalclipstart = 0;
		portalclipend = viewwidth;
		R_ClearClipSegs();
	}
	R_ClearDrawSegs();
	R_ClearSprites();
	Portal_InitList();
	ps_numbspcalls = ps_numpolyobjects = ps_numdrawnodes = 0;
	uint64_t start = I_GetPreciseTime();

	// Without a pool the frame takes the same steps and the waiting is skipped.
	yrvo::ThreadPool *pool = yrvo::g_main_threadpool.get();
	if (pool)
		pool->begin_sema();

	curdrawsegs = ds_p;
	RecordPassStart(masks[0]);
	R_RenderFirstBSPNode(0);
	R_AddPrecipitationSprites();
	RecordPassEnd(masks[0]);
	ps_bsptime = Since(start);

	start = I_GetPreciseTime();
	R_ClipSprites(masks[0].drawsegs[0], nullptr);
	ps_sw_spritecliptime = Since(start);

	// Skybox windows join the list before it is drawn, so RenderPortals handles them like the
	// others.
	if (cv_skybox.value && player->skyboxviewpoint)
		Portal_AddSkyboxPortals(player);

	start = I_GetPreciseTime();
	if (!cv_debugrender_portal.value)
		RenderPortals(masks);
	ps_sw_portaltime = Since(start);

	start = I_GetPreciseTime();
	R_DrawPlanes();
	// Waits for the drawing jobs queued since begin_sema. Masked parts go over walls and planes,
	// so those pixels must be finished first.
	if (pool)
	{
		const yrvo::ThreadPool::Sema sema = pool->end_sema();
		pool->notify_sema(sema);
		pool->wait_sema(sema);
	}
	ps_sw_planetime = Since(start);

	start = I_GetPreciseTime();
	// The pointer is taken only now, when no further pass can enlarge the vector.
	R_DrawMasked(masks.data(), static_cast<int32_t>(masks.size()));
	ps_sw_maskedtime = Since(start);

	// The debug overlays are painted last so that nothing drawn in the frame covers them.
	if (cv_debugrender_visplanes.value)
		OutlineVisplanes();
	if (cv_debugrender_portal.value)
		FillPortals();
	portalrender = 0;
}
