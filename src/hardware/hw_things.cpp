// Sprite projection and the queue of one pass: the objects of each sector the
// walk visits, their hitboxes, the weather near the view, and the draw order.
#include "hardware/hw_things.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "hardware/hw_batching.h"
#include "hardware/hw_drv.h"
#include "hardware/hw_main.h"
#include "hardware/hw_model.h"
#include "hardware/hw_units.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_tick.h"
#include "render/r_bbox.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_splats.h"
#include "render/r_things.h"
#include "resources/r_patchrotation.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "state/g_state.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

int32_t ps_numsprites = 0;
uint64_t ps_hw_spritesorttime = 0, ps_hw_spritedrawtime = 0;

namespace
{

// In map units along the view direction. Depth is negative behind the camera, so one comparison
// with this drops what is too near as well as what is behind.
constexpr float kNearLimit = 4.0f;
constexpr std::size_t kEncoreOffset = 0x2000;

// NewVisSprite reserves the full limit before the first record goes in, so the vector doesn't
// reallocate while a pass fills it and pointers to its records stay valid until it is cleared.
std::vector<gl_vissprite_t> queue;
gl_vissprite_t overflowsprite;

float ToFloat(fixed16_t v)
{
	return static_cast<float>(v) / FRACUNIT;
}

float FineCos(binangle_t a)
{
	return ToFloat(finecosine[a >> ANGLETOFINESHIFT]);
}

float FineSin(binangle_t a)
{
	return ToFloat(finesine[a >> ANGLETOFINESHIFT]);
}

// Distance along the view direction, not the straight-line distance. With the camera at the origin
// and gl_viewcos 1, gl_viewsin 0, an object at (100, 50) has depth 100.
float Depth(fixed16_t x, fixed16_t y)
{
	return (ToFloat(x) - gl_viewx) * gl_viewcos + (ToFloat(y) - gl_viewy) * gl_viewsin;
}

// While paused, or without interpolation, the full fraction is used, so objects stand at their
// current state instead of sliding between two.
fixed16_t RenderFrac()
{
	return R_UsingFrameInterpolation() && !paused ? rendertimefrac : FRACUNIT;
}

// Callers get a record to write to even when the queue is full: the spare one is blanked and
// handed out, so they need no null check and the excess is dropped.
gl_vissprite_t *NewVisSprite()
{
	if (queue.capacity() < MAXGLVISSPRITES)
		queue.reserve(MAXGLVISSPRITES);
	if (queue.size() >= MAXGLVISSPRITES)
	{
		overflowsprite = gl_vissprite_t{};
		return &overflowsprite;
	}
	return &queue.emplace_back();
}

const uint8_t *EncoreDefault(uint32_t flags)
{
	if (encoremap && colormaps && !(flags & MF_DONTENCOREMAP))
		return colormaps + kEncoreOffset;
	return nullptr;
}

// The first match wins: a skin that may not be shown, then the flashing state, then the object's
// own colour, then the encore map. Colour codes that name a skin are its index in the skins array.
const uint8_t *SpriteColormap(const mobj_t *thing)
{
	if (thing->skin && thing->sprite == SPR_PLAY && !R_CanShowSkinInDemo(static_cast<int32_t>(thing->skin - skins)))
		return R_GetTranslationColormap(TC_BLINK, thing->color, GTC_CACHE);
	if (R_ThingIsFlashing(thing))
		return R_GetTranslationColormap(TC_HITLAG, 0, GTC_CACHE);
	if (thing->color)
	{
		int32_t code = TC_DEFAULT;
		if (thing->colorized)
			code = TC_RAINBOW;
		else if (thing->skin && thing->sprite == SPR_PLAY)
			code = static_cast<int32_t>(thing->skin - skins);
		return R_GetTranslationColormap(code, thing->color, GTC_CACHE);
	}
	const uint8_t *encore = EncoreDefault(thing->flags);
	return encore ? encore : colormaps;
}

// The picture's flip for the direction slot: bit r of the frame's mask, all
// bits for a frame without rotations; turned over for a paper sprite seen
// from its front half.
bool RotationFlip(const spriteframeinfo_t &frame, int32_t slot, binangle_t ang, bool paper)
{
	// As a signed number the angle is zero or more for the half turn from 0 up to, but not
	// including, 180 degrees.
	const bool toggle = paper && static_cast<int32_t>(ang) >= 0;
	if (frame.rotationmode == ROTMODE_SINGLE)
		return (frame.mirrorbits ^ (toggle ? 0xFFFFu : 0u)) != 0;
	return ((frame.mirrorbits >> slot) & 1) != static_cast<unsigned>(toggle);
}

// DrawAsModel makes the same tests before it draws. Keep the two in step, or ProjectSprite's
// near-limit exemption will no longer fit what is drawn.
bool ShownAsModel(mobj_t *thing)
{
	if (!cv_glmodels.value)
		return false;
	const md2_t *entry = HWR_ModelEntry(*thing);
	return entry && !entry->notfound && entry->scale >= 0;
}

// The shadow-effect scale of an object that follows its target's height above the ground.
void ShadowEffect(gl_vissprite_t &vis, const mobj_t *thing, bool splat)
{
	// Neutral values go in before the early return, since a record without the effect is still
	// queued with them.
	vis.shadowheight = 1;
	vis.shadowscale = 1;
	const mobj_t *target = thing->target;
	if (!(thing->renderflags & RF_SHADOWEFFECTS) || !target || P_MobjWasRemoved(target))
		return;
	mobjdrawstate_t ts;
	R_InterpolateMobjState(target, RenderFrac(), &ts);
	const fixed16_t top = (thing->eflags & MFE_VERTICALFLIP) ? target->height : 0;
	// The gap between the target's foot, or its top when gravity is reversed, and the ground under
	// the shadow. At a gap of 160 the scale factor is 1 - 160 / 640 = 0.75, times the target's own
	// scale.
	const float d = std::fabs(ToFloat(top) + ToFloat(ts.z) - ToFloat(R_GetShadowZ(thing, nullptr)));
	vis.shadowheight = d;
	vis.shadowscale = (1.0f - d / 640.0f) * ToFloat(ts.scale);
	vis.spriteyscale *= vis.shadowscale;
	if (splat)
		vis.spritexscale *= vis.shadowscale;
}

// Dropped by a cull line or a height-transfer sector.
bool Culled(const mobj_t *thing, fixed16_t z, float gz, float gzt)
{
	const sector_t *sector = thing->subsector->sector;
	if (sector->cullheight && viewsector &&
		R_DoCulling(sector->cullheight, viewsector->cullheight, viewz, HWR_UnitsToFixed(gz), HWR_UnitsToFixed(gzt)))
		return true;
	return R_HiddenByHeightSector(thing, z, HWR_UnitsToFixed(gzt));
}

// A linked sprite needs its tracer in view; false drops it.
bool Link(gl_vissprite_t &vis, mobj_t *thing)
{
	mobj_t *tracer = thing->tracer;
	if (!(thing->flags2 & MF2_LINKDRAW) || !tracer)
		return true;
	if (!R_ThingVisible(tracer))
		return false;
	mobjdrawstate_t ts;
	R_InterpolateMobjState(tracer, RenderFrac(), &ts);
	vis.tracertz = Depth(ts.x, ts.y);
	if (vis.tracertz < kNearLimit)
		return false;
	// A linked sprite sorts at its tracer's depth, so at equal depths dispoffset decides which of
	// the two is in front. With the tracer at 100 and the sprite at 104, an offset of 2 becomes -2
	// and the sprite is drawn before a tracer whose offset is 0.
	if (vis.tracertz < vis.tz)
		vis.dispoffset = -vis.dispoffset;
	return true;
}

struct picture_t
{
	patch_t *rotated = nullptr;
	float width, leftoffset, topoffset, height;
};

// The cached size of the slot's picture, or of its rolled copy when the object rolls.
picture_t Picture(mobj_t *thing, const spritechoice_t &choice, int32_t slot, bool mirror, bool paper, bool splat,
	bool vflip)
{
	// Needs a slot whose cacheindex has been range-checked, as ProjectSprite does before calling.
	const spritecachedinfo_t &size = spritecachedinfo[choice.frame->cacheindex[slot]];
	picture_t p{nullptr, ToFloat(size.width), ToFloat(size.leftoffset), ToFloat(size.topoffset), ToFloat(size.height)};
	const binangle_t roll = R_SpriteRotationAngle(thing, nullptr);
	// A floor sprite normally keeps its unrolled picture here, because BuildFloorQuad turns the
	// whole quad by the roll instead.
	if (!roll || (splat && !(thing->renderflags & RF_NOSPLATROLLANGLE)))
		return p;
	// The roll changes sign when exactly one of the vertical flip and the paper style applies;
	// both together cancel out.
	const binangle_t signedroll = vflip != paper ? 0u - roll : roll;
	patch_t *rotated = Patch_GetRotatedSprite(choice.frame, static_cast<int32_t>(choice.frameindex), slot, mirror,
		false, choice.info, R_GetRollAngle(signedroll));
	// If no rolled copy is returned, the unrolled size stays in use and the null pointer tells the
	// caller to take the ordinary patch.
	if (rotated)
		p = {rotated, static_cast<float>(rotated->width), static_cast<float>(rotated->leftoffset),
			static_cast<float>(rotated->topoffset + 4), static_cast<float>(rotated->height)};
	return p;
}

void Edges(gl_vissprite_t &vis, const mobjdrawstate_t &st, const mobj_t *thing, const picture_t &pic, bool paper,
	bool splat)
{
	const float x = ToFloat(st.x), y = ToFloat(st.y), z = ToFloat(st.z);
	if (splat)
	{
		// A floor sprite is recorded as a single point; BuildFloorQuad works out its corners from
		// the patch size when it is drawn.
		vis.x1 = vis.x2 = x;
		vis.z1 = vis.z2 = y;
		vis.gz = vis.gzt = z;
		return;
	}
	const binangle_t a = paper ? st.angle : viewangle + ANGLE_90;
	const float xs = vis.scale * vis.spritexscale;
	float p = vis.spritexoffset, q = pic.width - vis.spritexoffset;
	// Swapping the two distances keeps the object's origin on the same column of the picture.
	// Facing along map x, a picture 40 wide with offset 10 spans from 10 left to 30 right of the
	// object; flipped, from 30 left to 10 right.
	if (vis.flip)
		std::swap(p, q);
	vis.x1 = x + xs * p * FineCos(a);
	vis.x2 = x - xs * q * FineCos(a);
	vis.z1 = y + xs * p * FineSin(a);
	vis.z2 = y - xs * q * FineSin(a);
	const float ys = vis.scale * vis.spriteyscale;
	if (vis.vflip)
	{
		// A flipped sprite hangs from the object's top. With z 0, object height 56, offset 52,
		// picture height 56 and scale 1, it spans 4 to 60, the mirror image of the upright -4 to
		// 52.
		vis.gz = z + ToFloat(thing->height) - vis.spriteyoffset * ys;
		vis.gzt = vis.gz + pic.height * ys;
	}
	else
	{
		vis.gzt = z + vis.spriteyoffset * ys;
		vis.gz = vis.gzt - pic.height * ys;
	}
}

// Every test that drops the object comes before the record is queued, and the record is built in a
// local, so a rejected object leaves nothing behind. The steps build on each other: picture,
// scales and offsets, shadow effect, edges, culling, link.
void ProjectSprite(mobj_t *thing)
{
	mobjdrawstate_t st;
	R_PlaceObject(thing, 0xCCC, &st);
	if (st.spritexscale < 1 || st.spriteyscale < 1)
		return;
	const bool splat = R_ThingIsFloorSprite(thing);
	const bool paper = R_ThingIsPaperSprite(thing) && !splat;
	const float tz = Depth(st.x, st.y);
	// Paper sprites, floor sprites and models can reach into view although their centre is too
	// near or behind the camera, so they skip this test.
	if (tz < kNearLimit && !paper && !splat && !ShownAsModel(thing))
		return;
	spritechoice_t choice;
	if (!R_ChooseSpriteFrame(thing, &choice))
		return;
	const spriteframeinfo_t &frame = *choice.frame;
	binangle_t ang;
	// A floor sprite's direction depends on height alone: whether it lies above or below the view.
	if (splat)
		ang = R_PointToAngle2(0, viewz, 0, st.z);
	else
	{
		ang = R_PointToAngle(st.x, st.y) - st.angle;
		if (thing->mirrored)
			ang = 0u - ang;
	}
	bool unused = false;
	const int32_t slot = R_SpriteDirectionSlot(frame, ang, &unused);
	// Both checks must pass before Picture indexes the size tables with this slot.
	if (frame.patchlump[slot] == 0xFFFFFFFF || frame.cacheindex[slot] >= numspritelumps)
		return;
	bool mirror = RotationFlip(frame, slot, ang, paper);
	const bool vflip = ((thing->eflags & MFE_VERTICALFLIP) != 0) != R_ThingVerticallyFlipped(thing);
	const picture_t pic = Picture(thing, choice, slot, mirror, paper, splat, vflip);
	// The mirroring was passed on when the rolled copy was made, so applying it again would undo
	// it.
	if (pic.rotated)
		mirror = false;

	gl_vissprite_t vis{};
	vis.tz = tz;
	vis.scale = ToFloat(st.scale);
	if (thing->skin && thing->skin->highresscale != FRACUNIT)
		vis.scale *= ToFloat(thing->skin->highresscale);
	// The flips cancel in pairs: a mirrored picture on a mirrored object comes out unflipped, and
	// an odd number of them flips it.
	vis.flip = (mirror != R_ThingHorizontallyFlipped(thing)) != (thing->mirrored != 0);
	vis.vflip = vflip;
	vis.rotated = pic.rotated != nullptr;
	vis.spritexscale = ToFloat(st.spritexscale);
	vis.spriteyscale = ToFloat(st.spriteyscale);
	const uint32_t rf = thing->renderflags;
	if (rf & RF_ABSOLUTEOFFSETS)
	{
		vis.spritexoffset = ToFloat(st.spritexoffset);
		vis.spriteyoffset = ToFloat(st.spriteyoffset);
	}
	else
	{
		const float k = (rf & RF_FLIPOFFSETS) && mirror ? -1.0f : 1.0f;
		vis.spritexoffset = pic.leftoffset + k * ToFloat(st.spritexoffset);
		vis.spriteyoffset = pic.topoffset + k * ToFloat(st.spriteyoffset);
	}
	// This multiplies the scales set above, and Edges reads the result, so it has to run between
	// the two.
	ShadowEffect(vis, thing, splat);
	Edges(vis, st, thing, pic, paper, splat);
	if (Culled(thing, st.z, vis.gz, vis.gzt))
		return;
	// Set before Link, which may negate it.
	vis.dispoffset = thing->dispoffset;
	vis.tracertz = tz;
	if (!Link(vis, thing))
		return;
	// Colormap and patch are looked up last, so that no work is spent on objects dropped above.
	vis.colormap = SpriteColormap(thing);
	vis.renderflags = rf;
	vis.rotateflags = frame.rotationmode;
	vis.angle = st.angle;
	vis.gpatch = pic.rotated ? pic.rotated : W_CachePatchNum(frame.patchlump[slot], ZT_SPRITE);
	vis.mobj = thing;
	*NewVisSprite() = vis;
}

void ProjectBoundingBox(mobj_t *thing)
{
	if (!R_ThingBoundingBoxVisible(thing))
		return;
	mobjdrawstate_t st;
	R_InterpolateMobjState(thing, RenderFrac(), &st);
	const float tz = Depth(st.x, st.y);
	if (tz < kNearLimit)
		return;
	// Filled in place: the record arrives zeroed, so the fields left out, such as the patch and
	// colormap, are null. The bbox flag keeps the sprite code away from them.
	gl_vissprite_t *box = NewVisSprite();
	const float x = ToFloat(st.x), y = ToFloat(st.y), r = ToFloat(thing->radius);
	box->x1 = x - r;
	box->x2 = x + r;
	box->z1 = y - r;
	box->z2 = y + r;
	box->gz = ToFloat(st.z);
	box->gzt = box->gz + ToFloat(thing->height);
	box->tz = tz;
	box->bbox = true;
	box->mobj = thing;
}

void ProjectPrecipitation(precipobj_t *precip)
{
	mobjdrawstate_t st;
	R_InterpolatePrecipMobjState(precip, RenderFrac(), &st);
	const float tz = Depth(st.x, st.y);
	if (tz < kNearLimit)
		return;
	const spriteframeinfo_t *frame = R_PrecipitationFrame(precip);
	if (!frame)
		return;
	const spritecachedinfo_t &size = spritecachedinfo[frame->cacheindex[0]];
	gl_vissprite_t vis{};
	vis.tz = vis.tracertz = tz;
	vis.scale = ToFloat(st.scale);
	// Weather uses direction slot 0 alone, hence bit 0 of the mask.
	vis.flip = frame->mirrorbits & 1;
	const binangle_t a = viewangle + ANGLE_90;
	float p = ToFloat(size.leftoffset), q = ToFloat(size.width) - p;
	if (vis.flip)
		std::swap(p, q);
	const float x = ToFloat(st.x), y = ToFloat(st.y);
	vis.x1 = x + vis.scale * p * FineCos(a);
	vis.x2 = x - vis.scale * q * FineCos(a);
	vis.z1 = y + vis.scale * p * FineSin(a);
	vis.z2 = y - vis.scale * q * FineSin(a);
	vis.gzt = ToFloat(st.z) + ToFloat(size.topoffset) * vis.scale;
	vis.gz = vis.gzt - ToFloat(size.height) * vis.scale;
	vis.spritexscale = vis.spriteyscale = vis.shadowscale = 1;
	vis.precip = true;
	vis.colormap = EncoreDefault(precip->flags);
	vis.gpatch = W_CachePatchNum(frame->patchlump[0], ZT_SPRITE);
	// The record stands in the object's place; the drawing reads it as weather.
	vis.mobj = reinterpret_cast<mobj_t *>(precip);
	*NewVisSprite() = vis;
}

bool Linked(const gl_vissprite_t &s)
{
	// The precip test must come first, as a weather record's mobj points to a different type whose
	// fields can't be read as an object's.
	return !s.precip && s.mobj && (s.mobj->flags2 & MF2_LINKDRAW) && s.mobj->tracer;
}

uint32_t TransLevel(uint32_t renderflags, uint32_t frame)
{
	if (renderflags & RF_TRANSMASK)
		return (renderflags & RF_TRANSMASK) >> RF_TRANSSHIFT;
	return (frame & FF_TRANSMASK) >> FF_TRANSSHIFT;
}

struct sortkey_t
{
	float tz;
	uint32_t level;
};

// With viatracer the tracer supplies both depth and translucency, so the linked sprite sorts as if
// it were its tracer. Pass true just for records that Linked accepts; others may have no tracer.
sortkey_t Key(const gl_vissprite_t &s, bool viatracer)
{
	const mobj_t *source = viatracer ? s.mobj->tracer : s.mobj;
	const uint32_t rf = s.precip ? 0 : source->renderflags;
	const auto frame = static_cast<uint32_t>(
		s.precip ? reinterpret_cast<const precipobj_t *>(s.mobj)->frame : source->frame);
	return {viatracer ? s.tracertz : s.tz, TransLevel(rf, frame)};
}

} // namespace

std::size_t HWR_VisSpriteCount()
{
	return queue.size();
}

const gl_vissprite_t *HWR_VisSprite(std::size_t i)
{
	return i < queue.size() ? &queue[i] : nullptr;
}

void HWR_ClearSprites()
{
	queue.clear();
}

void HWR_ResetSprites()
{
	// Swapping with an empty vector gives the memory back, which clear() would not do; the next
	// record reserves it again.
	std::vector<gl_vissprite_t>().swap(queue);
	overflowsprite = gl_vissprite_t{};
	ps_numsprites = 0;
	ps_hw_spritesorttime = ps_hw_spritedrawtime = 0;
	HWR_ResetLinkedSprites();
}

void HWR_AddSprites(sector_t *sector)
{
	if (!sector)
		return;
	// The product is taken in 64 bits and capped, since a scale of 65536 times a distance of 40000
	// already exceeds the 32-bit range.
	const fixed16_t limit = static_cast<fixed16_t>(
		std::min<int64_t>(static_cast<int64_t>(mapobjectscale) * cv_drawdist.value, INT32_MAX));
	for (mobj_t *thing = sector->thinglist; thing; thing = thing->snext)
	{
		if (!thing->subsector || !R_ThingWithinDist(thing, limit))
			continue;
		if (R_ThingVisible(thing))
			ProjectSprite(thing);
		// Queued apart from the sprite, so an object that isn't visible can still show its hitbox.
		ProjectBoundingBox(thing);
	}
}

void HWR_AddPrecipitationSprites()
{
	R_ForEachShownPrecipitation(ProjectPrecipitation);
}

int32_t CompareVisSprites(const gl_vissprite_t &a, const gl_vissprite_t &b)
{
	if (a.bbox || b.bbox)
		return 0;
	const bool la = Linked(a), lb = Linked(b);
	// Two sprites linked to the same tracer compare by their own depths, since the tracer's would
	// tell them nothing; against anything else a linked sprite stands at its tracer's place.
	const bool apart = la != lb || (la && lb && a.mobj->tracer != b.mobj->tracer);
	const sortkey_t ka = Key(a, la && apart), kb = Key(b, lb && apart);
	// Translucency outranks depth: lower levels go first, so opaque sprites are already there when
	// translucent ones blend over them.
	if (ka.level != kb.level)
		return ka.level < kb.level ? -1 : 1;
	const float d = kb.tz - ka.tz;
	if (std::fabs(d) < 1e-36f)
		return a.dispoffset - b.dispoffset;
	// Farther sprites go first: with a at depth 300 and b at 100 the difference is -200 and a
	// comes before b.
	return d > 0 ? 1 : -1;
}

void HWR_DrawSprites(bool timed)
{
	// Hitboxes compare equal to everything, which is no order to sort by: the
	// sprites are sorted by themselves (a merge sort, which stays in bounds
	// whatever linked sprites' depths say) and the hitboxes drawn last.
	std::vector<gl_vissprite_t *> order;
	order.reserve(queue.size());
	// The list holds pointers into the queue, so nothing may be added to or removed from the queue
	// until the drawing is done.
	for (gl_vissprite_t &s : queue)
		if (!s.bbox)
			order.push_back(&s);
	const uint64_t start = timed ? I_GetPreciseTime() : 0;
	std::stable_sort(order.begin(), order.end(),
		[](const gl_vissprite_t *a, const gl_vissprite_t *b) { return CompareVisSprites(*a, *b) < 0; });
	for (gl_vissprite_t &s : queue)
		if (s.bbox)
			order.push_back(&s);
	if (timed)
	{
		ps_numsprites = static_cast<int32_t>(queue.size());
		ps_hw_spritesorttime = I_GetPreciseTime() - start;
	}
	const uint64_t drawstart = timed ? I_GetPreciseTime() : 0;
	HWR_DrawSortedSprites(order.data(), order.size());
	// Cleared after the drawing, because the linked sprites' depth step at its end still reads
	// these records.
	queue.clear();
	if (timed)
		ps_hw_spritedrawtime = I_GetPreciseTime() - drawstart;
}
