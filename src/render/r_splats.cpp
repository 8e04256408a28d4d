// Floor sprites: the four corners of the picture's rectangle on the ground,
// projected to the screen, scan-converted into one table of row ends and
// filled with one span per row.
#include "render/r_drawfuncs.h"
#include "render/r_splats.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "info/info.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_plane.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/r_textures.h"
#include "screen/screen.h"
#include "world/p_slopes.h"

splatrow_t rastertab[RASTERTAB_ROWS];

void R_ResetSplats()
{
	std::fill(std::begin(rastertab), std::end(rastertab), splatrow_t{});
}

namespace
{
constexpr int32_t UNSETMIN = 0x7FFFFFFF;
constexpr int32_t UNSETMAX = INT32_MIN;

// World position first; column and row are meaningful once ProjectCorner has returned true.
struct Corner
{
	fixed16_t x, y, z;
	int32_t column, row;
};

// FixedDiv that saturates instead of overflowing.
fixed16_t SaturatingDiv(fixed16_t a, fixed16_t b)
{
	// A zero divisor ends up here as well, since any shifted magnitude is at least 0. The
	// exclusive or of the operands gives the sign of the limit.
	if ((std::abs(a) >> 14) >= std::abs(b))
		return (a ^ b) < 0 ? INT32_MIN : INT32_MAX;
	return FixedDiv2(a, b);
}

fixed16_t FineCos(binangle_t a)
{
	return finecosine[a >> ANGLETOFINESHIFT];
}
fixed16_t FineSin(binangle_t a)
{
	return finesine[a >> ANGLETOFINESHIFT];
}

// The slope the splat lies on, or null; local holds a made-up tilt.
const pslope_t *SplatSlopeOf(const vissprite_t *vis, pslope_t &local)
{
	const mobj_t *thing = vis->thing;
	const uint32_t rf = vis->renderflags;
	// The slope the object stands on wins over its floor-sprite slope, and a made-up tilt comes
	// last. The result may point at local, so the caller has to keep that record alive while it
	// uses the slope.
	if ((rf & RF_OBJECTSLOPESPLAT) && thing->standingslope)
		return thing->standingslope;
	if ((rf & RF_SLOPESPLAT) && thing->floorspriteslope)
		return thing->floorspriteslope;
	if ((rf & (RF_OBJECTSLOPESPLAT | RF_SLOPESPLAT)) &&
		R_SplatSlope(thing, vis->worldx, vis->worldy, vis->thingbottom, &local))
		return &local;
	return nullptr;
}

// Projects a corner; false when it lies less than 1.0 in front of the view.
bool ProjectCorner(const vissprite_t *vis, Corner &c)
{
	const int32_t view = viewssnum & 3;
	const fixed16_t trx = c.x - vis->viewpointx, try_ = c.y - vis->viewpointy;
	const fixed16_t cosv = FineCos(vis->viewpointangle), sinv = FineSin(vis->viewpointangle);
	// Rotates the offset into view space. At view angle 0, depth is the x offset and side is minus
	// the y offset, so points with a larger y land further left.
	const fixed16_t depth = FixedMul(trx, cosv) + FixedMul(try_, sinv);
	// The limit also keeps the two divisions by depth below away from zero and negative depths.
	if (depth < FRACUNIT)
		return false;
	const fixed16_t side = FixedMul(trx, sinv) - FixedMul(try_, cosv);
	c.column = (FixedMul(side, SaturatingDiv(projection[view], depth)) + centerxfrac) >> FRACBITS;
	// The scale is negated because rows count downward while z counts upward.
	c.row = (FixedMul(c.z - vis->viewpointz, -SaturatingDiv(projectiony[view], depth)) + centeryfrac) >> FRACBITS;
	return true;
}

// Clips an edge end point to rows 0..rows-1 along the edge's columns per row;
// sign is -1 for the edge's start, 1 for its end.
void ClipEnd(Corner &p, fixed16_t step, int32_t rows, int32_t sign)
{
	// Moves the column along with the row. A start at column 10, row -4 with a step of 2.0 gives
	// 10 + 8 = 18 at row 0. The products are 64-bit because a far-off column times FRACUNIT can
	// exceed 32 bits.
	if (p.row < 0)
	{
		p.column = static_cast<int32_t>(
			(static_cast<int64_t>(p.column) * FRACUNIT + sign * static_cast<int64_t>(step) * p.row) >> FRACBITS);
		p.row = 0;
	}
	if (p.row >= rows)
	{
		p.column = static_cast<int32_t>(
			(static_cast<int64_t>(p.column) * FRACUNIT + sign * static_cast<int64_t>(step) * (rows - 1 - p.row)) >>
			FRACBITS);
		p.row = rows - 1;
	}
}

// The light tables and translucency of the splat's span record; the span kind.
int32_t SetupLight(const vissprite_t *vis, drawspandata_t &ds, bool sloped)
{
	ds.colormap = vis->colormap;
	ds.fullbright = colormaps;
	const uint8_t *translation = R_GetSpriteTranslation(vis);
	ds.translation = translation ? translation : colormaps;
	// The offset into colormaps is carried over, so the coloured table is read at the same light
	// level: a colormap 768 bytes in stays 768 bytes into lighttable.
	if (vis->extracolormap && !(vis->drawflags & VSF_FULLBRIGHT) && !(vis->renderflags & RF_NOCOLORMAPS) &&
		vis->extracolormap->lighttable && ds.colormap)
		ds.colormap = vis->extracolormap->lighttable + (ds.colormap - colormaps);
	const mobj_t *thing = vis->thing;
	if (encoremap && !thing->color && !(thing->flags & MF_DONTENCOREMAP))
	{
		ds.colormap += 32 * 256;
		ds.fullbright += 32 * 256;
	}
	int32_t kind = sloped ? SPANKIND_TILTEDSPRITE : SPANKIND_SPRITE;
	if (vis->blendmap)
	{
		// Relies on the blended span kind being numbered directly after its plain one.
		kind++;
		ds.transmap = vis->blendmap;
	}
	return kind;
}

// The one unbroken run of row y that is visible: from the first column not
// hidden by the clip rows to the column before the next hidden one.
bool VisibleRun(int32_t y, int32_t &x1, int32_t &x2)
{
	// Both clip rows are themselves hidden: a ceiling clip of 20 and a floor clip of 100 leave
	// rows 21 to 99.
	const auto hidden = [y](int32_t x) { return y >= mfloorclip[x] || y <= mceilingclip[x]; };
	while (x1 <= x2 && hidden(x1))
		x1++;
	if (x1 > x2)
		return false;
	for (int32_t x = x1 + 1; x <= x2; x++)
		if (hidden(x))
		{
			x2 = x - 1;
			break;
		}
	return true;
}

} // namespace

void rasterize_segment_tex(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
	const int32_t n = std::abs(y2 - y1);
	// A level edge sets no row. This also drops edges that ClipEnd squeezed onto the first or last
	// row.
	if (n == 0)
		return;
	const bool down = y2 > y1;
	const int32_t top = down ? y1 : y2;
	const int32_t startx = down ? x1 : x2, endx = down ? x2 : x1;
	// Dividing by n + 1 matches the n + 2 rows written below. An edge from row 10 to 13 and column
	// 0 to 8 has n = 3 and step 2.0, so rows 10 to 14 get 0, 2, 4, 6 and 8.
	const fixed16_t step = SaturatingDiv((endx - startx) * FRACUNIT, (n + 1) * FRACUNIT);
	fixed16_t x = startx * FRACUNIT;
	for (int32_t row = top; row <= top + n + 1; row++, x += step)
	{
		if (row < 0 || row >= RASTERTAB_ROWS)
			continue;
		// The edge's direction picks the side, so the caller must walk the outline in one
		// continuous turn for each row to receive both ends.
		if (down)
			rastertab[row].xmax = x;
		else
			rastertab[row].xmin = x;
	}
}

bool R_SplatSlope(const mobj_t *thing, fixed16_t x, fixed16_t y, fixed16_t z, pslope_t *slope)
{
	if (thing->type != MT_INSTAWHIP_RECHARGE)
		return false;
	// Just the origin, direction and zdelta are written; R_DrawFloorSplat passes a zeroed record,
	// so the other fields are zero there.
	slope->o.x = x;
	slope->o.y = y;
	slope->o.z = z;
	slope->d.x = FineCos(thing->angle) / 2;
	slope->d.y = FineSin(thing->angle) / 2;
	slope->zdelta = FRACUNIT;
	return true;
}

void R_DrawFloorSplat(vissprite_t *vis)
{
	mobj_t *thing = vis->thing;
	patch_t *patch = vis->patch;
	if (!thing || P_MobjWasRemoved(thing) || !patch || patch->width <= 0 || patch->height <= 0)
		return;
	// Bit 0 is the mirrored picture and bit 1 the upside-down one, so both together select flat 3.
	// That flat has to be generated before the slot is read.
	const uint8_t flip = static_cast<uint8_t>(((vis->drawflags & VSF_VFLIP) ? 2 : 0) + (vis->columnstep < 0 ? 1 : 0));
	Patch_GenerateFlat(patch, flip);
	const void *flat = patch->flats[flip];
	if (!flat)
		return;
	const int32_t w = patch->width, h = patch->height;

	fixed16_t s = thing->scale;
	if (thing->skin && thing->skin->highresscale != FRACUNIT)
		s = FixedMul(s, thing->skin->highresscale);
	const fixed16_t xscale = FixedMul(s, vis->spritexscale), yscale = FixedMul(s, vis->spriteyscale);
	if (xscale == 0 || yscale == 0)
		return;

	// A floor sprite turns with the view unless it opts out by flag or has eight rotations; then
	// it keeps its own angle.
	binangle_t angle = !(vis->renderflags & RF_NOSPLATBILLBOARD) && !(vis->rotationmode & ROTMODE_EIGHT)
		? vis->viewpointangle
		: vis->centerangle;
	if (!(vis->drawflags & VSF_ROLLED))
		angle += thing->rollangle;
	const binangle_t planeangle = ANGLE_90 - angle;

	// Mirroring measures the offset from the other edge: in a picture 32 wide, an offset of 10
	// becomes 22.
	const fixed16_t xoffset = vis->columnstep >= 0 ? vis->spritexoffset : (w << FRACBITS) - vis->spritexoffset;
	const fixed16_t xoff = FixedMul(xoffset, xscale), yoff = FixedMul(vis->spriteyoffset, yscale);
	const fixed16_t left = -xoff, right = w * xscale - xoff, top = yoff, bottom = yoff - h * yscale;
	// u runs along the picture's width and v along its height. At angle 90 degrees, u points along
	// +x and v along +y.
	const fixed16_t ca = FineCos(angle - ANGLE_90), sa = FineSin(angle - ANGLE_90);
	const auto place = [&](fixed16_t u, fixed16_t v) {
		return Corner{vis->worldx + FixedMul(u, ca) - FixedMul(v, sa), vis->worldy + FixedMul(u, sa) + FixedMul(v, ca),
			vis->thingbottom, 0, 0};
	};
	// This order matters twice: the edge loop below walks it by index, and c[0] is the origin for
	// the texture mapping.
	std::array<Corner, 4> c = {place(right, top), place(left, top), place(left, bottom), place(right, bottom)};

	pslope_t local{};
	const pslope_t *slope = SplatSlopeOf(vis, local);
	// One corner too close to the view drops the whole sprite, as the outline is not cut against
	// the near limit.
	for (Corner &corner : c)
	{
		if (slope)
			corner.z = P_GetSlopeZAt(slope, corner.x, corner.y);
		if (!ProjectCorner(vis, corner))
			return;
	}

	const int32_t rows = std::min(vid.height, MAXVIEWHEIGHT);
	for (int32_t y = 0; y < rows; y++)
		rastertab[y] = {UNSETMIN, UNSETMAX};
	int32_t first = viewheight + 1, last = 0;
	// Each corner starts exactly one edge, so taking the row of every start is enough to find the
	// first and last row.
	for (const auto &[from, to] : {std::pair{3, 2}, std::pair{2, 1}, std::pair{1, 0}, std::pair{0, 3}})
	{
		Corner p = c[static_cast<std::size_t>(from)], q = c[static_cast<std::size_t>(to)];
		// Measured before clipping, with the same + 1 as in rasterize_segment_tex, so that clipped
		// ends stay on the original line.
		const fixed16_t step = p.row == q.row
			? 0
			: SaturatingDiv((q.column - p.column) * FRACUNIT, (std::abs(q.row - p.row) + 1) * FRACUNIT);
		ClipEnd(p, step, rows, -1);
		ClipEnd(q, step, rows, 1);
		rasterize_segment_tex(p.column, p.row, q.column, q.row);
		first = std::min(first, p.row);
		last = std::max(last, p.row);
	}

	drawspandata_t ds{};
	ds.source = static_cast<const uint8_t *>(flat);
	ds.srcwidth = static_cast<uint16_t>(w);
	ds.srcheight = static_cast<uint16_t>(h);
	R_CheckPowersOfTwo(&ds);
	if (ds.powersoftwo)
		R_CheckFlatLength(&ds, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));

	fixed16_t planeheight = 0, xoffs = 0, yoffs = 0;
	if (slope)
	{
		R_SetScaledSlopePlane(&ds, slope, vis->viewpointx, vis->viewpointy, vis->viewpointz, xscale, yscale, -c[0].x,
			c[0].y, vis->viewpointangle, planeangle);
		R_CalculateSlopeVectors(&ds);
	}
	else
	{
		// The difference is taken in 64 bits and capped, since two far-apart heights can exceed
		// the 32-bit range.
		planeheight = static_cast<fixed16_t>(
			std::min<int64_t>(std::llabs(static_cast<int64_t>(vis->thingbottom) - vis->viewpointz), INT32_MAX));
		const fixed16_t dx = vis->viewpointx - c[0].x, dy = vis->viewpointy - c[0].y;
		if (planeangle != 0)
		{
			const fixed16_t cf = FineCos(planeangle), sf = FineSin(planeangle);
			xoffs = FixedMul(dx, cf) - FixedMul(dy, sf);
			yoffs = -(FixedMul(dx, sf) + FixedMul(dy, cf));
		}
		else
		{
			// The same mapping as above with a cosine of 1 and a sine of 0, without the table
			// lookups.
			xoffs = dx;
			yoffs = c[0].y - vis->viewpointy;
		}
	}
	const int32_t kind = SetupLight(vis, ds, slope != nullptr);
	ds.flatcolor = r8_flatcolor;
	// Picks the drawer that spanfunc calls in the row loop, so it has to follow both the
	// power-of-two check and SetupLight.
	R_SetSpanFunc(static_cast<std::size_t>(kind), !ds.powersoftwo, false);

	const fixed16_t pc = FineCos(vis->viewpointangle + planeangle), ps = FineSin(vis->viewpointangle + planeangle);
	const int32_t lastrow = std::min(last, rows - 1);
	for (int32_t y = std::max(first, 0); y <= lastrow; y++)
	{
		// Untouched ends shift down to 32767 and -32768, the two values the test below skips. The
		// ends are sorted because a sprite seen from its other side has xmin on the right.
		const int32_t a = static_cast<int16_t>(rastertab[y].xmin >> FRACBITS);
		const int32_t b = static_cast<int16_t>(rastertab[y].xmax >> FRACBITS);
		int32_t x1 = std::min(a, b), x2 = std::max(a, b);
		if (x1 == INT16_MIN || x2 == INT16_MAX)
			continue;
		x1 = std::max(x1, 0);
		x2 = std::min(x2, viewwidth - 1);
		if (x1 >= viewwidth || x2 < 0 || x1 > x2 || y >= viewheight || !VisibleRun(y, x1, x2))
			continue;
		if (!slope)
		{
			const fixed16_t distance = FixedMul(planeheight, yslope[y]);
			const int32_t d = centery - y;
			fixed16_t xs = FRACUNIT, ys = FRACUNIT;
			// On the centre row the division would be by zero, so the steps stay at 1.0.
			if (d != 0)
			{
				// World units per screen column. With the plane 64 units away in height, 32 rows
				// from the centre and a sine of 1, one column covers 2.0 units.
				xs = FixedMul(ps, planeheight) / std::abs(d);
				ys = FixedMul(pc, planeheight) / std::abs(d);
			}
			ds.xstep = SaturatingDiv(xs, xscale);
			ds.ystep = SaturatingDiv(ys, yscale);
			// Starts from x1 after clipping, so a span cut on the left still begins at the right
			// picture column. Dividing by the scale turns world units into picture pixels.
			ds.xfrac = SaturatingDiv(xoffs + FixedMul(pc, distance) + (x1 - centerx) * xs, xscale);
			ds.yfrac = SaturatingDiv(yoffs - FixedMul(ps, distance) + (x1 - centerx) * ys, yscale);
		}
		ds.y = y;
		ds.x1 = x1;
		ds.x2 = x2;
		spanfunc(&ds);
	}
}
