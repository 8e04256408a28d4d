// Sprite clipping, sorting and masked drawing: each sprite's clip rows
// against the walls in front of it, one back-to-front list of sprites,
// masked walls and 3D-floor planes per pass, and the column walk that draws
// a sprite's posts.
#include <algorithm>
#include <iterator>
#include <cstring>
#include <vector>

#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "render/r_bbox.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "render/r_main.h"
#include "render/r_plane.h"
#include "render/r_portal.h"
#include "render/r_segs.h"
#include "render/r_splats.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/r_patchrotation.h"
#include "resources/r_skins.h"
#include "sdl/i_system.h"
#include "screen/screen.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/r_defs.h"

// Both point at rows indexed by screen column, and both are exclusive: PostRows draws from
// mceilingclip[x] + 1 to mfloorclip[x] - 1. R_DrawSprite and DrawPrecipitation aim them at the
// record's own arrays before walking columns.
const int16_t *mfloorclip, *mceilingclip;
// Screen values here are 16.16 rows. 0x7FFFFFFF in either window variable switches the window off,
// and PostRows applies it when both are set.
fixed16_t spryscale, sprtopscreen, sprbotscreen, windowtop = 0x7FFFFFFF, windowbottom = 0x7FFFFFFF;
int32_t lengthcol;

// The old definitions and pools go before new ones are built, so this can be called again on a
// running game.
void R_InitSprites()
{
	R_ResetSprites();
	R_InitSpriteDefs();
}

namespace
{
// Marks a column that no wall or plane has clipped yet. It differs from -1, which is a real clip
// row: the portal step writes -1 to shut a column.
constexpr int16_t UNSET = -2;
constexpr fixed16_t NOTSET = 0x7FFFFFFF;

// Keeps a segment's columns beside its pointer for the overlap test. The pointer goes into
// drawsegs, so an entry is good for the pass that listed it; R_ClipSprites empties the lists
// before refilling them.
struct drawsegrange_t
{
	int16_t x1, x2;
	drawsegment_t *ds;
};
// All masked or silhouetted segments of the pass; those starting left of the
// middle; those ending at or right of it.
std::vector<drawsegrange_t> drawsegs_xranges[3];
// Index of the first record not clipped yet. R_ClipSprites moves it up to visspritecount, so a
// record is clipped in the pass that projected it and later passes leave it alone.
std::size_t clippedvissprites;

// The texture middle the posts are drawn against (16.16 rows above the centre).
fixed16_t texturemid;
// Reused for the reversed pixels of flipped posts.
std::vector<uint8_t> flippedpixels, flippedbright;
} // namespace

void R_ResetClippedSprites()
{
	clippedvissprites = 0;
}

void R_ResetSprites()
{
	R_ResetSpriteDefs();
	R_ResetVisSprites();
	R_InitDrawNodes();
	R_ResetSplats();
	// The clip rows may point into a freed draw segment's rows.
	mfloorclip = mceilingclip = nullptr;
	spryscale = sprtopscreen = sprbotscreen = 0;
	windowtop = windowbottom = 0x7FFFFFFF;
	lengthcol = 0;
	texturemid = 0;
	// Assigning an empty vector gives up the storage, where clear() would keep the capacity.
	for (std::vector<drawsegrange_t> &ranges : drawsegs_xranges)
		ranges = std::vector<drawsegrange_t>();
	flippedpixels = std::vector<uint8_t>();
	flippedbright = std::vector<uint8_t>();
	// If this index stayed above a restarted record count, R_ClipSprites would return early and
	// leave the new records unclipped.
	R_ResetClippedSprites();
}

// Rows are settled in stages: walls, the height-transfer sector, the cuts of a split sprite, view
// defaults for what is still UNSET, then the portal. Callers must keep x1 and x2 inside the clip
// arrays, since the columns are used unchecked.
void R_ClipVisSprite(vissprite_t *vis, int32_t x1, int32_t x2, portalwindow_t *portal)
{
	// Such a sprite gets the full view height and leaves before the wall and portal stages, so
	// neither can cut it.
	if ((vis->renderflags & RF_ALWAYSONTOP) || cv_debugrender_spriteclip.value)
	{
		for (int32_t x = x1; x <= x2; x++)
			vis->clipbottom[x] = static_cast<int16_t>(viewheight),
			vis->cliptop[x] = static_cast<int16_t>(con_clipviewtop);
		return;
	}
	for (int32_t x = x1; x <= x2; x++)
		vis->clipbottom[x] = vis->cliptop[x] = UNSET;
	// A sprite wholly in one half of the view needs just that half's segments. With viewwidth 320,
	// columns 10 to 159 use list 1, 160 to 200 use list 2, and 150 to 170 cross the middle and use
	// list 0.
	const std::vector<drawsegrange_t> &list = drawsegs_xranges[vis->endx < viewwidth / 2 ? 1
			: vis->startx >= viewwidth / 2                                               ? 2
																						 : 0];
	for (const drawsegrange_t &range : list)
	{
		if (range.x1 > vis->endx || range.x2 < vis->startx)
			continue;
		const drawsegment_t *ds = range.ds;
		// A segment marked 66 skips the pass and depth tests below and clips the sprite at
		// whatever distance it lies.
		if (ds->portalpass != 66)
		{
			if (ds->portalpass > 0 && ds->portalpass <= portalrender)
				continue;
			// A larger scale is nearer. If even the nearer end is smaller than the sprite's scale,
			// the wall is behind it and cannot clip. If just one end is, the side of the line the
			// sprite stands on decides.
			const fixed16_t low = std::min(ds->scale1, ds->scale2), high = std::max(ds->scale1, ds->scale2);
			if (high < vis->sortscale)
				continue;
			if (low < vis->sortscale && !R_PointOnSegSide(vis->worldx, vis->worldy, ds->curline))
				continue;
		}
		const int32_t r1 = std::max(ds->x1, x1), r2 = std::min(ds->x2, x2);
		int32_t silhouette = ds->silhouette;
		// A lower wall cannot cover a picture that starts at or above its silhouette height, nor
		// an upper wall one that ends at or below its own, so that half of the silhouette is
		// dropped.
		if (vis->picturebottom >= ds->bsilheight)
			silhouette &= ~SIL_BOTTOM;
		if (vis->picturetop <= ds->tsilheight)
			silhouette &= ~SIL_TOP;
		for (int32_t x = r1; x <= r2; x++)
		{
			// The list runs from the last stored segment back to the first, and the first to reach
			// a column wins. Without the UNSET test an earlier segment would overwrite the rows of
			// a later one.
			if ((silhouette & SIL_BOTTOM) && vis->clipbottom[x] == UNSET)
				vis->clipbottom[x] = R_ClipRowAt(ds->sprbottomclip, x);
			if ((silhouette & SIL_TOP) && vis->cliptop[x] == UNSET)
				vis->cliptop[x] = R_ClipRowAt(ds->sprtopclip, x);
		}
	}
	if (vis->heightsector != -1 && static_cast<std::size_t>(vis->heightsector) < numsectors)
	{
		const sector_t &hs = sectors[vis->heightsector];
		// The viewer's own height-transfer sector tells which side of the fake planes the eye is
		// on; view stays null when the viewer has none.
		int32_t phs = -1;
		if (viewplayer && viewplayer->mo && viewplayer->mo->subsector)
			phs = viewplayer->mo->subsector->sector->heightsec;
		const sector_t *view = phs >= 0 && static_cast<std::size_t>(phs) < numsectors ? &sectors[phs] : nullptr;
		// Rows grow downwards, so this hides the part from row down and keeps the smaller limit.
		// UNSET needs its own test: -2 is less than a real row and would otherwise be left as it
		// is.
		const auto lower = [&](int16_t row) {
			for (int32_t x = x1; x <= x2; x++)
				if (vis->clipbottom[x] == UNSET || vis->clipbottom[x] > row)
					vis->clipbottom[x] = row;
		};
		// The counterpart hides the part from row up and keeps the larger limit, so neither helper
		// can reopen rows that a wall has closed.
		const auto raise = [&](int16_t row) {
			for (int32_t x = x1; x <= x2; x++)
				if (vis->cliptop[x] == UNSET || vis->cliptop[x] < row)
					vis->cliptop[x] = row;
		};
		fixed16_t h = hs.floorheight;
		if (h > vis->picturebottom)
		{
			// Projects the fake floor at the sprite's depth. With the centre at row 100, the plane
			// 32 below the eye and a scale of 1.0, row is 132, so a sprite seen from above is
			// drawn down to row 131. An eye beneath the surface hides the upper part instead.
			const fixed16_t row = centeryfrac - FixedMul(h - viewz, vis->sortscale);
			if (row >= 0 && (row >> FRACBITS) < viewheight)
			{
				if (h - viewz <= 0 || (view && viewz > view->floorheight))
					lower(static_cast<int16_t>(row >> FRACBITS));
				else
					raise(static_cast<int16_t>(row >> FRACBITS));
			}
		}
		h = hs.ceilingheight;
		if (h < vis->picturetop)
		{
			// The fake ceiling works the other way round: an eye below it loses what sticks out
			// above, an eye over it loses what hangs below. A row outside the view clips nothing.
			const fixed16_t row = centeryfrac - FixedMul(h - viewz, vis->sortscale);
			if (row >= 0 && (row >> FRACBITS) < viewheight)
			{
				if (!view || viewz < view->ceilingheight)
					raise(static_cast<int16_t>(row >> FRACBITS));
				else
					lower(static_cast<int16_t>(row >> FRACBITS));
			}
		}
	}
	for (int32_t x = x1; x <= x2; x++)
	{
		// The pieces of a split sprite must not draw over each other's rows, so a cut edge narrows
		// the opening to the piece's own screen rows.
		if (vis->drawflags & VSF_CUTTOP)
			if (vis->cliptop[x] == UNSET || vis->cliptop[x] < vis->screentop)
				vis->cliptop[x] = vis->screentop;
		if (vis->drawflags & VSF_CUTBOTTOM)
			if (vis->clipbottom[x] == UNSET || vis->clipbottom[x] > vis->screenbottom)
				vis->clipbottom[x] = vis->screenbottom;
	}
	// One column where the sprite's rows meet the opening is enough. An empty column range leaves
	// this false, and the record is then marked hidden, which makes R_SortVisSprites drop it. The
	// portal is applied afterwards and does not change the mark.
	bool visible = false;
	for (int32_t x = x1; x <= x2; x++)
	{
		if (vis->clipbottom[x] == UNSET)
			vis->clipbottom[x] = static_cast<int16_t>(viewheight);
		if (vis->cliptop[x] == UNSET)
			vis->cliptop[x] = static_cast<int16_t>(con_clipviewtop);
		visible = visible || (vis->screentop < vis->clipbottom[x] && vis->screenbottom > vis->cliptop[x]);
	}
	if (!visible || x2 < x1)
	{
		vis->drawflags |= VSF_HIDDEN;
		return;
	}
	if (!portal)
		return;
	for (int32_t x = x1; x <= x2; x++)
	{
		if (x < portal->start || x > portal->end)
		{
			// With both rows at -1 PostRows gets a last row of -2 and a first row of at least 0,
			// so nothing is drawn in this column.
			vis->clipbottom[x] = vis->cliptop[x] = -1;
			continue;
		}
		// The portal's arrays begin at its own first column, hence the offset. Taking the minimum
		// and maximum can narrow the opening but not widen it.
		vis->clipbottom[x] = std::min(vis->clipbottom[x], portal->floorclip[x - portal->start]);
		vis->cliptop[x] = std::max(vis->cliptop[x], portal->ceilingclip[x - portal->start]);
	}
}

// Builds the segment lists for the pass, then clips the records added since the previous call. It
// has to run after the pass's walls are stored and its sprites projected.
void R_ClipSprites(std::size_t firstdrawseg, portalwindow_t *portal)
{
	for (std::vector<drawsegrange_t> &list : drawsegs_xranges)
		list.clear();
	if (clippedvissprites >= visspritecount)
		return;
	// Testing before the decrement lets the unsigned index stop at firstdrawseg, even when that is
	// 0, and does nothing for a pass without segments.
	for (std::size_t i = ds_p; i-- > firstdrawseg;)
	{
		drawsegment_t *ds = &drawsegs[i];
		if (!ds->silhouette && ds->maskedtexturecol == CLIPROWS_NONE)
			continue;
		const drawsegrange_t range{static_cast<int16_t>(ds->x1), static_cast<int16_t>(ds->x2), ds};
		drawsegs_xranges[0].push_back(range);
		// A segment across the middle belongs to both halves: with viewwidth 320, columns 100 to
		// 200 go into all three lists.
		if (ds->x1 < viewwidth / 2)
			drawsegs_xranges[1].push_back(range);
		if (ds->x2 >= viewwidth / 2)
			drawsegs_xranges[2].push_back(range);
	}
	for (; clippedvissprites < visspritecount; clippedvissprites++)
	{
		vissprite_t *vis = R_VisSprite(clippedvissprites);
		if (vis->drawflags & VSF_BBOX)
			continue;
		int32_t x1 = vis->startx, x2 = vis->endx;
		// A floor sprite is clipped over the full view width instead of its startx to endx.
		if (vis->drawflags & VSF_SPLAT)
			x1 = 0, x2 = viewwidth - 1;
		x1 = std::max(x1, 0);
		// The clip arrays hold MAXSPRITEVIEWWIDTH columns, so a wider view must be cut off here.
		x2 = std::min(x2, std::min(viewwidth, MAXSPRITEVIEWWIDTH) - 1);
		R_ClipVisSprite(vis, x1, x2, portal);
	}
}

// ---------------------------------------------------------------- posts

namespace
{
void DrawPost(drawcolumndata_t *dc, int32_t first, int32_t last, const uint8_t *pixels, const uint8_t *bright,
	int32_t length, fixed16_t mid)
{
	dc->y1 = first;
	dc->y2 = last;
	dc->source = pixels;
	dc->brightmap = bright;
	dc->sourcelength = dc->wrapheight = std::max(length, 1);
	dc->midfrac = mid;
	// Chosen again for each post, because the brightmap can match one post of a column and not the
	// next.
	R_SetColumnFunc(static_cast<std::size_t>(colfunctype), bright != nullptr);
	if (first >= 0 && first < vid.height && ylookup[first])
		colfunc(dc);
}

// The rows of a post after the window, clip rows and cut row.
bool PostRows(int32_t x, fixed16_t topscreen, fixed16_t bottomscreen, int32_t cutrow, int32_t *first, int32_t *last)
{
	// The top edge rounds up and the bottom edge is exclusive: a window from 10.5 to 20.0 allows
	// rows 11 to 19.
	if (windowtop != NOTSET && windowbottom != NOTSET)
	{
		if (windowtop > topscreen)
			*first = (windowtop + 0xFFFF) >> FRACBITS;
		if (windowbottom < bottomscreen)
			*last = (windowbottom - 1) >> FRACBITS;
	}
	*last = std::min(*last, mfloorclip[x] - 1);
	*first = std::max({*first, mceilingclip[x] + 1, 0});
	*last = std::min(*last, vid.height - 1);
	if (cutrow != -1)
		*last = std::min(*last, cutrow);
	// Besides an empty range, a post whose last row is 0 is rejected.
	return *last >= *first && *last > 0;
}

// The brightmap's post when it matches the picture's (same start and
// length), else none: a brightmap is never read past its own posts.
const uint8_t *MatchingBrightPost(const uint8_t *bright, const uint8_t *post)
{
	// Once a post differs, WalkPosts carries the null on, so the rest of the column is drawn
	// without a brightmap.
	return bright && bright[0] == post[0] && bright[1] == post[1] ? bright : nullptr;
}

const uint8_t *NextBrightPost(const uint8_t *bright)
{
	return bright ? bright + bright[1] + 4 : nullptr;
}

} // namespace

namespace
{
// The post walk of both column drawers; a flipped column is walked upside
// down, each post's pixels reversed into a reused buffer.
void WalkPosts(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *brightcolumn, int32_t cutrow, bool flip)
{
	// A post is a start byte, a length byte, one padding byte, the pixels and another padding
	// byte; a start of 0xFF ends the column. That is why pixels begin at + 3 and the next post at
	// length + 4.
	const fixed16_t basemid = texturemid;
	int32_t top = -1;
	while (column[0] != 0xFF)
	{
		const int32_t delta = column[0], length = column[1];
		// A start byte cannot exceed 254, so in tall pictures one that does not increase is added
		// to the previous start: 100 after 254 means row 354. Beginning at -1 lets a first start
		// of 0 count as absolute.
		top = delta <= top ? top + delta : delta;
		brightcolumn = MatchingBrightPost(brightcolumn, column);
		// Counts the post from the other end when flipped: in a column of 64, a post at 10 with
		// length 20 starts at 64 - 10 - 20 = 34.
		const int32_t start = flip ? lengthcol - top - length : top;
		const fixed16_t topscreen = sprtopscreen + spryscale * start;
		const fixed16_t bottomscreen = (flip && sprbotscreen != NOTSET ? sprbotscreen : topscreen) + spryscale * length;
		// Both edges round so that touching posts neither overlap nor leave a gap: a post from
		// 10.25 to 20.0 covers rows 11 to 19, and one starting at 20.0 begins on row 20.
		int32_t first = (topscreen + 0xFFFF) >> FRACBITS;
		int32_t last = flip ? (bottomscreen - 1) >> FRACBITS : ((bottomscreen + 0xFFFF) >> FRACBITS) - 1;
		if (length > 0 && PostRows(dc->x, topscreen, bottomscreen, cutrow, &first, &last))
		{
			const uint8_t *pixels = column + 3, *bright = brightcolumn ? brightcolumn + 3 : nullptr;
			if (flip)
			{
				// The buffer is overwritten by the next flipped post, so its pixels have to be
				// drawn before the walk goes on.
				flippedpixels.assign(std::reverse_iterator(pixels + length), std::reverse_iterator(pixels));
				pixels = flippedpixels.data();
				if (bright)
				{
					flippedbright.assign(std::reverse_iterator(bright + length), std::reverse_iterator(bright));
					bright = flippedbright.data();
				}
			}
			// The drawer gets the post's pixels, not the whole column, so the middle moves by the
			// post's start: a middle of 40.0 with a start of 10 becomes 30.0.
			DrawPost(dc, first, last, pixels, bright, length, basemid - (start << FRACBITS));
		}
		column += length + 4;
		brightcolumn = NextBrightPost(brightcolumn);
	}
	texturemid = basemid;
}
} // namespace

void R_SetMaskedTextureMid(fixed16_t mid)
{
	texturemid = mid;
}

// The caller must have set dc->x, the step, the scale, the screen top, the texture middle and the
// clip rows. The flipped variant also reads lengthcol.
void R_DrawMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *brightcolumn, int32_t cutrow)
{
	WalkPosts(dc, column, brightcolumn, cutrow, false);
}

void R_DrawFlippedMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *brightcolumn, int32_t cutrow)
{
	WalkPosts(dc, column, brightcolumn, cutrow, true);
}

// ---------------------------------------------------------------- one sprite

namespace
{
const uint8_t *PatchColumn(const patch_t *patch, int32_t x)
{
	return patch->columns + patch->columnofs[x];
}

fixed16_t SafeInverse(fixed16_t scale)
{
	// The result is the texture step per screen row, so a scale of 2.0 gives 0.5. Scales near zero
	// give the largest value of their sign instead of a division by zero or by almost nothing.
	return std::abs(scale) < 5 ? (scale < 0 ? INT32_MIN : INT32_MAX) : FixedDiv(FRACUNIT, scale);
}

// The drawer kind and tables of a sprite.
void SetupDrawer(const vissprite_t *vis, drawcolumndata_t &dc)
{
	const uint8_t *translation = R_GetSpriteTranslation(vis);
	R_SetHighlightColour(&dc);
	dc.transmap = vis->blendmap;
	dc.translation = translation;
	dc.shadowcolor = vis->shadowcolor;
	// The order matters: a shadow ignores flashing and translation, and a flashing object drops
	// its blending. The VSF_PRECIP test comes before the flashing test so that a drop's thing is
	// not examined as an ordinary object.
	if (vis->drawflags & VSF_SHADOW)
		colfunctype = COLKIND_DROPSHADOW;
	else if (!(vis->drawflags & VSF_PRECIP) && R_ThingIsFlashing(vis->thing))
		colfunctype = COLKIND_TRANSLATED, dc.transmap = nullptr;
	else if (vis->blendmap && translation)
		colfunctype = COLKIND_TRANSTRANSLATED;
	else if (vis->blendmap)
		colfunctype = COLKIND_TRANS;
	else if (translation)
		colfunctype = COLKIND_TRANSLATED;
	else
		colfunctype = COLKIND_BASE;
	dc.colormap = vis->colormap;
	dc.fullbright = colormaps;
	// The record's colormap points to a light level inside colormaps; the same offset into the
	// coloured light table keeps that level while changing the tint.
	if (vis->extracolormap && !(vis->drawflags & VSF_FULLBRIGHT) && !(vis->renderflags & RF_NOCOLORMAPS) &&
		vis->extracolormap->lighttable && vis->colormap)
		dc.colormap = vis->extracolormap->lighttable + (vis->colormap - colormaps);
	const mobj_t *thing = vis->thing;
	if (encoremap && !(vis->drawflags & VSF_PRECIP) && !thing->color && !(thing->flags & MF_DONTENCOREMAP))
		dc.colormap += 32 * 256, dc.fullbright += 32 * 256;
}
} // namespace

void R_DrawSprite(vissprite_t *vis)
{
	mfloorclip = vis->clipbottom;
	mceilingclip = vis->cliptop;
	R_CheckDebugHighlight(DEBUGRENDER_SPRITES);
	if (vis->drawflags & VSF_BBOX)
	{
		const bboxvis_t box{vis->worldx, vis->worldy, vis->xscale, vis->yscale, vis->thingheight, vis->toprelz,
			R_GetBoundingBoxColor(vis->thing), (vis->thingflags & MF_PAPERCOLLISION) != 0};
		R_DrawThingBoundingBox(&box);
		return;
	}
	if (vis->drawflags & VSF_SPLAT)
	{
		R_DrawFloorSplat(vis);
		return;
	}
	const patch_t *patch = vis->patch;
	if (!patch || patch->width <= 0 || patch->height <= 0)
		return;
	const fixed16_t width = patch->width << FRACBITS;
	// The screen top is worked out in 64 bits first. A sprite so near that it would not fit 32
	// bits is not drawn, since the fixed-point sums below would give wrong rows.
	const auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
	if (!fits(centeryfrac - ((static_cast<int64_t>(vis->yscale) * vis->toprelz) >> FRACBITS)))
		return;
	// The scale of a paper sprite changes across its width, so its other end is tested too.
	if (vis->scalestep &&
		!fits(centeryfrac -
			((static_cast<int64_t>(vis->yscale + (vis->endx - vis->startx) * vis->scalestep) * vis->toprelz) >>
				FRACBITS)))
		return;
	if (vis->firstcolumn < 0 || vis->firstcolumn >= width)
		return;
	const patch_t *bright = vis->brightmap;
	// The brightmap is read with the picture's column numbers, so its size must be the same;
	// otherwise the sprite is not drawn.
	if (bright && (bright->width != patch->width || bright->height != patch->height))
		return;
	drawcolumndata_t dc{};
	SetupDrawer(vis, dc);
	fixed16_t s = std::max<fixed16_t>(vis->thingscale, 1);
	if (!(vis->drawflags & VSF_PRECIP) && vis->thing->skin && vis->thing->skin->highresscale != FRACUNIT)
		s = std::max<fixed16_t>(FixedMul(s, vis->thing->skin->highresscale), 1);
	fixed16_t mid = vis->toprelz;
	if (s != FRACUNIT)
	{
		// The factor is written into the record, so the flag keeps a second draw from applying it
		// twice. With s at 0.5, a yscale of 2.0 becomes 1.0 and a toprelz of 32.0 gives a middle
		// of 64.0, which leaves the top on the same row.
		if (!(vis->drawflags & VSF_SCALED))
		{
			vis->yscale = FixedMul(vis->yscale, s);
			vis->scalestep = FixedMul(vis->scalestep, s);
			vis->columnstep = FixedDiv(vis->columnstep, s);
			vis->drawflags |= VSF_SCALED;
		}
		mid = FixedDiv(vis->toprelz, s);
	}
	texturemid = mid;
	spryscale = vis->yscale;
	if (!vis->scalestep)
	{
		sprtopscreen = centeryfrac - FixedMul(mid, spryscale) + vis->shearoffset * vis->sheartan;
		dc.step = SafeInverse(spryscale);
	}
	int32_t cutrow = -1;
	sprbotscreen = NOTSET;
	if (vis->floorclip)
	{
		sprbotscreen = sprtopscreen + FixedMul(patch->height << FRACBITS, spryscale);
		// The last row shown when the sprite's foot is sunk: with the bottom at row 148, a
		// floorclip of 8.0 and a scale of 2.0, it is 148 - 16 = 132.
		cutrow = (sprbotscreen - FixedMul(vis->floorclip, spryscale)) >> FRACBITS;
	}
	const int32_t startx = vis->startx, endx = vis->endx;
	int32_t x1 = startx, x2 = std::min(endx, viewwidth - 1);
	if (x1 < 0)
	{
		spryscale += -x1 * vis->scalestep;
		x1 = 0;
	}
	const bool flipped = vis->drawflags & VSF_VFLIP;
	lengthcol = patch->height;
	const auto draw = [&](int32_t column) {
		const uint8_t *brightcolumn = bright ? PatchColumn(bright, column) : nullptr;
		if (flipped)
			R_DrawFlippedMaskedColumn(&dc, PatchColumn(patch, column), brightcolumn, cutrow);
		else
			R_DrawMaskedColumn(&dc, PatchColumn(patch, column), brightcolumn, cutrow);
	};
	if (!vis->scalestep)
	{
		fixed16_t frac = vis->firstcolumn;
		for (dc.x = x1; dc.x <= x2; dc.x++, frac += vis->columnstep)
		{
			// Rounded steps can run past the picture's edge; clamping repeats the edge column
			// instead of reading beyond the column table.
			const int32_t column = frac < 0 ? 0 : std::min(frac >> FRACBITS, patch->width - 1);
			// With this flag the texture middle moves by sheartan per column and the screen top is
			// derived from it, so the pixels shift with the posts. Without it just the screen top
			// moves, by sheartan in screen rows.
			if (vis->drawflags & VSF_SHEAR)
			{
				sprtopscreen = centeryfrac - FixedMul(texturemid, spryscale);
				texturemid -= vis->sheartan;
			}
			draw(column);
			if (!(vis->drawflags & VSF_SHEAR))
				sprtopscreen += vis->sheartan;
		}
	}
	else
	{
		// Kept at 1 or more because the column calculation divides by it.
		const fixed16_t h = std::max<fixed16_t>(FixedMul(vis->spritexscale, s), 1);
		const fixed16_t step = FixedMul(vis->scalestep, vis->spriteyscale);
		for (dc.x = x1; dc.x <= x2; dc.x++, spryscale += step)
		{
			// Finds where this column's view ray crosses the paper and turns that distance into a
			// picture column. The mask keeps the index within 4096 tangents. A ray that misses the
			// picture skips the column, yet the loop still advances the scale.
			const binangle_t angle = xtoviewangle[viewssnum & 3][dc.x] + vis->centerangle;
			int32_t column =
				(vis->paperoffset - FixedMul(finetangent[(angle >> ANGLETOFINESHIFT) & 4095], vis->paperdistance)) / h;
			if (column < 0 || column >= patch->width)
				continue;
			if (vis->columnstep < 0)
				column = patch->width - 1 - column;
			sprtopscreen = centeryfrac - FixedMul(mid, spryscale);
			// Gives almost exactly 1 / scale in 16.16: a scale of 131072 (2.0) yields 32767, just
			// under 0.5. A scale of zero takes the largest step instead of dividing.
			dc.step = spryscale ? static_cast<fixed16_t>(0xFFFFFFFFu / static_cast<uint32_t>(spryscale)) : INT32_MAX;
			draw(column);
		}
	}
	// The drawer is shared state, so it goes back to the plain one for whatever is drawn next.
	colfunctype = COLKIND_BASE;
	R_SetColumnFunc(COLKIND_BASE, false);
}

// ---------------------------------------------------------------- the masked list

namespace
{
// The pointers that are set tell what a node draws. A plane node may carry seg as well, there for
// the depth test, so plane has to be tested before seg.
struct drawnode_t
{
	visplane_t *plane;
	drawsegment_t *seg;
	drawsegment_t *fofseg;
	ffloor_t *fof;
	vissprite_t *sprite;
	drawnode_t *next, *prev;
};

// Head of a circular list of spare nodes. Its next is null until R_InitDrawNodes has run, and
// points to the head itself when the bank is empty.
drawnode_t nodebankhead;

// Takes a spare node or allocates one. Given a list head, it links the node at the end; given
// null, it returns the node unlinked and the caller must insert it.
drawnode_t *CreateDrawNode(drawnode_t *list)
{
	drawnode_t *node = nodebankhead.next;
	if (node == &nodebankhead)
	{
		node = new (std::nothrow) drawnode_t;
		if (!node)
			I_Error("No more free memory to CreateDrawNode");
	}
	else
	{
		// The node leaves the bank before it is cleared, because clearing wipes the links needed
		// to take it out.
		node->next->prev = node->prev;
		node->prev->next = node->next;
	}
	*node = {};
	ps_numdrawnodes++;
	if (list)
	{
		node->next = list;
		node->prev = list->prev;
		list->prev->next = node;
		list->prev = node;
	}
	return node;
}

void InsertBefore(drawnode_t *node, drawnode_t *before)
{
	node->next = before;
	node->prev = before->prev;
	before->prev->next = node;
	before->prev = node;
}

// Moves the node from its draw list to the bank. Its contents stay until CreateDrawNode clears
// them.
void ReturnNode(drawnode_t *node)
{
	node->next->prev = node->prev;
	node->prev->next = node->next;
	node->next = nodebankhead.next;
	node->prev = &nodebankhead;
	nodebankhead.next->prev = node;
	nodebankhead.next = node;
}

bool PlaneVisible(const visplane_t *plane)
{
	return plane->low >= 0 && plane->high <= vid.height && plane->high <= plane->low;
}

bool SegsMeet(const vissprite_t *sprite, const drawsegment_t *ds)
{
	return ds->x1 <= sprite->endx && ds->x2 >= sprite->startx;
}

// Whether node must be drawn after the sprite.
bool DrawnAfter(const vissprite_t *sprite, const drawnode_t *node)
{
	if (const visplane_t *plane = node->plane)
	{
		// With no shared column or row the order does not matter, so the plane puts no demand on
		// the sprite.
		if (plane->minx > sprite->endx || plane->maxx < sprite->startx || sprite->screentop > plane->low ||
			sprite->screenbottom < plane->high)
			return false;
		// A slope is measured at both the sprite and the eye. Seen from above, the plane covers a
		// sprite whose top is below it; seen from below, one whose bottom is above it. With the
		// eye at 41 and a plane at 0, a top of -8 is covered and a top of 56 is not.
		const fixed16_t h = P_GetZAt(plane->slope, sprite->worldx, sprite->worldy, plane->height);
		const fixed16_t hv = P_GetZAt(plane->slope, viewx, viewy, plane->height);
		if (!((hv < viewz && sprite->picturetop < h) || (hv > viewz && h < sprite->picturebottom) || hv == viewz))
			return false;
		if (!node->seg)
			return true;
		// The segment holds, for every column of its subsector's walls (the
		// plane's columns), the nearest wall in front of the subsector.
		const drawsegment_t *ds = node->seg;
		const int32_t x1 = std::max({sprite->startx, plane->minx, 0});
		const int32_t x2 = std::min({sprite->endx, plane->maxx, MAXVIEWWIDTH - 1});
		for (int32_t x = x1; x <= x2; x++)
			if (sprite->sortscale < ds->frontscale[x])
				return true;
		return false;
	}
	if (const drawsegment_t *ds = node->seg ? node->seg : node->fofseg)
	{
		if (!SegsMeet(sprite, ds))
			return false;
		const int32_t middle = (sprite->startx + sprite->endx) / 2;
		// The wall's scale at the sprite's middle column: 1.0 at column 100 with a step of 1/64
		// gives 1.5 at column 132, so a sprite of scale 1.25 there is behind the wall and one of
		// 1.75 is in front.
		const fixed16_t atmiddle = ds->scale1 + (middle - ds->x1) * ds->scalestep;
		return sprite->sortscale < std::max(ds->scale1, ds->scale2) && sprite->sortscale < atmiddle;
	}
	const vissprite_t *r = node->sprite;
	if (!r)
		return false;
	const bool behind = sprite->sortscale < r->sortscale ||
		(sprite->sortscale == r->sortscale && sprite->dispoffset < r->dispoffset);
	const bool splats = (sprite->drawflags | r->drawflags) & VSF_SPLAT;
	if (!splats)
		return behind && sprite->startx <= r->endx && sprite->endx >= r->startx &&
			sprite->screentop <= r->screenbottom && sprite->screenbottom >= r->screentop;
	// Floor sprites compare by their own sort scale and skip the screen overlap test.
	const fixed16_t key = (sprite->drawflags & VSF_SPLAT) ? sprite->splatsortscale : sprite->sortscale;
	const fixed16_t rkey = (r->drawflags & VSF_SPLAT) ? r->splatsortscale : r->sortscale;
	if (key < rkey || (key == rkey && sprite->dispoffset < r->dispoffset))
		return behind;
	// Otherwise height decides. At or below the eye the lower one is drawn first: with the eye at
	// 41, a sprite at 0 goes before a node at 16. Above the eye the higher one goes first.
	return sprite->thingbottom <= viewz ? sprite->thingbottom <= r->thingbottom : r->thingbottom <= sprite->thingbottom;
}

// A node for the plane, when it shows.
void AddPlaneNode(drawnode_t *head, visplane_t *plane, drawsegment_t *ds)
{
	if (!plane)
		return;
	// The bounds are brought up to date before PlaneVisible reads them.
	R_PlaneBounds(plane);
	if (!PlaneVisible(plane))
		return;
	drawnode_t *node = CreateDrawNode(head);
	node->plane = plane;
	node->seg = ds;
}

// Nodes are added in drawing order: thick sides, a polyobject's plane, the middle texture, then
// the 3D-floor planes. Sprites are inserted between them later.
void AddSegNodes(drawnode_t *head, drawsegment_t *ds)
{
	for (int32_t i = 0; i < ds->numthicksides; i++)
	{
		drawnode_t *node = CreateDrawNode(head);
		node->fofseg = ds;
		node->fof = ds->thicksides[i];
	}
	// A polyobject's plane comes with its first front face met, before the
	// face's own middle texture.
	const seg_t *seg = ds->curline;
	if (seg && seg->polyowner && seg->side == 0)
		AddPlaneNode(head, R_TakePolyobjectPlane(seg->polyowner), ds);
	if (ds->maskedtexturecol != CLIPROWS_NONE)
		CreateDrawNode(head)->seg = ds;
	// The 3D-floor planes, farthest from the eye first.
	std::vector<visplane_t *> planes(ds->ffloorplanes, ds->ffloorplanes + ds->numffloorplanes);
	planes.erase(std::remove_if(planes.begin(), planes.end(),
					 [](visplane_t *p) {
						 // Polyobject planes are left out because they enter the list through
						 // R_TakePolyobjectPlane.
						 if (!p || p->polyobj)
							 return true;
						 R_PlaneBounds(p);
						 return !PlaneVisible(p);
					 }),
		planes.end());
	std::stable_sort(planes.begin(), planes.end(), [](const visplane_t *a, const visplane_t *b) {
		// Widening to 64 bits keeps the difference of two fixed-point heights from overflowing.
		// With the eye at 41, heights 0, 64 and 128 are 41, 23 and 87 away and are drawn in the
		// order 128, 0, 64.
		return std::abs(static_cast<int64_t>(a->height) - viewz) > std::abs(static_cast<int64_t>(b->height) - viewz);
	});
	for (visplane_t *plane : planes)
	{
		drawnode_t *node = CreateDrawNode(head);
		node->plane = plane;
		node->seg = ds;
	}
}

} // namespace

bool R_SortedBefore(const vissprite_t *a, const vissprite_t *b)
{
	return a->sortscale < b->sortscale || (a->sortscale == b->sortscale && a->dispoffset < b->dispoffset);
}

// A stable sort keeps records of equal keys in the order they were made.
std::vector<vissprite_t *> R_SortVisSprites(std::size_t first, std::size_t end)
{
	std::vector<vissprite_t *> list;
	for (std::size_t i = first; i < end && i < visspritecount; i++)
	{
		vissprite_t *vis = R_VisSprite(i);
		if (vis->drawflags & VSF_HIDDEN)
			continue;
		// Chains are rebuilt on each call, so links from an earlier one must not remain.
		vis->linkedsprites = nullptr;
		list.push_back(vis);
	}
	std::vector<vissprite_t *> kept;
	for (vissprite_t *vis : list)
	{
		// A linked shadow keeps its own place in the list. Other linked records need a host below,
		// and one that finds none is left out.
		if (!(vis->drawflags & VSF_LINKED) || (vis->drawflags & VSF_SHADOW))
		{
			kept.push_back(vis);
			continue;
		}
		for (vissprite_t *host : list)
		{
			if (host->drawflags & (VSF_SHADOW | VSF_LINKED | VSF_BBOX) || host->thing != vis->thing)
				continue;
			// When the host is one piece of a split sprite, a record reaching past its cut edge is
			// left for another piece.
			if ((host->drawflags & VSF_CUTTOP) && host->screentop > vis->screentop)
				continue;
			if ((host->drawflags & VSF_CUTBOTTOM) && host->screenbottom < vis->screenbottom)
				continue;
			vis->extracolormap = host->extracolormap;
			vissprite_t **link = &host->linkedsprites;
			// The chain is kept in rising display offset, with equal offsets in record order;
			// DrawSpriteNode relies on this.
			while (*link && (*link)->dispoffset <= vis->dispoffset)
				link = &(*link)->next;
			vis->next = *link;
			*link = vis;
			break;
		}
	}
	std::stable_sort(kept.begin(), kept.end(), R_SortedBefore);
	return kept;
}

namespace
{

void CreateDrawNodes(const maskcount_t &mask, drawnode_t *head)
{
	// The last stored segments go into the list first, so the earliest stored are drawn last.
	for (std::size_t i = mask.drawsegs[1]; i-- > mask.drawsegs[0];)
		AddSegNodes(head, &drawsegs[i]);
	// The planes of polyobjects none of whose front faces was stored.
	for (int32_t i = 0; i < numPolyObjects; i++)
		AddPlaneNode(head, R_TakePolyobjectPlane(&PolyObjects[i]), nullptr);
	const std::vector<vissprite_t *> sorted = R_SortVisSprites(mask.vissprites[0], mask.vissprites[1]);
	const bool debugclip = cv_debugrender_spriteclip.value;
	// Runs from near to far. Each sprite goes before the first node that must cover it, so the
	// nearer sprites already have to be in the list when a farther one looks for its place.
	for (auto it = sorted.rbegin(); it != sorted.rend(); ++it)
	{
		vissprite_t *sprite = *it;
		if (sprite->screentop > vid.height || sprite->screenbottom < 0)
			continue;
		const bool ontop = (sprite->renderflags & RF_ALWAYSONTOP) || debugclip;
		drawnode_t *before = head;
		for (drawnode_t *node = head->next; node != head; node = node->next)
		{
			// A sprite on top ignores walls and planes and is ordered against sprites with
			// matching flags, so without such a match it lands at the end of the list.
			if (ontop && (!node->sprite || node->sprite->renderflags != (debugclip ? 0u : RF_ALWAYSONTOP)))
				continue;
			if (DrawnAfter(sprite, node))
			{
				before = node;
				break;
			}
		}
		drawnode_t *node = CreateDrawNode(nullptr);
		node->sprite = sprite;
		// When no node must follow the sprite, before is still the head, and inserting before the
		// head of a circular list appends.
		InsertBefore(node, before);
	}
}

// A drop: full bright, opaque or blended, never translated, split or shadowed.
void DrawPrecipitation(vissprite_t *vis)
{
	const patch_t *patch = vis->patch;
	if (!patch || patch->width <= 0 || patch->height <= 0)
		return;
	mfloorclip = vis->clipbottom;
	mceilingclip = vis->cliptop;
	drawcolumndata_t dc{};
	dc.transmap = vis->blendmap;
	colfunctype = vis->blendmap ? COLKIND_TRANS : COLKIND_BASE;
	dc.colormap = colormaps;
	if (vis->extracolormap && vis->extracolormap->lighttable)
		dc.colormap = vis->extracolormap->lighttable;
	if (encoremap)
		dc.colormap += 32 * 256;
	dc.fullbright = dc.colormap;
	texturemid = FixedDiv(vis->toprelz, std::max<fixed16_t>(vis->thingscale, 1));
	spryscale = vis->yscale;
	sprtopscreen = centeryfrac - FixedMul(texturemid, spryscale);
	sprbotscreen = NOTSET;
	dc.step = SafeInverse(spryscale);
	lengthcol = patch->height;
	// The view's width bounds the clip rows, and so the columns.
	vis->startx = std::max(vis->startx, 0);
	vis->endx = std::min(vis->endx, std::min(vid.width, viewwidth) - 1);
	fixed16_t frac = vis->firstcolumn;
	for (dc.x = vis->startx; dc.x <= vis->endx; dc.x++, frac += vis->columnstep)
	{
		const int32_t column = frac >> FRACBITS;
		// Leaving the picture ends the drop, since a column outside it has no entry in the column
		// table.
		if (frac < 0 || column >= patch->width)
		{
			CONS_Debug(DBG_RENDER, "R_DrawPrecipitationSpriteRange: bad texturecolumn\n");
			break;
		}
		R_DrawMaskedColumn(&dc, PatchColumn(patch, column), nullptr, -1);
	}
	colfunctype = COLKIND_BASE;
	R_SetColumnFunc(COLKIND_BASE, false);
}

void DrawSpriteNode(vissprite_t *sprite)
{
	if (sprite->drawflags & VSF_PRECIP)
		return DrawPrecipitation(sprite);
	vissprite_t *link = sprite->linkedsprites;
	// Linked records with a smaller display offset lie under the host and the rest over it; the
	// sorted chain lets one pass with a single pointer do both.
	for (; link && link->dispoffset < sprite->dispoffset; link = link->next)
		R_DrawSprite(link);
	R_DrawSprite(sprite);
	for (; link; link = link->next)
		R_DrawSprite(link);
}

// Drawing empties the list: the loop ends because ReturnNode unlinks each node after use.
void DrawList(drawnode_t *head)
{
	drawspandata_t ds{};
	while (head->next != head)
	{
		drawnode_t *node = head->next;
		if (node->plane)
			R_DrawSinglePlane(&ds, node->plane, false);
		else if (node->seg && node->seg->maskedtexturecol != CLIPROWS_NONE)
		{
			R_RenderMaskedSegRange(node->seg, node->seg->x1, node->seg->x2);
			// Marks the middle texture as drawn, so another node for the same segment does not
			// draw it again.
			node->seg->maskedtexturecol = CLIPROWS_NONE;
		}
		else if (node->fofseg)
			R_RenderThickSideRange(node->fofseg, node->fofseg->x1, node->fofseg->x2, node->fof);
		else if (node->sprite)
			DrawSpriteNode(node->sprite);
		ReturnNode(node);
	}
}
} // namespace

void R_InitDrawNodes()
{
	// Every node is back in the bank between frames: a new start frees them.
	if (nodebankhead.next)
		while (nodebankhead.next != &nodebankhead)
		{
			drawnode_t *node = nodebankhead.next;
			nodebankhead.next = node->next;
			delete node;
		}
	nodebankhead.next = nodebankhead.prev = &nodebankhead;
}

void R_DrawMasked(maskcount_t *masks, int32_t nummasks)
{
	if (nodebankhead.next == nullptr)
		R_InitDrawNodes();
	// Sized once, because nodes point back at their head and a reallocation would leave those
	// links dangling. A negative count gives no lists.
	std::vector<drawnode_t> heads(static_cast<std::size_t>(std::max(nummasks, 0)));
	for (int32_t i = 0; i < nummasks; i++)
	{
		heads[i].next = heads[i].prev = &heads[i];
		CreateDrawNodes(masks[i], &heads[i]);
	}
	// Passes are drawn from last to first, so pass 0 covers the others. The view globals take each
	// pass's own eye before its list is drawn, and are left at those of pass 0.
	for (int32_t i = nummasks; i-- > 0;)
	{
		viewx = masks[i].viewx;
		viewy = masks[i].viewy;
		viewz = masks[i].viewz;
		viewsector = masks[i].viewsector;
		DrawList(&heads[i]);
	}
}
