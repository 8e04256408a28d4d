// Visplanes of one view: the hash chains, the free list, the clip rows, and
// the 3D-floor slots of the subsector being walked.
#include "render/r_plane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <utility>

#include "console/cvar_table.h"
#include "render/r_main.h"
#include "screen/screen.h"
#include "screen/v_video.h"
#include "sdl/i_system.h"
#include "resources/p_mapheader.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

// A record sits either on one of these chains or on the free list. Both are linked through next,
// so a record has to leave one before it joins the other.
visplane_t *visplanes[MAXVISPLANES + 1];
visplane_t *floorplane, *ceilingplane;
int16_t floorclip[MAXVIEWWIDTH], ceilingclip[MAXVIEWWIDTH];
fixed16_t frontscale[MAXVIEWWIDTH];
ffloorplane_t ffloor[MAXFFLOORS];
int32_t numffloors;
std::size_t lastopening;
renderstats_t g_renderstats;

namespace
{
// By the polyobject's place in PolyObjects: its plane in this view.
std::vector<visplane_t *> polyobjectplanes;

// The polyobject's place in PolyObjects, or -1 for a record outside it.
std::ptrdiff_t PolyobjectIndex(const polyobj_t *po)
{
	// std::less orders any two pointers, even when po lies outside the array; the built-in <
	// promises nothing there.
	const std::less<const polyobj_t *> before;
	if (!PolyObjects || before(po, PolyObjects) || !before(po, PolyObjects + numPolyObjects))
		return -1;
	return po - PolyObjects;
}

// A record with the rows its top and bottom point into.
struct VisplaneRecord
{
	// Must stay the first member: R_ResetPlanes turns a visplane_t pointer back into its
	// VisplaneRecord to free it.
	visplane_t plane;
	uint16_t topbuffer[MAXVIEWWIDTH + 2];
	uint16_t bottombuffer[MAXVIEWWIDTH + 2];
};

// The first record to hand out, and the link where recycled chains go.
visplane_t *freetail;
// Points at the null link that ends the free list, so a whole chain is appended with one store.
// With an empty list that link is freetail itself.
visplane_t **freehead = &freetail;

int32_t HashChain(int32_t lightlevel, int32_t flatnum, fixed16_t height)
{
	// Unsigned, so large or negative inputs wrap instead of overflowing. The mask needs
	// MAXVISPLANES to be a power of two: light 160, flat 5 and height 0 sum to 175, which is also
	// the chain.
	const uint32_t sum = static_cast<uint32_t>(lightlevel) + static_cast<uint32_t>(flatnum) * 3u +
		static_cast<uint32_t>(height) * 7u;
	return static_cast<int32_t>(sum & (MAXVISPLANES - 1));
}

// A record from the free list or the heap, pushed on its chain, with no
// column covered.
visplane_t *NewVisplane(int32_t chain)
{
	visplane_t *plane = freetail;
	if (plane)
	{
		freetail = plane->next;
		// Taking the last free record leaves freehead pointing into that record's own next. It
		// goes back to freetail, or the next recycled chain would be hung on a plane in use.
		if (!freetail)
			freehead = &freetail;
		// Has to run before minx and maxx are overwritten below, since it clears the rows of the
		// old range.
		R_EmptyPlane(plane);
	}
	else
	{
		// calloc already gives bottom its uncovered value of 0, so top alone needs filling.
		auto *record = static_cast<VisplaneRecord *>(std::calloc(1, sizeof(VisplaneRecord)));
		if (!record)
			I_Error("%s: Out of memory", "new_visplane");
		plane = &record->plane;
		plane->top = record->topbuffer + 1;
		plane->bottom = record->bottombuffer + 1;
		std::fill_n(plane->top, MAXVIEWWIDTH, PLANE_UNCOVERED_TOP);
	}
	plane->next = visplanes[chain];
	visplanes[chain] = plane;
	g_renderstats.visplanes++;
	// An inverted range: the first min and max against real columns replace both ends.
	plane->minx = vid.width;
	plane->maxx = -1;
	return plane;
}

} // namespace

void R_EmptyPlane(visplane_t *plane)
{
	// Only the columns of its range were written with anything but the
	// uncovered rows.
	const int32_t first = std::max(plane->minx, 0), last = std::min(plane->maxx, MAXVIEWWIDTH - 1);
	if (first <= last)
	{
		std::fill(plane->top + first, plane->top + last + 1, PLANE_UNCOVERED_TOP);
		std::fill(plane->bottom + first, plane->bottom + last + 1, 0);
	}
	plane->minx = 0;
	plane->maxx = -1;
}

namespace
{

// Every drawing property (not the chain link, column range or rows).
void CopyProperties(visplane_t *to, const visplane_t *from)
{
	to->height = from->height;
	to->viewx = from->viewx;
	to->viewy = from->viewy;
	to->viewz = from->viewz;
	to->viewangle = from->viewangle;
	to->flatangle = from->flatangle;
	to->flatnum = from->flatnum;
	to->lightlevel = from->lightlevel;
	to->extra_colormap = from->extra_colormap;
	to->xoffs = from->xoffs;
	to->yoffs = from->yoffs;
	to->fof = from->fof;
	to->polyobj = from->polyobj;
	to->slope = from->slope;
	to->noencore = from->noencore;
	to->ripple = from->ripple;
	to->damagetype = from->damagetype;
}

float AngleToRadians(binangle_t angle)
{
	// A full turn is 2^32, so the factor is pi / 2^31: 0x40000000 gives pi / 2, a quarter turn.
	return static_cast<float>(static_cast<double>(angle) * std::numbers::pi) * 0x1p-31f;
}

fixed16_t TruncToFixed(float value)
{
	return static_cast<fixed16_t>(value * 65536.0f);
}

bool Matches(const visplane_t *p, fixed16_t height, int32_t flatnum, int32_t lightlevel, fixed16_t xoff, fixed16_t yoff,
	binangle_t flatangle, const customcolormap_t *colormap, const polyobj_t *polyobj, const pslope_t *slope,
	bool noencore, bool ripple, int32_t damagetype)
{
	// The view position and angle are part of the key, so planes found from different viewpoints
	// stay apart even when all else is equal. The offsets are compared after R_FindPlane has
	// adjusted them.
	return p->polyobj == polyobj && p->height == height && p->flatnum == flatnum && p->lightlevel == lightlevel &&
		p->xoffs == xoff && p->yoffs == yoff && p->extra_colormap == colormap && p->viewx == viewx &&
		p->viewy == viewy && p->viewz == viewz && p->viewangle == viewangle && p->flatangle == flatangle &&
		p->slope == slope && p->noencore == static_cast<int32_t>(noencore) &&
		p->ripple == static_cast<int32_t>(ripple) && p->damagetype == damagetype;
}

void ResetFFloorClips(int32_t width)
{
	for (ffloorplane_t &slot : ffloor)
	{
		// Floor at viewheight and ceiling at -1 leave the whole column open.
		std::fill_n(slot.floor_clip, width, static_cast<int16_t>(viewheight));
		std::fill_n(slot.ceiling_clip, width, static_cast<int16_t>(-1));
	}
}

int32_t ViewColumns()
{
	return std::clamp(viewwidth, 0, MAXVIEWWIDTH);
}

} // namespace

void R_InitPlanes() {}

void R_ClearPlanes()
{
	const int32_t width = ViewColumns();
	std::fill_n(ceilingclip, width, static_cast<int16_t>(-1));
	std::fill_n(floorclip, width, static_cast<int16_t>(viewheight));
	std::fill_n(frontscale, width, INT32_MAX);
	ResetFFloorClips(width);
	for (visplane_t *&chain : visplanes)
	{
		if (!chain)
			continue;
		*freehead = chain;
		// The chain was joined to the free list by one store. The walk then moves freehead to its
		// last link, where the next chain goes.
		chain = nullptr;
		while (*freehead)
			freehead = &(*freehead)->next;
	}
	lastopening = 0;
	// The stored planes are now on the free list and may be handed out as something else.
	std::fill(polyobjectplanes.begin(), polyobjectplanes.end(), nullptr);
}

void R_ClearFFloorClips()
{
	ResetFFloorClips(ViewColumns());
	numffloors = 0;
}

visplane_t *R_FindPlane(fixed16_t height, int32_t flatnum, int32_t lightlevel, fixed16_t xoff, fixed16_t yoff,
	binangle_t flatangle, customcolormap_t *extra_colormap, ffloor_t *fof, polyobj_t *polyobj, pslope_t *slope,
	bool noencore, bool ripple, bool reverselight, const sector_t *lightingsector, int32_t damagetype)
{
	// With the highlight off, planes that differ in damage type alone can share a record.
	if (!cv_debugfinishline.value)
		damagetype = 0;
	if (!slope)
	{
		// Flat planes carry the view position in their offsets, with y subtracted because the
		// picture's y runs against the world's. Sloped planes keep the plain offsets, as
		// R_SetSlopePlane adds the position itself.
		xoff = FixedWrapAdd(xoff, viewx);
		yoff = FixedWrapSub(yoff, viewy);
		if (flatangle)
		{
			const float x = static_cast<float>(xoff) / 65536.0f, y = static_cast<float>(yoff) / 65536.0f;
			const float a = AngleToRadians(flatangle);
			const float c = std::cos(a), s = std::sin(a);
			// Turns the offsets into the flat's own axes: (1, 0) with a quarter turn becomes about
			// (0, -1).
			xoff = TruncToFixed(x * c + y * s);
			yoff = TruncToFixed(y * c - x * s);
		}
	}
	if (polyobj)
	{
		// Ties the picture to the polyobject's centre. At angle zero the rotated formula comes
		// down to the other branch, which needs no floats.
		if (polyobj->angle)
		{
			const float x = static_cast<float>(polyobj->centre.x) / 65536.0f;
			const float y = static_cast<float>(polyobj->centre.y) / 65536.0f;
			const float b = AngleToRadians(polyobj->angle);
			const float c = std::cos(b), s = std::sin(b);
			xoff = FixedWrapSub(xoff, TruncToFixed(x * c + y * s));
			yoff = FixedWrapSub(yoff, TruncToFixed(x * s - y * c));
		}
		else
		{
			xoff = FixedWrapSub(xoff, polyobj->centre.x);
			yoff = FixedWrapAdd(yoff, polyobj->centre.y);
		}
	}
	if (slope && lightingsector && P_ApplyLightOffset(static_cast<uint8_t>(lightlevel >> 3), lightingsector))
	{
		// lightoffset counts light table steps, and one step is 8 light levels, matching the >> 3
		// above.
		const int32_t offset = slope->lightoffset * 8;
		lightlevel += reverselight && maplighting.directional == 1 ? -offset : offset;
	}
	if (fof && flatnum == skyflatnum)
		height = lightlevel = 0;

	// 3D-floor planes skip the search: each call makes a new record, even for equal properties.
	// For the others the search comes after all the adjustments above, because records store the
	// adjusted values.
	int32_t chain = FFLOOR_PLANE_CHAIN;
	if (!fof)
	{
		chain = HashChain(lightlevel, flatnum, height);
		for (visplane_t *p = visplanes[chain]; p; p = p->next)
			if (Matches(p, height, flatnum, lightlevel, xoff, yoff, flatangle, extra_colormap, polyobj, slope, noencore,
					ripple, damagetype))
				return p;
	}

	visplane_t *plane = NewVisplane(chain);
	visplane_t properties{};
	properties.height = height;
	properties.viewx = viewx;
	properties.viewy = viewy;
	properties.viewz = viewz;
	properties.viewangle = viewangle;
	properties.flatangle = flatangle;
	properties.flatnum = flatnum;
	properties.lightlevel = lightlevel;
	properties.extra_colormap = extra_colormap;
	properties.xoffs = xoff;
	properties.yoffs = yoff;
	properties.fof = fof;
	properties.polyobj = polyobj;
	properties.slope = slope;
	properties.noencore = noencore;
	properties.ripple = ripple;
	properties.damagetype = damagetype;
	CopyProperties(plane, &properties);
	return plane;
}

visplane_t *R_CheckPlane(visplane_t *plane, int32_t start, int32_t stop)
{
	start = std::clamp(start, 0, MAXVIEWWIDTH - 1);
	stop = std::clamp(stop, 0, MAXVIEWWIDTH - 1);
	// Columns outside minx..maxx are known to be uncovered, so the overlap alone is tested. For a
	// plane over 10..50 and a request of 40..60, columns 40..50 are read; if free, the plane grows
	// to 10..60, otherwise a copy covers 40..60.
	const int32_t first = std::max(start, plane->minx), last = std::min(stop, plane->maxx);
	bool taken = false;
	for (int32_t x = first; x <= last && !taken; x++)
		taken = plane->top[x] != PLANE_UNCOVERED_TOP || plane->bottom[x] != 0;
	if (!taken)
	{
		plane->minx = std::min(plane->minx, start);
		plane->maxx = std::max(plane->maxx, stop);
		return plane;
	}

	// Worked out from the stored properties, so the copy lands on the original's chain and ahead
	// of it, and a later R_FindPlane meets the copy first.
	const int32_t chain = plane->fof ? FFLOOR_PLANE_CHAIN : HashChain(plane->lightlevel, plane->flatnum, plane->height);
	visplane_t *copy = NewVisplane(chain);
	CopyProperties(copy, plane);
	copy->minx = start;
	copy->maxx = stop;
	return copy;
}

void R_ExpandPlane(visplane_t *plane, int32_t start, int32_t stop)
{
	if (plane->polyobj)
		return;
	plane->minx = std::min(plane->minx, std::clamp(start, 0, MAXVIEWWIDTH - 1));
	plane->maxx = std::max(plane->maxx, std::clamp(stop, 0, MAXVIEWWIDTH - 1));
}

void R_PlaneBounds(visplane_t *plane)
{
	// Uncovered columns hold exactly these two values, so they change neither result. A plane with
	// no covered column ends with high above low.
	int32_t high = PLANE_UNCOVERED_TOP, low = 0;
	const int32_t first = std::max(plane->minx, 0), last = std::min(plane->maxx, MAXVIEWWIDTH - 1);
	for (int32_t x = first; x <= last; x++)
	{
		high = std::min<int32_t>(high, plane->top[x]);
		low = std::max<int32_t>(low, plane->bottom[x]);
	}
	plane->high = high;
	plane->low = low;
}

int32_t R_PlaneIsHighlighted(const visplane_t *plane)
{
	switch (plane->damagetype)
	{
	case SD_DEATHPIT:
	case SD_INSTAKILL: return 35;
	case SD_STUMBLE: return 72;
	default: return -1;
	}
}

void R_ResetPlanes()
{
	for (visplane_t *&chain : visplanes)
	{
		*freehead = chain;
		chain = nullptr;
		while (*freehead)
			freehead = &(*freehead)->next;
	}
	// Every chain was moved to the free list first, so this one walk reaches all records. The
	// exchange reads next before the record is freed.
	for (visplane_t *plane = freetail; plane;)
		std::free(reinterpret_cast<VisplaneRecord *>(std::exchange(plane, plane->next)));
	freetail = nullptr;
	freehead = &freetail;
	floorplane = ceilingplane = nullptr;
	numffloors = 0;
	g_renderstats = {};
	lastopening = 0;
	polyobjectplanes.clear();
	R_ResetPlaneDrawing();
}

void R_SetPolyobjectPlane(const polyobj_t *po, visplane_t *plane)
{
	const std::ptrdiff_t i = PolyobjectIndex(po);
	if (i < 0)
		return;
	// PolyobjectIndex keeps i below numPolyObjects, so this size covers it.
	if (polyobjectplanes.size() <= static_cast<std::size_t>(i))
		polyobjectplanes.resize(static_cast<std::size_t>(numPolyObjects), nullptr);
	polyobjectplanes[static_cast<std::size_t>(i)] = plane;
}

visplane_t *R_TakePolyobjectPlane(const polyobj_t *po)
{
	const std::ptrdiff_t i = PolyobjectIndex(po);
	if (i < 0 || static_cast<std::size_t>(i) >= polyobjectplanes.size())
		return nullptr;
	// Clears the slot, so a second take in the same view gets null.
	return std::exchange(polyobjectplanes[static_cast<std::size_t>(i)], nullptr);
}
