// The legacy renderer's walls: the quads of the current segment's upper,
// lower and middle textures and of its 3D-floor sides, their texture
// coordinates from the line's pegging, the depth-only walls under a sky, and
// the bands a sector's light list cuts a quad into.
#include <algorithm>
#include <cstdint>

#include "hardware/hw_batching.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_drawnodes.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_light.h"
#include "hardware/hw_main.h"
#include "hardware/hw_units.h"
#include "playsim/p_maputl.h"
#include "render/r_segs.h"
#include "resources/r_textures.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"
#include "world/taglist.h"

namespace
{

constexpr int16_t kHorizonSpecial = 41;
// A sky wall always ends at this height or depth in map units, whatever the sector's own heights
// are: 32768 above a ceiling, -32768 below a floor.
constexpr float kSkyWallReach = 32768.0f;
constexpr uint32_t kMaskedCut = FOF_CUTLEVEL;
// MiddleWall and DrawBand test these bits to tell whether a quad has to be queued. POLY_MASKED
// alone leaves none of them set, so a masked quad is drawn at once.
constexpr uint32_t kBlendBits = POLY_BLENDBITS & 0x7E; // the blends besides POLY_MASKED

// Heights at the segment's two ends (end 1 at its first vertex).
struct EndHeights
{
	fixed16_t at[2];
};

float MapUnits(int64_t fixed)
{
	// Heights are 16.16 fixed point, so 98304 becomes 1.5. The division is done in double and only
	// its result is narrowed, and the 64-bit parameter also takes sums that would overflow a
	// fixed16_t.
	return static_cast<float>(static_cast<double>(fixed) / 65536.0);
}

// The current segment: its ends, heights of both sides, horizontal texture span and light.
struct WallSetup
{
	float x[2], z[2];
	EndHeights floor, ceiling, backfloor, backceiling;
	// The span is kept before any texture scale, so one pair serves the upper, lower and middle
	// textures alike. PlaceCorners multiplies it by each texture's own scale_x.
	double left, right; // fixed map units
	int32_t light;
	customcolormap_t *colormap;
	bool directional;
};

// One record shared by the functions below. SetUpWall refills it for each segment, so nothing here
// may be read before that call. The two back heights are written only when there is a back sector
// and otherwise keep the values of an earlier segment.
WallSetup wall;

bool IsSky(int32_t pic)
{
	return pic == skyflatnum;
}

EndHeights FloorAt(const sector_t *s, const seg_t *seg)
{
	return {{P_GetZAt(s->f_slope, seg->v1->x, seg->v1->y, s->floorheight),
		P_GetZAt(s->f_slope, seg->v2->x, seg->v2->y, s->floorheight)}};
}

EndHeights CeilingAt(const sector_t *s, const seg_t *seg)
{
	return {{P_GetZAt(s->c_slope, seg->v1->x, seg->v1->y, s->ceilingheight),
		P_GetZAt(s->c_slope, seg->v2->x, seg->v2->y, s->ceilingheight)}};
}

EndHeights PlaneAt(const pslope_t *slope, fixed16_t height, const seg_t *seg)
{
	return {{P_GetZAt(slope, seg->v1->x, seg->v1->y, height), P_GetZAt(slope, seg->v2->x, seg->v2->y, height)}};
}

int32_t WithLightOffset(int32_t light, const sector_t *sector)
{
	// The offset belongs to the current segment, so gl_curline must be the segment being drawn.
	// The clamp comes after the addition: light 250 with an offset of 16 gives 255, and a negative
	// sum gives 0.
	if (gl_curline && sector && P_ApplyLightOffsetFine(light, sector))
		light += gl_curline->finelightoffset;
	return std::clamp(light, 0, 255);
}

// The quad's corners: 0 and 1 at the bottom, 2 and 3 at the top (1 and 2 at the second vertex).
void PlaceCorners(FPolyVertex *q, const EndHeights &bottom, const EndHeights &top, float sleft, float sright)
{
	// The corners run around the quad, as a triangle fan needs. Every t starts at 0, and one of
	// the three placement functions or the caller fills it in afterwards.
	q[0] = {wall.x[0], MapUnits(bottom.at[0]), wall.z[0], sleft, 0};
	q[1] = {wall.x[1], MapUnits(bottom.at[1]), wall.z[1], sright, 0};
	q[2] = {wall.x[1], MapUnits(top.at[1]), wall.z[1], sright, 0};
	q[3] = {wall.x[0], MapUnits(top.at[0]), wall.z[0], sleft, 0};
}

void PlaceCorners(FPolyVertex *q, const EndHeights &bottom, const EndHeights &top, const gltexture_t *texture)
{
	// Without a texture the scale is 0, so s is 0 at both ends instead of reading a missing
	// record.
	const double scale = texture ? texture->scale_x : 0.0;
	PlaceCorners(q, bottom, top, static_cast<float>(wall.left * scale), static_cast<float>(wall.right * scale));
}

// The three vertical placements: t grows downwards through the texture.
void LevelForm(FPolyVertex *q, int64_t peg, int64_t reference, const EndHeights &bottom, const EndHeights &top,
	float scale)
{
	// One horizontal reference height serves both ends, so texture rows stay level even when the
	// quad's edges slope. With reference 128, peg 0 and a quad from 0 to 128, the top gets t 0 and
	// the bottom 128 units, each times scale.
	q[0].t = static_cast<float>(peg + reference - bottom.at[0]) * scale;
	q[1].t = static_cast<float>(peg + reference - bottom.at[1]) * scale;
	q[2].t = static_cast<float>(peg + reference - top.at[1]) * scale;
	q[3].t = static_cast<float>(peg + reference - top.at[0]) * scale;
}

void TopAnchoredForm(FPolyVertex *q, int64_t peg, const EndHeights &bottom, const EndHeights &top, float scale)
{
	// Both top corners get the same t, so the rows follow a sloping top edge. Each bottom corner
	// adds the height of its own end: with peg 0 and ends 128 and 64 high, the bottoms get 128 and
	// 64 units.
	q[3].t = q[2].t = static_cast<float>(peg) * scale;
	q[0].t = static_cast<float>(peg + int64_t{top.at[0]} - bottom.at[0]) * scale;
	q[1].t = static_cast<float>(peg + int64_t{top.at[1]} - bottom.at[1]) * scale;
}

void BottomAnchoredForm(FPolyVertex *q, int64_t bottomvalue, const EndHeights &bottom, const EndHeights &top,
	float scale)
{
	// The mirror case: both bottom corners share one t, so the rows follow the bottom edge. With a
	// bottom value of 128 and ends 128 and 64 high, the tops get 0 and 64 units.
	q[0].t = q[1].t = static_cast<float>(bottomvalue) * scale;
	q[3].t = static_cast<float>(bottomvalue - (int64_t{top.at[0]} - bottom.at[0])) * scale;
	q[2].t = static_cast<float>(bottomvalue - (int64_t{top.at[1]} - bottom.at[1])) * scale;
}

int64_t BottomValue(int64_t peg, const EndHeights &bottom, const EndHeights &top)
{
	// Adds the height of end 1 to the peg, so that BottomAnchoredForm gives the top corner of end
	// 1 exactly the peg. End 2 may differ when the two ends have different heights.
	return peg + int64_t{top.at[0]} - bottom.at[0];
}

// A texture of the side: its translated number (0 for none), record and height in fixed map units.
struct WallTexture
{
	int32_t num = 0, base = 0;
	gltexture_t *record = nullptr;
	int64_t height = 0;
	bool transparent = false;

	// A texture counts as present only with a positive number and a record. The empty value that
	// FetchTexture returns on failure is therefore false, and callers leave before dividing by its
	// zero height.
	explicit operator bool() const { return num > 0 && record; }
};

WallTexture FetchTexture(int32_t sidetexture)
{
	WallTexture t;
	t.base = sidetexture;
	// The translated number can differ from the one on the side. Both are kept, because
	// HWR_GetTexture and the wall queue take the pair.
	t.num = R_GetTextureNum(sidetexture);
	// An add-on's texture may be given no height: it is not drawn (its rows would divide by zero).
	if (t.num <= 0 || t.num >= numtextures || !textures || !textures[t.num] || textures[t.num]->height <= 0)
		return {};
	t.record = HWR_GetTexture(t.num, sidetexture);
	t.height = int64_t{textures[t.num]->height} * FRACUNIT;
	t.transparent = t.record && (t.record->mipmap.flags & GLTEXF_TRANSPARENT);
	return t;
}

float ScaleY(const WallTexture &t)
{
	return t.record ? t.record->scale_y : 0.0f;
}

void LightKeepingAlpha(FSurfaceInfo *surface, int32_t light, const customcolormap_t *colormap, bool directional)
{
	// The alpha carries the blend strength chosen earlier by the caller, so it is put back after
	// HWR_Lighting has worked on the surface's colours.
	const uint8_t alpha = surface->poly_color[3];
	HWR_Lighting(surface, light, colormap, directional);
	surface->poly_color[3] = alpha;
}

void Draw(FPolyVertex *q, FSurfaceInfo *surface, uint32_t flags)
{
	int32_t shader = SHADER_DEFAULT;
	uint64_t all = flags | POLY_MODULATED | POLY_DEPTHWRITE;
	if (HWR_ShadersOn())
	{
		// With shaders on, the surface's tint and fade colours are passed along too. Without them
		// the quad is only modulated by its poly colour.
		all |= POLY_SHADERCOLORS;
		shader = SHADER_WALL;
	}
	HWR_ProcessPolygon(surface, q, 4, all, shader, false);
}

void Queue(const FPolyVertex *q, const FSurfaceInfo *surface, const WallTexture &t, uint32_t flags, bool fog,
	int32_t light, customcolormap_t *colormap)
{
	HWR_AddTransparentWall(q, surface, t.num, t.base, flags, fog, light, colormap, wall.directional);
}

// The t of a height along one edge of a quad (corners bottom and top of that edge).
float EdgeT(const FPolyVertex &bottom, const FPolyVertex &top, float y)
{
	// An edge of no height has a single t, and dividing by its height would be a division by zero.
	// Otherwise t is interpolated: from y 128 with t 0 down to y 0 with t 1, height 96 gives 32 /
	// 128 = 0.25.
	if (top.y == bottom.y)
		return top.t;
	return top.t + (top.y - y) * (bottom.t - top.t) / (top.y - bottom.y);
}

bool CutsSolidly(uint32_t entryflags, uint32_t cutflags)
{
	// A surface without FOF_EXTRA is cut by any entry that cuts solids. One with FOF_EXTRA needs
	// an entry that cuts extras, and if that entry is itself an extra, both must agree on the fog
	// and swimmable bits. Water then cuts water but not fog.
	if ((entryflags & FOF_CUTSOLIDS) && !(cutflags & FOF_EXTRA))
		return true;
	constexpr uint32_t kKind = FOF_FOG | FOF_SWIMMABLE;
	return (cutflags & FOF_EXTRA) && (entryflags & FOF_CUTEXTRA) &&
		(!(entryflags & FOF_EXTRA) || (entryflags & kKind) == (cutflags & kKind));
}

sector_t *ControlOf(const ffloor_t *rover)
{
	// Gives null for a missing 3D floor and for a sector number outside the map, so callers must
	// test the result before reading its light or colormap.
	return rover && rover->secnum < numsectors ? &sectors[rover->secnum] : nullptr;
}

// Lights the quad with the front sector's directional test and draws it at once.
void HWR_ProjectWall(FPolyVertex *quad, FSurfaceInfo *surface, uint32_t polyflags, int32_t lightlevel,
	customcolormap_t *colormap)
{
	LightKeepingAlpha(surface, lightlevel, colormap, gl_frontsector && P_SectorUsesDirectionalLighting(gl_frontsector));
	Draw(quad, surface, polyflags);
}

void HWR_SplitWall(sector_t *sector, FPolyVertex *quad, const WallTexture &texture, FSurfaceInfo *surface,
	uint32_t cutflags, const ffloor_t *rover, uint32_t polyflags);

// One band of the quad between two heights at each end, with its t along both edges.
void Band(const FPolyVertex *q, const EndHeights &top, const EndHeights &bottom, FPolyVertex *out)
{
	// Only y and t change. The corners keep their x, z and s, and each edge is interpolated
	// separately, so the texture runs on without a seam from one band to the next even when the
	// planes slope.
	const float top1 = MapUnits(top.at[0]), top2 = MapUnits(top.at[1]);
	const float bottom1 = MapUnits(bottom.at[0]), bottom2 = MapUnits(bottom.at[1]);
	out[0] = q[0], out[1] = q[1], out[2] = q[2], out[3] = q[3];
	out[0].y = bottom1, out[0].t = EdgeT(q[0], q[3], bottom1);
	out[1].y = bottom2, out[1].t = EdgeT(q[1], q[2], bottom2);
	out[2].y = top2, out[2].t = EdgeT(q[1], q[2], top2);
	out[3].y = top1, out[3].t = EdgeT(q[0], q[3], top1);
}

void DrawBand(FPolyVertex *band, FSurfaceInfo *surface, const WallTexture &texture, uint32_t flags, int32_t light,
	customcolormap_t *colormap)
{
	// Fog and blended bands go to the transparent queue with their light and colormap, while the
	// rest are lit and drawn now. An empty texture is skipped here, as there is no number to
	// fetch.
	if (flags & POLY_FOGWALL)
		Queue(band, surface, texture, flags, true, light, colormap);
	else if (flags & kBlendBits)
		Queue(band, surface, texture, flags, false, light, colormap);
	else
	{
		if (texture)
			HWR_GetTexture(texture.num, texture.base);
		HWR_ProjectWall(band, surface, flags, light, colormap);
	}
}

// Draws the quad in the bands of the sector's light list, each with its band's light.
void HWR_SplitWall(sector_t *sector, FPolyVertex *quad, const WallTexture &texture, FSurfaceInfo *surface,
	uint32_t cutflags, const ffloor_t *rover, uint32_t polyflags)
{
	const uint8_t alpha = surface->poly_color[3];
	// The heights are read back from the corners, not from the sector, since the quad may already
	// have been clipped to an opening. Corners 3 and 0 belong to end 1, corners 2 and 1 to end 2.
	const EndHeights quadtop{{HWR_UnitsToFixed(quad[3].y), HWR_UnitsToFixed(quad[2].y)}};
	const EndHeights quadbottom{{HWR_UnitsToFixed(quad[0].y), HWR_UnitsToFixed(quad[1].y)}};
	// Set only for a fog 3D floor. All its bands then take the light and colormap of the fog's
	// control sector in place of those of the light list.
	const sector_t *fogcontrol = rover && (rover->fofflags & FOF_FOG) ? ControlOf(rover) : nullptr;
	int32_t light = sector->lightlevel;
	customcolormap_t *colormap = sector->colormap;
	EndHeights top = quadtop;
	for (int32_t i = 0; i < sector->numlights; i++)
	{
		const lightlist_t &entry = sector->lightlist[i];
		// An entry marked as casting no shade leaves light and colormap alone, so its band carries
		// on with those of the entry above. If it is the first entry, the sector's own values
		// apply.
		if (!(entry.flags & FOF_NOSHADE))
		{
			if (fogcontrol)
				light = fogcontrol->lightlevel, colormap = fogcontrol->colormap;
			else
			{
				light = entry.lightlevel ? *entry.lightlevel : sector->lightlevel;
				colormap = entry.extra_colormap ? *entry.extra_colormap : sector->colormap;
			}
		}
		if (entry.caster && CutsSolidly(entry.flags, cutflags))
		{
			// Leaves out the part of the wall hidden inside the 3D floor that made this entry.
			// With the entry at 96 and the caster's bottom at 64, a band starting at 96 starts at
			// 64 instead. This is done only once the walk has reached the entry's plane at both
			// ends.
			const EndHeights own = PlaneAt(entry.slope, entry.height, gl_curline);
			if (top.at[0] <= own.at[0] && top.at[1] <= own.at[1])
			{
				const EndHeights castbottom = PlaneAt(*entry.caster->b_slope, *entry.caster->bottomheight, gl_curline);
				for (int e = 0; e < 2; e++)
					top.at[e] = std::min(top.at[e], castbottom.at[e]);
			}
		}
		// A band ends where the next entry's plane lies, and the last one reaches down to the foot
		// of the quad. The walk therefore relies on the list running from high to low.
		EndHeights bottom = quadbottom;
		if (i + 1 < sector->numlights)
		{
			const lightlist_t &next = sector->lightlist[i + 1];
			bottom = PlaneAt(next.slope, next.height, gl_curline);
		}
		// Keeps the band inside the quad and never above its own top. For a quad from 0 to 100
		// with the next plane at 128, the bottom becomes 100: the band is empty, nothing is drawn,
		// and the next entry again starts at 100.
		for (int e = 0; e < 2; e++)
			bottom.at[e] = std::min(top.at[e], std::max(bottom.at[e], quadbottom.at[e]));
		// One end with some height is enough. Where a sloping plane meets the edge of the quad,
		// the band shrinks to a triangle.
		if (top.at[0] > bottom.at[0] || top.at[1] > bottom.at[1])
		{
			FPolyVertex band[4];
			Band(quad, top, bottom, band);
			surface->poly_color[3] = alpha;
			DrawBand(band, surface, texture, polyflags, WithLightOffset(light, sector), colormap);
		}
		top = bottom;
		// The foot is reached at both ends, so entries further down cannot add anything.
		if (quadbottom.at[0] >= top.at[0] && quadbottom.at[1] >= top.at[1])
			break;
	}
	surface->poly_color[3] = alpha;
}

bool HasLightList(const sector_t *s)
{
	// A sector may lack a list or have an empty one. HWR_SplitWall would draw nothing from an
	// empty list, so callers use the plain path then.
	return s && s->lightlist && s->numlights > 0;
}

// An upper or lower quad: split by the light list, queued when its texture has see-through pixels, or drawn.
void DrawSideTexture(FPolyVertex *q, const WallTexture &texture)
{
	FSurfaceInfo surface{};
	surface.poly_color[3] = 255;
	// Textures with see-through pixels blend as premultiplied, which sets a bit of kBlendBits.
	// DrawBand therefore queues their bands, just as the path without a light list queues the
	// whole quad.
	const uint32_t flags = texture.transparent ? POLY_PREMULTIPLIED : POLY_MASKED;
	if (HasLightList(gl_frontsector))
		HWR_SplitWall(gl_frontsector, q, texture, &surface, kMaskedCut, nullptr, flags);
	else if (texture.transparent)
		Queue(q, &surface, texture, flags, false, wall.light, wall.colormap);
	else
	{
		HWR_GetTexture(texture.num, texture.base);
		HWR_ProjectWall(q, &surface, flags, wall.light, wall.colormap);
	}
}

// A depth-only wall from bottom to top: hides what lies behind the sky drawn before.
void SkyWall(const EndHeights &from, float to, bool up)
{
	FPolyVertex q[4];
	const EndHeights none{};
	PlaceCorners(q, none, none, 0.0f, 0.0f);
	// Only the edge at the sector's plane can slope, while the far edge is level. Going up, the
	// plane is the bottom edge; going down it is the top edge, so corners 0 and 1 stay the lower
	// pair in both cases.
	const float a = MapUnits(from.at[0]), b = MapUnits(from.at[1]);
	q[0].y = up ? a : to, q[1].y = up ? b : to;
	q[2].y = up ? to : b, q[3].y = up ? to : a;
	FSurfaceInfo surface{};
	HWR_Lighting(&surface, 255, nullptr, false);
	HWR_SetCurrentTexture(nullptr);
	// POLY_NOCOLORWRITE keeps the sky's pixels while Draw still adds the depth write. Geometry
	// drawn later and farther away then fails the depth test.
	Draw(q, &surface, POLY_NOTEXTURE | POLY_NOCOLORWRITE);
}

void UpperWall(const line_t *line, const side_t *side)
{
	if (IsSky(gl_frontsector->ceilingpic) && IsSky(gl_backsector->ceilingpic))
		return;
	// There is an upper wall if the back ceiling is lower than the front one at either end, so a
	// slope that crosses over still gets its quad.
	if (!(wall.backceiling.at[1] < wall.ceiling.at[1] || wall.backceiling.at[0] < wall.ceiling.at[0]))
		return;
	const WallTexture texture = FetchTexture(side->toptexture);
	if (!texture)
		return;
	const bool skew = line->flags & ML_SKEWTD, dontpeg = line->flags & ML_DONTPEGTOP;
	int64_t peg = 0;
	// Unless the line pegs it at the top, the texture's last row sits on the back ceiling. With
	// ceilings at 128 and 96 and a height of 64, the peg is 64 + 96 - 128 = 32, and t at the
	// bottom is 32 + 128 - 96 = 64, the full height.
	if (!dontpeg)
		peg = texture.height +
			(skew ? int64_t{wall.backceiling.at[0]} - wall.ceiling.at[0]
				  : int64_t{gl_backsector->ceilingheight} - gl_frontsector->ceilingheight);
	// Whole texture heights make no difference to a repeating texture, so only the remainder is
	// kept. It can be negative, as C++ gives the remainder the sign of the dividend. FetchTexture
	// has already ruled out a zero height.
	peg = (peg + side->rowoffset) % texture.height;
	FPolyVertex q[4];
	PlaceCorners(q, wall.backceiling, wall.ceiling, texture.record);
	const float sy = ScaleY(texture);
	if (!skew)
		LevelForm(q, peg, gl_frontsector->ceilingheight, wall.backceiling, wall.ceiling, sy);
	else if (dontpeg)
		TopAnchoredForm(q, peg, wall.backceiling, wall.ceiling, sy);
	else
		BottomAnchoredForm(q, BottomValue(peg, wall.backceiling, wall.ceiling), wall.backceiling, wall.ceiling, sy);
	DrawSideTexture(q, texture);
}

void LowerWall(const line_t *line, const side_t *side)
{
	if (IsSky(gl_frontsector->floorpic) && IsSky(gl_backsector->floorpic))
		return;
	if (!(wall.floor.at[1] < wall.backfloor.at[1] || wall.floor.at[0] < wall.backfloor.at[0]))
		return;
	const WallTexture texture = FetchTexture(side->bottomtexture);
	if (!texture)
		return;
	const bool skew = line->flags & ML_SKEWTD, dontpeg = line->flags & ML_DONTPEGBOTTOM;
	int64_t peg = 0;
	// By default the top row starts at the back floor. With this flag the texture lines up with
	// the front floor: for floors at 0 and 32 the peg is -32, so t runs from -32 at the top to 0
	// at the bottom, which on a repeating texture is where a row cycle ends.
	if (dontpeg)
		peg = skew ? int64_t{wall.floor.at[0]} - wall.backfloor.at[0]
				   : int64_t{gl_frontsector->floorheight} - gl_backsector->floorheight;
	peg = (peg + side->rowoffset) % texture.height;
	FPolyVertex q[4];
	PlaceCorners(q, wall.floor, wall.backfloor, texture.record);
	const float sy = ScaleY(texture);
	if (!skew)
		LevelForm(q, peg, gl_backsector->floorheight, wall.floor, wall.backfloor, sy);
	else if (dontpeg)
		BottomAnchoredForm(q, BottomValue(peg, wall.floor, wall.backfloor), wall.floor, wall.backfloor, sy);
	else
		TopAnchoredForm(q, peg, wall.floor, wall.backfloor, sy);
	DrawSideTexture(q, texture);
}

// A sector's flat floor and ceiling, through its height-transfer sector when it has one.
struct FlatOpening
{
	fixed16_t floor, ceiling;
};

FlatOpening FlatHeightsOf(const sector_t *s)
{
	// The height-transfer sector replaces the sector's own heights only if its number lies within
	// the map. Slopes play no part here, so the result is always a flat opening.
	if (s->heightsec >= 0 && static_cast<std::size_t>(s->heightsec) < numsectors)
		s = &sectors[s->heightsec];
	return {s->floorheight, s->ceilingheight};
}

int64_t MiddleRepeats(const line_t *line, const side_t *side, int64_t texheight)
{
	// An explicit repeat count wins over wrapping, and the count holds the extra copies: 0 gives
	// one copy, 2 gives three.
	if (side->repeatcnt != 0 || !(line->flags & ML_WRAPMIDTEX))
		return int64_t{side->repeatcnt} + 1;
	const FlatOpening f = FlatHeightsOf(gl_frontsector), b = FlatHeightsOf(gl_backsector);
	const int64_t opening = int64_t{std::min(f.ceiling, b.ceiling)} - std::max(f.floor, b.floor);
	// Rounds up so that the copies cover the whole opening: 100 units with a texture of 64 need 2.
	// A closed opening gives 0 copies, and MiddleWall then finds no height left and draws nothing.
	return opening <= 0 ? 0 : (opening + texheight - 1) / texheight;
}

// The middle texture's blend from the line's style and alpha (a polyobject's translucency overrides).
uint32_t MiddleBlend(const line_t *line, const seg_t *seg, FSurfaceInfo *surface)
{
	surface->poly_color[3] = 255;
	const uint8_t style = line->blendmode;
	const bool opaque = line->alpha >= FRACUNIT;
	uint32_t flags = POLY_MASKED;
	// A style other than fog picks the blend by itself, and the line's alpha only sets its
	// strength. Modulate has no strength to set, so its surface stays at alpha 255.
	if (style != 0 && style != AST_FOG)
	{
		if (opaque)
			flags = HWR_GetBlendModeFlag(style);
		else if (style == AST_MODULATE)
			flags = POLY_MULTIPLY;
		else
		{
			surface->poly_color[3] = HWR_GetTranstableAlpha(R_GetLinedefTransTable(line->alpha));
			flags = HWR_GetBlendModeFlag(style);
		}
	}
	else if (!opaque)
	{
		// Table 0 is nearly opaque: drawn masked at full alpha, as the software renderer does.
		const int32_t table = R_GetLinedefTransTable(line->alpha);
		if (table != 0)
			flags = HWR_TranstableToAlpha(table, surface);
	}
	if (seg->polyowner && seg->polyowner->translucency > 0)
	{
		if (seg->polyowner->translucency >= 10)
			flags = HWR_TranstableToAlpha(0, surface);
		else
			flags = HWR_TranstableToAlpha(seg->polyowner->translucency, surface);
	}
	// The decal bit turns on the driver's polygon offset, which pulls the texture slightly towards
	// the viewer so that it wins over surfaces in the same plane.
	return flags | POLY_DECAL;
}

void MiddleWall(const line_t *line, const side_t *side, const seg_t *seg)
{
	if (!side->midtexture)
		return;
	const WallTexture texture = FetchTexture(side->midtexture);
	if (!texture)
		return;
	const int64_t repeats = MiddleRepeats(line, side, texture.height);
	// Which floor and ceiling bound the opening at end 1 (the back's on a tie).
	const bool frontfloor = wall.floor.at[0] > wall.backfloor.at[0];
	// The choice is made at end 1 only and holds for the whole quad. Both ends then come from the
	// same plane, and the edge does not jump from one sector's slope to the other's.
	const bool frontceiling = wall.ceiling.at[0] < wall.backceiling.at[0];
	const EndHeights &floor = frontfloor ? wall.floor : wall.backfloor;
	const EndHeights &ceiling = frontceiling ? wall.ceiling : wall.backceiling;
	int64_t openbottom = floor.at[0], opentop = ceiling.at[0];
	// Inside a polyobject, the flat heights of the back sector bound the opening at end 1.
	if (seg->polyowner)
		openbottom = gl_backsector->floorheight, opentop = gl_backsector->ceilingheight;
	const bool midpeg = line->flags & ML_MIDPEG, noskew = line->flags & ML_NOSKEW;
	int64_t anchorfloor = openbottom, anchorceiling = opentop;
	// Without skew the texture hangs from the flat heights of the sectors. The opening that clips
	// it below still follows the slopes.
	if (noskew)
	{
		anchorfloor = std::max(gl_frontsector->floorheight, gl_backsector->floorheight);
		anchorceiling = std::min(gl_frontsector->ceilingheight, gl_backsector->ceilingheight);
	}
	// The extent is where all the copies would lie without clipping. Hung from a ceiling at 128,
	// one copy of 64 covers 64 to 128; pegged at a floor at 0, it covers 0 to 64.
	int64_t extbottom, exttop;
	if (midpeg)
		extbottom = anchorfloor + side->rowoffset, exttop = extbottom + repeats * texture.height;
	else
		exttop = anchorceiling + side->rowoffset, extbottom = exttop - repeats * texture.height;
	const int64_t floorchange = int64_t{floor.at[1]} - floor.at[0];
	const int64_t ceilingchange = int64_t{ceiling.at[1]} - ceiling.at[0];
	// The extent tilts with the plane it is anchored to: the floor when pegged there, otherwise
	// the ceiling, and not at all without skew.
	const int64_t extmove = noskew ? 0 : midpeg ? floorchange : ceilingchange;
	const int64_t openb[2] = {openbottom, openbottom + floorchange}, opent[2] = {opentop, opentop + ceilingchange};
	const int64_t extb[2] = {extbottom, extbottom + extmove}, extt[2] = {exttop, exttop + extmove};
	EndHeights low{}, high{};
	for (int e = 0; e < 2; e++)
	{
		// The visible part is where opening and extent overlap. The sums are 64-bit because many
		// repeats can go past the fixed-point range, so they are clamped before being narrowed.
		low.at[e] = static_cast<fixed16_t>(std::clamp<int64_t>(std::max(openb[e], extb[e]), INT32_MIN, INT32_MAX));
		high.at[e] = static_cast<fixed16_t>(std::clamp<int64_t>(std::min(opent[e], extt[e]), INT32_MIN, INT32_MAX));
	}
	if (high.at[0] <= low.at[0] && high.at[1] <= low.at[1])
		return;
	FPolyVertex q[4];
	PlaceCorners(q, low, high, texture.record);
	const float sy = ScaleY(texture);
	// t is measured from the top of the extent, not of the visible part. If the opening cuts off
	// the top 16 units, t starts at 16 units and the rows stay in place.
	q[0].t = static_cast<float>(extt[0] - low.at[0]) * sy;
	q[1].t = static_cast<float>(extt[1] - low.at[1]) * sy;
	q[2].t = static_cast<float>(extt[1] - high.at[1]) * sy;
	q[3].t = static_cast<float>(extt[0] - high.at[0]) * sy;
	FSurfaceInfo surface{};
	const uint32_t flags = MiddleBlend(line, seg, &surface);
	const bool masked = (flags & kBlendBits) == 0;
	// Tripwires skip the light list and keep the full light of 255 that SetUpWall gave them.
	if (!P_IsLineTripWire(line) && HasLightList(gl_frontsector))
		HWR_SplitWall(gl_frontsector, q, texture, &surface, masked ? kMaskedCut : FOF_TRANSLUCENT, nullptr, flags);
	else if (masked)
	{
		HWR_GetTexture(texture.num, texture.base);
		HWR_ProjectWall(q, &surface, flags, wall.light, wall.colormap);
	}
	else
		Queue(q, &surface, texture, flags, false, wall.light, wall.colormap);
}

void OneSidedWall(const line_t *line, const side_t *side)
{
	if (line->special == kHorizonSpecial || !side->midtexture)
		return;
	const WallTexture texture = FetchTexture(side->midtexture);
	if (!texture)
		return;
	const bool noskew = line->flags & ML_NOSKEW, dontpeg = line->flags & ML_DONTPEGBOTTOM;
	const int64_t flatfloor = gl_frontsector->floorheight, flatceiling = gl_frontsector->ceilingheight;
	int64_t peg = side->rowoffset;
	// Puts the texture's last row on the floor. In a room from 0 to 128 with a texture of 64, the
	// peg is 64 + 0 - 128 = -64, and LevelForm then gives the floor corner -64 + 128 = 64, the
	// full height.
	if (noskew && dontpeg)
		peg = texture.height + flatfloor + side->rowoffset - flatceiling;
	else if (dontpeg)
		peg = int64_t{wall.floor.at[0]} + texture.height + side->rowoffset - wall.ceiling.at[0];
	FPolyVertex q[4];
	PlaceCorners(q, wall.floor, wall.ceiling, texture.record);
	const float sy = ScaleY(texture);
	if (noskew)
		LevelForm(q, peg, flatceiling, wall.floor, wall.ceiling, sy);
	else if (dontpeg)
		BottomAnchoredForm(q, peg + flatceiling - flatfloor, wall.floor, wall.ceiling, sy);
	else
		TopAnchoredForm(q, peg, wall.floor, wall.ceiling, sy);
	FSurfaceInfo surface{};
	surface.poly_color[3] = 255;
	if (HasLightList(gl_frontsector))
		HWR_SplitWall(gl_frontsector, q, texture, &surface, kMaskedCut, nullptr, 0);
	else if (texture.transparent)
		Queue(q, &surface, texture, POLY_PREMULTIPLIED, false, wall.light, wall.colormap);
	else
	{
		HWR_GetTexture(texture.num, texture.base);
		HWR_ProjectWall(q, &surface, POLY_MASKED, wall.light, wall.colormap);
	}
}

bool InList(const ffloor_t *rover, const sector_t *sector)
{
	// The master line identifies a 3D floor across sectors. If both sectors hold the same one, it
	// continues through the line and has no side to show there.
	for (const ffloor_t *other = sector->ffloors; other; other = other->next)
		if (other->master == rover->master)
			return true;
	return false;
}

// One side of a 3D floor on this segment; backside: a 3D floor of the back sector seen from the front.
void ThreeDFloorSide(const ffloor_t *rover, const line_t *line, bool backside)
{
	EndHeights openbottom{}, opentop{};
	for (int e = 0; e < 2; e++)
	{
		openbottom.at[e] = std::max(wall.floor.at[e], wall.backfloor.at[e]);
		opentop.at[e] = std::min(wall.ceiling.at[e], wall.backceiling.at[e]);
	}
	const EndHeights rtop = PlaneAt(*rover->t_slope, *rover->topheight, gl_curline);
	const EndHeights rbottom = PlaneAt(*rover->b_slope, *rover->bottomheight, gl_curline);
	// Leaves only when the 3D floor misses the opening at both ends; a slope that enters it at one
	// end still gives a quad.
	if (rtop.at[0] < openbottom.at[0] && rtop.at[1] < openbottom.at[1])
		return;
	if (rbottom.at[0] > opentop.at[0] && rbottom.at[1] > opentop.at[1])
		return;
	const bool toopen = rtop.at[0] >= opentop.at[0] && rtop.at[1] >= opentop.at[1];
	const bool bottomopen = openbottom.at[0] >= rbottom.at[0] && openbottom.at[1] >= rbottom.at[1];
	// An edge is moved to the opening only if it lies beyond it at both ends. Otherwise the 3D
	// floor's own plane is kept, even where one end sticks out.
	const EndHeights top = toopen ? opentop : rtop, bottom = bottomopen ? openbottom : rbottom;
	// The side is lit by the sector it faces: the front one for a 3D floor behind the line, the
	// back one for a 3D floor of the front sector.
	sector_t *lit = backside ? gl_frontsector : gl_backsector;
	if (rover->fofflags & FOF_FOG)
	{
		sector_t *control = ControlOf(rover);
		if (!control)
			return;
		FPolyVertex q[4];
		// Fog has no texture, so its coordinates stay 0. Only the alpha, taken from the control
		// sector's light and colormap, decides how dense it looks.
		PlaceCorners(q, bottom, top, 0.0f, 0.0f);
		const int32_t light = WithLightOffset(control->lightlevel, control);
		FSurfaceInfo surface{};
		surface.poly_color[3] = HWR_FogBlockAlpha(light, control->colormap);
		const uint32_t flags = POLY_FOGWALL | POLY_NOTEXTURE;
		if (HasLightList(lit))
			HWR_SplitWall(lit, q, WallTexture{}, &surface, rover->fofflags, rover, flags);
		else
			Queue(q, &surface, WallTexture{}, flags, true, light, control->colormap);
		return;
	}
	const line_t *master = rover->master;
	if (!master || master->sidenum[0] >= numsides)
		return;
	// The texture and its row offset come from the front side of the control line, not from the
	// line being drawn. The lower-unpegged flag is still read from the line drawn.
	const side_t *masterside = &sides[master->sidenum[0]];
	const WallTexture texture = FetchTexture(masterside->midtexture);
	if (!texture)
		return;
	FPolyVertex q[4];
	PlaceCorners(q, bottom, top, texture.record);
	const float sy = ScaleY(texture);
	const int64_t row = masterside->rowoffset;
	const bool dontpeg = line->flags & ML_DONTPEGBOTTOM;
	if (!backside)
	{
		// The end-1 heights for both ends.
		const EndHeights flattop{{top.at[0], top.at[0]}}, flatbottom{{bottom.at[0], bottom.at[0]}};
		LevelForm(q, row, *rover->topheight, flatbottom, flattop, sy);
	}
	else if (master->flags & ML_SKEWTD)
	{
		if (dontpeg)
			BottomAnchoredForm(q, BottomValue(row, bottom, top), bottom, top, sy);
		else
			TopAnchoredForm(q, row, bottom, top, sy);
	}
	else
		LevelForm(q, row, dontpeg ? *rover->bottomheight : *rover->topheight, bottom, top, sy);
	FSurfaceInfo surface{};
	surface.poly_color[3] = 255;
	uint32_t flags = POLY_MASKED;
	// An alpha of 256 with no blend is fully solid and stays masked. Below that the range 1 to 256
	// is moved to 0 to 255, so 128 becomes 127.
	if ((rover->fofflags & FOF_TRANSLUCENT) && (rover->alpha < 256 || rover->blend))
	{
		flags = HWR_GetBlendModeFlag(rover->blend);
		surface.poly_color[3] = static_cast<uint8_t>(std::clamp(rover->alpha - 1, 0, 255));
	}
	if (HasLightList(lit))
		HWR_SplitWall(lit, q, texture, &surface, rover->fofflags, rover, flags);
	else if (flags == POLY_MASKED)
	{
		HWR_GetTexture(texture.num, texture.base);
		HWR_ProjectWall(q, &surface, flags, wall.light, wall.colormap);
	}
	else
		Queue(q, &surface, texture, flags, false, wall.light, wall.colormap);
}

void ThreeDFloorSides(const line_t *line)
{
	if (!gl_frontsector->ffloors && !gl_backsector->ffloors)
		return;
	if (Tag_Compare(&gl_frontsector->taglist, &gl_backsector->taglist))
		return;
	for (const ffloor_t *rover = gl_backsector->ffloors; rover; rover = rover->next)
	{
		const uint32_t f = rover->fofflags;
		// 3D floors behind the line are seen from outside. Those with only inverted sides show
		// nothing from there and are passed over.
		if (!(f & FOF_EXISTS) || !(f & FOF_RENDERSIDES) || ((f & FOF_INVERTSIDES) && !(f & FOF_ALLSIDES)))
			continue;
		if (!InList(rover, gl_frontsector))
			ThreeDFloorSide(rover, line, true);
	}
	for (const ffloor_t *rover = gl_frontsector->ffloors; rover; rover = rover->next)
	{
		const uint32_t f = rover->fofflags;
		// For the front sector's own 3D floors the test is reversed: their sides are seen from
		// within, so they need all sides or inverted ones.
		if (!(f & FOF_EXISTS) || !(f & FOF_RENDERSIDES) || !(f & (FOF_ALLSIDES | FOF_INVERTSIDES)))
			continue;
		if (!InList(rover, gl_backsector))
			ThreeDFloorSide(rover, line, false);
	}
}

void SetUpWall(const seg_t *seg, const side_t *side, const line_t *line)
{
	const planevertex_t *v1 = HWR_SegV1(seg), *v2 = HWR_SegV2(seg);
	// The map's y becomes z here, because y is the height in the renderer's coordinates.
	wall.x[0] = v1->x, wall.z[0] = v1->y;
	wall.x[1] = v2->x, wall.z[1] = v2->y;
	wall.floor = FloorAt(gl_frontsector, seg);
	wall.ceiling = CeilingAt(gl_frontsector, seg);
	if (gl_backsector)
	{
		wall.backfloor = FloorAt(gl_backsector, seg);
		wall.backceiling = CeilingAt(gl_backsector, seg);
	}
	// The span starts at the side's offset plus the segment's distance along its line. With an
	// offset of 16, a start of 32 and a length of 64 it runs from 48 to 112 units, so neighbouring
	// segments of one line join up.
	wall.left = static_cast<double>(side->textureoffset) + seg->offset;
	wall.right = wall.left + static_cast<double>(seg->flength) * 65536.0;
	wall.light = P_IsLineTripWire(line) ? 255 : WithLightOffset(gl_frontsector->lightlevel, gl_frontsector);
	wall.colormap = gl_frontsector->colormap;
	wall.directional = P_SectorUsesDirectionalLighting(gl_frontsector);
}

void SkyWalls(const seg_t *seg)
{
	const bool ceilingsky = IsSky(gl_frontsector->ceilingpic), floorsky = IsSky(gl_frontsector->floorpic);
	if (!seg->backsector)
	{
		if (ceilingsky)
			SkyWall(wall.ceiling, kSkyWallReach, true);
		if (floorsky)
			SkyWall(wall.floor, -kSkyWallReach, false);
		return;
	}
	if (seg->polyowner)
		return;
	// Between two sky sectors the view must stay open, so a wall is needed only where the sector
	// behind has no sky.
	if (ceilingsky && !IsSky(gl_backsector->ceilingpic))
		SkyWall(wall.ceiling, kSkyWallReach, true);
	if (floorsky && !IsSky(gl_backsector->floorpic))
		SkyWall(wall.floor, -kSkyWallReach, false);
}

} // namespace

void HWR_ResetWalls()
{
	// Also drops the colormap pointer, which would otherwise outlast the level it came from.
	wall = {};
}

void HWR_ProcessSeg()
{
	seg_t *seg = gl_curline;
	if (!seg || !seg->sidedef || !seg->linedef || !gl_frontsector || !HWR_SegV1(seg) || !HWR_SegV2(seg))
		return;
	const side_t *side = seg->sidedef;
	const line_t *line = seg->linedef;
	// A one-sided segment must not see the back sector of an earlier one, as the functions below
	// take gl_backsector as the test for a second side.
	if (!seg->backsector)
		gl_backsector = nullptr;
	// Has to come first, since each wall function reads the shared record and not the segment's
	// heights.
	SetUpWall(seg, side, line);
	if (gl_backsector)
	{
		UpperWall(line, side);
		LowerWall(line, side);
		MiddleWall(line, side, seg);
		ThreeDFloorSides(line);
	}
	else
		OneSidedWall(line, side);
	SkyWalls(seg);
}
