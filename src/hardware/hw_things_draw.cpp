// Drawing the sorted sprites of a pass: quads lit by their sector (in bands
// under a light list), floor sprites, weather, drop shadows, hitboxes, models
// in place of sprites, and the depth of linked sprites.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "console/cvar_table.h"
#include "game/d_main.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_glob.h"
#include "hardware/hw_light.h"
#include "hardware/hw_main.h"
#include "hardware/hw_model.h"
#include "hardware/hw_things.h"
#include "hardware/hw_units.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "render/r_bbox.h"
#include "render/r_bsp.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_splats.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "state/g_state.h"
#include "screen/v_video.h"
#include "screen/screen.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{

// Both in map units: the shift toward the camera per step of dispoffset, and the gap that keeps
// flat quads off the ground so the two don't compete in the depth test.
constexpr float kDispPush = 0.05f, kLift = 0.05f;

// The quad is copied, but spr points into the pass's queue, so FinishLinked must run before that
// queue is cleared.
struct linkeddraw_t
{
	std::array<FPolyVertex, 4> quad;
	gl_vissprite_t *spr;
};
std::vector<linkeddraw_t> linkdrawlist;

float ToFloat(fixed16_t v)
{
	return static_cast<float>(v) / FRACUNIT;
}

fixed16_t RenderFrac()
{
	return R_UsingFrameInterpolation() && !paused ? rendertimefrac : FRACUNIT;
}

bool Linked(const gl_vissprite_t &s)
{
	return !s.precip && s.mobj && (s.mobj->flags2 & MF2_LINKDRAW) && s.mobj->tracer;
}

// A sprite split into bands adds one entry per band, so the limit can be reached with fewer
// sprites than entries. Past it, the quad simply gets no depth.
void AddLinked(const FPolyVertex *quad, gl_vissprite_t *spr)
{
	if (linkdrawlist.size() >= MAXGLVISSPRITES)
		return;
	linkeddraw_t &entry = linkdrawlist.emplace_back();
	std::copy_n(quad, 4, entry.quad.begin());
	entry.spr = spr;
}

float LightZAt(const lightlist_t &light, float x, float y)
{
	return light.slope ? ToFloat(P_GetSlopeZAt(light.slope, HWR_UnitsToFixed(x), HWR_UnitsToFixed(y)))
					   : ToFloat(light.height);
}

// An entry without its own light pointer falls back to the sector's. The cap is on the upper side
// only.
int32_t EntryLight(const lightlist_t &entry, const sector_t *sector)
{
	return std::min<int32_t>(entry.lightlevel ? *entry.lightlevel : sector->lightlevel, 255);
}

// The entry holds a pointer to a colormap pointer, so the result can be null in either case: no
// link, or a link to none.
const customcolormap_t *EntryColormap(const lightlist_t &entry)
{
	return entry.extra_colormap ? *entry.extra_colormap : nullptr;
}

// The texture coordinates of a quad over the picture, turned by the sprite's flips.
void MapTexture(FPolyVertex *v, const glpicture_t &pic, bool flip, bool vflip)
{
	// The corners run bottom left, bottom right, top right, top left, and t is 0 at the picture's
	// top. Every quad passed in must use that order.
	const float left = flip ? pic.extent_s : 0, right = flip ? 0 : pic.extent_s;
	const float bottom = vflip ? 0 : pic.extent_t, top = vflip ? pic.extent_t : 0;
	v[0].s = v[3].s = left;
	v[1].s = v[2].s = right;
	v[0].t = v[1].t = bottom;
	v[2].t = v[3].t = top;
}

void BuildQuad(const gl_vissprite_t &spr, FPolyVertex *v)
{
	// In a vertex y is the height and z is map y, which is why gz and gzt go in the middle.
	v[0] = {spr.x1, spr.gz, spr.z1, 0, 0};
	v[1] = {spr.x2, spr.gz, spr.z2, 0, 0};
	v[2] = {spr.x2, spr.gzt, spr.z2, 0, 0};
	v[3] = {spr.x1, spr.gzt, spr.z1, 0, 0};
	if (spr.dispoffset)
	{
		// A positive offset moves the quad against the view direction, toward the camera: an
		// offset of 2 shifts it by 0.1 unit. The depth test then agrees with the order
		// CompareVisSprites gave.
		const float push = static_cast<float>(spr.dispoffset) * kDispPush;
		for (int i = 0; i < 4; i++)
		{
			v[i].x -= gl_viewcos * push;
			v[i].z -= gl_viewsin * push;
		}
	}
	HWR_RotateSpritePolyToAim(spr, v, false);
}

void BuildFloorQuad(const gl_vissprite_t &spr, FPolyVertex *v)
{
	const mobj_t *thing = spr.mobj;
	const patch_t *patch = spr.gpatch;
	const float xs = spr.scale * spr.spritexscale, ys = spr.scale * spr.spriteyscale;
	// For a flipped picture the origin is measured from the opposite side, so it stays on the same
	// column.
	const float left = spr.flip ? patch->width - spr.spritexoffset : spr.spritexoffset;
	const float xo = left * xs, yo = spr.spriteyoffset * ys;
	const float w = patch->width * xs, h = patch->height * ys;
	const float local[4][2] = {{-xo, yo - h}, {w - xo, yo - h}, {w - xo, yo}, {-xo, yo}};
	// A frame with eight directions, or one told not to billboard, lies at the object's own angle;
	// other floor sprites turn with the view.
	binangle_t angle = (spr.rotateflags & ROTMODE_EIGHT) || (spr.renderflags & RF_NOSPLATBILLBOARD) ? spr.angle
																									: viewangle;
	// A rolled picture already contains the roll; adding it here too would apply it twice.
	if (!spr.rotated)
		angle += thing->rollangle;
	// A quarter turn is taken off so that the top of the picture points along the angle: at angle
	// 0 the local corner direction (0, 1) becomes (1, 0) on the map.
	const float c = ToFloat(finecosine[(angle - ANGLE_90) >> ANGLETOFINESHIFT]);
	const float s = ToFloat(finesine[(angle - ANGLE_90) >> ANGLETOFINESHIFT]);
	const pslope_t *slope = nullptr;
	if (spr.renderflags & RF_SLOPESPLAT)
		slope = thing->floorspriteslope;
	// The slope the object stands on replaces the sprite's own one when its flag is set and there
	// is such a slope.
	if ((spr.renderflags & RF_OBJECTSLOPESPLAT) && thing->standingslope)
		slope = thing->standingslope;
	const float lift = kLift * static_cast<float>(P_MobjFlip(thing));
	for (int i = 0; i < 4; i++)
	{
		const float a = local[i][0], b = local[i][1];
		v[i].x = spr.x1 + a * c - b * s;
		v[i].z = spr.z1 + a * s + b * c;
		// On a slope each corner takes its own height, so the quad lies along the surface instead
		// of cutting through it.
		const float ground = slope ? ToFloat(P_GetSlopeZAt(slope, HWR_UnitsToFixed(v[i].x), HWR_UnitsToFixed(v[i].z)))
								   : spr.gz;
		v[i].y = ground + lift;
	}
}

struct spritelook_t
{
	uint32_t flags;
	uint8_t alpha;
	int32_t program;
	bool skip;
	bool plain; // neither a blend style nor translucency
};

// Blend style and translucency of an object as polygon flags and alpha (no shadow effect yet).
spritelook_t Look(const gl_vissprite_t &spr, bool linked)
{
	const mobj_t *thing = spr.mobj;
	const uint32_t rf = thing->renderflags;
	// A blend style or translucency in the render flags wins over the one in the frame.
	uint32_t blend = (rf & RF_BLENDMASK) >> RF_BLENDSHIFT;
	if (!blend)
		blend = (thing->frame & FF_BLENDMASK) >> FF_BLENDSHIFT;
	const uint32_t level = (rf & RF_TRANSMASK) ? (rf & RF_TRANSMASK) >> RF_TRANSSHIFT
											   : (thing->frame & FF_TRANSMASK) >> FF_TRANSSHIFT;
	spritelook_t look{};
	// Levels run from 0, opaque, to 9; anything above means the object isn't drawn at all.
	if (level > 9)
	{
		look.skip = true;
		return look;
	}
	// Styles other than none are numbered one higher here than in the flags, so blend 1 becomes
	// style 2 while 0 stays 0.
	const int32_t style = blend ? static_cast<int32_t>(blend) + 1 : 0;
	FSurfaceInfo surface{};
	look.flags = HWR_SurfaceBlend(style, static_cast<int32_t>(level), &surface);
	look.alpha = surface.poly_color[3];
	look.plain = style == 0 && level == 0;
	// A linked sprite holds back its depth, so that other sprites linked to the same object aren't
	// hidden by it; FinishLinked writes it at the end of the pass.
	if (look.plain && !linked)
		look.flags |= POLY_DEPTHWRITE;
	const bool flat = R_ThingIsPaperSprite(thing) || R_ThingIsFloorSprite(thing);
	look.flags |= POLY_MODULATED;
	if (HWR_ShadersOn())
	{
		look.flags |= POLY_SHADERCOLORS;
		look.program = flat ? SHADER_SPRITE : SHADER_SPRITE_DEPTH;
	}
	return look;
}

hwobjectlight_t ObjectLight(const gl_vissprite_t &spr)
{
	const mobj_t *thing = spr.mobj;
	return {thing, R_ThingIsPaperSprite(thing) && !R_ThingIsFloorSprite(thing), spr.angle, spr.flip,
		R_PointToDist(thing->x, thing->y), vid.width};
}

bool NoColormap(const mobj_t *thing)
{
	return R_ThingIsFullBright(thing) || (thing->renderflags & RF_NOCOLORMAPS);
}

void Light(FSurfaceInfo &surface, const gl_vissprite_t &spr, int32_t light, const customcolormap_t *colormap,
	uint8_t alpha)
{
	// Reads the subsector without a test; HWR_DrawSprite has already turned away objects that have
	// none.
	const sector_t *sector = spr.mobj->subsector->sector;
	HWR_Lighting(&surface, light, colormap, P_SectorUsesDirectionalLighting(sector) && !R_ThingIsFullBright(spr.mobj));
	// The alpha goes in last, so it stands whatever the lighting step leaves in that component.
	surface.poly_color[3] = alpha;
}

void Draw(FSurfaceInfo &surface, FPolyVertex *quad, const spritelook_t &look)
{
	HWR_ProcessPolygon(&surface, quad, 4, look.flags, look.program, false);
}

// Draws the sprite with a single light. Besides sprites in sectors without a light list, this
// takes floor sprites, lit by the list entry at their height, and objects with an absolute light
// level.
void DrawWhole(gl_vissprite_t *spr, const glpicture_t &pic)
{
	mobj_t *thing = spr->mobj;
	const sector_t *sector = thing->subsector->sector;
	const bool splat = R_ThingIsFloorSprite(thing);
	FPolyVertex quad[4];
	if (splat)
		BuildFloorQuad(*spr, quad);
	else
		BuildQuad(*spr, quad);
	MapTexture(quad, pic, spr->flip, spr->vflip);
	int32_t light = 0;
	const customcolormap_t *colormap = NoColormap(thing) ? nullptr : sector->colormap;
	const lightlist_t *entry = splat && sector->numlights > 0 && sector->lightlist
		? &sector->lightlist[R_GetPlaneLight(sector, thing->z, false)]
		: nullptr;
	// An entry without a colormap leaves the sector's in place.
	if (entry && !NoColormap(thing) && EntryColormap(*entry))
		colormap = EntryColormap(*entry);
	if (!HWR_OverrideObjectLightLevel(thing, &light))
	{
		light = entry ? EntryLight(*entry, sector) : std::min<int32_t>(sector->lightlevel, 255);
		HWR_ObjectLightLevelPost(ObjectLight(*spr), sector, &light, false);
	}
	const bool linked = Linked(*spr);
	spritelook_t look = Look(*spr, linked);
	if (look.skip)
		return;
	if (spr->renderflags & RF_SHADOWEFFECTS)
	{
		// The shadow fades as its target rises: at alpha 255 a height of 100 gives 255 - 25 - 75 =
		// 155, and from 720 upward nothing is drawn.
		const int32_t alpha = static_cast<int32_t>(look.alpha - spr->shadowheight / 4 - 75);
		if (alpha <= 0)
			return;
		look.alpha = static_cast<uint8_t>(std::min(alpha, 255));
		look.flags = (look.flags & ~(POLY_BLENDBITS | POLY_DEPTHWRITE)) | POLY_TRANSLUCENT |
			(linked ? 0u : static_cast<uint32_t>(POLY_DEPTHWRITE));
	}
	FSurfaceInfo surface{};
	Light(surface, *spr, light, colormap, look.alpha);
	Draw(surface, quad, look);
	// Depth is owed just where it was held back above. A linked sprite that is translucent in its
	// own right, without the shadow effect, would not have written any.
	if (linked && (look.plain || (spr->renderflags & RF_SHADOWEFFECTS)))
		AddLinked(quad, spr);
}

// The point of an edge (from its top vertex to its bottom one) at height h.
FPolyVertex AlongEdge(const FPolyVertex &top, const FPolyVertex &bottom, float h, bool slide)
{
	const float span = top.y - bottom.y;
	// The fraction runs from 0 at the top to 1 at the bottom: on an edge from 56 down to 0, height
	// 42 gives 0.25, a quarter of the way down the picture. An edge with no height uses 0 and
	// avoids the division.
	const float f = span > 0 ? (top.y - h) / span : 0;
	FPolyVertex v = top;
	v.y = h;
	v.t = top.t + (bottom.t - top.t) * f;
	// On a quad tilted toward the camera the edge leans, so a cut also moves sideways; an upright
	// edge has one x and z throughout.
	if (slide)
	{
		v.x = top.x + (bottom.x - top.x) * f;
		v.z = top.z + (bottom.z - top.z) * f;
	}
	return v;
}

// A sprite in a sector with a light list: one band per light, each with its own light.
void DrawSplit(gl_vissprite_t *spr, const glpicture_t &pic)
{
	mobj_t *thing = spr->mobj;
	const sector_t *sector = thing->subsector->sector;
	const lightlist_t *list = sector->lightlist;
	const int32_t count = sector->numlights;
	FPolyVertex quad[4];
	BuildQuad(*spr, quad);
	MapTexture(quad, pic, spr->flip, spr->vflip);
	const bool linked = Linked(*spr);
	const spritelook_t look = Look(*spr, linked);
	if (look.skip)
		return;
	const bool nocolormap = NoColormap(thing);
	// The light at the sprite's top comes from the entry just before the first one whose height is
	// at or below it. If none is that low, the last entry applies.
	const lightlist_t *start = &list[count - 1];
	for (int32_t i = 1; i < count; i++)
		if (LightZAt(list[i], ToFloat(thing->x), ToFloat(thing->y)) <= quad[3].y)
		{
			start = &list[i - 1];
			break;
		}
	int32_t light = 0;
	const bool sectorlight = !HWR_OverrideObjectLightLevel(thing, &light);
	const customcolormap_t *colormap = nocolormap ? nullptr : EntryColormap(*start);
	if (sectorlight)
	{
		light = EntryLight(*start, sector);
		HWR_ObjectLightLevelPost(ObjectLight(*spr), sector, &light, false);
	}
	const bool slide = cv_glspritebillboarding.value && !R_ThingIsPaperSprite(thing);
	// The original top corners are kept because each band is cut from the full edge; topl and topr
	// move down as bands are drawn.
	const FPolyVertex toplefts = quad[3], toprights = quad[2];
	float topl = quad[3].y, topr = quad[2].y;
	const float bottoml = quad[0].y, bottomr = quad[1].y;
	// Reads light, colormap, topl and topr as they are at the call, so the loop must set the light
	// before calling and lower the tops afterwards.
	auto band = [&](float lowl, float lowr) {
		FPolyVertex v[4] = {AlongEdge(toplefts, quad[0], lowl, slide), AlongEdge(toprights, quad[1], lowr, slide),
			AlongEdge(toprights, quad[1], topr, slide), AlongEdge(toplefts, quad[0], topl, slide)};
		FSurfaceInfo surface{};
		Light(surface, *spr, light, colormap, look.alpha);
		Draw(surface, v, look);
		if (linked)
			AddLinked(v, spr);
	};
	for (int32_t i = 0; i < count; i++)
	{
		if (topl < bottoml && topr < bottomr)
			return;
		const lightlist_t &entry = list[i];
		// An entry that doesn't cut sprites, or casts no shade, leaves the light of the one above
		// in force; the quad is still divided at its lower limit.
		if ((entry.flags & FOF_CUTSPRITES) && !(entry.flags & FOF_NOSHADE))
		{
			if (sectorlight)
			{
				light = EntryLight(entry, sector);
				HWR_ObjectLightLevelPost(ObjectLight(*spr), sector, &light, false);
			}
			if (!nocolormap)
				colormap = EntryColormap(entry);
		}
		float lowl = bottoml, lowr = bottomr;
		if (i + 1 < count)
		{
			// Left and right edges are measured separately, so a sloped light boundary cuts the
			// sprite at a slant.
			lowl = LightZAt(list[i + 1], quad[3].x, quad[3].z);
			lowr = LightZAt(list[i + 1], quad[2].x, quad[2].z);
		}
		// Keeps the cut between what is left of the sprite and its bottom. For a sprite from 0 to
		// 56 with boundaries at 80 and 40, the first limit clamps to 56 and draws nothing, and the
		// next band runs from 56 to 40. The inner maximum keeps the clamp's bounds in order.
		lowl = std::clamp(lowl, bottoml, std::max(topl, bottoml));
		lowr = std::clamp(lowr, bottomr, std::max(topr, bottomr));
		if (topl > lowl || topr > lowr)
			band(lowl, lowr);
		topl = std::min(topl, lowl);
		topr = std::min(topr, lowr);
	}
	if (topl > bottoml || topr > bottomr)
		band(bottoml, bottomr);
}

// Weather has its own path because its record points to a precipobj_t, which the object helpers
// such as Look and ObjectLight can't read.
void DrawPrecipitation(gl_vissprite_t *spr)
{
	const auto *precip = reinterpret_cast<const precipobj_t *>(spr->mobj);
	if (!spr->gpatch || !precip->subsector)
		return;
	uint32_t blend = (precip->renderflags & RF_BLENDMASK) >> RF_BLENDSHIFT;
	if (!blend)
		blend = (precip->frame & FF_BLENDMASK) >> FF_BLENDSHIFT;
	const uint32_t level = (precip->frame & FF_TRANSMASK) >> FF_TRANSSHIFT;
	if (level > 9)
		return;
	HWR_GetMappedPatch(spr->gpatch, spr->colormap);
	const glpicture_t *pic = spr->gpatch->hardware;
	if (!pic)
		return;
	FPolyVertex quad[4] = {{spr->x1, spr->gz, spr->z1, 0, 0}, {spr->x2, spr->gz, spr->z2, 0, 0},
		{spr->x2, spr->gzt, spr->z2, 0, 0}, {spr->x1, spr->gzt, spr->z1, 0, 0}};
	MapTexture(quad, *pic, spr->flip, false);
	HWR_RotateSpritePolyToAim(*spr, quad, true);
	const sector_t *sector = precip->subsector->sector;
	int32_t light = 255;
	const customcolormap_t *colormap = nullptr;
	if (!(precip->frame & FF_FULLBRIGHT))
	{
		light = std::min<int32_t>(sector->lightlevel, 255);
		colormap = sector->colormap;
		if (sector->numlights > 0 && sector->lightlist)
		{
			// The light is taken at the top of the drop or flake, not at its foot.
			const lightlist_t &entry = sector->lightlist[R_GetPlaneLight(sector, precip->z + precip->height, false)];
			light = EntryLight(entry, sector);
			colormap = EntryColormap(entry);
		}
	}
	FSurfaceInfo surface{};
	HWR_Lighting(&surface, light, colormap, P_SectorUsesDirectionalLighting(sector));
	const int32_t style = blend ? static_cast<int32_t>(blend) + 1 : 0;
	// Comes after the lighting, so that the alpha it puts into the surface is the one drawn.
	uint32_t flags = HWR_SurfaceBlend(style, static_cast<int32_t>(level), &surface);
	if (style == 0 && level == 0)
		flags |= POLY_DEPTHWRITE;
	flags |= POLY_MODULATED;
	int32_t program = 0;
	if (HWR_ShadersOn())
	{
		flags |= POLY_SHADERCOLORS;
		program = SHADER_SPRITE;
	}
	HWR_ProcessPolygon(&surface, quad, 4, flags, program, false);
}

void DrawBoundingBox(const gl_vissprite_t &box)
{
	const float xs[2] = {box.x1, box.x2}, zs[2] = {box.z1, box.z2}, ys[2] = {box.gz, box.gzt};
	// Bit 0 of the corner number picks x, bit 1 map y and bit 2 height: corner 5 is x2, z1, gzt.
	auto corner = [&](int i) { return FPolyVertex{xs[i & 1], ys[(i >> 2) & 1], zs[(i >> 1) & 1], 0, 0}; };
	// The 12 edges join corners that differ in one coordinate bit.
	FPolyVertex lines[24];
	int n = 0;
	// Starting just from corners where the bit is clear visits each edge once: 12 edges with two
	// ends fill the 24 vertices exactly.
	for (int a = 0; a < 8; a++)
		for (int bit = 1; bit < 8; bit <<= 1)
			if (!(a & bit))
			{
				lines[n++] = corner(a);
				lines[n++] = corner(a | bit);
			}
	FSurfaceInfo surface{};
	const RGBA_t colour = pLocalPalette ? pLocalPalette[R_GetBoundingBoxColor(box.mobj)] : RGBA_t{255, 255, 255, 255};
	surface.poly_color[0] = colour.red;
	surface.poly_color[1] = colour.green;
	surface.poly_color[2] = colour.blue;
	surface.poly_color[3] = 255;
	HWD(UnSetShader)();
	HWD(DrawPolygon)(&surface, lines, 24, POLY_WIREFRAME | POLY_MODULATED | POLY_NOTEXTURE);
}

// False sends the caller on to the flat sprite, whether models are off, this object has no usable
// one, or the drawing itself reports failure.
bool DrawAsModel(gl_vissprite_t *spr)
{
	if (!cv_glmodels.value)
		return false;
	const md2_t *entry = HWR_ModelEntry(*spr->mobj);
	if (!entry || entry->notfound || entry->scale < 0)
		return false;
	hwmodelsprite_t model;
	model.mobj = spr->mobj;
	model.gpatch = spr->gpatch;
	model.colormap = spr->colormap;
	model.viewflip = atransform.flip;
	model.viewmirror = atransform.mirror;
	return HWR_DrawModel(model);
}

// Drop shadows of a sprite and of the object a linked sprite follows; the
// flag keeps a tracer's shadow from being drawn twice.
void Shadows(const gl_vissprite_t &spr, bool &skipshadow)
{
	mobj_t *thing = spr.mobj;
	if (thing->shadowscale && cv_shadow.value && !skipshadow)
		HWR_DrawDropShadow(thing, thing->shadowscale);
	if (!Linked(spr))
	{
		// An unlinked sprite uses up the flag: if it is the tracer, its shadow was drawn earlier
		// and has just been skipped, and the next object starts afresh.
		skipshadow = false;
		return;
	}
	if (!cv_shadow.value || skipshadow)
		return;
	// A negative offset means the linked sprite comes before its tracer, so the tracer's shadow
	// has to be drawn now or it would land on top of that sprite. The flag then lasts through
	// further linked sprites until an unlinked one.
	if (spr.dispoffset < 0 && thing->tracer->shadowscale)
	{
		HWR_DrawDropShadow(thing->tracer, thing->tracer->shadowscale);
		skipshadow = true;
	}
	else
		skipshadow = false;
}

void FinishLinked()
{
	for (linkeddraw_t &entry : linkdrawlist)
	{
		// The patch without a colormap is enough here, since this step writes depth and no colour.
		HWR_GetPatch(entry.spr->gpatch);
		FSurfaceInfo surface{};
		std::fill_n(surface.poly_color, 4, uint8_t{255});
		surface.light_level = 0;
		surface.fade_start = 0;
		surface.fade_end = 31;
		HWR_ProcessPolygon(&surface, entry.quad.data(), 4, POLY_NOCOLORWRITE | POLY_DEPTHWRITE | POLY_TRANSLUCENT,
			SHADER_DEFAULT, false);
	}
	linkdrawlist.clear();
}

} // namespace

void HWR_ResetLinkedSprites()
{
	// Assigning an empty vector releases the storage, whereas the clear() at the end of a pass
	// keeps it for the next one.
	linkdrawlist = std::vector<linkeddraw_t>();
}

void HWR_RotateSpritePolyToAim(const gl_vissprite_t &spr, FPolyVertex *v, bool precip)
{
	if (!cv_glspritebillboarding.value || !spr.mobj)
		return;
	float base;
	if (precip)
	{
		mobjdrawstate_t st;
		R_InterpolatePrecipMobjState(reinterpret_cast<const precipobj_t *>(spr.mobj), RenderFrac(), &st);
		base = ToFloat(st.z);
	}
	else
	{
		// A paper sprite has a fixed direction in the world, so it doesn't lean with the camera.
		if (R_ThingIsPaperSprite(spr.mobj))
			return;
		mobjdrawstate_t st;
		R_InterpolateMobjState(spr.mobj, RenderFrac(), &st);
		// With reversed gravity the pivot is the object's top, the end that touches its ground.
		base = ToFloat(st.z) + (P_MobjFlip(spr.mobj) == -1 ? ToFloat(spr.mobj->height) : 0);
	}
	// Saved before the loop, which overwrites v[0].y in its first step while the second corner
	// still needs the old height.
	const float low = v[0].y;
	const float toph = spr.gzt - base, lowh = low - base;
	for (int i = 0; i < 4; i++)
	{
		const float h = i >= 2 ? toph : lowh;
		// Turns the height above the pivot into part height, part shift along the view direction.
		// With gl_viewludsin 0.8 and gl_viewludcos 0.6, a corner 50 above the pivot ends 40 up and
		// 30 forward; with 1 and 0 it stays put.
		v[i].y = h * gl_viewludsin + base;
		v[i].x += h * gl_viewludcos * gl_viewcos;
		v[i].z += h * gl_viewludcos * gl_viewsin;
	}
}

void HWR_DrawSprite(gl_vissprite_t *spr)
{
	mobj_t *thing = spr->mobj;
	if (!thing || !thing->subsector || !spr->gpatch)
		return;
	const sector_t *sector = thing->subsector->sector;
	// Bands are for upright sprites in a sector with a light list; an absolute light level is the
	// same over the whole sprite, so there is nothing to split.
	const bool split = sector->numlights > 0 && sector->lightlist && !R_ThingIsFloorSprite(thing) &&
		!(thing->renderflags & RF_ABSOLUTELIGHTLEVEL);
	HWR_GetMappedPatch(spr->gpatch, spr->colormap);
	const glpicture_t *pic = spr->gpatch->hardware;
	if (!pic)
		return;
	if (split)
		DrawSplit(spr, *pic);
	else
		DrawWhole(spr, *pic);
}

void HWR_DrawDropShadow(mobj_t *thing, fixed16_t scale)
{
	mobjdrawstate_t st;
	R_PlaceObject(thing, 0xCCC, &st);
	pslope_t *slope = nullptr;
	const fixed16_t groundz = R_GetShadowZ(thing, &slope);
	// A missing picture means no shadows, so the name is looked up before the lump is asked for.
	if (W_CheckNumForName("DSHADOW") == LUMPERROR)
		return;
	patch_t *patch = W_CachePatchName("DSHADOW", ZT_CACHE);
	if (!patch || patch->height <= 0)
		return;
	HWR_GetPatch(patch);
	const glpicture_t *pic = patch->hardware;
	if (!pic || !pic->mipmap || !pic->mipmap->format)
		return;
	// Scales the picture to the object's width: radius 16 with a picture 64 high and scale 1 gives
	// 32 / 64 = 0.5. The height check above keeps the divisor from being zero.
	const float f = ToFloat(FixedMul(scale, (thing->radius * 2) / patch->height));
	if (f <= 0)
		return;
	// Half the side of the shadow; used both ways, it makes the quad square even if the picture is
	// not.
	const float h = static_cast<float>(patch->height) * 0.5f * f;
	const float cx = ToFloat(st.x), cy = ToFloat(st.y);
	const float fx = gl_viewcos * h, fy = gl_viewsin * h;  // toward the view's yaw
	const float rx = gl_viewsin * h, ry = -gl_viewcos * h; // to its right
	FPolyVertex quad[4] = {{cx - fx - rx, 0, cy - fy - ry, 0, pic->extent_t},
		{cx - fx + rx, 0, cy - fy + ry, pic->extent_s, pic->extent_t},
		{cx + fx + rx, 0, cy + fy + ry, pic->extent_s, 0}, {cx + fx - rx, 0, cy + fy - ry, 0, 0}};
	const float lift = kLift * static_cast<float>(P_MobjFlip(thing));
	for (FPolyVertex &v : quad)
		v.y = (slope ? ToFloat(P_GetSlopeZAt(slope, HWR_UnitsToFixed(v.x), HWR_UnitsToFixed(v.z))) : ToFloat(groundz)) +
			lift;
	const sector_t *sector = thing->subsector ? thing->subsector->sector : nullptr;
	const customcolormap_t *colormap = nullptr;
	if (sector && !(thing->renderflags & RF_NOCOLORMAPS))
		colormap = sector->numlights > 0 && sector->lightlist
			? EntryColormap(sector->lightlist[R_GetPlaneLight(sector, groundz, false)])
			: sector->colormap;
	FSurfaceInfo surface{};
	HWR_Lighting(&surface, 255, colormap, sector && P_SectorUsesDirectionalLighting(sector));
	surface.poly_color[3] = 255;
	// The shadow lightens or darkens what is under it and asks for no depth write, so it can't
	// hide the sprites drawn after it.
	uint32_t flags = (thing->whiteshadow ? POLY_ADD : POLY_SUBTRACT) | POLY_MODULATED;
	int32_t program = 0;
	if (HWR_ShadersOn())
	{
		flags |= POLY_SHADERCOLORS;
		program = SHADER_SPRITE;
	}
	HWR_ProcessPolygon(&surface, quad, 4, flags, program, false);
}

void HWR_DrawSortedSprites(gl_vissprite_t *const *order, std::size_t count)
{
	HWD(SetSpecialState)(HWSTATE_MODELLIGHTING, 1);
	bool skipshadow = false;
	for (std::size_t i = 0; i < count; i++)
	{
		gl_vissprite_t *spr = order[i];
		// The order of these tests matters: a hitbox has no patch to draw, and a weather record's
		// mobj is not an object, so both must be picked out before the object code runs.
		if (spr->bbox)
			DrawBoundingBox(*spr);
		else if (spr->precip)
			DrawPrecipitation(spr);
		else if (spr->mobj)
		{
			// Shadows go first so that the object is drawn over its own.
			Shadows(*spr, skipshadow);
			if (!DrawAsModel(spr))
				HWR_DrawSprite(spr);
		}
	}
	HWD(SetSpecialState)(HWSTATE_MODELLIGHTING, 0);
	// Runs after the whole list, when no later sprite of this pass can be hidden by the depth it
	// writes.
	FinishLinked();
}
