// The legacy renderer's level walk: the node tree front to back, culled by
// the angle clipper, each subsector's floors, ceilings, 3D-floor and
// polyobject planes drawn from its convex polygon, and its segments handed on.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "console/console.h"
#include "core/m_misc.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_bsp.h"
#include "hardware/hw_clip.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_light.h"
#include "hardware/hw_main.h"
#include "hardware/hw_things.h"
#include "hardware/hw_units.h"
#include "math/m_bbox.h"
#include "playsim/p_maputl.h"
#include "render/r_bsp.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "resources/r_textures.h"
#include "resources/w_wad.h"
#include "world/p_polyobj.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_geometry.h"

// Starting from a tree node, the walk reaches subsectors nearest first; each one sets
// gl_frontsector, which the plane, 3D-floor, polyobject and segment code then reads instead of
// taking it as an argument. Opaque planes go straight to HWR_ProcessPolygon, while translucent
// ones are queued with HWR_AddTransparentFloor or HWR_AddTransparentPolyobjectFloor. Segments that
// close off the view add their angle range to the clipper, and that range decides whether farther
// boxes and segments are visited at all, so the near-to-far order must hold. validcount marks what
// the current pass has already drawn. HWR_ResetWalk drops the pointers and buffers that outlive a
// pass.
sector_t *gl_frontsector = nullptr;
sector_t *gl_backsector = nullptr;
seg_t *gl_curline = nullptr;
int32_t checkforemptylines = 1;
fixed16_t hwbbox[4] = {};

namespace
{
// Limits recursion on a badly formed tree. Only descents into the near side count, because the far
// side is followed in a loop without using stack.
constexpr int kMaxDepth = 4096;
// Travels in the same word as the POLY_ flags, so it must not share a bit with any of them;
// PlaneShader reads it back to choose the water shader.
constexpr uint32_t kRippleFlag = 0x100000;
constexpr int16_t kHorizonSpecial = 41;

// Two scratch sectors are needed because the front and back copies from R_FakeFlat are in use
// together; with a single one, fetching the back sector could overwrite the front.
sector_t subsectortempsec;
sector_t linetempsec;
// One buffer is reused for successive planes to avoid an allocation each time. Its contents last
// only until the next plane is built.
std::vector<FPolyVertex> planeverts;
// The pass that last handed each sector's objects on.
std::vector<std::size_t> sectorstamps;

// The texture of a level flat made current: its size, snap mask and whether
// it is a raw flat.
struct FlatTexture
{
	float w = 64, h = 64;
	int32_t mask = 63;
	bool raw = true;
};

// Also returns a usable size when nothing can be bound, so callers can divide by w and h without
// checking the flat first.
FlatTexture BindLevelFlat(const levelflat_t *flat, bool noencore)
{
	FlatTexture out;
	if (!flat)
	{
		HWR_SetCurrentTexture(nullptr);
		return out;
	}
	if (flat->type == LEVELFLAT_FLAT && flat->baselumpnum >= 0)
	{
		const uint16_t side = R_FlatDimensionsFromLumpSize(W_LumpLength(static_cast<lumpnum_t>(flat->baselumpnum)));
		out.w = out.h = side;
		// Works as a snap mask for sides that are powers of two: a side of 64 gives 63, and
		// clearing those bits turns 130 into 128.
		out.mask = side - 1;
		HWR_GetLevelFlat(flat, noencore);
		return out;
	}
	// The mask stays 63 from here on, which does no harm: Map uses the snapped origin for raw
	// flats only.
	out.raw = false;
	if (flat->type == LEVELFLAT_TEXTURE && flat->texturenum > 0 && flat->texturenum < numtextures && textures &&
		textures[flat->texturenum])
	{
		out.w = textures[flat->texturenum]->width;
		out.h = textures[flat->texturenum]->height;
		HWR_GetLevelFlat(flat, noencore);
		return out;
	}
	// With no texture to bind, the flat's own recorded size is used if both sides are nonzero;
	// otherwise the 64 by 64 default stands.
	if (flat->width && flat->height)
		out.w = flat->width, out.h = flat->height;
	HWR_SetCurrentTexture(nullptr);
	return out;
}

// A negative or too large number gives null, which BindLevelFlat takes as "no texture".
const levelflat_t *LevelFlat(int32_t pic)
{
	return pic >= 0 && static_cast<std::size_t>(pic) < numlevelflats ? &levelflats[pic] : nullptr;
}

bool IsSky(int32_t pic)
{
	return pic == skyflatnum;
}

// Callers may cast a negative sector number to size_t: -1 becomes the largest value, fails the
// range test and gives null.
sector_t *SectorAt(std::size_t index)
{
	return index < numsectors ? &sectors[index] : nullptr;
}

sector_t *ControlSector(const ffloor_t *rover)
{
	return SectorAt(rover->secnum);
}

// The plane's placement: its texture offsets and angle, of the control sector when there is one.
struct PlaneOffsets
{
	fixed16_t x, y;
	binangle_t angle;
};

PlaneOffsets OffsetsOf(const sector_t *sector, bool ceiling)
{
	if (!sector)
		return {0, 0, 0};
	return ceiling ? PlaneOffsets{sector->ceilingxoffset, sector->ceilingyoffset, sector->ceilingangle}
				   : PlaneOffsets{sector->floorxoffset, sector->flooryoffset, sector->floorangle};
}

// Texture coordinates of a plane point.
struct PlaneMapping
{
	FlatTexture tex;
	// The origin and scroll are counted in texture repeats, not map units, so Map can add them
	// directly to x / w and y / h.
	float x0, y0, scrollx, scrolly;
	bool rotated;
	float costheta, sintheta;

	void Map(float x, float y, FPolyVertex &v) const
	{
		// t runs against map y, hence the minus sign on y in both forms. Subtracting the snapped
		// origin keeps raw flat coordinates small: on a 64-unit flat whose first point is at x
		// 130, x0 is 2 and s is 0.03125 before scrolling.
		float s = tex.raw ? x / tex.w - x0 + scrollx : x / tex.w + scrollx;
		float t = tex.raw ? y0 - y / tex.h + scrolly : scrolly - y / tex.h;
		if (rotated)
		{
			const float rs = s * costheta - t * sintheta;
			t = s * sintheta + t * costheta;
			s = rs;
		}
		v.s = s;
		v.t = t;
	}
};

PlaneMapping MappingFor(const FlatTexture &tex, float firstx, float firsty, const PlaneOffsets &offsets)
{
	PlaneMapping m{tex, 0, 0, 0, 0, false, 1, 0};
	// The cast cuts toward zero and the mask then rounds down to a multiple of the side, also
	// below zero: with mask 63, 130 becomes 128 and -10 becomes -64.
	m.x0 = static_cast<float>(static_cast<int32_t>(firstx) & ~tex.mask) / tex.w;
	m.y0 = static_cast<float>(static_cast<int32_t>(firsty) & ~tex.mask) / tex.h;
	// Fixed point to map units to repeats: an offset of 32 units on a 64-wide texture scrolls by
	// 0.5.
	m.scrollx = static_cast<float>(offsets.x) / 65536.0f / tex.w;
	m.scrolly = static_cast<float>(offsets.y) / 65536.0f / tex.h;
	if (offsets.angle)
	{
		// A half turn is 2147483648 angle units, so a quarter turn of 1073741824 gives -pi/2. The
		// conversion to double comes before the negation, so the sign is not lost to unsigned
		// wraparound.
		const double theta = -static_cast<double>(offsets.angle) * std::numbers::pi / 2147483648.0;
		m.rotated = true;
		m.costheta = static_cast<float>(std::cos(theta));
		m.sintheta = static_cast<float>(std::sin(theta));
		const float rx = m.x0 * m.costheta - m.y0 * m.sintheta;
		m.y0 = m.x0 * m.sintheta + m.y0 * m.costheta;
		m.x0 = rx;
	}
	return m;
}

float PlaneZ(const pslope_t *slope, fixed16_t height, float x, float y)
{
	if (!slope)
		return static_cast<float>(height) / 65536.0f;
	// Horizon points can lie outside the fixed-point range: a view at x 10000 reaches 37000. The
	// slope is then evaluated at the range's end, while the vertex keeps its true x and y.
	return static_cast<float>(P_GetSlopeZAt(slope, HWR_UnitsToFixed(x), HWR_UnitsToFixed(y))) / 65536.0f;
}

FPolyVertex PlaneVertex(const PlaneMapping &m, const pslope_t *slope, fixed16_t height, float x, float y)
{
	// The second member is the height and the third is map y, so the renderer's y axis points up.
	FPolyVertex v{x, PlaneZ(slope, height, x, y), y, 0, 0};
	m.Map(x, y, v);
	return v;
}

// The plane pushed out to the horizon beyond each special-41 segment facing the view.
void RenderHorizonLines(const subsector_t *sub, const PlaneMapping &m, const pslope_t *slope, fixed16_t height,
	FSurfaceInfo *surface, uint32_t flags, int32_t shader)
{
	// Adding as size_t avoids wraparound in a narrower type, and the limit keeps a bad line count
	// from running past the segment array.
	const std::size_t end = std::min<std::size_t>(numsegs, std::size_t{sub->firstline} + sub->numlines);
	for (std::size_t k = sub->firstline; k < end; k++)
	{
		const seg_t *seg = &segs[k];
		if (seg->minisegment || !seg->linedef || seg->linedef->special != kHorizonSpecial)
			continue;
		if (R_PointOnSegSide(dup_viewx, dup_viewy, seg) != 0)
			continue;
		vertex_t closest{};
		P_ClosestPointOnLine(viewx, viewy, seg->linedef, &closest);
		// Held to at least one unit, since the piece count divides by it and the view may stand
		// right on the line.
		const float d = std::max(static_cast<float>(R_PointToDist(closest.x, closest.y)) / 65536.0f, 1.0f);
		const float ax = static_cast<float>(seg->v1->x) / 65536.0f, ay = static_cast<float>(seg->v1->y) / 65536.0f;
		const float bx = static_cast<float>(seg->v2->x) / 65536.0f, by = static_cast<float>(seg->v2->y) / 65536.0f;
		// Longer and closer segments get more pieces: 1024 units long seen from 32 units away is
		// 1024 / 32 / 16 = 2, so 3 pieces. The comparison with 100 is made in float, before the
		// cast, so a huge quotient can't overflow the int.
		const float pieces_f = std::hypot(bx - ax, by - ay) / d / 16.0f;
		const int pieces = pieces_f > 100 ? 100 : static_cast<int>(pieces_f) + 1;
		const float vx = gl_viewx, vy = gl_viewy;
		for (int j = 0; j < pieces; j++)
		{
			// Corners 0 and 1 lie on the segment, 2 and 3 on the plane 27000 units from the view,
			// and 4 and 5 at 32768 units.
			FPolyVertex quad[6];
			for (int e = 0; e < 2; e++)
			{
				const float f = static_cast<float>(j + e) / static_cast<float>(pieces);
				const float px = ax + (bx - ax) * f, py = ay + (by - ay) * f;
				const float rx = px - vx, ry = py - vy;
				// Keeps the division finite when the view is exactly on a piece's end.
				const float len = std::max(std::hypot(rx, ry), 1e-3f);
				const float fx = vx + rx / len * 27000.0f, fy = vy + ry / len * 27000.0f;
				quad[e == 0 ? 0 : 1] = PlaneVertex(m, slope, height, px, py);
				quad[e == 0 ? 3 : 2] = PlaneVertex(m, slope, height, fx, fy);
				FPolyVertex fill = PlaneVertex(m, slope, height, vx + rx / len * 32768.0f, vy + ry / len * 32768.0f);
				// The texture coordinates are already set, so only the height changes: raising the
				// point to eye level closes the gap between the far edge of the plane and the
				// horizon.
				fill.y = gl_viewz;
				quad[e == 0 ? 5 : 4] = fill;
			}
			HWR_ProcessPolygon(surface, quad, 6, flags, shader, true);
		}
	}
}

int32_t PlaneShader(uint32_t flags)
{
	if (!HWR_ShadersOn())
		return SHADER_DEFAULT;
	// Fog is tested first, so a fog plane that also ripples still gets the fog shader.
	if (flags & POLY_FOGWALL)
		return SHADER_FOG;
	if (flags & kRippleFlag)
		return SHADER_WATER;
	return SHADER_FLOOR;
}

// A plane's light from the light list at its height: the level and colormap.
struct PlaneLight
{
	int32_t level;
	customcolormap_t *colormap;
};

// Level and colormap fall back to the sector's own separately, so a list entry may supply just one
// of them. The clamp keeps the found index inside the list.
PlaneLight ListLight(const sector_t *sector, fixed16_t height, bool underside)
{
	if (!sector->lightlist || sector->numlights <= 0)
		return {sector->lightlevel, sector->colormap};
	const int32_t i = std::clamp(R_GetPlaneLight(sector, height, underside), 0, sector->numlights - 1);
	const lightlist_t &entry = sector->lightlist[i];
	return {entry.lightlevel ? *entry.lightlevel : sector->lightlevel,
		entry.extra_colormap ? *entry.extra_colormap : sector->colormap};
}

void DrawFofPlane(const ffloor_t *rover, bool top, const planepoly_t *poly, const sector_t *sector,
	fixed16_t cullheight, bool viewbelow)
{
	sector_t *control = ControlSector(rover);
	if (!control)
		return;
	// The light comes from the sector around the 3D floor, not its control sector, and is looked
	// up at the height the caller used for culling.
	const PlaneLight light = ListLight(sector, cullheight, viewbelow);
	const int32_t pic = top ? *rover->toppic : *rover->bottompic;
	const fixed16_t height = top ? *rover->topheight : *rover->bottomheight;
	if (rover->fofflags & FOF_FOG)
	{
		HWR_AddTransparentFloor(nullptr, poly, !top, height, POLY_FOGWALL | POLY_NOTEXTURE, light.level,
			HWR_FogBlockAlpha(light.level, control->colormap), control, control->colormap, true);
		return;
	}
	const uint32_t ripple = (rover->fofflags & FOF_RIPPLE) ? kRippleFlag : 0;
	// Alpha here runs to 256 for solid, so one is subtracted for the byte: 128 is queued as 127. A
	// value of 256 with no blend mode is drawn as opaque, but with a blend mode it is still
	// queued, at 255.
	const bool opaque = !(rover->fofflags & FOF_TRANSLUCENT) || (rover->alpha > 255 && !rover->blend);
	if (opaque)
		HWR_RenderPlane(nullptr, poly, !top, height, POLY_DEPTHWRITE | ripple, light.level, LevelFlat(pic), control,
			255, light.colormap);
	else
		HWR_AddTransparentFloor(LevelFlat(pic), poly, !top, height, HWR_GetBlendModeFlag(rover->blend) | ripple,
			light.level, static_cast<uint8_t>(std::clamp(rover->alpha - 1, 0, 255)), control, light.colormap, false);
}
} // namespace

// A null sub leaves out the horizon strips, which need the subsector's segments. Callers outside
// the walk may have no gl_frontsector, so each use of it below is guarded.
void HWR_RenderPlane(subsector_t *sub, const planepoly_t *poly, bool isceiling, fixed16_t fixedheight,
	uint32_t polyflags, int32_t lightlevel, const levelflat_t *levelflat, sector_t *fofsector, uint8_t alpha,
	customcolormap_t *colormap)
{
	if (!poly || poly->numpts < 3)
		return;
	// Slope, offsets and angle come from the control sector when one is given, otherwise from the
	// sector being walked.
	const sector_t *owner = fofsector ? fofsector : gl_frontsector;
	const pslope_t *slope = owner ? (isceiling ? owner->c_slope : owner->f_slope) : nullptr;
	if (slope)
		fixedheight = P_GetSlopeZAt(slope, viewx, viewy);
	// The sorted pass draws with no current sector: the plane's own control sector decides.
	const sector_t *encore = gl_frontsector ? gl_frontsector : fofsector;
	const FlatTexture tex = BindLevelFlat(levelflat,
		encore && levelflat ? R_NoEncore(encore, levelflat, isceiling) : false);
	const PlaneMapping mapping = MappingFor(tex, poly->pts()[0].x, poly->pts()[0].y, OffsetsOf(owner, isceiling));
	planeverts.resize(static_cast<std::size_t>(poly->numpts));
	for (int32_t i = 0; i < poly->numpts; i++)
		planeverts[i] = PlaneVertex(mapping, slope, fixedheight, poly->pts()[i].x, poly->pts()[i].y);
	// The slope's light offset changes sign for 3D-floor planes: level 250 with offset 16 is held
	// at 255 on a sector's own plane but becomes 234 on a 3D floor.
	if (slope && gl_frontsector && P_ApplyLightOffsetFine(lightlevel, gl_frontsector))
		lightlevel = std::clamp(lightlevel + (fofsector ? -slope->finelightoffset : slope->finelightoffset), 0, 255);
	FSurfaceInfo surface{};
	HWR_Lighting(&surface, lightlevel, colormap, gl_frontsector && P_SectorUsesDirectionalLighting(gl_frontsector));
	uint32_t flags = polyflags;
	// The alpha argument counts only on this branch; without one of these blend bits the plane is
	// drawn masked and alpha is ignored.
	if (polyflags & (POLY_BLENDBITS & 0x7E))
	{
		surface.poly_color[3] = alpha;
		flags |= POLY_MODULATED;
	}
	else
		flags |= POLY_MODULATED | POLY_MASKED;
	if (HWR_ShadersOn())
		flags |= POLY_SHADERCOLORS;
	const int32_t shader = PlaneShader(flags);
	HWR_ProcessPolygon(&surface, planeverts.data(), planeverts.size(), flags, shader, false);
	// Passing the same mapping, slope and flags lets the strips carry on the plane's texture
	// without a seam.
	if (sub)
		RenderHorizonLines(sub, mapping, slope, fixedheight, &surface, flags, shader);
}

// The outline is built from the polyobject's current vertices rather than a stored convex polygon,
// so it follows the object as it moves. These planes are level: no slope is applied, even if the
// control sector has one.
void HWR_RenderPolyObjectPlane(polyobj_t *polysector, bool isceiling, fixed16_t fixedheight, uint32_t polyflags,
	int32_t lightlevel, const levelflat_t *levelflat, sector_t *fofsector, uint8_t alpha, customcolormap_t *colormap)
{
	const std::size_t count = polysector->numvertices;
	if (count < 3)
		return;
	// 65535 vertices still pass. The test comes before the buffer is resized, so an oversized
	// object costs no memory.
	if (count >= 65536)
	{
		CONS_Debug(DBG_RENDER, "polygon size of %s exceeds max value of %d vertices\n", sizeu1(count), 65535);
		return;
	}
	const FlatTexture tex = BindLevelFlat(levelflat, false);
	const vertex_t *first = polysector->vertices[0];
	const PlaneMapping mapping = MappingFor(tex, static_cast<float>(first->x) / 65536.0f,
		static_cast<float>(first->y) / 65536.0f, OffsetsOf(fofsector, isceiling));
	planeverts.resize(count);
	for (std::size_t i = 0; i < count; i++)
	{
		const vertex_t *v = polysector->vertices[i];
		planeverts[i] = PlaneVertex(mapping, nullptr, fixedheight, static_cast<float>(v->x) / 65536.0f,
			static_cast<float>(v->y) / 65536.0f);
	}
	FSurfaceInfo surface{};
	const sector_t *lit = fofsector ? fofsector : gl_frontsector;
	HWR_Lighting(&surface, lightlevel, colormap, lit && P_SectorUsesDirectionalLighting(lit));
	uint32_t flags = polyflags;
	if (polyflags & POLY_TRANSLUCENT)
	{
		surface.poly_color[3] = alpha;
		// Depth is written here even for translucent planes, unlike in HWR_RenderPlane, where the
		// caller's flags decide.
		flags |= POLY_MODULATED | POLY_DEPTHWRITE;
	}
	else
		flags |= POLY_MODULATED | POLY_MASKED;
	int32_t shader = SHADER_DEFAULT;
	if (HWR_ShadersOn())
		flags |= POLY_SHADERCOLORS, shader = SHADER_FLOOR;
	HWR_ProcessPolygon(&surface, planeverts.data(), count, flags, shader, false);
}

namespace
{
binangle_t AngleTo(float x, float y)
{
	// 64-bit coordinates are needed because a float position can exceed the 32-bit fixed range:
	// 40000 * 65536 is already above 2147483647.
	return R_PointToAngle64(static_cast<int64_t>(x * 65536.0f), static_cast<int64_t>(y * 65536.0f));
}

bool HasThreeDFloors(const sector_t *s)
{
	return s && s->ffloors;
}

// A segment's floor and ceiling heights at both ends, of both sides.
struct SegHeights
{
	// Index 0 is the height at v1 and index 1 at v2; with sloped planes the two can differ.
	fixed16_t frontfloor[2], frontceiling[2], backfloor[2], backceiling[2];
};

SegHeights HeightsAt(const seg_t *line, const sector_t *front, const sector_t *back)
{
	SegHeights h{};
	const vertex_t *ends[2] = {line->v1, line->v2};
	for (int e = 0; e < 2; e++)
	{
		h.frontfloor[e] = P_GetZAt(front->f_slope, ends[e]->x, ends[e]->y, front->floorheight);
		h.frontceiling[e] = P_GetZAt(front->c_slope, ends[e]->x, ends[e]->y, front->ceilingheight);
		h.backfloor[e] = P_GetZAt(back->f_slope, ends[e]->x, ends[e]->y, back->floorheight);
		h.backceiling[e] = P_GetZAt(back->c_slope, ends[e]->x, ends[e]->y, back->ceilingheight);
	}
	return h;
}

// Both ends must pass each test, since a slope can leave a gap at one end. The first two cases
// have the back sector entirely below or above the front opening.
bool ClosedDoor(const SegHeights &h, const seg_t *line)
{
	auto both = [](auto test) { return test(0) && test(1); };
	if (both([&](int e) { return h.backceiling[e] <= h.frontfloor[e]; }) ||
		both([&](int e) { return h.backfloor[e] >= h.frontceiling[e]; }))
		return true;
	const side_t *side = line->sidedef;
	// The back sector has no gap of its own. With front 0 to 128 and back floor and ceiling both
	// at 64, the line counts as closed only if it has upper and lower textures; without them one
	// could see past it, and clipping would hide what lies behind.
	return both([&](int e) { return h.backceiling[e] <= h.backfloor[e]; }) &&
		(both([&](int e) { return h.backceiling[e] >= h.frontceiling[e]; }) || (side && side->toptexture)) &&
		(both([&](int e) { return h.backfloor[e] <= h.frontfloor[e]; }) || (side && side->bottomtexture));
}

// Expects gl_frontsector to be set. Only one-sided lines and closed doors add to the clipper;
// other lines leave the view behind them open.
void AddLine(seg_t *line)
{
	if (line->polyowner && !(line->polyowner->flags & POF_RENDERSIDES))
		return;
	const planevertex_t *v1 = HWR_SegV1(line), *v2 = HWR_SegV2(line);
	if (!v1 || !v2)
		return;
	gl_curline = line;
	const binangle_t a1 = AngleTo(v1->x, v1->y), a2 = AngleTo(v2->x, v2->y);
	// The signed difference handles the wrap at zero: from 10 to 350 degrees reads as -20, which
	// faces the view, while from 350 to 10 reads as +20 and is dropped.
	if (static_cast<int32_t>(a2 - a1) >= 0)
		return; // faces away
	if (!gld_clipper_SafeCheckRange(a2, a1))
		return;
	checkforemptylines = 1;
	if (!line->backsector)
	{
		gld_clipper_SafeAddClipRange(a2, a1);
		HWR_ProcessSeg();
		return;
	}
	gl_backsector = R_FakeFlat(line->backsector, &linetempsec, nullptr, nullptr, true);
	const bool skyceilings = IsSky(gl_frontsector->ceilingpic) && IsSky(gl_backsector->ceilingpic);
	const bool skyfloors = IsSky(gl_frontsector->floorpic) && IsSky(gl_backsector->floorpic);
	// Between two sky sectors there is no wall to draw, so the segment is handed on just for a
	// polyobject, a middle texture, or 3D floors on sectors whose tags differ.
	if (skyceilings && skyfloors)
	{
		const bool drawn = line->polyowner || (line->sidedef && line->sidedef->midtexture) ||
			((HasThreeDFloors(gl_frontsector) || HasThreeDFloors(gl_backsector)) &&
				!Tag_Compare(&gl_frontsector->taglist, &gl_backsector->taglist));
		if (drawn)
			HWR_ProcessSeg();
		return;
	}
	const SegHeights h = HeightsAt(line, gl_frontsector, gl_backsector);
	if (!skyceilings && !skyfloors && ClosedDoor(h, line))
	{
		// Cleared when heights show there is something to draw, and set back to 1 for each segment
		// that passes the clipper, so no value leaks from the previous one.
		checkforemptylines = 0;
		gld_clipper_SafeAddClipRange(a2, a1);
		HWR_ProcessSeg();
		return;
	}
	// A difference at one end is enough here, as a sloped plane may meet its neighbour at the
	// other.
	const bool ceilingsdiffer = !skyceilings &&
		(h.frontceiling[0] != h.backceiling[0] || h.frontceiling[1] != h.backceiling[1]);
	const bool floorsdiffer = !skyfloors && (h.frontfloor[0] != h.backfloor[0] || h.frontfloor[1] != h.backfloor[1]);
	if (ceilingsdiffer || floorsdiffer)
	{
		checkforemptylines = 0;
		HWR_ProcessSeg();
		return;
	}
	if (!R_IsEmptyLine(line, gl_frontsector, gl_backsector))
		HWR_ProcessSeg();
}

bool CheckBBox(const fixed16_t *box)
{
	// Column and row combine into an index: left of and above the box is 0, and inside is (1 << 2)
	// + 1 = 5, where the box is visible without a test. A view exactly on an edge counts as
	// outside. For other positions checkcoord picks the two corners that bound the box as seen
	// from there.
	const int32_t boxx = dup_viewx <= box[BOXLEFT] ? 0 : dup_viewx < box[BOXRIGHT] ? 1 : 2;
	const int32_t boxy = dup_viewy >= box[BOXTOP] ? 0 : dup_viewy > box[BOXBOTTOM] ? 1 : 2;
	const int32_t boxpos = (boxy << 2) + boxx;
	if (boxpos == 5)
		return true;
	const binangle_t a1 = R_PointToAngle64(box[checkcoord[boxpos][0]], box[checkcoord[boxpos][1]]);
	const binangle_t a2 = R_PointToAngle64(box[checkcoord[boxpos][2]], box[checkcoord[boxpos][3]]);
	return gld_clipper_SafeCheckRange(a2, a1) != 0;
}

bool PlaneBetween(fixed16_t height, fixed16_t floor, fixed16_t ceiling)
{
	// Both ends are included, so a plane level with the sector's floor or ceiling still counts.
	return height <= ceiling && height >= floor;
}

void DrawThreeDFloors(sector_t *sector, const planepoly_t *poly, fixed16_t cullfloor, fixed16_t cullceiling)
{
	const fixed16_t cx = sector->soundorg.x, cy = sector->soundorg.y;
	for (ffloor_t *rover = gl_frontsector->ffloors; rover; rover = rover->next)
	{
		if (!(rover->fofflags & FOF_EXISTS) || !(rover->fofflags & FOF_RENDERPLANES))
			continue;
		const bool both = rover->fofflags & FOF_BOTHPLANES, invert = rover->fofflags & FOF_INVERTPLANES;
		const bool invertonly = invert && !both;
		// Two heights are taken because a slope can make them differ: the one at the sector's
		// sound origin decides whether the plane lies within the sector, the one at the view
		// decides which side is seen.
		const fixed16_t cullbottom = P_GetZAt(*rover->b_slope, cx, cy, *rover->bottomheight);
		const fixed16_t viewbottom = P_GetZAt(*rover->b_slope, viewx, viewy, *rover->bottomheight);
		if (PlaneBetween(cullbottom, cullfloor, cullceiling))
		{
			const bool below = viewbottom > dup_viewz;
			// With the underside at 64 and the eye at 41, the plane is drawn unless it is inverted
			// without the both-planes flag. With the eye at 100 it takes either flag. An eye at
			// exactly 64 counts as not below.
			if ((below && !invertonly) || (!below && (both || invert)))
				DrawFofPlane(rover, false, poly, sector, cullbottom, below);
		}
		const fixed16_t culltop = P_GetZAt(*rover->t_slope, cx, cy, *rover->topheight);
		const fixed16_t viewtop = P_GetZAt(*rover->t_slope, viewx, viewy, *rover->topheight);
		if (PlaneBetween(culltop, cullfloor, cullceiling))
		{
			const bool above = viewtop < dup_viewz;
			if ((above && !invertonly) || (!above && (both || invert)))
				DrawFofPlane(rover, true, poly, sector, culltop, !above);
		}
	}
}

void DrawPolyobjectPlanes(subsector_t *sub)
{
	for (polyobj_t *po = sub->polyList; po; po = po->subsecnext)
	{
		// The translucency comes from the map: anything below 0 counts as opaque.
		const int32_t translucency = std::max(po->translucency, 0);
		// A translucency of 10 or more means fully invisible. The first line is needed because its
		// back sector supplies the heights, flats and offsets.
		if ((po->flags & POF_RENDERPLANES) == 0 || translucency >= 10 || !po->numlines || !po->lines[0])
			continue;
		sector_t *control = po->lines[0]->backsector;
		if (!control)
			continue;
		auto plane = [&](bool ceiling) {
			const fixed16_t height = ceiling ? control->ceilingheight : control->floorheight;
			const PlaneLight light = ListLight(gl_frontsector, height, true);
			const levelflat_t *flat = LevelFlat(ceiling ? control->ceilingpic : control->floorpic);
			if (translucency == 0)
				HWR_RenderPolyObjectPlane(po, ceiling, height, POLY_DEPTHWRITE, light.level, flat, control, 255,
					light.colormap);
			else
				HWR_AddTransparentPolyobjectFloor(flat, po, ceiling, height, POLY_TRANSLUCENT, light.level,
					HWR_GetTranstableAlpha(translucency), control, light.colormap);
		};
		const fixed16_t floor = gl_frontsector->floorheight, ceiling = gl_frontsector->ceilingheight;
		// The underside shows only from below and the top only from above, and each must lie
		// within the surrounding sector's level floor and ceiling heights.
		if (control->floorheight <= ceiling && control->floorheight >= floor && control->floorheight > viewz)
			plane(false);
		if (control->ceilingheight >= floor && control->ceilingheight <= ceiling && control->ceilingheight < viewz)
			plane(true);
	}
}

void AddPolyobjectLines(subsector_t *sub)
{
	for (polyobj_t *po = sub->polyList; po; po = po->subsecnext)
	{
		ps_numpolyobjects++;
		for (std::size_t i = 0; i < po->numsegs; i++)
		{
			seg_t *seg = po->segs[i];
			if (!seg || !seg->v1 || !seg->v2)
				continue;
			// Works on a copy so the level's own segment keeps its renderer data. The ends are
			// converted from the current vertices, which move with the polyobject.
			seg_t scratch = *seg;
			planevertex_t ends[2] = {
				{static_cast<float>(seg->v1->x) / 65536.0f, static_cast<float>(seg->v1->y) / 65536.0f, 0},
				{static_cast<float>(seg->v2->x) / 65536.0f, static_cast<float>(seg->v2->y) / 65536.0f, 0}};
			scratch.rendererwords[0] = &ends[0];
			scratch.rendererwords[1] = &ends[1];
			AddLine(&scratch);
		}
	}
}
} // namespace

void HWR_Subsector(std::size_t num)
{
	if (!subsectors || numsubsectors == 0)
		return;
	// A number out of range borrows subsector 0 for its sector and polyobjects, but gets no
	// polygon and so no planes, and its own segments and sprites are skipped.
	const bool known = num < numsubsectors;
	subsector_t *sub = known ? &subsectors[num] : &subsectors[0];
	if (!sub->sector)
		return;
	int32_t floorlight = 0, ceilinglight = 0;
	sector_t *sector = sub->sector;
	gl_frontsector = R_FakeFlat(sector, &subsectortempsec, &floorlight, &ceilinglight, false);
	customcolormap_t *floorcolormap = gl_frontsector->colormap, *ceilingcolormap = gl_frontsector->colormap;
	// The loc heights, at the view, decide which planes face the eye; the cull heights, at the
	// sound origin, serve the light list and 3D-floor culling.
	const fixed16_t locfloor = P_GetSectorFloorZAt(gl_frontsector, viewx, viewy);
	const fixed16_t locceiling = P_GetSectorCeilingZAt(gl_frontsector, viewx, viewy);
	const fixed16_t cx = gl_frontsector->soundorg.x, cy = gl_frontsector->soundorg.y;
	const fixed16_t cullfloor = P_GetSectorFloorZAt(gl_frontsector, cx, cy);
	const fixed16_t cullceiling = P_GetSectorCeilingZAt(gl_frontsector, cx, cy);
	if (gl_frontsector->ffloors)
	{
		bool moved = gl_frontsector->moved == 1;
		for (const ffloor_t *rover = gl_frontsector->ffloors; rover && !moved; rover = rover->next)
			if (const sector_t *control = ControlSector(rover))
				moved = control->moved == 1;
		if (moved)
		{
			// Must run before the ListLight calls below, which would otherwise read a list built
			// for the old heights.
			R_Prep3DFloors(gl_frontsector);
			// gl_frontsector may be the scratch copy, so the rebuilt list is stored in the real
			// sector too, or it would be lost with the copy. Control sectors keep their moved
			// mark, since other sectors that share them test it as well.
			sector->lightlist = gl_frontsector->lightlist;
			sector->numlights = gl_frontsector->numlights;
			sector->moved = gl_frontsector->moved = 0;
		}
		const PlaneLight floorlist = ListLight(gl_frontsector, cullfloor, false);
		const PlaneLight ceilinglist = ListLight(gl_frontsector, cullceiling, false);
		floorcolormap = floorlist.colormap;
		ceilingcolormap = ceilinglist.colormap;
		// The list's light is used only when the floor has neither a light sector of its own nor
		// an absolute level. The relative level is added and held in range: 32 on 240 gives 255.
		if (!SectorAt(static_cast<std::size_t>(gl_frontsector->floorlightsector)) &&
			!gl_frontsector->floorlightabsolute)
			floorlight = std::clamp(gl_frontsector->floorlightlevel + floorlist.level, 0, 255);
		if (!SectorAt(static_cast<std::size_t>(gl_frontsector->ceilinglightsector)) &&
			!gl_frontsector->ceilinglightabsolute)
			ceilinglight = std::clamp(gl_frontsector->ceilinglightlevel + ceilinglist.level, 0, 255);
	}
	sector->colormap = gl_frontsector->colormap;
	// On a second visit within one pass the planes are left out, which keeps them from being drawn
	// twice; segments are still processed.
	const bool fresh = sub->validcount != validcount;
	const planepoly_t *currentpoly = known ? HWR_SubsectorPolygon(num) : nullptr;
	if (currentpoly && fresh)
	{
		if (locfloor < dup_viewz && !IsSky(gl_frontsector->floorpic))
		{
			const levelflat_t *flat = LevelFlat(gl_frontsector->floorpic);
			const uint32_t ripple = R_IsRipplePlane(gl_frontsector, nullptr, false) ? kRippleFlag : 0;
			HWR_RenderPlane(sub, currentpoly, false, cullfloor != locfloor ? gl_frontsector->floorheight : locfloor,
				POLY_DEPTHWRITE | ripple, floorlight, flat, nullptr, 255, floorcolormap);
		}
		if (locceiling > dup_viewz && !IsSky(gl_frontsector->ceilingpic))
		{
			const levelflat_t *flat = LevelFlat(gl_frontsector->ceilingpic);
			const uint32_t ripple = R_IsRipplePlane(gl_frontsector, nullptr, true) ? kRippleFlag : 0;
			HWR_RenderPlane(sub, currentpoly, true,
				cullceiling != locceiling ? gl_frontsector->ceilingheight : locceiling, POLY_DEPTHWRITE | ripple,
				ceilinglight, flat, nullptr, 255, ceilingcolormap);
		}
	}
	if (IsSky(gl_frontsector->floorpic) || IsSky(gl_frontsector->ceilingpic))
		drawsky = 1;
	if (currentpoly && fresh && gl_frontsector->ffloors)
		DrawThreeDFloors(gl_frontsector, currentpoly, cullfloor, cullceiling);
	if (sub->polyList)
	{
		// Polyobject segments go before the subsector's walls, so the closed ones are already in
		// the clipper and can hide the walls behind them.
		AddPolyobjectLines(sub);
		if (fresh && currentpoly)
			DrawPolyobjectPlanes(sub);
	}
	if (known && sub->numlines)
	{
		// Uses the real sector, because gl_frontsector may point to the scratch copy, which lies
		// outside the sectors array. The stamp hands objects on once per pass even when the sector
		// is split into many subsectors.
		const std::size_t index = static_cast<std::size_t>(sector - sectors);
		if (sectorstamps.size() != numsectors)
			sectorstamps.assign(numsectors, 0);
		if (index < sectorstamps.size() && sectorstamps[index] != validcount)
		{
			sectorstamps[index] = validcount;
			HWR_AddSprites(sector);
		}
		const std::size_t end = std::min<std::size_t>(numsegs, std::size_t{sub->firstline} + sub->numlines);
		for (std::size_t k = sub->firstline; k < end; k++)
			if (!segs[k].minisegment && !segs[k].polyowner)
				AddLine(&segs[k]);
	}
	sub->validcount = validcount;
}

namespace
{
// The near side recursively, the far side in the loop while its box can be seen.
void RenderNode(int32_t bspnum, int depth)
{
	if (depth > kMaxDepth)
		return;
	for (;;)
	{
		ps_numbspcalls++;
		if (bspnum & NF_SUBSECTOR)
		{
			// -1 stands for subsector 0, as in a map too small to have nodes; otherwise the flag
			// bit is cleared to leave the index.
			HWR_Subsector(bspnum == -1 ? 0 : static_cast<std::size_t>(bspnum & ~NF_SUBSECTOR));
			return;
		}
		if (static_cast<std::size_t>(bspnum) >= numnodes)
			return;
		const bspnode_t *bsp = &nodes[bspnum];
		const int32_t side = R_PointOnSide(dup_viewx, dup_viewy, bsp) ? 1 : 0;
		std::copy_n(bsp->bbox[side], 4, hwbbox);
		RenderNode(bsp->children[side], depth + 1);
		// Tested only after the near side is done, so the walls just added there can hide the far
		// box and end this branch.
		if (!CheckBBox(bsp->bbox[side ^ 1]))
			return;
		bspnum = bsp->children[side ^ 1];
	}
}
} // namespace

void HWR_RenderBSPNode(int32_t bspnum)
{
	RenderNode(bspnum, 0);
}

// Call it when the level goes away, before another walk: the globals and scratch sectors may still
// point into its data.
void HWR_ResetWalk()
{
	gl_frontsector = gl_backsector = nullptr;
	gl_curline = nullptr;
	checkforemptylines = 1;
	std::fill_n(hwbbox, 4, 0);
	// Assigning a new vector gives the memory back, where clear would keep the capacity. The
	// emptied stamps are sized again at the next subsector that has lines.
	planeverts = std::vector<FPolyVertex>();
	sectorstamps = std::vector<std::size_t>();
	// The scratch copies of the last drawn sectors point into the level.
	subsectortempsec = linetempsec = sector_t{};
}
