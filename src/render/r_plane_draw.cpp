// Plane drawing: every visplane becomes rows of spans (or sky columns), cut
// into batches of up to 8 rows that run on the worker pool.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/thread_pool.h"
#include "game/g_game.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "render/r_sky.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// The placeholder picture, drawn for a flat number the level does not have.
levelflat_t placeholder_flat;
// The column where each row's open span began.
int32_t spanstart[MAXVIEWHEIGHT];

} // namespace

void R_ResetPlaneDrawing()
{
	placeholder_flat = {};
	std::fill(std::begin(spanstart), std::end(spanstart), 0);
}

namespace
{

// Light tables of one level: 32 rows of 256; the Encore rows follow them.
constexpr std::ptrdiff_t kEncoreRows = 32 * 256;
constexpr int32_t kBatchRows = 8;

// One batch of rows of R_MakeSpans, with its own copy of the span record.
struct SpanBatch
{
	planemapper_t mapper;
	spanfunc_t drawer;
	int32_t first, count, step, x2;
	int32_t starts[kBatchRows];
	// Mappers write row state such as xfrac, colormap and x1 into the record, so batches running
	// on different workers each need their own.
	drawspandata_t ds;

	void operator()()
	{
		for (int32_t i = 0; i < count; i++)
			mapper(&ds, drawer, first + i * step, starts[i], x2, 0);
	}
};

template <typename Job>
void Run(Job &job, bool parallel)
{
	if (parallel && yrvo::g_main_threadpool)
		yrvo::g_main_threadpool->schedule(job);
	else
		job();
}

// Closes rows while the test holds, step apart, in batches.
template <typename Test>
int32_t CloseRows(SpanBatch &batch, int32_t row, int32_t step, Test &&open, bool parallel)
{
	// Rows 10 to 29 become three batches of 8, 8 and 4 rows. The return value is the first row
	// left unclosed, which R_MakeSpans uses as the limit for its second pass.
	while (open(row))
	{
		batch.first = row;
		batch.step = step;
		batch.count = 0;
		// The start columns are copied out now because R_MakeSpans overwrites spanstart for newly
		// opened rows, possibly before a scheduled batch has run.
		for (; batch.count < kBatchRows && open(row); row += step)
			batch.starts[batch.count++] = spanstart[row];
		Run(batch, parallel);
	}
	return row;
}

// Whether a row lies in the view; an empty or outside one is reported.
bool RowInView(const char *who, int32_t y, int32_t x1, int32_t x2)
{
	const bool inside = yslope && y >= 0 && y < viewheight && x1 >= 0 && x2 < viewwidth && (x1 < x2 || x1 == x2);
	if (!inside)
		CONS_Debug(DBG_RENDER, "%s: x1=%d, x2=%d at y=%d\n", who, x1, x2, y);
	return inside;
}

float AngleToRadians(binangle_t angle)
{
	return static_cast<float>(static_cast<double>(angle) * std::numbers::pi) * 0x1p-31f;
}

float ToFloat(int64_t fixed)
{
	return static_cast<float>(fixed) / 65536.0f;
}

// The slope's height at a point in 64-bit steps, each division toward zero:
// exact for the far points of offsets.
int64_t SlopeHeight64(const pslope_t *slope, int64_t x, int64_t y)
{
	// Distance along the slope's direction times its rise per unit. With the origin at 0, d of (1,
	// 0) and zdelta of 0.5, a point at x = 100 has along = 100 and a height of 50.
	const int64_t along = (slope->d.x * (x - slope->o.x)) / 65536 + (slope->d.y * (y - slope->o.y)) / 65536;
	return slope->o.z + along * slope->zdelta / 65536;
}

// The slope's origin in view space and its height under the view; the
// height at the view point is returned.
fixed16_t SetSlopeOrigin(drawspandata_t *ds, const pslope_t *slope, fixed16_t xpos, fixed16_t ypos, fixed16_t zpos,
	fixed16_t xoff, fixed16_t yoff, binangle_t angle)
{
	const float a = AngleToRadians(0xC0000000u - angle);
	const float sa = std::sin(a), ca = std::cos(a);
	// Summed in 64 bits, since a position plus an offset can leave the 32-bit range.
	const float vx = ToFloat(static_cast<int64_t>(xpos) + xoff), vy = ToFloat(static_cast<int64_t>(ypos) - yoff);
	ds->slopeorigin.x = vx * ca - sa * vy;
	ds->slopeorigin.z = vx * sa + vy * ca;
	ds->slopeorigin.y = ToFloat(SlopeHeight64(slope, -static_cast<int64_t>(xoff), yoff) - zpos);
	const fixed16_t h0 = P_GetSlopeZAt(slope, xpos, ypos);
	ds->zeroheight = ToFloat(static_cast<int64_t>(h0) - zpos);
	return h0;
}

floatv3_t Cross(const floatv3_t &a, const floatv3_t &b)
{
	return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The water displacement of a row at a distance: d of the ripple.
fixed16_t RippleAmount(const drawspandata_t *ds, fixed16_t distance)
{
	if (cv_reducevfx.value)
		return 0;
	// The wave moves with distance and time, and its size falls with distance: the divisor is 1/16
	// at distance 0, for a peak near 16, and 0.5625 at 1024 units, for a peak near 1.8. The added
	// 4096 also keeps the divisor from being zero close up.
	const auto phase = static_cast<uint32_t>((distance >> 9) + ds->ripplephase) & FINEMASK;
	return FixedDiv(finesine[phase], (distance >> 11) + 4096);
}

// The background row offset of a water row, kept inside the view.
int32_t BackgroundRows(fixed16_t d, int32_t y)
{
	// Whole rows of d, cut so that y + offset stays in 0..viewheight - 1. With 200 rows, y = 198
	// and an offset of 5 the result is 1.
	int32_t offset = d >> 16;
	if (y + offset >= viewheight)
		offset = viewheight - 1 - y;
	if (y + offset < 0)
		offset = -y;
	return offset;
}

// The Encore rows of a light table when the level has them and the plane wants them.
void MoveToEncore(drawspandata_t *ds)
{
	if (encoremap && !ds->curplane->noencore)
	{
		// Adds to the pointers as they stand, so both mappers set colormap and fullbright afresh
		// for each row before the call; otherwise the shift would pile up.
		ds->colormap += kEncoreRows;
		ds->fullbright += kEncoreRows;
	}
}

// The plane's light, drawer kind and highlight category; false when nothing is drawn.
struct PlaneLook
{
	int32_t kind = SPANKIND_BASE;
	int32_t light = 0;
	uint32_t category = DEBUGRENDER_PLANES;
};

bool FogColormap(const visplane_t *plane)
{
	return plane->extra_colormap && (plane->extra_colormap->flags & CMF_FOG);
}

bool CutByExtra(const visplane_t *plane)
{
	const ffloor_t *fof = plane->fof;
	if (!fof->target || !(fof->fofflags & FOF_EXTRA) || !(fof->fofflags & FOF_CUTEXTRA))
		return false;
	constexpr uint32_t kSame = FOF_EXTRA | FOF_SWIMMABLE | FOF_FOG;
	// Looks for another floor of the same extra, swimmable and fog flags around this height. The
	// comparisons are strict, so a plane level with a floor's top or bottom is not cut by that
	// floor.
	for (const ffloor_t *rover = fof->target->ffloors; rover; rover = rover->next)
		if ((rover->fofflags & FOF_EXTRA) && (rover->fofflags & kSame) == (fof->fofflags & kSame) &&
			plane->height > *rover->bottomheight && plane->height < *rover->topheight)
			return true;
	return false;
}

bool LookOf(const visplane_t *plane, bool highlighted, drawspandata_t *ds, PlaneLook *look)
{
	// Eight light levels share one light table index: 160 gives 20.
	look->light = plane->lightlevel >> 3;
	if (const polyobj_t *po = plane->polyobj)
	{
		if (po->translucency > 9)
			return false;
		look->kind = (po->flags & POF_SPLAT) ? SPANKIND_SPLAT : SPANKIND_BASE;
		if (po->translucency > 0)
		{
			// Takes the translucent kind as the value right after the opaque one, so this depends
			// on the order of the SPANKIND values.
			look->kind += 1;
			ds->transmap = R_GetTranslucencyTable(po->translucency);
			if (!FogColormap(plane))
				look->light = LIGHTLEVELS - 1;
		}
		return true;
	}
	if (const ffloor_t *fof = plane->fof)
	{
		look->category = DEBUGRENDER_FOFPLANES;
		if (CutByExtra(plane))
			return false;
		if (!(fof->fofflags & FOF_TRANSLUCENT))
		{
			look->kind = (fof->fofflags & FOF_FOG) ? SPANKIND_FOG : SPANKIND_BASE;
			return true;
		}
		// From 14 up, the level below stays within 0..9: alpha 255 gives 130 / 255 = 0, 128 gives
		// 5 and 14 gives 2540 / 255 = 9, while 13 would give 10.
		if (!highlighted && fof->alpha < 14)
			return false;
		const int32_t level = ((268 - fof->alpha) * 10) / 255;
		ds->transmap = R_GetBlendTable(fof->blend, level);
		if (!ds->transmap && !highlighted)
		{
			// Without a blend table the plane is drawn opaque and keeps its own light.
			look->kind = SPANKIND_SPLAT;
			return true;
		}
		look->kind = (fof->fofflags & FOF_SPLAT) ? SPANKIND_TRANSSPLAT : SPANKIND_TRANS;
		if (!FogColormap(plane))
			look->light = LIGHTLEVELS - 1;
		return true;
	}
	return true;
}

// Copies the picture behind a water plane into screen 1, at the same view rows.
void CopyWaterBackground(const visplane_t *plane)
{
	// Finds this view's corner on the screen. Two views are stacked; otherwise the low bit of
	// viewcontext picks the column and the next bit the row of a two-by-two layout.
	int32_t left = 0, top = 0;
	if (r_splitscreen == 1)
		top = (viewcontext & 1) ? viewheight : 0;
	else
	{
		left = (viewcontext & 1) ? viewwidth : 0;
		top = (viewcontext & 2) ? viewheight : 0;
	}
	// Reads high and low, which R_PlaneBounds fills. Eight extra rows are taken on each side
	// because water rows look up the background at a shifted row: high 20 and low 60 copy rows 12
	// to 67, as last is exclusive.
	const int32_t first = std::max(plane->high, 8) - 8;
	const int32_t last = std::min(plane->low + 8, viewheight);
	if (first >= last || !screens[0] || !screens[1] || left + viewwidth > vid.width || top + last > vid.height)
		return;
	// The source starts at the view's corner but the target at column 0, so screen 1 is addressed
	// by view rows and columns whichever view is drawn.
	const std::size_t pitch = vid.width;
	VID_BlitLinearScreen(screens[0] + (top + first) * pitch + left, screens[1] + first * pitch,
		static_cast<std::size_t>(viewwidth), static_cast<std::size_t>(last - first), pitch, pitch);
}

levelflat_t *FlatOf(const visplane_t *plane)
{
	if (levelflats && plane->flatnum >= 0 && static_cast<std::size_t>(plane->flatnum) < numlevelflats)
		return &levelflats[plane->flatnum];
	const int32_t texture = R_CheckTextureNumForName("AASMELLY");
	if (texture < 0)
		return nullptr;
	// Rebuilt when the texture number changes. The -1 in texture differs from any valid number,
	// which makes R_GetLevelFlat generate the picture on first use.
	if (placeholder_flat.type != LEVELFLAT_TEXTURE || placeholder_flat.texturenum != texture)
	{
		placeholder_flat = {};
		placeholder_flat.type = LEVELFLAT_TEXTURE;
		placeholder_flat.texturenum = texture;
		placeholder_flat.texture = -1;
	}
	return &placeholder_flat;
}

// The plane's pixels, size and brightmap; false when there is nothing to draw.
bool UsePicture(drawspandata_t *ds, const visplane_t *plane)
{
	levelflat_t *flat = FlatOf(plane);
	if (!flat || flat->type == LEVELFLAT_NONE)
		return false;
	if (flat->type == LEVELFLAT_FLAT)
	{
		// For a plain flat, texturenum holds a lump number and the size comes from the lump's
		// length; for the other types it is an index into textures.
		const auto lump = static_cast<lumpnum_t>(flat->texturenum);
		ds->source = static_cast<const uint8_t *>(R_GetFlat(lump));
		R_CheckFlatLength(ds, W_LumpLength(lump));
		ds->powersoftwo = true;
	}
	else
	{
		if (flat->texturenum < 0 || flat->texturenum >= numtextures || !textures[flat->texturenum])
			return false;
		ds->source = static_cast<const uint8_t *>(R_GetLevelFlat(ds, flat));
		if (!ds->source)
			return false;
		// The order matters: the test reads the texture's real width and height, and
		// R_CheckFlatLength then replaces them with one side and sets the shifts. Other sizes keep
		// their width and height and get a different span drawer.
		R_CheckPowersOfTwo(ds);
		if (ds->powersoftwo)
			R_CheckFlatLength(ds, static_cast<std::size_t>(ds->srcwidth) * ds->srcheight);
		if (flat->type == LEVELFLAT_TEXTURE)
			if (const int32_t bright = R_GetTextureBrightmap(flat->texturenum);
				bright > 0 && bright < numtextures && textures[bright])
				ds->brightmap = R_GenerateTextureAsFlat(bright);
	}
	return ds->source && ds->srcwidth > 0 && ds->srcheight > 0;
}

int32_t TiltedKind(int32_t kind)
{
	switch (kind)
	{
	case SPANKIND_BASE: return SPANKIND_TILTED;
	case SPANKIND_TRANS: return SPANKIND_TILTEDTRANS;
	case SPANKIND_SPLAT: return SPANKIND_TILTEDSPLAT;
	case SPANKIND_TRANSSPLAT: return SPANKIND_TILTEDTRANSSPLAT;
	case SPANKIND_WATER: return SPANKIND_TILTEDWATER;
	case SPANKIND_FOG: return SPANKIND_TILTEDFOG;
	default: return kind;
	}
}

// Remainder with the dividend's sign, or the mask of a power-of-two side.
fixed16_t OffsetRemainder(int64_t value, int64_t size, const drawspandata_t *ds)
{
	// For a side of 64, shiftup is 10 and the mask keeps 22 bits, which is 64 units in fixed
	// point. An offset of -1 unit becomes 63 here, while the remainder below leaves it at -1.
	if (ds->powersoftwo)
		return static_cast<fixed16_t>(static_cast<uint32_t>(value) & ((1ull << (32 - (ds->shiftup & 31))) - 1));
	return static_cast<fixed16_t>(value % size);
}

// Sets up the sloped plane's vectors (or, with ripple, its height for the
// per-row vectors).
void PrepareSlope(drawspandata_t *ds, const visplane_t *plane)
{
	const pslope_t *slope = plane->slope;
	if (plane->flatangle == 0)
	{
		const int64_t w = static_cast<int64_t>(ds->srcwidth) << 16, h = static_cast<int64_t>(ds->srcheight) << 16;
		const int64_t ox = slope->o.x, oy = slope->o.y;
		// The origin enters as a whole number of picture widths, so the picture does not shift: an
		// origin at 100 with a width of 64 adds 36 - 100 = -64. The plane's own offset is reduced
		// to less than one width. The y line does the same with the signs turned round.
		ds->xoffs = static_cast<fixed16_t>(OffsetRemainder(ox, w, ds) - ox + OffsetRemainder(ds->xoffs, w, ds));
		ds->yoffs = static_cast<fixed16_t>(oy - OffsetRemainder(oy, h, ds) + OffsetRemainder(ds->yoffs, h, ds));
	}
	// A rippling slope has another offset on every row, so R_MapTiltedPlane builds the vectors per
	// row and needs just the height from here.
	if (ds->ripple)
	{
		const int64_t height = static_cast<int64_t>(P_GetSlopeZAt(slope, plane->viewx, plane->viewy)) - plane->viewz;
		ds->planeheight = static_cast<fixed16_t>(std::llabs(height));
		return;
	}
	R_SetSlopePlane(ds, slope, plane->viewx, plane->viewy, plane->viewz, ds->xoffs, ds->yoffs, plane->viewangle,
		plane->flatangle);
	R_CalculateSlopeVectors(ds);
}

void DrawHighlightedSky(const visplane_t *plane, int32_t colour)
{
	drawcolumndata_t dc{};
	dc.colormap = dc.flatcolormap = colormaps;
	dc.flatcolor = static_cast<uint8_t>(colour);
	for (int32_t x = plane->minx; x <= plane->maxx; x++)
	{
		// Uncovered columns have a top of 0xFFFF and a bottom of 0, so they are passed over.
		if (plane->top[x] > plane->bottom[x])
			continue;
		dc.x = x;
		dc.y1 = plane->top[x];
		dc.y2 = plane->bottom[x];
		R_DrawColumn_Flat(&dc);
	}
}

} // namespace

void *R_GetLevelFlat(drawspandata_t *ds, levelflat_t *levelflat)
{
	if (levelflat->type != LEVELFLAT_TEXTURE)
		return levelflat->picture;
	const int32_t texnum = levelflat->texturenum;
	texture_t *texture = textures[texnum];
	// Generated again when the flat now names another texture, when it has no picture yet, or when
	// the texture's own flat copy is gone.
	if (texnum != levelflat->texture || !levelflat->picture || !texture->flat)
	{
		levelflat->picture = R_GenerateTextureAsFlat(texnum);
		levelflat->width = static_cast<uint16_t>(texture->width);
		levelflat->height = static_cast<uint16_t>(texture->height);
	}
	ds->srcwidth = levelflat->width;
	ds->srcheight = levelflat->height;
	levelflat->texture = texnum;
	return texture->flat;
}

void R_CheckPowersOfTwo(drawspandata_t *ds)
{
	const uint16_t width = ds->srcwidth;
	// 64 by 64 passes. 48 by 48 fails because 48 & 47 is 32, and 64 by 128 fails because it is not
	// square.
	ds->powersoftwo = (width & (width - 1)) == 0 && width == ds->srcheight;
}

void R_CheckFlatLength(drawspandata_t *ds, std::size_t size)
{
	const uint16_t side = R_FlatDimensionsFromLumpSize(size);
	// k is the base-2 logarithm of the side, rounded down. A side of 64 gives k = 6, xshift 26,
	// yshift 20, shiftup 10 and ymask 63 * 64 = 4032.
	uint32_t k = 0;
	while ((1u << (k + 1)) <= side)
		k++;
	ds->srcwidth = ds->srcheight = side;
	ds->xshift = 32 - k;
	ds->yshift = 32 - 2 * k;
	ds->shiftup = 16 - k;
	ds->ymask = (side - 1u) * side;
}

void R_MakeSpans(planemapper_t mapper, spanfunc_t drawer, const drawspandata_t *ds, int32_t x, int32_t t1, int32_t b1,
	int32_t t2, int32_t b2, bool parallel)
{
	SpanBatch batch;
	batch.mapper = mapper;
	batch.drawer = drawer;
	batch.x2 = x - 1;
	batch.ds = *ds;
	// t1..b1 are the rows of the column before x and t2..b2 those of x. Going from 10..20 to
	// 12..18 closes 10 and 11 here, then 20 and 19 below, all ending at x - 1, while 12..18 stay
	// open with their old start. The new t1 keeps the second pass from closing a row twice.
	t1 = CloseRows(
		batch, t1, 1, [&](int32_t row) { return row < t2 && row <= b1; }, parallel);
	CloseRows(
		batch, b1, -1, [&](int32_t row) { return row > b2 && row >= t1; }, parallel);
	// Opening comes after closing, because it replaces the start columns that the closed spans
	// needed. Rows covered in both columns are left alone.
	for (; t2 < t1 && t2 <= b2; t2++)
		spanstart[t2] = x;
	for (; b2 > b1 && b2 >= t2; b2--)
		spanstart[b2] = x;
}

void R_MapPlane(drawspandata_t *ds, spanfunc_t drawer, int32_t y, int32_t x1, int32_t x2, int32_t)
{
	if (!RowInView("R_MapPlane", y, x1, x2))
		return;
	const visplane_t *plane = ds->curplane;
	const uint32_t a = (plane->viewangle + plane->flatangle) >> ANGLETOFINESHIFT;
	const fixed16_t cosine = finecosine[a], sine = finesine[a];
	const fixed16_t height = ds->planeheight;
	// Rows nearer the horizon are farther away; yslope holds that factor for each row.
	const fixed16_t distance = FixedMul(height, yslope[y]);
	// s is the row's distance from the view's centre. On the centre row itself it is zero, and
	// fixed steps stand in for the division.
	if (const int32_t s = std::abs(centery - y))
	{
		ds->xstep = FixedMul(sine, height) / s;
		ds->ystep = FixedMul(cosine, height) / s;
	}
	else
		ds->xstep = ds->ystep = FRACUNIT;

	// Columns from the view's centre, negative to its left. The sums use unsigned values so that
	// they wrap, where signed overflow would be undefined.
	const auto along = static_cast<uint32_t>(x1 - centerx);
	ds->xfrac = static_cast<fixed16_t>(static_cast<uint32_t>(ds->xoffs) +
		static_cast<uint32_t>(FixedMul(cosine, distance)) + along * static_cast<uint32_t>(ds->xstep));
	ds->yfrac = static_cast<fixed16_t>(static_cast<uint32_t>(ds->yoffs) -
		static_cast<uint32_t>(FixedMul(sine, distance)) + along * static_cast<uint32_t>(ds->ystep));

	if (ds->ripple)
	{
		const fixed16_t d = RippleAmount(ds, distance);
		// The push runs at an angle to the view direction. Its amount d also shifts the background
		// row, so the picture and what shows through it move together.
		const uint32_t a2 = (a + 2048) & FINEMASK;
		ds->ripplexofs = FixedMul(finecosine[a2], d);
		ds->rippleyofs = FixedMul(finesine[a2], d);
		ds->xfrac = FixedWrapAdd(ds->xfrac, ds->ripplexofs);
		ds->yfrac = FixedWrapAdd(ds->yfrac, ds->rippleyofs);
		ds->bgrowofs = BackgroundRows(d, y);
	}

	ds->fullbright = colormaps;
	if (ds->forcedcolormap)
		ds->colormap = ds->forcedcolormap;
	else
	{
		// One light entry for each 16 units of distance, held at the last one: 160 units gives
		// entry 10.
		ds->colormap = ds->lightrow[std::clamp(distance >> 20, 0, MAXLIGHTZ - 1)];
		if (!debugrender_highlight)
		{
			// lightrow points into colormaps, so the difference is the offset of the chosen light
			// row, and the same offset is used in the plane's own table.
			if (plane->extra_colormap && plane->extra_colormap->lighttable)
				ds->colormap = plane->extra_colormap->lighttable + (ds->colormap - colormaps);
			MoveToEncore(ds);
		}
	}
	ds->y = y;
	ds->x1 = x1;
	ds->x2 = x2;
	drawer(ds);
}

void R_MapTiltedPlane(drawspandata_t *ds, spanfunc_t drawer, int32_t y, int32_t x1, int32_t x2, int32_t)
{
	if (!RowInView("R_MapTiltedPlane", y, x1, x2))
		return;
	const visplane_t *plane = ds->curplane;
	if (ds->ripple)
	{
		// Each row gets slope vectors made with its own ripple offset. ds->xoffs and ds->yoffs are
		// left unchanged, so the ripple of one row does not add to the next.
		const fixed16_t distance = FixedMul(ds->planeheight, yslope[y]);
		const fixed16_t d = RippleAmount(ds, distance);
		const uint32_t a2 = (((plane->viewangle + plane->flatangle) >> ANGLETOFINESHIFT) + 2048) & FINEMASK;
		ds->ripplexofs = FixedMul(finecosine[a2], d);
		ds->rippleyofs = FixedMul(finesine[a2], d);
		R_SetSlopePlane(ds, plane->slope, plane->viewx, plane->viewy, plane->viewz,
			FixedWrapAdd(ds->xoffs, ds->ripplexofs), FixedWrapAdd(ds->yoffs, ds->rippleyofs), plane->viewangle,
			plane->flatangle);
		R_CalculateSlopeVectors(ds);
		ds->bgrowofs = BackgroundRows(d, y);
	}
	const customcolormap_t *extra = plane->extra_colormap;
	// Unlike R_MapPlane, this sets the base of the table and picks no row by distance.
	ds->colormap = extra && extra->lighttable ? extra->lighttable : colormaps;
	ds->fullbright = colormaps;
	MoveToEncore(ds);
	ds->y = y;
	ds->x1 = x1;
	ds->x2 = x2;
	drawer(ds);
}

void R_SetSlopePlane(drawspandata_t *ds, const pslope_t *slope, fixed16_t xpos, fixed16_t ypos, fixed16_t zpos,
	fixed16_t xoff, fixed16_t yoff, binangle_t angle, binangle_t plangle)
{
	const fixed16_t h0 = SetSlopeOrigin(ds, slope, xpos, ypos, zpos, xoff, yoff, angle);

	const float b = AngleToRadians(0x80000000u - (angle + plangle));
	const float sb = std::sin(b), cb = std::cos(b);
	const uint32_t f = plangle >> ANGLETOFINESHIFT;
	// Samples the slope one unit away along each picture axis; the difference from h0 is that
	// axis's rise. At plangle 0 these points are about (0, 1) and (1, 0) from the view, so a slope
	// rising 0.5 per unit of x gives u a rise of 0.5 and v none.
	const fixed16_t vheight = P_GetSlopeZAt(slope, FixedWrapAdd(xpos, finesine[f]), FixedWrapAdd(ypos, finecosine[f]));
	const fixed16_t uheight = P_GetSlopeZAt(slope, FixedWrapAdd(xpos, finecosine[f]), FixedWrapSub(ypos, finesine[f]));
	ds->slopevaxis = {cb, ToFloat(static_cast<int64_t>(vheight) - h0), sb};
	ds->slopeuaxis = {sb, ToFloat(static_cast<int64_t>(uheight) - h0), -cb};
}

void R_SetScaledSlopePlane(drawspandata_t *ds, const pslope_t *slope, fixed16_t xpos, fixed16_t ypos, fixed16_t zpos,
	fixed16_t xs, fixed16_t ys, fixed16_t xoff, fixed16_t yoff, binangle_t angle, binangle_t plangle)
{
	const fixed16_t h0 = SetSlopeOrigin(ds, slope, xpos, ypos, zpos, xoff, yoff, angle);

	const float xscale = ToFloat(xs), yscale = ToFloat(ys);
	const float b = AngleToRadians(0x80000000u - (angle + plangle));
	const float sb = std::sin(b), cb = std::cos(b);
	const float c = AngleToRadians(plangle);
	const float sc = std::sin(c), cc = std::cos(c);
	const auto scaled = [](float value) { return static_cast<fixed16_t>(std::trunc(value * 65536.0f)); };
	// The sample points lie one scaled unit out, and the horizontal parts below carry the same
	// scale, so each axis keeps its true steepness.
	const fixed16_t vheight = P_GetSlopeZAt(slope, FixedWrapAdd(xpos, scaled(yscale * sc)),
		FixedWrapAdd(ypos, scaled(yscale * cc)));
	const fixed16_t uheight = P_GetSlopeZAt(slope, FixedWrapAdd(xpos, scaled(cc * xscale)),
		FixedWrapSub(ypos, scaled(xscale * sc)));
	ds->slopevaxis = {yscale * cb, ToFloat(static_cast<int64_t>(vheight) - h0), yscale * sb};
	ds->slopeuaxis = {xscale * sb, ToFloat(static_cast<int64_t>(uheight) - h0), -xscale * cb};
}

void R_CalculateSlopeVectors(drawspandata_t *ds)
{
	// Needs the origin and both axes in ds, so one of the two slope set-up functions has to run
	// first.
	const float focal = focallengthf[viewssnum & 3];
	ds->su = Cross(ds->slopeorigin, ds->slopevaxis);
	ds->sv = Cross(ds->slopeorigin, ds->slopeuaxis);
	ds->sz = Cross(ds->slopevaxis, ds->slopeuaxis);
	ds->su.z *= focal;
	ds->sv.z *= focal;
	ds->sz.z *= focal;
	float scale = 65536.0f;
	// With a side of 64 the total scale is 2^16 * 2^10 = 2^26, so one picture width becomes 2^32
	// and a 32-bit coordinate wraps exactly at the picture's edge. sz is left out of this scaling.
	if (ds->powersoftwo)
		scale *= static_cast<float>(1u << (ds->shiftup & 31));
	for (floatv3_t *v : {&ds->su, &ds->sv})
	{
		v->x *= scale;
		v->y *= scale;
		v->z *= scale;
	}
}

void R_DrawSinglePlane(drawspandata_t *ds, visplane_t *plane, bool parallel)
{
	const int32_t highlight = cv_debugfinishline.value ? R_PlaneIsHighlighted(plane) : -1;
	// Besides dropping empty planes, this keeps the sentinel writes below within the spare entries
	// at -1 and MAXVIEWWIDTH.
	if (plane->minx > plane->maxx || plane->minx < 0 || plane->maxx >= MAXVIEWWIDTH)
		return;
	// A quarter unit on odd tics and zero on even ones.
	ds->wateryofs = static_cast<fixed16_t>((leveltime & 1) * 16384);
	ds->ripplephase = static_cast<int32_t>(leveltime * 140);
	if (plane->flatnum == skyflatnum)
	{
		if (highlight != -1)
			DrawHighlightedSky(plane, highlight);
		else
			R_DrawSkyPlane(plane, colfunc, parallel);
		return;
	}

	// R_DrawPlanes passes the same record for plane after plane, so what the last one left has to
	// be cleared before LookOf and UsePicture set their parts.
	ds->ripple = false;
	ds->brightmap = nullptr;
	ds->transmap = nullptr;
	ds->curplane = plane;
	R_SetSpanFunc(SPANKIND_BASE, false, false);
	PlaneLook look;
	if (!LookOf(plane, highlight != -1, ds, &look))
		return;

	if (plane->ripple)
	{
		ds->ripple = true;
		if (look.kind == SPANKIND_TRANS)
		{
			// The background is saved before this plane draws any row over it. Planes that ripple
			// without this translucent kind keep their kind and need no copy.
			CopyWaterBackground(plane);
			look.kind = SPANKIND_WATER;
		}
	}
	if (!UsePicture(ds, plane))
		return;
	// Comes after UsePicture, because PrepareSlope needs the picture's size and shifts. It changes
	// the copies in ds, so the plane keeps the offsets R_FindPlane compares.
	ds->xoffs = plane->xoffs;
	ds->yoffs = plane->yoffs;
	const int32_t light = R_AdjustLightLevel(std::clamp(look.light, 0, LIGHTLEVELS - 1));

	planemapper_t mapper;
	if (!plane->slope)
	{
		// The distance from eye to plane without its sign, so floors and ceilings share the same
		// mapping. The 64-bit difference cannot overflow.
		ds->planeheight = static_cast<fixed16_t>(std::llabs(static_cast<int64_t>(plane->height) - plane->viewz));
		ds->lightrow = zlight[light];
		mapper = R_MapPlane;
	}
	else
	{
		PrepareSlope(ds, plane);
		look.kind = TiltedKind(look.kind);
		ds->lightrow = scalelight[light];
		mapper = R_MapTiltedPlane;
	}

	if (highlight != -1)
	{
		// A highlight replaces the chosen look with one flat colour and full colormaps, whatever
		// the plane's light.
		R_SetSpanFuncFlat(SPANKIND_BASE);
		ds->flatcolor = static_cast<uint8_t>(highlight);
		ds->forcedcolormap = colormaps;
	}
	else
	{
		R_CheckDebugHighlight(look.category);
		ds->flatcolor = r8_flatcolor;
		R_SetSpanFunc(static_cast<std::size_t>(look.kind), !ds->powersoftwo, ds->brightmap != nullptr);
		ds->forcedcolormap = nullptr;
	}

	// Uncovered columns on both sides of the range: the left one makes the first column open all
	// its rows, the right one makes the last column close them.
	plane->top[plane->minx - 1] = plane->top[plane->maxx + 1] = PLANE_UNCOVERED_TOP;
	plane->bottom[plane->minx - 1] = plane->bottom[plane->maxx + 1] = 0;
	const int32_t rows = std::min(vid.height, MAXVIEWHEIGHT);
	// Keeps row numbers inside spanstart. With 200 rows an uncovered column becomes 199 and 0,
	// which still has its top below its bottom and so counts as empty.
	const auto row = [rows](uint16_t value) { return value >= rows ? rows - 1 : static_cast<int32_t>(value); };
	const spanfunc_t drawer = spanfunc;
	// Runs one column past maxx, where the sentinel closes the spans still open. Without that step
	// they would not be drawn.
	for (int32_t x = plane->minx; x <= plane->maxx + 1; x++)
		R_MakeSpans(mapper, drawer, ds, std::min(x, vid.width), row(plane->top[x - 1]), row(plane->bottom[x - 1]),
			row(plane->top[x]), row(plane->bottom[x]), parallel);
}

void R_DrawPlanes()
{
	drawspandata_t ds{};
	ds.wateryofs = static_cast<fixed16_t>((leveltime & 1) * 16384);
	ds.ripplephase = static_cast<int32_t>(leveltime * 140);
	const bool parallel = cv_parallelsoftware.value != 0;
	// Chain 512 is walked too, but its planes all carry a 3D floor and are passed over.
	for (visplane_t *chain : visplanes)
		for (visplane_t *plane = chain; plane; plane = plane->next)
			if (!plane->fof && !plane->polyobj)
			{
				R_DrawSinglePlane(&ds, plane, parallel);
				// Called after each plane rather than once at the end, so workers can start on its
				// batches while the next plane is being cut up.
				if (parallel && yrvo::g_main_threadpool)
					yrvo::g_main_threadpool->notify();
			}
}
