// Masked walls: the middle textures of two-sided lines (fences, grates, glass,
// fog curtains) and the sides of 3D floors, drawn back to front among the
// sprites with the sprite column machinery, split by the sector's light bands.
#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "console/con_display.h"
#include "playsim/p_maputl.h"
#include "playsim/p_tick.h"
#include "render/r_bsp.h"
#include "render/r_data.h"
#include "render/r_debug.h"
#include "render/r_draw.h"
#include "render/r_drawfuncs.h"
#include "render/r_segs.h"
#include "render/r_segs_local.h"
#include "render/r_things.h"
#include "resources/r_textures.h"
#include "screen/screen.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"

using yrvo::segs::InColormap;
using yrvo::segs::LightScaleFix;
using yrvo::segs::WallLightIndex;

namespace
{
// Stored in windowtop and windowbottom to mean no window is set; the column drawer then takes its
// rows from sprtopscreen and the texture's height. The window is put back to this value after a
// wall is drawn, so that the next column drawn does not inherit its limits.
constexpr fixed16_t NOWINDOW = 0x7FFFFFFF;
// Byte distance from a light row to its encore counterpart, 8192 bytes further in the same table.
constexpr std::ptrdiff_t ENCOREROWS = 32 * 256;

// The light bands of the masked wall being drawn: the renderer's own
// storage, grown once and reused every frame.
std::vector<seglight_t> maskedlights;

// The clip rows of the drawseg being drawn, copied so special rows (a wall
// hiding everything) read like any other.
std::array<int16_t, MAXVIEWWIDTH> floorrows, ceilingrows;

// The range is symmetric, so INT32_MIN never comes out and a clamped value can be negated without
// overflow.
fixed16_t Clamp32(int64_t v)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF));
}

// A screen row (16.16) of a height relative to the view at a scale, in 64 bits.
int64_t RowOf(fixed16_t relz, fixed16_t scale)
{
	// Greater heights give smaller rows. With centeryfrac at row 100, a height 64 units above the
	// view at scale 0.5 lands on row 100 - 32 = 68. The product of two 32-bit values needs 64
	// bits, so callers clamp or range-check the result before they narrow it.
	return static_cast<int64_t>(centeryfrac) - ((static_cast<int64_t>(relz) * scale) >> FRACBITS);
}

// Adds a screen distance to a row and sticks at the 32-bit limits instead of wrapping, which would
// turn a row far below the screen into one far above it.
fixed16_t SaturatingAdd(fixed16_t a, int64_t b)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

// The column count the drawseg's steps are spread over: w, at least 1.
int32_t RangeWidth(const drawsegment_t *ds)
{
	// A segment one column wide has x2 - x1 = 0, which would otherwise divide by zero when the
	// steps are computed.
	return ds->x2 - ds->x1 < 2 ? 1 : ds->x2 - ds->x1;
}

// Points the sprite clip rows at the two shared arrays, indexed by screen column. Entries outside
// x1..x2 keep what an earlier wall left there, so drawing must stay inside the range passed here.
// The callers have already limited it to 0..viewwidth - 1.
void TakeClipRows(const drawsegment_t *ds, int32_t x1, int32_t x2)
{
	for (int32_t x = x1; x <= x2; x++)
	{
		floorrows[static_cast<std::size_t>(x)] = R_ClipRowAt(ds->sprbottomclip, x);
		ceilingrows[static_cast<std::size_t>(x)] = R_ClipRowAt(ds->sprtopclip, x);
	}
	mfloorclip = floorrows.data();
	mceilingclip = ceilingrows.data();
}

bool IsFog(const customcolormap_t *colormap)
{
	return colormap && (colormap->flags & CMF_FOG);
}

// Reads the column kind now in force, so R_SetColumnFunc has to run before the light bands and
// wall lights are set up. In the other order they would be chosen for the previous wall's kind.
bool Translucent()
{
	return colfunctype == COLKIND_TRANS;
}

// One masked texture being drawn column by column.
struct MaskedTexture
{
	int32_t texture;
	// PrepareTexture leaves remap false; the two range functions set it afterwards, once they know
	// that an encore map exists and the texture can be remapped.
	bool bright, remap;
	maskedcolumnfunc_t func;
	fixed16_t height; // 16.16
	// A texture with holes is kept as posts: a column lookup gives the first
	// post's texels, three bytes past the post's start.
	std::ptrdiff_t poststart;

	// Draws one column of the texture inside the current window. The middle is handed over twice:
	// in dc, where the repeating drawers read it as their starting point, and through
	// R_SetMaskedTextureMid.
	void Draw(drawcolumndata_t &dc, int32_t column, fixed16_t mid) const
	{
		dc.midfrac = mid;
		R_SetMaskedTextureMid(mid);
		const uint8_t *brightcolumn = bright ? R_GetBrightmapColumn(texture, column) : nullptr;
		// The brightmap column is moved back by the same amount as the texture's, so both are
		// walked in step; a missing one must stay null and not become a null pointer minus three.
		func(&dc, R_GetColumn(texture, column) - poststart, brightcolumn ? brightcolumn - poststart : nullptr, -1);
	}
	const uint8_t *Encore(const uint8_t *row) const { return remap && encoremap ? row + ENCOREROWS : row; }
};

// Chooses the column function and sets the global lengthcol, so it has to run before any column of
// this texture is drawn. Middle textures pass repeat as false because their caller loops over the
// copies itself; 3D-floor sides pass true.
MaskedTexture PrepareTexture(int32_t texture, bool repeat)
{
	R_CheckTextureCache(texture);
	MaskedTexture t{texture, R_TextureHasBrightmap(texture), false, R_Render2sidedMultiPatchColumn,
		textureheight[texture], 0};
	// Consulted for textures with holes only. A texture without holes keeps the single-strip
	// function even when it has to repeat, since that one fills the whole window in one go.
	const bool flipped = textures[texture]->flip & 2;
	if (textures[texture]->holes)
	{
		t.poststart = 3;
		if (repeat)
			t.func = flipped ? R_DrawRepeatFlippedMaskedColumn : R_DrawRepeatMaskedColumn;
		else
			t.func = flipped ? R_DrawFlippedMaskedColumn : R_DrawMaskedColumn;
	}
	// Whole texel rows, at least 1: the column drawers use it as the source length and the
	// repeating ones as the height of a copy.
	lengthcol = std::max(textureheight[texture] >> FRACBITS, 1);
	return t;
}

// Draws a column split by light bands between rows top and bottom (16.16):
// each part down to a band's top row in the colormap above it. cuts tells
// whether a band cuts the drawn surface solidly (its bottom row ends the gap).
template <typename BandColormap, typename Cuts>
void DrawBandedColumn(drawcolumndata_t &dc, const MaskedTexture &tex, int32_t column, fixed16_t mid, fixed16_t top,
	fixed16_t bottom, int32_t count, BandColormap colormapof, Cuts cuts)
{
	windowtop = top;
	windowbottom = bottom;
	// The column starts in the first band's colours, and keeps them until a band's top row is
	// crossed. The bands must therefore be ordered from the top down.
	dc.colormap = count > 0 ? colormapof(maskedlights[0]) : dc.colormap;
	int32_t i = 0;
	for (; i < count; i++)
	{
		// Taken by reference because each column advances the band's rows for the next one. Every
		// path through this function has to step a band whose row is still used, or the band would
		// drift off its slope.
		seglight_t &band = maskedlights[static_cast<std::size_t>(i)];
		const bool solid = cuts(band);
		// A band that neither shades nor cuts has no effect on this surface, so its rows are not
		// needed here.
		if ((band.flags & FOF_NOSHADE) && !solid)
			continue;
		const uint8_t *colormap = colormapof(band);
		const fixed16_t h = band.height;
		band.height += band.heightstep;
		fixed16_t bandbottom = 0;
		if (solid)
		{
			// The gap ends half a row above the band's bottom row.
			bandbottom = band.botheight - 0x8000;
			band.botheight += band.botheightstep;
		}
		// The band begins at or above the part still to be drawn: nothing is drawn, but its
		// colours take over from here, and a solid one also pushes the window's top down to its
		// own bottom.
		if (h <= windowtop)
		{
			if (!(band.flags & FOF_NOSHADE))
				dc.colormap = colormap;
			if (solid && bandbottom > windowtop)
				windowtop = bandbottom;
			continue;
		}
		windowbottom = h;
		// The band begins at or below the end of the surface, so the rest is drawn in the current
		// colours and the column is finished.
		if (windowbottom >= bottom)
		{
			windowbottom = bottom;
			tex.Draw(dc, column, mid);
			// The remaining bands were not reached in this column, yet they must still move on by
			// one column to be right in the next.
			for (i++; i < count; i++)
			{
				seglight_t &rest = maskedlights[static_cast<std::size_t>(i)];
				rest.height += rest.heightstep;
				if (cuts(rest))
					rest.botheight += rest.botheightstep;
			}
			windowtop = windowbottom = NOWINDOW;
			return;
		}
		tex.Draw(dc, column, mid);
		windowtop = solid ? bandbottom : windowbottom + FRACUNIT;
		if (!(band.flags & FOF_NOSHADE))
			dc.colormap = colormap;
	}
	windowbottom = bottom;
	// What lies below the last band; nothing is left when a solid band reached past the surface's
	// bottom.
	if (windowtop < windowbottom)
		tex.Draw(dc, column, mid);
	windowtop = windowbottom = NOWINDOW;
}

// Moves the bands on by one column when that column is skipped without drawing. Middle textures
// pass false, since their bands are never given a bottom row.
void StepBands(int32_t count, bool withbottoms)
{
	for (int32_t i = 0; i < count; i++)
	{
		seglight_t &band = maskedlights[static_cast<std::size_t>(i)];
		band.height += band.heightstep;
		if (withbottoms)
			band.botheight += band.botheightstep;
	}
}

// Puts the bands back to the first column for the next copy of a middle texture. It relies on
// startheight, which SetupMiddleBands fills in and ThickSideBands does not.
void RestartBands(int32_t count)
{
	for (int32_t i = 0; i < count; i++)
		maskedlights[static_cast<std::size_t>(i)].height = maskedlights[static_cast<std::size_t>(i)].startheight;
}

// Returns band index, emptied so that nothing of an earlier wall remains in it. Growing the
// storage moves the bands, so a reference from an earlier call must not be held across this one.
seglight_t &TakeBand(int32_t index)
{
	if (maskedlights.size() <= static_cast<std::size_t>(index))
		maskedlights.resize(std::max<std::size_t>(maskedlights.size() * 2, static_cast<std::size_t>(index) + 1));
	seglight_t &band = maskedlights[static_cast<std::size_t>(index)];
	band = {};
	return band;
}

// The colour of a band in a column: its light row at the scale's index.
const uint8_t *BandColormap(const seglight_t &band, int32_t index, const MaskedTexture &tex)
{
	// The light offset of a wall can push lightnum out of the table, so the row is clamped after
	// the adjustment.
	const int32_t row = std::clamp(R_AdjustLightLevel(band.lightnum), 0, LIGHTLEVELS - 1);
	return tex.Encore(InColormap(scalelight[row][index], band.extra_colormap));
}

// ------------------------------------------------------------ middle textures

struct MiddleDrawer
{
	int32_t level = 0;
	int32_t kind = COLKIND_BASE;
	const uint8_t *transmap = nullptr;
	bool fog = false;
};

// The drawer of a line's middle texture; false when it is not drawn at all.
bool ChooseMiddleDrawer(const seg_t *seg, bool debugline, MiddleDrawer &drawer)
{
	// Debug lines keep the default opaque drawer, whatever the line's alpha or blend mode.
	if (debugline)
		return true;
	const line_t *line = seg->linedef;
	if (line->alpha <= 0)
		return false;
	if (line->alpha <= 0xFFFF)
		drawer.level = R_GetLinedefTransTable(line->alpha);
	// A very small alpha also rounds to level 10, so this catches lines that passed the test for
	// zero.
	if (drawer.level >= 10)
		return false;
	// These two styles ignore the alpha level once the line is known to be visible at all.
	const int32_t style = line->blendmode;
	if (style == AST_MODULATE || style == AST_FOG)
		drawer.level = 0;
	if (style == AST_FOG)
	{
		drawer.fog = true;
		drawer.kind = COLKIND_FOG;
	}
	else if (style || drawer.level)
		drawer.transmap = R_GetBlendTable(style, drawer.level);
	// A translucent polyobject overrides the table chosen from the line's own alpha and style;
	// above 9 the wall is not drawn.
	if (seg->polyowner && seg->polyowner->translucency > 0)
	{
		if (seg->polyowner->translucency > 9)
			return false;
		drawer.transmap = R_GetBlendTable(AST_ALPHA, seg->polyowner->translucency);
	}
	// Fog keeps its own column kind even when a polyobject has supplied a table.
	if (drawer.transmap && !drawer.fog)
		drawer.kind = COLKIND_TRANS;
	return true;
}

// Copies of the middle texture: repeatcnt + 1, or as many as fill the
// opening for a wrapped middle, else one.
int32_t MiddleRepeats(const seg_t *seg, fixed16_t texheight)
{
	const side_t *side = seg->sidedef;
	if (side->repeatcnt)
		return side->repeatcnt + 1;
	if (!(seg->linedef->flags & ML_WRAPMIDTEX) || texheight <= 0)
		return 1;
	// A sector with a valid heightsec takes part with that sector's heights; a negative or
	// out-of-range number leaves its own.
	const auto effective = [](const sector_t *s) {
		return s->heightsec >= 0 && static_cast<std::size_t>(s->heightsec) < numsectors ? &sectors[s->heightsec] : s;
	};
	const sector_t *f = effective(seg->frontsector), *b = effective(seg->backsector);
	const int64_t high = std::min(f->ceilingheight, b->ceilingheight);
	const int64_t low = std::max(f->floorheight, b->floorheight);
	// A closed opening gives no copies, so the caller's loop draws nothing.
	if (high <= low)
		return 0;
	// Rounds up so that the last copy may overrun the opening: 200 units with a 64-unit texture
	// give 4 copies, not 3.
	return static_cast<int32_t>((high - low + texheight - 1) / texheight);
}

// Fills each column between the texture's top and bottom rows with the line's debug colour. It
// expects spryscale to be set for x1; the scale is stepped in the loop header so that a skipped
// column still counts.
void DrawDebugLine(drawsegment_t *ds, int32_t x1, int32_t x2, int32_t texture)
{
	drawcolumndata_t dc{};
	dc.flatcolormap = colormaps;
	dc.flatcolor = R_DebugLineColor(ds->curline->linedef);
	const fixed16_t height = textureheight[texture];
	for (int32_t x = x1; x <= x2; x++, spryscale += ds->scalestep)
	{
		const fixed16_t mid = ds->maskedtextureheight[x];
		const int64_t top = RowOf(mid, spryscale);
		if (top < INT32_MIN || top > INT32_MAX)
			continue;
		const int64_t bottom = top + ((static_cast<int64_t>(height) * spryscale) >> FRACBITS);
		dc.x = x;
		// Rounds the top up and, below, the bottom down: rows 10.25 to 20.0 fill 11 to 19. The
		// clip rows themselves are excluded, hence the + 1 and - 1.
		dc.y1 = std::max<int32_t>(static_cast<int32_t>((top + 0xFFFF) >> FRACBITS), mceilingclip[x] + 1);
		dc.y2 = static_cast<int32_t>(
			std::min<int64_t>((bottom - 1) >> FRACBITS, std::min<int32_t>(mfloorclip[x] - 1, vid.height - 1)));
		if (dc.y1 <= dc.y2)
			R_DrawColumn_Flat(&dc);
	}
}

// The middle texture's light bands: their rows at the drawseg's two ends.
int32_t SetupMiddleBands(const drawsegment_t *ds, int32_t x1, const sector_t *front)
{
	// With no bands the caller lights the whole column from MiddleWallLights.
	if (!front->lightlist || front->numlights < 1)
		return 0;
	const int32_t w = RangeWidth(ds);
	for (int32_t i = 0; i < front->numlights; i++)
	{
		const lightlist_t &entry = front->lightlist[i];
		seglight_t &band = TakeBand(i);
		const fixed16_t l = P_GetZAt(entry.slope, ds->leftpos.x, ds->leftpos.y, entry.height) - viewz;
		const fixed16_t r = P_GetZAt(entry.slope, ds->rightpos.x, ds->rightpos.y, entry.height) - viewz;
		const int64_t height = RowOf(l, ds->scale1);
		// Rows change linearly across the screen. From row 40 to row 60 over 10 columns the step
		// is 2, and a range starting 4 columns in begins at row 48.
		band.heightstep = Clamp32((RowOf(r, ds->scale2) - height) / w);
		band.height = band.startheight = Clamp32(height + static_cast<int64_t>(x1 - ds->x1) * band.heightstep);
		band.lightlevel = entry.lightlevel ? *entry.lightlevel : front->lightlevel;
		band.extra_colormap = entry.extra_colormap ? *entry.extra_colormap : nullptr;
		band.flags = static_cast<int32_t>(entry.flags);
		const bool fog = (band.flags & FOF_FOG) || IsFog(band.extra_colormap);
		// A translucent wall is lit at the highest level, unless fog is involved; otherwise the
		// sector's level is divided by 8, so 128 gives row 16.
		band.lightnum = !Translucent() || fog ? band.lightlevel >> 3 : LIGHTLEVELS - 1;
		// The wall's light offset is left out for fog colormaps.
		if (!IsFog(band.extra_colormap) && P_ApplyLightOffset(band.lightnum, front))
			band.lightnum += ds->curline->lightoffset;
	}
	return front->numlights;
}

// The light tables of a middle texture without bands, to be indexed by the column's scale.
// Tripwires take the highest level regardless of the sector.
uint8_t *const *MiddleWallLights(const seg_t *seg, bool tripwire)
{
	const sector_t *front = seg->frontsector;
	if (tripwire)
		return scalelight[LIGHTLEVELS - 1];
	const bool fogcolormap = IsFog(front->colormap);
	int32_t light = Translucent() && !fogcolormap ? LIGHTLEVELS - 1 : front->lightlevel >> 3;
	if (colfunctype != COLKIND_FOG && !fogcolormap && P_ApplyLightOffset(light, front))
		light += seg->lightoffset;
	return scalelight[std::clamp(R_AdjustLightLevel(light), 0, LIGHTLEVELS - 1)];
}

} // namespace

int32_t R_GetLinedefTransTable(fixed16_t alpha)
{
	if (alpha > 0xFFFF)
		return 0;
	if (alpha <= 0)
		return 10;
	// Rounds to the nearest tenth: alpha 0x8000 gives 720876 >> 17 = 5. Alpha 0xFFFF gives 0, and
	// alphas up to 3275 give 10.
	return (20 * (0xFFFF - alpha) + 0x10000) >> 17;
}

void R_Render2sidedMultiPatchColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright,
	int32_t baseclip)
{
	const int32_t x = dc->x;
	// Computed in 64 bits, since a close wall's height times its scale can exceed 32 bits.
	int64_t yl = (static_cast<int64_t>(sprtopscreen) + 0xFFFF) >> FRACBITS;
	int64_t yh = (static_cast<int64_t>(sprtopscreen) + static_cast<int64_t>(spryscale) * lengthcol - 1) >> FRACBITS;
	if (windowtop != NOWINDOW && windowbottom != NOWINDOW)
	{
		// The window replaces the texture's own extent when both ends are set. A window from 10.0
		// to 20.0 covers rows 11 to 19.
		yl = (static_cast<int64_t>(windowtop) + FRACUNIT) >> FRACBITS;
		yh = (static_cast<int64_t>(windowbottom) - 1) >> FRACBITS;
	}
	// Clip rows are exclusive: the floor and ceiling rows themselves belong to something else.
	if (yh >= mfloorclip[x])
		yh = mfloorclip[x] - 1;
	if (yl <= mceilingclip[x])
		yl = mceilingclip[x] + 1;
	if (baseclip != -1 && yh > baseclip)
		yh = baseclip;
	if (yl >= vid.height || yh <= 0 || yl > yh || yh >= vid.height)
		return;
	dc->y1 = static_cast<int32_t>(yl);
	dc->y2 = static_cast<int32_t>(yh);
	dc->source = column;
	dc->brightmap = bright;
	dc->sourcelength = dc->wrapheight = std::max(lengthcol, 1);
	// The hole-free drawers stand in for the base and translucent kinds during this one call. The
	// plain kind is restored afterwards, because colfunctype is read again for the next column.
	const int32_t kind = colfunctype;
	int32_t drawer = kind;
	if (kind == COLKIND_BASE)
		drawer = COLKIND_2SMULTIPATCH;
	else if (kind == COLKIND_TRANS)
		drawer = COLKIND_2SMULTIPATCHTRANS;
	R_SetColumnFunc(static_cast<std::size_t>(drawer), bright != nullptr);
	colfunc(dc);
	R_SetColumnFunc(static_cast<std::size_t>(kind), false);
}

namespace
{
template <bool Flipped>
void DrawRepeat(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright, int32_t baseclip)
{
	// Height of one copy on the screen, in 16.16.
	const int64_t copy = std::clamp<int64_t>(static_cast<int64_t>(lengthcol) * spryscale, INT32_MIN, INT32_MAX);
	if (copy <= 0)
	{
		if (Flipped)
			R_DrawFlippedMaskedColumn(dc, column, bright, baseclip);
		return;
	}
	if (!Flipped && sprtopscreen >= sprbotscreen)
		return;
	// The copies line up with the texture's own rows: the first starts at
	// or above the given top row.
	const fixed16_t mid = dc->midfrac;
	const int64_t texturetop = RowOf(mid, spryscale);
	// How many copies to go up from the texture's own top row so that the first starts at or above
	// the surface's top. With copies of 32 rows, a texture top at 100 and a surface top at 30 give
	// k = 3 and a start at row 4; a texture top at 10 and a surface top at 80 give k = -2 and a
	// start at row 74.
	const int64_t k = texturetop > sprtopscreen ? (texturetop - sprtopscreen + copy - 1) / copy
												: -((sprtopscreen - texturetop) / copy);
	int64_t start = texturetop - k * copy;
	int64_t copies = k;
	// Copies wholly above the screen are passed over, not walked.
	if (const int64_t above = start + copy < 0 ? -start / copy : 0; above > 0)
	{
		start += above * copy;
		copies -= above;
	}
	if (start < INT32_MIN || start > INT32_MAX)
		return;
	sprtopscreen = static_cast<fixed16_t>(start);
	// The middle rises by one texture height for each copy gone up, so that it still projects to
	// the row the copy starts on.
	fixed16_t copymid = Clamp32(mid + copies * (static_cast<int64_t>(lengthcol) << FRACBITS));
	const int64_t screenbottom = static_cast<int64_t>(vid.height) << FRACBITS;
	bool first = true;
	while ((Flipped && first) || (sprtopscreen < sprbotscreen && sprtopscreen < screenbottom))
	{
		first = false;
		R_SetMaskedTextureMid(copymid);
		if (Flipped)
			R_DrawFlippedMaskedColumn(dc, column, bright, baseclip);
		else
			R_DrawMaskedColumn(dc, column, bright, baseclip);
		sprtopscreen = SaturatingAdd(sprtopscreen, copy);
		// Row and middle move together: one copy further down the screen is one texture height
		// lower in the world.
		copymid -= static_cast<fixed16_t>(lengthcol) << FRACBITS;
		if (sprtopscreen == INT32_MAX)
			break;
	}
	R_SetMaskedTextureMid(mid);
}
} // namespace

void R_DrawRepeatMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright, int32_t baseclip)
{
	DrawRepeat<false>(dc, column, bright, baseclip);
}

void R_DrawRepeatFlippedMaskedColumn(drawcolumndata_t *dc, const uint8_t *column, const uint8_t *bright,
	int32_t baseclip)
{
	DrawRepeat<true>(dc, column, bright, baseclip);
}

void R_RenderMaskedSegRange(drawsegment_t *ds, int32_t x1, int32_t x2)
{
	curline = ds->curline;
	frontsector = curline->frontsector;
	backsector = curline->backsector;
	// A middle texture of this kind needs a sector on both sides.
	if (!frontsector || !backsector)
		return;
	x1 = std::max(x1, ds->x1);
	x2 = std::min({x2, ds->x2, viewwidth - 1});
	if (x1 > x2 || x1 < 0)
		return;
	const bool debugline = R_IsDebugLine(curline);
	const int32_t texture = debugline ? g_texturenum_dbgline : R_GetTextureNum(curline->sidedef->midtexture);
	if (texture <= 0 || texture >= numtextures)
		return;
	// Clears any window left over, so that columns drawn without bands or fog show the texture's
	// full height.
	sprbotscreen = windowtop = windowbottom = NOWINDOW;
	R_CheckDebugHighlight(DEBUGRENDER_MIDTEXTURES);

	MiddleDrawer drawer;
	if (!ChooseMiddleDrawer(curline, debugline, drawer))
		return;
	drawcolumndata_t dc{};
	R_SetHighlightColour(&dc);
	dc.transmap = drawer.transmap;
	// Comes before the bands and wall lights, which depend on the column kind.
	R_SetColumnFunc(static_cast<std::size_t>(drawer.kind), false);

	// The stored scale belongs to the segment's first column; it is moved on to x1 when the range
	// starts later.
	spryscale = ds->scale1 + (x1 - ds->x1) * ds->scalestep;
	TakeClipRows(ds, x1, x2);
	if (debugline)
	{
		DrawDebugLine(ds, x1, x2, texture);
		R_SetColumnFunc(COLKIND_BASE, false);
		return;
	}
	MaskedTexture tex = PrepareTexture(texture, false);
	tex.remap = encoremap && R_TextureCanRemap(texture);

	const line_t *line = curline->linedef;
	const bool tripwire = P_IsLineTripWire(line);
	const int32_t bands = tripwire ? 0 : SetupMiddleBands(ds, x1, frontsector);
	uint8_t *const *walllights = MiddleWallLights(curline, tripwire);
	const bool encorerows = tex.remap && !(line->flags & ML_TFERLINE);
	const fixed16_t fix = LightScaleFix();
	// Kept because the column loop advances spryscale, and each further copy has to start from the
	// first column's scale again.
	const fixed16_t startscale = spryscale;
	const bool midpeg = line->flags & ML_MIDPEG;
	const int32_t repeats = MiddleRepeats(curline, tex.height);
	const sector_t *front = frontsector;

	for (int32_t j = 0; j < repeats; j++)
	{
		if (j > 0)
		{
			spryscale = startscale;
			RestartBands(bands);
		}
		// Pegged copies stack upwards, others downwards. For a texture 128 high the first two are
		// shifted by 128 and 256 when pegged, else by 0 and -128.
		const int64_t shift = midpeg ? static_cast<int64_t>(tex.height) * (j + 1)
									 : -static_cast<int64_t>(tex.height) * j;
		for (int32_t x = x1; x <= x2; x++, spryscale += ds->scalestep)
		{
			const fixed16_t mid = Clamp32(ds->maskedtextureheight[x] + shift);
			const int64_t top = RowOf(mid, spryscale);
			// The row must fit 32 bits and the scale must be positive, as it is the divisor below.
			// The bands still advance for the skipped column.
			if (top < INT32_MIN || top > INT32_MAX || spryscale <= 0)
			{
				StepBands(bands, false);
				continue;
			}
			dc.x = x;
			// Texels per screen row in 16.16, the inverse of the scale: scale 2.0 gives 0x7FFF,
			// about half a texel.
			dc.step = static_cast<fixed16_t>(0xFFFFFFFFu / static_cast<uint32_t>(spryscale));
			const int32_t index = WallLightIndex(spryscale, fix);
			dc.fullbright = encorerows ? colormaps + ENCOREROWS : colormaps;
			if (drawer.fog && bands == 0)
			{
				// A fog curtain fills the front sector from ceiling to floor, whatever the height
				// of its texture.
				windowtop = Clamp32(RowOf(front->ceilingheight - viewz, spryscale));
				windowbottom = Clamp32(RowOf(front->floorheight - viewz, spryscale));
			}
			if (bands == 0)
			{
				const uint8_t *colormap = InColormap(walllights[index], front->colormap);
				dc.colormap = encorerows ? colormap + ENCOREROWS : colormap;
				sprtopscreen = static_cast<fixed16_t>(top);
				tex.Draw(dc, R_ClipRowAt(ds->maskedtexturecol, x), mid);
				continue;
			}
			sprtopscreen = static_cast<fixed16_t>(top);
			sprbotscreen = NOWINDOW;
			const fixed16_t bottom = SaturatingAdd(sprtopscreen, (static_cast<int64_t>(tex.height) * spryscale) >> 16);
			DrawBandedColumn(
				dc, tex, R_ClipRowAt(ds->maskedtexturecol, x), mid, sprtopscreen, bottom, bands,
				[&](const seglight_t &band) { return BandColormap(band, index, tex); },
				[](const seglight_t &) { return false; });
		}
	}
	windowtop = windowbottom = sprbotscreen = NOWINDOW;
	R_SetColumnFunc(COLKIND_BASE, false);
}

// ------------------------------------------------------------ 3D-floor sides

namespace
{

// The line whose texture and pegging dress the side: the 3D floor's master
// line, or with ML_TFERLINE the control sector's line matching this wall's.
const line_t *SideLine(const ffloor_t *fof, const seg_t *seg)
{
	// Matching goes by position: if this wall is the target sector's third line, the control
	// sector's third line dresses it. The master line serves when the control sector has fewer
	// lines or the wall is not found.
	const line_t *master = fof->master;
	if (!(master->flags & ML_TFERLINE) || fof->secnum >= numsectors)
		return master;
	const sector_t *control = &sectors[fof->secnum];
	const sector_t *target = fof->target;
	for (std::size_t i = 0; i < target->linecount; i++)
		if (target->lines[i] == seg->linedef)
			return i < control->linecount ? control->lines[i] : master;
	return master;
}

int32_t ThickSideBands(const drawsegment_t *ds, int32_t x1, const ffloor_t *fof, const sector_t *front,
	const sector_t *control, fixed16_t topl, fixed16_t topr, fixed16_t botl, fixed16_t botr)
{
	if (!front->lightlist || front->numlights < 1)
		return 0;
	const vertex_t &left = ds->leftpos, &right = ds->rightpos;
	const bool fogfof = fof->fofflags & FOF_FOG;
	int32_t count = 0;
	for (int32_t i = 0; i < front->numlights; i++)
	{
		const lightlist_t &entry = front->lightlist[i];
		const fixed16_t l = P_GetZAt(entry.slope, left.x, left.y, entry.height);
		const fixed16_t r = P_GetZAt(entry.slope, right.x, right.y, entry.height);
		// The band starts below the side at both ends, so it cannot touch it.
		if (l < botl && r < botr)
			continue;
		// Of the bands starting above the side, the lowest is kept because it lights the side's
		// top. With a side top at 128 and bands at 300, 200 and 100, the first is dropped and the
		// second kept.
		if (l > topl && r > topr && i + 1 < front->numlights)
		{
			const lightlist_t &next = front->lightlist[i + 1];
			if (P_GetZAt(next.slope, left.x, left.y, next.height) > topl &&
				P_GetZAt(next.slope, right.x, right.y, next.height) > topr)
				continue;
		}
		seglight_t &band = TakeBand(count++);
		const int64_t height = RowOf(l - viewz, ds->scale1);
		band.heightstep = Clamp32((RowOf(r - viewz, ds->scale2) - height) / RangeWidth(ds));
		band.height = Clamp32(height + static_cast<int64_t>(x1 - ds->x1) * band.heightstep);
		band.flags = static_cast<int32_t>(entry.flags);
		// The band's lower edge is the bottom of the 3D floor that casts it, stepped across the
		// columns like its top.
		if ((entry.flags & (FOF_CUTSOLIDS | FOF_CUTEXTRA)) && entry.caster)
		{
			const ffloor_t *caster = entry.caster;
			const fixed16_t bl = P_GetZAt(*caster->b_slope, left.x, left.y, *caster->bottomheight);
			const fixed16_t br = P_GetZAt(*caster->b_slope, right.x, right.y, *caster->bottomheight);
			const int64_t bottom = RowOf(bl - viewz, ds->scale1);
			band.botheightstep = Clamp32((RowOf(br - viewz, ds->scale2) - bottom) / RangeWidth(ds));
			band.botheight = Clamp32(bottom + static_cast<int64_t>(x1 - ds->x1) * band.botheightstep);
		}
		band.lightlevel = entry.lightlevel ? *entry.lightlevel : front->lightlevel;
		band.extra_colormap = entry.extra_colormap ? *entry.extra_colormap : nullptr;
		// A fog floor is lit by its control sector in every band, without the wall's light offset.
		if (fogfof)
			band.lightnum = control->lightlevel >> 3;
		else
		{
			band.lightnum = band.lightlevel >> 3;
			if (!(band.flags & FOF_FOG) && !IsFog(band.extra_colormap) && P_ApplyLightOffset(band.lightnum, front))
				band.lightnum += ds->curline->lightoffset;
		}
	}
	return count;
}

// Whether a band cuts the 3D floor's side solidly.
bool CutsSolidly(const seglight_t &band, const ffloor_t *fof)
{
	// Plain sides are cut by FOF_CUTSOLIDS, those with FOF_EXTRA by FOF_CUTEXTRA. If the band is
	// FOF_EXTRA too, it cuts only when both agree on fog and swimmable: a fog band leaves the side
	// of a swimmable, non-fog floor whole.
	const uint32_t flags = static_cast<uint32_t>(band.flags);
	if ((flags & FOF_CUTSOLIDS) && !(fof->fofflags & FOF_EXTRA))
		return true;
	return (flags & FOF_CUTEXTRA) && (fof->fofflags & FOF_EXTRA) &&
		(!(flags & FOF_EXTRA) || ((flags ^ fof->fofflags) & (FOF_FOG | FOF_SWIMMABLE)) == 0);
}

uint8_t *const *ThickSideWallLights(const ffloor_t *fof, const sector_t *front, const sector_t *control,
	int32_t seglight)
{
	const bool fogfof = fof->fofflags & FOF_FOG;
	int32_t light;
	// The order decides: a fog colormap in the front sector goes before a fog floor, and that
	// before translucency. Only without either fog is the wall's light offset added.
	if (IsFog(front->colormap))
		light = front->lightlevel >> 3;
	else if (fogfof)
		light = control->lightlevel >> 3;
	else if (Translucent())
		light = LIGHTLEVELS - 1;
	else
	{
		int32_t floorlight = 0, ceilinglight = 0;
		sector_t scratch{};
		// The level comes from the sector R_FakeFlat returns, which may differ from front's own.
		light = R_FakeFlat(const_cast<sector_t *>(front), &scratch, &floorlight, &ceilinglight, false)->lightlevel >> 3;
	}
	if (!fogfof && !IsFog(front->colormap))
		light += seglight;
	return scalelight[std::clamp(R_AdjustLightLevel(light), 0, LIGHTLEVELS - 1)];
}

} // namespace

void R_RenderThickSideRange(drawsegment_t *ds, int32_t x1, int32_t x2, ffloor_t *fof)
{
	curline = ds->curline;
	if (!fof || !fof->master || !fof->target || fof->secnum >= numsectors)
		return;
	backsector = fof->target;
	// The 3D floor stands in its target sector and its side is seen from across the line, so the
	// front is whichever sector is not the target.
	frontsector = curline->frontsector == fof->target ? curline->backsector : curline->frontsector;
	if (!frontsector)
		return;
	x1 = std::max(x1, ds->x1);
	x2 = std::min({x2, ds->x2, viewwidth - 1});
	if (x1 > x2 || x1 < 0 || ds->thicksidecol == CLIPROWS_NONE)
		return;
	const line_t *sideline = SideLine(fof, curline);
	// Both lines' first sides are read below: one for the texture, the other for its row offset.
	if (sideline->sidenum[0] >= numsides || curline->linedef->sidenum[0] >= numsides)
		return;
	const side_t *side = &sides[sideline->sidenum[0]];
	const int32_t texture = R_GetTextureNum(side->midtexture);
	if (texture <= 0 || texture >= numtextures)
		return;
	R_CheckDebugHighlight(DEBUGRENDER_FOFSIDES);
	const sector_t *control = &sectors[fof->secnum];
	drawcolumndata_t dc{};
	R_SetHighlightColour(&dc);
	int32_t kind = COLKIND_BASE;
	if (fof->fofflags & FOF_TRANSLUCENT)
	{
		// The cut-off matches the formula below: alpha 13 would give 2550 / 255 = 10, the
		// invisible level, while 14 gives 9. Alpha 128 gives 5 and 255 gives 0.
		if (fof->alpha < 14)
			return;
		dc.transmap = R_GetBlendTable(fof->blend, std::max(0, (2680 - 10 * fof->alpha) / 255));
		if (dc.transmap)
			kind = COLKIND_TRANS;
	}
	else if (fof->fofflags & FOF_FOG)
		kind = COLKIND_FOG;
	R_SetColumnFunc(static_cast<std::size_t>(kind), false);

	spryscale = ds->scale1 + (x1 - ds->x1) * ds->scalestep;
	TakeClipRows(ds, x1, x2);
	MaskedTexture tex = PrepareTexture(texture, true);
	tex.remap = encoremap && R_TextureCanRemap(texture);
	const bool encorerows = tex.remap && !(curline->linedef->flags & ML_TFERLINE);

	const vertex_t &left = ds->leftpos, &right = ds->rightpos;
	const fixed16_t topl = P_GetFFloorTopZAt(fof, left.x, left.y), topr = P_GetFFloorTopZAt(fof, right.x, right.y);
	const fixed16_t botl = P_GetFFloorBottomZAt(fof, left.x, left.y),
					botr = P_GetFFloorBottomZAt(fof, right.x, right.y);
	const int32_t bands = ThickSideBands(ds, x1, fof, frontsector, control, topl, topr, botl, botr);
	uint8_t *const *walllights = ThickSideWallLights(fof, frontsector, control, curline->lightoffset);

	// The texture's middle: the flat top, or pegged to the bottom; skewed
	// sides slide along the 3D floor's slope.
	fixed16_t mid = *fof->topheight - viewz;
	const pslope_t *slideslope = nullptr;
	if (sideline->flags & ML_SKEWTD)
	{
		const bool bottom = sideline->flags & ML_DONTPEGBOTTOM;
		// Skewed sides start from the edge's height at the segment's left end, not from the flat
		// height, as the slide below adds the slope column by column.
		mid = (bottom ? botl : topl) - viewz;
		slideslope = bottom ? *fof->b_slope : *fof->t_slope;
	}
	else if (sideline->flags & ML_DONTPEGBOTTOM)
		mid += side->rowoffset + *fof->bottomheight - *fof->topheight;
	mid += sides[curline->linedef->sidenum[0]].rowoffset;
	// The slope's rise per unit along the wall: its steepness times the cosine of the angle
	// between wall and slope direction. It is zero for a wall running across the slope or a floor
	// edge without one.
	const fixed16_t slide = slideslope
		? FixedMul(slideslope->zdelta, finecosine[(curline->angle - slideslope->xydirection) >> ANGLETOFINESHIFT])
		: 0;

	const int32_t w = RangeWidth(ds);
	const int64_t topstep = (RowOf(topr - viewz, ds->scale2) - RowOf(topl - viewz, ds->scale1)) / w;
	const int64_t bottomstep = (RowOf(botr - viewz, ds->scale2) - RowOf(botl - viewz, ds->scale1)) / w;
	// Kept in 64 bits while stepping, and clamped for each column, so that an edge far off the
	// screen does not wrap into view.
	int64_t toprow = RowOf(topl - viewz, ds->scale1) + (x1 - ds->x1) * topstep;
	int64_t bottomrow = RowOf(botl - viewz, ds->scale1) + (x1 - ds->x1) * bottomstep;
	const fixed16_t fix = LightScaleFix();
	const bool fogfof = fof->fofflags & FOF_FOG;
	int32_t previous = 0;
	for (int32_t x = x1; x <= x2; x++, spryscale += ds->scalestep, toprow += topstep, bottomrow += bottomstep)
	{
		const int32_t column = R_ClipRowAt(ds->thicksidecol, x);
		// Texture columns are stored in 16 bits, so their difference is taken in 16 bits too: from
		// 32767 to -32768 counts as one column, not 65535. This runs before the skip test, so
		// hidden columns move the middle as well.
		if (x > x1 && slide)
			mid += FixedMul(slide, static_cast<int16_t>(previous - column) * FRACUNIT);
		previous = column;
		const fixed16_t top = Clamp32(toprow), bottom = Clamp32(bottomrow);
		// The side lies wholly above or below the view in this column, or the scale cannot be
		// divided by. The bands move on with their bottoms, which solid cuts need.
		if (bottom < (con_clipviewtop - 1) * FRACUNIT || top > viewheight * FRACUNIT || spryscale <= 0)
		{
			StepBands(bands, true);
			continue;
		}
		dc.x = x;
		dc.step = static_cast<fixed16_t>(0xFFFFFFFFu / static_cast<uint32_t>(spryscale));
		const int32_t index = WallLightIndex(spryscale, fix);
		dc.fullbright = encorerows ? colormaps + ENCOREROWS : colormaps;
		sprtopscreen = top;
		sprbotscreen = bottom;
		if (bands > 0)
		{
			DrawBandedColumn(
				dc, tex, column, mid, top, bottom, bands,
				[&](const seglight_t &band) {
					// A fog floor shows its control sector's colormap in all bands; other sides
					// take each band's own.
					const customcolormap_t *colormap = fogfof ? control->colormap : band.extra_colormap;
					const int32_t row = std::clamp(R_AdjustLightLevel(band.lightnum), 0, LIGHTLEVELS - 1);
					return tex.Encore(InColormap(scalelight[row][index], colormap));
				},
				[fof](const seglight_t &band) { return CutsSolidly(band, fof); });
			continue;
		}
		const uint8_t *colormap = InColormap(walllights[index], fogfof ? control->colormap : frontsector->colormap);
		dc.colormap = encorerows ? colormap + ENCOREROWS : colormap;
		// Without bands the window is the whole side, which also bounds the hole-free drawer.
		windowtop = top;
		windowbottom = bottom;
		tex.Draw(dc, column, mid);
	}
	windowtop = windowbottom = sprbotscreen = NOWINDOW;
	R_SetColumnFunc(COLKIND_BASE, false);
}

void R_ResetMaskedLights()
{
	// Emptying alone would keep the room, so the vector is also asked to give its memory back. The
	// next wall with bands grows it again through TakeBand.
	maskedlights.clear();
	maskedlights.shrink_to_fit();
	floorrows.fill(0);
	ceilingrows.fill(0);
}

std::size_t R_MaskedLightCapacity()
{
	return maskedlights.capacity();
}
