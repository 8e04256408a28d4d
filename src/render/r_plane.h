// Visplanes: the floors, ceilings, 3D-floor and polyobject planes of one view,
// each with the rows it covers per column, and their drawing as spans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/m_fixed.h"
#include "math/tables.h"
#include "render/r_drawfuncs.h"
#include "render/r_main.h"

struct customcolormap_t;
struct ffloor_t;
struct polyobj_t;
struct pslope_t;
struct sector_t;
struct drawspandata_t;
struct levelflat_t;

// The rows that mark a column a plane does not cover.
inline constexpr uint16_t PLANE_UNCOVERED_TOP = 0xFFFF;

struct visplane_t
{
	visplane_t *next;
	fixed16_t height;
	fixed16_t viewx, viewy, viewz;
	binangle_t viewangle;
	binangle_t flatangle;
	int32_t flatnum;
	int32_t lightlevel;
	int32_t minx, maxx;
	customcolormap_t *extra_colormap;
	// One row per screen column, with a spare entry at -1 and at MAXVIEWWIDTH
	// for the sentinels of span making; they point into the record's own
	// buffers. Columns outside minx..maxx only ever hold the uncovered rows,
	// so a recycled record resets its last range alone.
	uint16_t *top, *bottom;
	int32_t high, low;
	fixed16_t xoffs, yoffs;
	ffloor_t *fof;
	polyobj_t *polyobj;
	pslope_t *slope;
	int32_t noencore;
	int32_t ripple;
	int32_t damagetype;
};

// The 3D-floor and polyobject planes of the subsector being walked.
struct ffloorplane_t
{
	visplane_t *plane;
	fixed16_t height;
	int32_t front_pos, back_pos;
	int32_t front_frac, front_step;
	int32_t back_frac, back_step;
	int16_t floor_clip[MAXVIEWWIDTH];
	int16_t ceiling_clip[MAXVIEWWIDTH];
	int32_t front_pos_slope, back_pos_slope;
	pslope_t *slope;
	ffloor_t *fof;
	polyobj_t *polyobj;
};

inline constexpr int32_t MAXVISPLANES = 512;
inline constexpr int32_t MAXFFLOORS = 40;
inline constexpr int32_t FFLOOR_PLANE_CHAIN = MAXVISPLANES;

// Chains 0-511 hash the ordinary planes; chain 512 holds every 3D-floor plane.
extern visplane_t *visplanes[MAXVISPLANES + 1];
extern visplane_t *floorplane, *ceilingplane;
extern int16_t floorclip[MAXVIEWWIDTH], ceilingclip[MAXVIEWWIDTH];
extern fixed16_t frontscale[MAXVIEWWIDTH];
extern ffloorplane_t ffloor[MAXFFLOORS];
extern int32_t numffloors;
// The first free entry of the rows draw segments keep (openings, r_segs.h).
extern std::size_t lastopening;

// Counters of the render statistics display, per frame.
struct renderstats_t
{
	int32_t visplanes;
	int32_t drawsegs;
	int32_t skyboxportals;
};
extern renderstats_t g_renderstats;

// Start-up hook; the records are made as views need them.
void R_InitPlanes();
// Start of a view: clip rows reset, every record back on the free list.
void R_ClearPlanes();
// Start of a portal pass: the 3D-floor slots' clip rows reset and emptied.
void R_ClearFFloorClips();
visplane_t *R_FindPlane(fixed16_t height, int32_t flatnum, int32_t lightlevel, fixed16_t xoff, fixed16_t yoff,
	binangle_t flatangle, customcolormap_t *extra_colormap, ffloor_t *fof, polyobj_t *polyobj, pslope_t *slope,
	bool noencore, bool ripple, bool reverselight, const sector_t *lightingsector, int32_t damagetype);
// The record to mark columns start..stop in: plane widened, or a copy of it
// when some of those columns are taken.
visplane_t *R_CheckPlane(visplane_t *plane, int32_t start, int32_t stop);
void R_ExpandPlane(visplane_t *plane, int32_t start, int32_t stop);
// Every column uncovered and the range emptied: the plane draws nothing, and
// its record is clean for its next use.
void R_EmptyPlane(visplane_t *plane);
// Fills high and low from the covered rows.
void R_PlaneBounds(visplane_t *plane);
// The plane the walk found for a polyobject in this view, kept until the
// masked stage takes it to draw; the take answers null when there is none.
void R_SetPolyobjectPlane(const polyobj_t *po, visplane_t *plane);
visplane_t *R_TakePolyobjectPlane(const polyobj_t *po);
// The palette index the damage type highlights the plane in, or -1.
int32_t R_PlaneIsHighlighted(const visplane_t *plane);
// Every record, on the free list or not, freed: as at start-up.
void R_ResetPlanes();

// Row mappers: set up one row of the span record and draw it.
using planemapper_t = void (*)(drawspandata_t *ds, spanfunc_t drawer, int32_t y, int32_t x1, int32_t x2, int32_t spare);

// Draws every plane of the view without a 3D floor or polyobject.
void R_DrawPlanes();
// Draws one plane; parallel hands its rows to the worker pool.
void R_DrawSinglePlane(drawspandata_t *ds, visplane_t *plane, bool parallel);
// Closes the spans column x ends and opens those it starts.
void R_MakeSpans(planemapper_t mapper, spanfunc_t drawer, const drawspandata_t *ds, int32_t x, int32_t t1, int32_t b1,
	int32_t t2, int32_t b2, bool parallel);
void R_MapPlane(drawspandata_t *ds, spanfunc_t drawer, int32_t y, int32_t x1, int32_t x2, int32_t spare);
void R_MapTiltedPlane(drawspandata_t *ds, spanfunc_t drawer, int32_t y, int32_t x1, int32_t x2, int32_t spare);
void R_SetSlopePlane(drawspandata_t *ds, const pslope_t *slope, fixed16_t xpos, fixed16_t ypos, fixed16_t zpos,
	fixed16_t xoff, fixed16_t yoff, binangle_t angle, binangle_t plangle);
void R_SetScaledSlopePlane(drawspandata_t *ds, const pslope_t *slope, fixed16_t xpos, fixed16_t ypos, fixed16_t zpos,
	fixed16_t xs, fixed16_t ys, fixed16_t xoff, fixed16_t yoff, binangle_t angle, binangle_t plangle);
void R_CalculateSlopeVectors(drawspandata_t *ds);
// The span record's source size for a level flat, and its pixels (a texture
// flat is made from the texture the first time, and again when it changed).
void *R_GetLevelFlat(drawspandata_t *ds, levelflat_t *levelflat);
// Sets powersoftwo: a square source of a power-of-two side.
void R_CheckPowersOfTwo(drawspandata_t *ds);
// The square source a flat of size bytes is, with its power-of-two geometry.
void R_CheckFlatLength(drawspandata_t *ds, std::size_t size);
// The placeholder flat's remembered picture and size forgotten (with the
// textures), and the rows' open spans.
void R_ResetPlaneDrawing();
