// Sprite projection: each object of a sector the view sees becomes a sprite
// record with its screen columns, scales, picture, light and flags. Nothing
// is drawn here, and no game state changes.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "core/calltrace.h"
#include "core/m_misc.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_mobj_think.h"
#include "playsim/p_precip.h"
#include "playsim/p_tick.h"
#include "render/r_bbox.h"
#include "render/r_data.h"
#include "render/r_draw.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_portal.h"
#include "render/r_spritefx.h"
#include "render/r_things.h"
#include "resources/r_patchrotation.h"
#include "resources/r_skins.h"
#include "resources/r_spriteinfo.h"
#include "resources/w_wad.h"
#include "kart/k_terrain.h"
#include "kart/k_zuda.h"
#include "playsim/p_maputl.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

// Turns the map objects and weather drops near the view into sprite records, kept in chunks that
// are allocated on first use and reused by later views. R_ClearSprites restarts the count, then
// R_AddSprites runs for a sector and passes its visible objects through placement, frame choice,
// screen extent, clipping and light before a record is taken. Weather takes a shorter path through
// R_AddPrecipitationSprites. The paths share the view globals (viewx, viewangle, viewssnum, the
// portal clip range), which must be set for the current view first. R_ResetVisSprites drops the
// records together with the per-sector marks and the list of reported frames.
std::size_t visspritecount;

namespace
{
// Records per allocation. MAXVISSPRITES must stay a multiple of this, or the pointer array below
// would be one chunk short for the last records.
constexpr std::size_t CHUNKSIZE = 64;
constexpr uint32_t FRAMEBRIGHTNESS = 0x300000; // the brightness bits of a frame word
vissprite_t *visspritechunks[MAXVISSPRITES / CHUNKSIZE];
// Shared scratch record handed out once the limit is reached. Callers may fill it like a normal
// one, but it is not counted, so it never appears among the indexed records.
vissprite_t overflowsprite;
// Per sector: the validcount of the view that last projected its objects.
std::vector<std::size_t> sectorvalid;
// The sprites, and the skins' sprite sets, whose invalid frame was reported: each is reported once, however many
// objects show it and however often they are drawn.
std::set<std::pair<const void *, int32_t>> badframes;
// Raised once per object that gets a record. R_AddSprites only compares it for equality before and
// after one object, so wrapping past 65535 does no harm.
uint16_t objectsdrawn;

// FixedDiv that saturates instead of overflowing.
fixed16_t SafeDiv(fixed16_t a, fixed16_t b)
{
	// Saturates once the quotient reaches 16384, for example 65536 / 4 in raw units: 65536 >> 14
	// is 4, which is not below 4. A zero divisor always lands here too, so callers may divide by a
	// zero depth or scale. The xor of the operands gives the sign of the result.
	if ((std::abs(a) >> 14) >= std::abs(b))
		return (a ^ b) < 0 ? INT32_MIN : INT32_MAX;
	return FixedDiv2(a, b);
}

fixed16_t Depth(fixed16_t trx, fixed16_t try_)
{
	// Projects a map offset from the view point onto the view direction. The result is negative
	// for points behind the viewer.
	return FixedMul(trx, viewcos) + FixedMul(try_, viewsin);
}
fixed16_t Side(fixed16_t trx, fixed16_t try_)
{
	// The other half of the same rotation: the sideways distance, positive to the right. Looking
	// along +x (viewcos 1, viewsin 0), a point 10 units south has try_ -10 and gives +10.
	return FixedMul(trx, viewsin) - FixedMul(try_, viewcos);
}

fixed16_t RenderFrac()
{
	// FRACUNIT places objects at their current position. It is also used while paused, so that a
	// still game does not jitter with the render fraction.
	return R_UsingFrameInterpolation() && !paused ? rendertimefrac : FRACUNIT;
}

bool Brightness(const mobj_t *thing, uint32_t rf, uint32_t ff)
{
	// Brightness bits in the render flags replace those of the frame entirely. An object with
	// RF_SEMIBRIGHT is therefore not full bright, even when its frame says so.
	if (const uint32_t bright = thing->renderflags & RF_BRIGHTMASK)
		return bright == rf;
	return (thing->frame & FRAMEBRIGHTNESS) == ff;
}

bool IsPickup(int32_t type)
{
	switch (type)
	{
	case MT_RING:
	case MT_FLINGRING:
	case MT_FLINGBLUESPHERE:
	case MT_SPRAYCAN:
	case MT_OVERLAY:
	case MT_RANDOMITEM:
	case MT_SPHEREBOX:
	case MT_ITEMCAPSULE:
	case MT_ITEMCAPSULE_PART:
	case MT_BATTLECAPSULE:
	case MT_BATTLECAPSULE_PIECE: return true;
	default: return false;
	}
}

int32_t ViewIndex()
{
	// The mask keeps the index within four views, since it subscripts the projection tables and
	// shifts the per-player hide flag.
	return viewssnum & 3;
}
} // namespace

vissprite_t *R_NewVisSprite()
{
	if (visspritecount >= MAXVISSPRITES)
		return &overflowsprite;
	// The reference lets the allocation below fill the table slot directly. Record 130, for
	// instance, lives in chunk 2 at position 2.
	vissprite_t *&chunk = visspritechunks[visspritecount / CHUNKSIZE];
	if (!chunk)
		chunk = static_cast<vissprite_t *>(Z_Malloc(CHUNKSIZE * sizeof(vissprite_t), ZT_LEVEL, &chunk));
	vissprite_t *vis = &chunk[visspritecount++ % CHUNKSIZE];
	// Clears only the fields laid out before clipbottom, which keeps the clip arrays out of the
	// per-sprite cost. Fields from clipbottom on keep values from an earlier use, so whoever reads
	// them must write them first; dispoffset and floorclip are set by hand for that reason.
	std::memset(vis, 0, offsetof(vissprite_t, clipbottom));
	vis->dispoffset = 0;
	vis->floorclip = 0;
	return vis;
}

vissprite_t *R_VisSprite(std::size_t i)
{
	// Valid only for i below visspritecount, as chunks beyond that may not exist.
	return &visspritechunks[i / CHUNKSIZE][i % CHUNKSIZE];
}

void R_ResetVisSprites()
{
	visspritecount = 0;
	sectorvalid.clear();
	badframes.clear();
	// A level's end frees the chunks (and clears their pointers) with its zone tag.
	for (vissprite_t *&chunk : visspritechunks)
	{
		Z_Free(chunk);
		chunk = nullptr;
	}
	overflowsprite = {};
	objectsdrawn = 0;
}

void R_ClearSprites()
{
	// Keeps the chunks allocated; the next view overwrites the records from index 0.
	visspritecount = 0;
	R_ResetClippedSprites();
}

bool R_ThingHorizontallyFlipped(const mobj_t *thing)
{
	return (thing->frame & FF_HORIZONTALFLIP) || (thing->renderflags & RF_HORIZONTALFLIP);
}
bool R_ThingVerticallyFlipped(const mobj_t *thing)
{
	return (thing->frame & FF_VERTICALFLIP) || (thing->renderflags & RF_VERTICALFLIP);
}
bool R_ThingIsPaperSprite(const mobj_t *thing)
{
	return (thing->frame & FF_PAPERSPRITE) || (thing->renderflags & RF_PAPERSPRITE);
}
bool R_ThingIsFloorSprite(const mobj_t *thing)
{
	return (thing->flags2 & (1u << 30)) || (thing->frame & FF_FLOORSPRITE) || (thing->renderflags & RF_FLOORSPRITE);
}
bool R_ThingIsFullBright(const mobj_t *thing)
{
	return Brightness(thing, RF_FULLBRIGHT, FF_FULLBRIGHT);
}
bool R_ThingIsFullDark(const mobj_t *thing)
{
	return Brightness(thing, RF_FULLDARK, FF_FULLDARK);
}
bool R_ThingIsSemiBright(const mobj_t *thing)
{
	return Brightness(thing, RF_SEMIBRIGHT, FF_SEMIBRIGHT);
}
bool R_ThingIsFlashing(const mobj_t *thing)
{
	if (thing->frame & 0x8000)
		return true;
	if (thing->hitlag > 0 && (thing->eflags & MFE_DAMAGEHITLAG))
		return true;
	return (thing->flags & (MF_ENEMY | MF_BOSS)) && (thing->flags2 & MF2_FRET) && !(thing->flags & MF_GRENADEBOUNCE);
}

bool R_ThingModelUsesDirectionalLighting(const mobj_t *thing)
{
	return thing->type != MT_ARKARROW && thing->type != MT_ADVENTUREAIRBOOSTER_PART;
}

bool R_ThingWithinDist(const mobj_t *thing, fixed16_t limit)
{
	// A limit of 0 means no limit, and MF_DRAWFROMFARAWAY exempts an object from any limit.
	return limit == 0 || (thing->flags & MF_DRAWFROMFARAWAY) || R_PointToDist(thing->x, thing->y) <= limit;
}

bool R_ThingVisible(const mobj_t *thing)
{
	if (thing->sprite == SPR_NULL)
		return false;
	if (!cv_drawpickups.value && IsPickup(thing->type))
		return false;
	// The view's own object would fill the screen from inside, so it is hidden together with the
	// object that follows its player.
	if (r_viewmobj && (thing == r_viewmobj || (r_viewmobj->player && thing == r_viewmobj->player->followmobj)))
		return false;
	// With 71 or more tics left the object stays hidden. Below that it blinks, shown on odd tics
	// only, until it is back.
	if (const uint32_t left = P_MobjIsReappearing(thing); left && (left >= 71 || !(leveltime & 1)))
		return false;
	// The four per-player hide flags are consecutive bits, so shifting the first by the view index
	// picks the one for this view.
	if (thing->renderflags & (RF_DONTDRAWP1 << ViewIndex()))
		return false;
	// Reduced effects hide such an object from players other than its owner. With no valid
	// displayed player in this view, it is hidden as well.
	if ((thing->renderflags & RF_REDUCEVFX) && cv_reducevfx.value)
	{
		const int32_t shown = displayplayers[ViewIndex()];
		if (shown < 0 || shown >= MAXPLAYERS || thing->owner != players[shown].mo)
			return false;
	}
	return true;
}

const uint8_t *R_GetSpriteTranslation(const vissprite_t *vis)
{
	// This must come first: the thing of a weather record is really a precipobj_t, and the object
	// fields read below do not apply to it.
	if (vis->drawflags & VSF_PRECIP)
		return nullptr;
	const mobj_t *thing = vis->thing;
	int32_t skin = TC_DEFAULT;
	if (thing->skin && thing->sprite == SPR_PLAY)
	{
		// The pointer difference is the skin's index in the skins array. A skin the demo may not
		// show is replaced by the TC_BLINK colours, in the hitlag and plain cases alike.
		skin = static_cast<int32_t>(thing->skin - skins);
		if (!R_CanShowSkinInDemo(skin))
			skin = TC_BLINK;
	}
	// Flashing comes before the colour test, so an object without a colour flashes too.
	if (R_ThingIsFlashing(thing))
		return R_GetTranslationColormap(skin == TC_BLINK ? TC_BLINK : TC_HITLAG, 0, GTC_CACHE);
	if (!thing->color)
		return nullptr;
	if (skin == TC_BLINK)
		return R_GetTranslationColormap(TC_BLINK, thing->color, GTC_CACHE);
	// Colorized objects use the rainbow table in place of their skin's own. A null result means
	// the picture keeps its original colours.
	return R_GetTranslationColormap(thing->colorized ? TC_RAINBOW : skin, thing->color, GTC_CACHE);
}

patch_t *R_CacheSpriteBrightMap(const spriteinfo_t *info, uint32_t frame)
{
	if (!info)
		return nullptr;
	// Entry 64 is the default for the whole sprite. It serves frames that have no brightmap of
	// their own and frame numbers of 64 and up.
	const char *name = frame < 64 && info->brightmap[frame] ? info->brightmap[frame] : info->brightmap[64];
	if (!name)
		return nullptr;
	const lumpnum_t lump = W_CheckNumForLongName(name);
	return lump == LUMPERROR ? nullptr : W_CachePatchNum(lump, ZT_SPRITE);
}

binangle_t R_GetPitchRollAngle(const mobj_t *thing, const player_t *viewer)
{
	// Pitch and roll are map-space tilts, and only their part across the line of sight shows as a
	// turn of the flat picture. Seen along +x (sine 0, cosine 1) the roll counts in full and the
	// pitch not at all; seen along +y the pitch counts, negated.
	const binangle_t a = R_PointToAnglePlayer(viewer, thing->x, thing->y) >> ANGLETOFINESHIFT;
	return static_cast<binangle_t>(FixedMul(static_cast<fixed16_t>(thing->pitch), -finesine[a]) +
		FixedMul(static_cast<fixed16_t>(thing->roll), finecosine[a]));
}

binangle_t R_ModelRotationAngle(const mobj_t *thing, const player_t *viewer)
{
	const player_t *player = thing->player;
	// Only player objects get the extra tilts below; other objects turn by their own rollangle
	// alone.
	if (!player || !player->mo)
		return thing->rollangle;
	const mobj_t *mo = player->mo;
	const binangle_t a = R_PointToAnglePlayer(viewer, mo->x, mo->y) - mo->angle;
	binangle_t tilt = 0;
	// The underwater tilt and the drift tilt exclude each other, and water wins. The stair jolt
	// and the garden top's tilt are added on top of either.
	if (mo->eflags & MFE_UNDERWATER)
		tilt = 0u - player->underwatertilt;
	else if (player->aizdrifttilt)
	{
		const auto drift = static_cast<fixed16_t>(player->aizdrifttilt);
		// The absolute value is taken in 64 bits because the angle 0x80000000 read as a signed
		// number has no positive counterpart in 32 bits.
		const uint32_t away = static_cast<uint32_t>(std::abs(static_cast<int64_t>(static_cast<int32_t>(a))));
		tilt = static_cast<binangle_t>(FixedMul(drift, finesine[(away >> ANGLETOFINESHIFT) & FINEMASK]) +
			FixedMul(drift, finecosine[a >> ANGLETOFINESHIFT]));
	}
	// The jolt counts down from 17; a larger value still tilts by the first step.
	if (const int32_t jank = player->stairjank)
		tilt += K_StairJankFlip(static_cast<binangle_t>(0x4000000 / std::max(17 / jank, 1)));
	if (const mobj_t *top = K_GetGardenTop(player))
		tilt += static_cast<binangle_t>(static_cast<int32_t>(top->rollangle) * 3 / 2);
	return thing->rollangle + tilt;
}

binangle_t R_SpriteRotationAngle(const mobj_t *thing, const player_t *viewer)
{
	return R_GetPitchRollAngle(thing, viewer) + R_ModelRotationAngle(thing, viewer);
}

namespace
{
// Fallback for a bad frame number: the picture of the S_UNKNOWN state. If that state's sprite or
// frame is not loaded either, it returns false with the choice untouched, and the caller draws
// nothing.
bool UnknownFrame(spritechoice_t *choice)
{
	const state_t &unknown = states[S_UNKNOWN];
	if (unknown.sprite < 0 || static_cast<std::size_t>(unknown.sprite) >= numsprites)
		return false;
	const spritedefinition_t &def = sprites[unknown.sprite];
	const uint32_t index = unknown.frame & FF_FRAMEMASK;
	if (index >= def.numframes)
		return false;
	*choice = {&def.framelist[index], index, &spriteinfo[unknown.sprite]};
	return true;
}

} // namespace

bool R_ChooseSpriteFrame(const mobj_t *thing, spritechoice_t *choice)
{
	// This guards every later index into sprites, spriteinfo and sprnames by the object's sprite
	// number.
	if (thing->sprite < 0 || static_cast<std::size_t>(thing->sprite) >= numsprites)
	{
		CONS_Debug(DBG_RENDER, "R_ProjectSprite: invalid sprite number %d\n", thing->sprite);
		return false;
	}
	const uint32_t index = thing->frame & FF_FRAMEMASK;
	// A skinned player object takes its frames from the skin's own sprite sets, indexed by
	// sprite2, and not from the global sprite table.
	if (thing->skin && thing->sprite == SPR_PLAY)
	{
		skin_t *skin = thing->skin;
		spritedefinition_t &def = skin->sprites[thing->sprite2];
		if (index < def.numframes)
		{
			*choice = {&def.framelist[index], index, skin->sprinfo ? &skin->sprinfo[thing->sprite2] : nullptr};
			return true;
		}
		// The key is the skin's address with its sprite2. Global sprites use a null address below,
		// so the two kinds of entry cannot collide.
		if (badframes.insert({skin, thing->sprite2}).second)
			CONS_Alert(ALERT_ERROR, "R_ProjectSprite: invalid skins[\"%s\"].sprites[%sSPR2_%s] frame %s\n", skin->name,
				(thing->sprite2 & 0x80) ? "FF_SPR2SUPER|" : "", spr2names[thing->sprite2 & 0x7F], sizeu1(index));
		return UnknownFrame(choice);
	}
	spritedefinition_t &def = sprites[thing->sprite];
	if (index < def.numframes)
	{
		*choice = {&def.framelist[index], index, &spriteinfo[thing->sprite]};
		return true;
	}
	if (badframes.insert({nullptr, thing->sprite}).second)
		CONS_Alert(ALERT_ERROR, "R_ProjectSprite: invalid sprite frame %s/%s for %s\n", sizeu1(index),
			sizeu2(def.numframes), sprnames[thing->sprite]);
	return UnknownFrame(choice);
}

// Picks which of the frame's drawn directions to show. The angle is the direction from the view to
// the object less the object's own facing, so 0x80000000 means it faces the viewer.
int32_t R_SpriteDirectionSlot(const spriteframeinfo_t &frame, binangle_t ang, bool *mirror)
{
	const uint8_t mode = frame.rotationmode;
	// A single-picture frame has one mirror setting for all directions, so any set bit mirrors it.
	if (mode == ROTMODE_SINGLE)
	{
		*mirror = frame.mirrorbits != 0;
		return 0;
	}
	int32_t slot;
	// One-sided modes override the rotation on their half of the circle with the side view: slot 6
	// for angles below 180 degrees, slot 2 for the rest. On the other half the normal choice below
	// applies.
	if ((mode & ROTMODE_RIGHT) && static_cast<int32_t>(ang) >= 0)
		slot = 6;
	else if ((mode & ROTMODE_LEFT) && static_cast<int32_t>(ang) < 0)
		slot = 2;
	else if (mode & ROTMODE_SIXTEEN)
	{
		// Half a step (0x08000000) is added so that each slot is centred on its direction. The top
		// three bits give slots 0 to 7 and bit 28 adds 8 for the directions between. Angle
		// 0x80000000 becomes 0x08000000, slot 0; 0x90000000 becomes 0x18000000, slot 8.
		const binangle_t a = ang + 0x88000000u;
		slot = static_cast<int32_t>((a >> 29) | ((a >> 25) & 8));
	}
	else
		slot = static_cast<int32_t>((ang + 0x90000000u) >> 29);
	*mirror = frame.mirrorbits >> slot & 1;
	return slot;
}

namespace
{

// Where a projected object is, relative to the view, while it is projected.
struct projection_t
{
	// The object being projected and the one it is drawn with. They differ only for a linked
	// object, where drawn is the tracer.
	mobj_t *thing, *drawn;
	fixed16_t x, y, z, scale;
	fixed16_t spritexscale, spriteyscale, spritexoffset, spriteyoffset;
	binangle_t angle;
	fixed16_t trx, tryy, tz, tx;
	// The screen scales at the object's depth, without its own scale or sprite scales. sortscale
	// is the one that orders the sprites: a larger value is nearer.
	fixed16_t xscale, yscale, sortscale;
	int32_t startx, endx;
	fixed16_t paperoffset, paperdistance, scalestep, sheartan;
	binangle_t centerangle;
	bool paper, splat, flip, vflipped, shadowdraw;
	binangle_t ang;
	int32_t dispoffset;
};

// The rolled copy of the slot's picture when the object is drawn rolled, or
// null (no roll, a floor sprite that turns instead, or no copy could be made).
patch_t *RolledPicture(const projection_t &p, spriteframeinfo_t &frame, const spritechoice_t &choice, int32_t slot,
	bool mirror, bool upsidedown)
{
	const binangle_t rollangle = R_SpriteRotationAngle(p.thing, nullptr);
	if (!rollangle || (p.splat && !(p.thing->renderflags & RF_NOSPLATROLLANGLE)))
		return nullptr;
	const bool papernegative = p.paper && static_cast<int32_t>(p.ang) < 0;
	// A paper sprite seen from its back and an upside-down picture each reverse the apparent turn.
	// One of them negates the angle, both together cancel out.
	const binangle_t roll = papernegative == upsidedown ? rollangle : 0u - rollangle;
	return Patch_GetRotatedSprite(&frame, static_cast<int32_t>(choice.frameindex), slot, mirror, false, choice.info,
		R_GetRollAngle(roll));
}

} // namespace

// Computes where the object is drawn: interpolated, then shaken, then moved by its sprite offsets.
// The object itself is not changed.
void R_PlaceObject(const mobj_t *thing, fixed16_t shake, mobjdrawstate_t *st)
{
	R_InterpolateMobjState(thing, RenderFrac(), st);
	if (thing->hitlag > 0 && (thing->eflags & MFE_DAMAGEHITLAG))
	{
		// While damage hitlag lasts, the object jumps along its momentum, with the direction
		// reversed on odd tics. With shake 0xCCC and 10 tics left the amount is 32760, about half
		// the momentum; it shrinks as the hitlag runs out.
		fixed16_t amount = thing->hitlag * shake;
		if (leveltime & 1)
			amount = -amount;
		st->x += FixedMul(thing->momx, amount);
		st->y += FixedMul(thing->momy, amount);
		st->z += FixedMul(thing->momz, amount);
	}
	st->x += thing->sprxoff;
	st->y += thing->spryoff;
	st->z += thing->sprzoff;
}

// Tells whether the fake floor or ceiling of a height sector lies between the view and the object.
// Both the object's sector and the viewer's must have a height sector, otherwise nothing is
// hidden.
bool R_HiddenByHeightSector(const mobj_t *drawn, fixed16_t z, fixed16_t top)
{
	const int32_t heightsec = drawn->subsector->sector->heightsec;
	if (heightsec == -1 || !viewplayer || !viewplayer->mo || !viewplayer->mo->subsector)
		return false;
	const int32_t phs = viewplayer->mo->subsector->sector->heightsec;
	if (phs == -1 || heightsec < 0 || static_cast<std::size_t>(heightsec) >= numsectors ||
		static_cast<std::size_t>(phs) >= numsectors)
		return false;
	const sector_t &h = sectors[heightsec], &v = sectors[phs];
	// A view below its own fake floor loses objects that stand above the object's fake floor; a
	// view above it loses objects that are wholly below. The ceiling test that follows works the
	// same way mirrored.
	if (viewz < v.floorheight ? z >= h.floorheight : top < h.floorheight)
		return true;
	return viewz > v.ceilingheight ? top < h.ceilingheight && viewz >= h.ceilingheight : z >= h.ceilingheight;
}

namespace
{

// A paper sprite's screen extent: a card along the object's angle.
bool ProjectPaper(projection_t &p, fixed16_t offset, fixed16_t width, fixed16_t nearlimit)
{
	// Seen from the back, the card runs the other way. Negating both keeps the first edge on the
	// left of the screen, which the range test below relies on.
	if (static_cast<int32_t>(p.ang) < 0)
		offset = -offset, width = -width;
	const fixed16_t c = finecosine[p.angle >> ANGLETOFINESHIFT], s = finesine[p.angle >> ANGLETOFINESHIFT];
	const fixed16_t trx1 = p.trx + FixedMul(offset, c), try1 = p.tryy + FixedMul(offset, s);
	fixed16_t tz1 = Depth(trx1, try1), tx1 = Side(trx1, try1);
	// The signed distance of the view point from the card's plane. Its sign tells the side the
	// view is on, and paperoffset is negated to match.
	const fixed16_t inside = FixedMul(try1, c) - FixedMul(trx1, s);
	p.paperdistance = std::abs(inside);
	p.paperoffset = FixedMul(trx1, c) + FixedMul(try1, s);
	if (inside >= 0)
		p.paperoffset = -p.paperoffset;
	const fixed16_t trx2 = trx1 + FixedMul(width, c), try2 = try1 + FixedMul(width, s);
	fixed16_t tz2 = Depth(trx2, try2), tx2 = Side(trx2, try2);
	// The card is given up only when both edges are too near. With one edge too near, that edge
	// slides along the card to the near limit.
	if (tz1 < nearlimit && tz2 < nearlimit)
		return false;
	if (tz1 < nearlimit)
	{
		// With depths 2 and 10 and a limit of 4, div is 8 / 2 = 4, so the edge moves a quarter of
		// the way across, which is where the depth reaches 4.
		const fixed16_t div = SafeDiv(tz2 - tz1, nearlimit - tz1);
		tx1 += SafeDiv(tx2 - tx1, div);
		tz1 = nearlimit;
	}
	else if (tz2 < nearlimit)
	{
		const fixed16_t div = SafeDiv(tz1 - tz2, nearlimit - tz2);
		tx2 += SafeDiv(tx1 - tx2, div);
		tz2 = nearlimit;
	}
	const fixed16_t tan = fovtan[ViewIndex()];
	if (tx2 / 4 < -FixedMul(tz2, tan) || tx1 / 4 > FixedMul(tz1, tan))
		return false;
	const fixed16_t yscale1 = SafeDiv(projectiony[ViewIndex()], tz1);
	p.startx = (centerxfrac + FixedMul(tx1, SafeDiv(projection[ViewIndex()], tz1))) >> FRACBITS;
	if (p.startx > viewwidth)
		return false;
	const fixed16_t yscale2 = SafeDiv(projectiony[ViewIndex()], tz2);
	const fixed16_t e = centerxfrac + FixedMul(tx2, SafeDiv(projection[ViewIndex()], tz2));
	if (e < 0)
		return false;
	p.endx = e >> FRACBITS;
	const int32_t range = p.endx - p.startx;
	// A negative range means the card is seen edge-on or reversed. The upper bound keeps (range +
	// 1) << FRACBITS within 32 bits.
	if (range < 0 || range >= 32767)
		return false;
	p.centerangle = viewangle - p.angle;
	// The scale changes linearly from column to column. A step of 0 is replaced by 1, so a
	// projected paper sprite always has a nonzero step.
	p.scalestep = (yscale2 - yscale1) / (range + 1);
	if (p.scalestep == 0)
		p.scalestep = 1;
	p.xscale = SafeDiv((range + 1) << FRACBITS, std::abs(width));
	p.yscale = yscale1;
	return true;
}

bool OutsideHeightSector(const projection_t &p, fixed16_t top)
{
	return R_HiddenByHeightSector(p.drawn, p.z, top);
}

// Projects one visible object. The tests that reject it all come before R_NewVisSprite, so a
// counted record is always completed; a new test belongs above that call as well.
void ProjectSprite(mobj_t *thing)
{
	projection_t p{};
	p.thing = p.drawn = thing;
	const bool vflip = R_ThingVerticallyFlipped(thing), hflip = R_ThingHorizontallyFlipped(thing);
	const bool objectflip = thing->eflags & MFE_VERTICALFLIP;
	p.splat = R_ThingIsFloorSprite(thing);
	p.paper = R_ThingIsPaperSprite(thing) && !p.splat;
	mobjdrawstate_t st;
	R_PlaceObject(thing, 0xCCC, &st);
	p.x = st.x, p.y = st.y, p.z = st.z, p.angle = st.angle, p.scale = st.scale;
	p.trx = p.x - viewx, p.tryy = p.y - viewy;
	p.tz = Depth(p.trx, p.tryy);
	p.tx = Side(p.trx, p.tryy);
	const int32_t view = ViewIndex();
	// Nearer than 4 map units, scaled with the object, nothing is drawn; an object at half scale
	// may come as close as 2 units.
	const fixed16_t nearlimit = FixedMul(4 << FRACBITS, p.scale);
	// A quick rejection by the object's centre, far wider than the view so that broad pictures are
	// not lost at the border. Paper sprites skip it, since their centre may be behind the view
	// while an edge still shows.
	if (!p.paper &&
		(p.tz < nearlimit ||
			std::abs(static_cast<int64_t>(p.tx)) > 4 * static_cast<int64_t>(FixedMul(p.tz, fovtan[view]))))
		return;
	p.xscale = SafeDiv(projection[view], p.tz);
	p.yscale = SafeDiv(projectiony[view], p.tz);
	// Kept apart because ProjectPaper replaces p.xscale with a width ratio, while the light lookup
	// needs the scale by distance.
	const fixed16_t projxscale = p.xscale;

	spritechoice_t choice;
	if (!R_ChooseSpriteFrame(thing, &choice))
		return;
	spriteframeinfo_t &frame = *choice.frame;
	if (p.splat)
		p.ang = R_PointToAngle2(0, viewz, 0, p.z);
	else if (frame.rotationmode != ROTMODE_SINGLE || p.paper)
	{
		p.ang = R_PointToAngle(p.x, p.y) - p.angle;
		if (thing->mirrored)
			p.ang = -p.ang;
	}
	bool mirror = false;
	const int32_t slot = R_SpriteDirectionSlot(frame, p.ang, &mirror);
	// Applied after the near limit, which thus depends on the object's own scale and not on the
	// resolution of its skin's art.
	if (thing->skin && thing->skin->highresscale != FRACUNIT)
		p.scale = FixedMul(p.scale, thing->skin->highresscale);
	const uint64_t cacheindex = frame.cacheindex[slot];
	// A direction without a picture draws nothing. The second test keeps the index inside the
	// cached sizes read next.
	if (frame.patchlump[slot] == 0xFFFFFFFF || cacheindex >= numspritelumps)
		return;
	spritecachedinfo_t size = spritecachedinfo[cacheindex];
	patch_t *rolled = RolledPicture(p, frame, choice, slot, mirror, objectflip != vflip);
	if (rolled)
	{
		size = {rolled->width << FRACBITS, rolled->leftoffset << FRACBITS, (rolled->topoffset + 4) << FRACBITS,
			rolled->height << FRACBITS};
		// The mirroring was already asked for when the rolled copy was made; leaving it set would
		// flip the picture twice.
		mirror = false;
	}
	const fixed16_t width = size.width, height = size.height;
	if (st.spritexscale < 1 || st.spriteyscale < 1)
		return;
	// The three flips combine by parity: any two of them cancel out.
	p.flip = mirror ^ hflip ^ (thing->mirrored != 0);
	const uint32_t rf = thing->renderflags;
	fixed16_t spritexoffset = st.spritexoffset, spriteyoffset = st.spriteyoffset;
	// Normally the object's offsets add to those of the picture. With RF_ABSOLUTEOFFSETS they
	// replace them.
	if (!(rf & RF_ABSOLUTEOFFSETS))
	{
		const int32_t k = (rf & RF_FLIPOFFSETS) && p.flip ? -1 : 1;
		spritexoffset = k * st.spritexoffset + size.leftoffset;
		spriteyoffset = k * st.spriteyoffset + size.topoffset;
	}
	fixed16_t spritexscale = st.spritexscale, spriteyscale = st.spriteyscale;
	p.shadowdraw = (rf & RF_SHADOWDRAW) && !p.paper && !p.splat;

	// Distance from the object to the picture's left edge. With width 32 and offset 10 it is -10,
	// or -22 when flipped, so the same pixel stays on the object's position.
	fixed16_t offset = p.flip ? spritexoffset - width : -spritexoffset;
	fixed16_t scaledwidth = width;
	const fixed16_t xs = FixedMul(spritexscale, p.scale);
	offset = FixedMul(offset, xs);
	scaledwidth = FixedMul(scaledwidth, xs);
	if (p.paper)
	{
		if (!ProjectPaper(p, offset, scaledwidth, nearlimit))
			return;
	}
	else
	{
		const fixed16_t tx1 = p.tx + offset;
		p.startx = centerx + FixedMul(tx1, p.xscale) / FRACUNIT;
		if (p.startx > viewwidth)
			return;
		// The last column is inclusive, hence the 1 taken off.
		p.endx = centerx + FixedMul(tx1 + scaledwidth, p.xscale) / FRACUNIT - 1;
		if (p.endx < 0)
			return;
	}
	p.sortscale = p.yscale;
	if (p.paper)
		p.sortscale = SafeDiv(projectiony[view], p.tz);

	fixed16_t sortx = 0, sorty = 0;
	if (p.splat)
	{
		// The picture's length beyond its origin. The 4 units undo those contained in the top
		// offset, as the rolled size above shows.
		const fixed16_t h = height - size.topoffset + (4 << FRACBITS);
		sortx = FixedMul(FixedMul(xs, h), finecosine[viewangle >> ANGLETOFINESHIFT]);
		sorty = FixedMul(FixedMul(FixedMul(spriteyscale, p.scale), h), finesine[viewangle >> ANGLETOFINESHIFT]);
	}
	p.dispoffset = thing->dispoffset;
	int32_t drawflags = 0;
	// A linked object is sorted at its tracer's depth, so the two stay together and dispoffset
	// alone decides which is in front. It is dropped when the tracer is hidden or too near.
	if ((thing->flags2 & MF2_LINKDRAW) && thing->tracer)
	{
		mobj_t *tracer = thing->tracer;
		if (!R_ThingVisible(tracer))
			return;
		mobjdrawstate_t tst;
		R_PlaceObject(tracer, 0x1999, &tst);
		const fixed16_t linkdepth = Depth(tst.x + sortx - viewx, tst.y + sorty - viewy);
		if (linkdepth < nearlimit)
			return;
		const fixed16_t linkscale = SafeDiv(projectiony[view], linkdepth);
		// Here the object is farther away than its tracer, so the display offset is turned around
		// to keep their order right from behind.
		if (p.yscale < linkscale)
			p.dispoffset = -p.dispoffset;
		drawflags |= VSF_LINKED;
		p.drawn = tracer;
		if (!p.splat)
			p.sortscale = linkscale;
	}
	fixed16_t splatsortscale = 0;
	if (p.splat)
	{
		// A floor sprite covers a range of depths: this is the scale at its far edge, and
		// splatsortscale is the one at its near edge.
		if (!(drawflags & VSF_LINKED))
			p.sortscale = SafeDiv(projectiony[view], Depth(p.x + sortx - viewx, p.y + sorty - viewy));
		splatsortscale = SafeDiv(projectiony[view], Depth(p.x - sortx - viewx, p.y - sorty - viewy));
		p.centerangle = p.angle;
	}
	if (portalrender && portalclipline)
	{
		if (p.endx < portalclipstart || p.startx >= portalclipend)
			return;
		// Inside a portal only objects beyond its line belong to the view; the others stand
		// between the view point and the portal.
		if (P_PointOnLineSide(p.x, p.y, portalclipline) != 0)
			return;
	}
	// Blend mode and translucency in the render flags each take precedence over those of the
	// frame, and are chosen separately.
	uint32_t blend = (rf & RF_BLENDMASK) >> RF_BLENDSHIFT;
	if (!blend)
		blend = (thing->frame & FF_BLENDMASK) >> FF_BLENDSHIFT;
	const int32_t level = static_cast<int32_t>(
		(rf & RF_TRANSMASK) ? (rf & RF_TRANSMASK) >> RF_TRANSSHIFT : (thing->frame & FF_TRANSMASK) >> FF_TRANSSHIFT);
	// Levels 0 to 9 have a table; anything higher counts as invisible and gets no record.
	if (level > 9)
		return;
	// Mode 0 asks for table 0, and the others are moved up by one: mode 1 asks for table 2.
	const uint8_t *blendmap = R_GetBlendTable(blend ? static_cast<int32_t>(blend) + 1 : 0, level);

	// From here on height, sector, flags and terrain come from the drawn object, which is the
	// tracer if linked. Position, picture, offsets and brightness remain those of the object
	// itself.
	mobj_t *drawn = p.drawn;
	fixed16_t sheartan = 0;
	if (p.shadowdraw)
	{
		const fixed16_t groundz = R_GetShadowZ(drawn, nullptr);
		const fixed16_t sx = FixedMul(2 * drawn->radius, spritexscale);
		// A drawn shadow is as wide as the object and flattened by the view's height over the
		// ground. From 64 units up at a depth of 256 it is a quarter as high as wide; it never
		// gets higher than wide.
		const fixed16_t sy = std::min(
			FixedMul(FixedMul(2 * drawn->radius, spriteyscale), SafeDiv(std::abs(groundz - viewz), p.tz)), sx);
		const int32_t ph = std::max(height >> FRACBITS, 1), pw = std::max(width >> FRACBITS, 1);
		// The wanted size divided by the picture's pixels gives the scale, which replaces the
		// object's sprite scales. The pixel counts are at least 1 to avoid dividing by zero.
		spriteyscale = sy / ph;
		spritexscale = sx / pw;
		if (drawn->standingslope)
		{
			R_SkewShadowSprite(drawn, drawn->standingslope, groundz, height >> FRACBITS, &spriteyscale, &sheartan);
			drawflags |= VSF_SHEAR;
		}
	}
	fixed16_t picturetop, picturebottom;
	if (p.shadowdraw && drawn->standingslope)
	{
		const fixed16_t base = p.z + ((drawn->eflags & MFE_VERTICALFLIP) ? drawn->height : 0);
		picturetop = base + (height >> FRACBITS) * spriteyscale / 2;
		picturebottom = picturetop - (height >> FRACBITS) * spriteyscale;
	}
	else
	{
		const fixed16_t scaled = FixedMul(spriteyscale, p.scale);
		// When object and picture are both flipped or both not, the picture is placed up from the
		// object's bottom. Otherwise it hangs from the object's top, and its offset counts
		// downward.
		if (objectflip == vflip)
		{
			picturetop = p.z + FixedMul(spriteyoffset, scaled);
			picturebottom = picturetop - FixedMul(height, scaled);
		}
		else
		{
			picturebottom = p.z + drawn->height - FixedMul(spriteyoffset, scaled);
			picturetop = picturebottom + FixedMul(height, scaled);
		}
	}
	sector_t *sector = drawn->subsector->sector;
	if (sector->cullheight && viewsector &&
		R_DoCulling(sector->cullheight, viewsector->cullheight, viewz, picturebottom, picturetop))
		return;
	const spritelight_t light = R_SpriteLight(
		{thing, drawn, p.x, p.y, p.splat ? picturebottom : picturetop, p.paper, p.ang, projxscale});
	if (OutsideHeightSector(p, picturetop))
		return;
	const fixed16_t floorclip = drawn->terrain && (drawn->flags & MF_APPLYTERRAIN) ? drawn->terrain->floorClip : 0;

	vissprite_t *vis = R_NewVisSprite();
	vis->renderflags = drawn->renderflags;
	vis->rotationmode = frame.rotationmode;
	vis->heightsector = sector->heightsec;
	vis->thingflags = static_cast<int32_t>(drawn->flags);
	vis->sortscale = p.sortscale;
	vis->splatsortscale = splatsortscale;
	vis->dispoffset = p.dispoffset;
	vis->worldx = p.x;
	vis->worldy = p.y;
	vis->picturebottom = picturebottom;
	vis->picturetop = picturetop;
	vis->thingheight = drawn->height;
	vis->thingbottom = p.z;
	vis->thingtop = p.z + drawn->height;
	vis->floorclip = floorclip;
	vis->toprelz = SafeDiv(picturetop - (viewz + FixedMul(floorclip, mapobjectscale)), spriteyscale);
	vis->scalestep = p.scalestep;
	vis->paperoffset = p.paperoffset;
	vis->paperdistance = p.paperdistance;
	vis->centerangle = p.centerangle;
	vis->sheartan = sheartan;
	vis->viewpointx = viewx, vis->viewpointy = viewy, vis->viewpointz = viewz, vis->viewpointangle = viewangle;
	vis->thing = drawn;
	// The stored columns are cut to the portal's range, while p.startx keeps the uncut edge, from
	// which the first picture column is worked out below.
	vis->startx = std::max(p.startx, portalclipstart);
	vis->endx = std::min(p.endx, portalclipend - 1);
	vis->sector = sector;
	vis->screentop = static_cast<int16_t>((centeryfrac - FixedMul(picturetop - viewz, p.sortscale)) >> FRACBITS);
	vis->screenbottom = static_cast<int16_t>((centeryfrac - FixedMul(picturebottom - viewz, p.sortscale)) >> FRACBITS);
	vis->extracolormap = light.extracolormap;
	vis->xscale = FixedMul(spritexscale, p.xscale);
	vis->yscale = FixedMul(spriteyscale, p.yscale);
	vis->thingscale = p.scale;
	vis->spritexscale = spritexscale, vis->spriteyscale = spriteyscale;
	vis->spritexoffset = spritexoffset, vis->spriteyoffset = spriteyoffset;
	vis->shadowcolor = thing->shadowcolor;
	vis->blendmap = blendmap;

	int32_t reference = p.startx;
	if (p.shadowdraw || (rf & RF_SHADOWEFFECTS))
	{
		// A shadow spreads its whole picture over its columns: 32 pixels over 16 columns give a
		// step of 2. Its shear is measured from the middle column.
		vis->columnstep = (width >> FRACBITS << FRACBITS) / std::max(p.endx - p.startx + 1, 1);
		reference = p.startx + (p.endx - p.startx) / 2;
		vis->shearoffset = vis->startx - reference;
	}
	else
		vis->columnstep = SafeDiv(FRACUNIT, vis->xscale);
	vis->firstcolumn = 0;
	if (p.flip)
	{
		// A flipped picture is read backwards from just inside its right edge. Width minus a whole
		// pixel is not needed, as width is in fixed point.
		vis->firstcolumn = width - 1;
		vis->columnstep = -vis->columnstep;
	}
	// Columns cut off on the left still count: the picture position and, for paper sprites, the
	// vertical scale move on by as many steps as columns were skipped.
	if (const int32_t d = vis->startx - reference; d > 0)
	{
		vis->firstcolumn += d * SafeDiv(vis->columnstep, p.scale);
		vis->yscale += d * FixedMul(p.scalestep, spriteyscale);
	}
	drawflags |= R_ThingIsFullBright(thing) ? VSF_FULLBRIGHT : 0;
	drawflags |= R_ThingIsFullDark(thing) ? VSF_FULLDARK : 0;
	drawflags |= R_ThingIsSemiBright(thing) ? VSF_SEMIBRIGHT : 0;
	// Full bright wins over full dark, and both ignore the sector's light. Semi-bright only
	// changes the index into the light row.
	if (drawflags & VSF_FULLBRIGHT)
		vis->colormap = colormaps;
	else if (drawflags & VSF_FULLDARK)
		vis->colormap = scalelight[0][0];
	else
		vis->colormap = light.row[R_SpriteLightIndex(projxscale, drawflags & VSF_SEMIBRIGHT)];
	if (objectflip != vflip)
		drawflags |= VSF_VFLIP;
	if (p.splat)
		drawflags |= VSF_SPLAT;
	if (rolled)
		drawflags |= VSF_ROLLED;
	vis->drawflags = drawflags;
	vis->patch = rolled ? rolled : W_CachePatchNum(frame.patchlump[slot], ZT_SPRITE);
	vis->brightmap = R_CacheSpriteBrightMap(choice.info, choice.frameindex);
	// Splitting needs the finished record, so it comes after the fields above. Shadows, floor
	// sprites and objects with a light level of their own keep one light over their whole height.
	if (sector->numlights && !p.shadowdraw && !p.splat && !(drawn->renderflags & RF_ABSOLUTELIGHTLEVEL))
		R_SplitSprite(vis);
	if (thing->shadowscale && cv_shadow.value)
		R_ProjectDropShadow(thing, vis, thing->shadowscale, p.tx, p.tz);
	R_ProjectBoundingBox(thing, vis);
	objectsdrawn++;
}

} // namespace

// Adds a record for the object's collision box. With a host it borrows the sprite's columns, rows
// and sort order; without one it tests and projects its own position.
void R_ProjectBoundingBox(mobj_t *thing, vissprite_t *host)
{
	if (!R_ThingBoundingBoxVisible(thing))
		return;
	mobjdrawstate_t st;
	R_InterpolateMobjState(thing, RenderFrac(), &st);
	const bool paper = thing->flags & MF_PAPERCOLLISION;
	const fixed16_t rx = paper ? st.x : st.x - thing->radius, ry = paper ? st.y : st.y - thing->radius;
	const fixed16_t depth = Depth(rx - viewx, ry - viewy), side = Side(rx - viewx, ry - viewy);
	const int32_t view = ViewIndex();
	if (!host &&
		(depth < FixedMul(4 << FRACBITS, st.scale) ||
			std::abs(static_cast<int64_t>(side)) > 4 * static_cast<int64_t>(FixedMul(depth, fovtan[view]))))
		return;
	vissprite_t *box = R_NewVisSprite();
	box->thing = thing;
	box->thingflags = static_cast<int32_t>(thing->flags);
	box->thingheight = thing->height;
	box->drawflags = VSF_BBOX;
	// For a box these hold view-space side and depth of its corner, not map coordinates as in
	// other records.
	box->worldx = side;
	box->worldy = depth;
	if (paper)
	{
		box->yscale = FixedMul(thing->radius, finecosine[(viewangle - st.angle) >> ANGLETOFINESHIFT]);
		box->xscale = FixedMul(thing->radius, finesine[(viewangle - st.angle) >> ANGLETOFINESHIFT]);
	}
	else
	{
		// The box's edge along the map's x axis, turned into view space: yscale is its sideways
		// part and xscale its depth part.
		box->yscale = 2 * FixedMul(thing->radius, viewsin);
		box->xscale = 2 * FixedMul(thing->radius, viewcos);
	}
	box->thingbottom = box->picturebottom = st.z;
	box->thingtop = box->picturetop = st.z + thing->height;
	box->toprelz = box->picturetop - viewz;
	if (host)
	{
		box->startx = host->startx, box->endx = host->endx;
		box->screenbottom = host->screenbottom, box->screentop = host->screentop;
		box->sortscale = host->sortscale;
		// At the same sort scale as the host, the higher display offset keeps the two apart in the
		// sort.
		box->dispoffset = host->dispoffset + 5;
		return;
	}
	const fixed16_t scale = SafeDiv(projectiony[view], depth);
	box->startx = box->endx = (centerxfrac + FixedMul(side, SafeDiv(projection[view], depth))) >> FRACBITS;
	box->screentop = static_cast<int16_t>((centeryfrac - FixedMul(box->picturetop - viewz, scale)) >> FRACBITS);
	box->screenbottom = static_cast<int16_t>((centeryfrac - FixedMul(box->picturebottom - viewz, scale)) >> FRACBITS);
	box->sortscale = scale;
}

// Projects a sector's objects once per view. The caller must give each view its own validcount, or
// the sector is taken as done already.
void R_AddSprites(sector_t *sec, int32_t)
{
	if (rendermode != render_soft || !sec || !sectors)
		return;
	const auto index = static_cast<std::size_t>(sec - sectors);
	if (index >= numsectors)
		return;
	// A new map changes the number of sectors, and the marks then start over.
	if (sectorvalid.size() != numsectors)
		sectorvalid.assign(numsectors, 0);
	if (sectorvalid[index] == validcount)
		return;
	sectorvalid[index] = validcount;
	// Computed in 64 bits and capped: at a scale of 65536, a distance of 32768 would already
	// overflow. A setting of 0 gives limit 0, which means no limit.
	const fixed16_t limit = static_cast<fixed16_t>(
		std::min<int64_t>(static_cast<int64_t>(mapobjectscale) * cv_drawdist.value, INT32_MAX));
	for (mobj_t *thing = sec->thinglist; thing; thing = thing->snext)
	{
		if (portalskipprecipmobjs && (thing->renderflags & RF_HIDEINSKYBOX))
			continue;
		if (limit && !(thing->flags & MF_DRAWFROMFARAWAY) && R_PointToDist(thing->x, thing->y) > limit)
			continue;
		const uint16_t before = objectsdrawn;
		if (R_ThingVisible(thing))
			ProjectSprite(thing);
		// No new record was made, because the object was hidden or rejected, so its box is
		// projected on its own.
		if (objectsdrawn == before)
			R_ProjectBoundingBox(thing, nullptr);
	}
}

bool R_PrecipThingVisible(const precipobj_t *precip)
{
	// A water-weather drop outside any water is kept, but not shown.
	return !(precip->precipflags & PCF_NOWATER);
}

// Returns null for a bad sprite, a bad frame or a missing picture. Drops have no directions, so
// only slot 0 is checked and used.
const spriteframeinfo_t *R_PrecipitationFrame(const precipobj_t *precip)
{
	if (precip->sprite < 0 || static_cast<std::size_t>(precip->sprite) >= numsprites)
	{
		CONS_Debug(DBG_RENDER, "R_ProjectPrecipitationSprite: invalid sprite number %d\n", precip->sprite);
		return nullptr;
	}
	const spritedefinition_t &def = sprites[precip->sprite];
	if ((precip->frame & FF_FRAMEMASK) >= def.numframes)
	{
		CONS_Debug(DBG_RENDER, "R_ProjectPrecipitationSprite: invalid sprite frame %d : %d for %s\n", precip->sprite,
			static_cast<int32_t>(precip->frame), sprnames[precip->sprite]);
		return nullptr;
	}
	const spriteframeinfo_t *frame = &def.framelist[precip->frame & FF_FRAMEMASK];
	if (frame->patchlump[0] == 0xFFFFFFFF || frame->cacheindex[0] >= numspritelumps)
		return nullptr;
	return frame;
}

namespace
{

int16_t ScreenRow(fixed16_t height, fixed16_t yscale)
{
	return static_cast<int16_t>((centeryfrac - FixedMul(height - viewz, yscale)) >> FRACBITS);
}

// A drop is always full bright and never split, shadowed or translated.
void ProjectPrecipitation(precipobj_t *precip)
{
	mobjdrawstate_t st;
	R_InterpolatePrecipMobjState(precip, RenderFrac(), &st);
	const fixed16_t scale = st.scale;
	const fixed16_t trx = st.x - viewx, tryy = st.y - viewy;
	const fixed16_t tz = Depth(trx, tryy);
	fixed16_t tx = Side(trx, tryy);
	const int32_t view = ViewIndex();
	if (tz < FixedMul(4 << FRACBITS, scale) ||
		std::abs(static_cast<int64_t>(tx)) > 4 * static_cast<int64_t>(FixedMul(tz, fovtan[view])))
		return;
	const fixed16_t xscale = SafeDiv(projection[view], tz);
	const fixed16_t yscale = SafeDiv(projectiony[view], tz);
	const spriteframeinfo_t *frame = R_PrecipitationFrame(precip);
	if (!frame)
		return;
	const spritecachedinfo_t &size = spritecachedinfo[frame->cacheindex[0]];
	tx -= FixedMul(size.leftoffset, scale);
	const int64_t left = static_cast<int64_t>(centerxfrac) + FixedMul(tx, xscale);
	// The right edge may run past the 32-bit range for a drop far to the side, so the sum wraps
	// explicitly and the columns are added in 64 bits.
	const int64_t right = static_cast<int64_t>(centerxfrac) +
		FixedMul(FixedWrapAdd(tx, FixedMul(size.width, scale)), xscale);
	// Here the right column is exclusive, unlike in ProjectSprite. An edge before column 1 covers
	// no column at all, and one column is taken off when endx is stored.
	if ((left >> FRACBITS) > viewwidth || right < FRACUNIT)
		return;
	const auto startx = static_cast<int32_t>(left >> FRACBITS), endx = static_cast<int32_t>(right >> FRACBITS);
	if (portalrender && portalclipline &&
		(endx <= portalclipstart || startx >= portalclipend || P_PointOnLineSide(st.x, st.y, portalclipline) != 0))
		return;
	const fixed16_t picturetop = st.z + FixedMul(size.topoffset, scale);
	const fixed16_t picturebottom = picturetop - FixedMul(size.height, scale);
	// The interpolated position may lie in another subsector than the drop's own, so that one is
	// preferred when known.
	const subsector_t *sub = st.subsector ? st.subsector : precip->subsector;
	sector_t *sector = sub ? sub->sector : nullptr;
	if (!sector)
		return;
	if (sector->cullheight && viewsector &&
		R_DoCulling(sector->cullheight, viewsector->cullheight, viewz, picturebottom, picturetop))
		return;
	const uint32_t blend = (precip->frame & FF_BLENDMASK) >> FF_BLENDSHIFT;
	const auto level = static_cast<int32_t>((precip->frame & FF_TRANSMASK) >> FF_TRANSSHIFT);
	if (level > 9)
		return;

	vissprite_t *vis = R_NewVisSprite();
	// Unlike in ProjectSprite, the drop's own scale is already part of yscale, and of columnstep
	// below.
	vis->yscale = FixedMul(yscale, scale);
	vis->sortscale = vis->yscale;
	vis->thingscale = scale;
	vis->worldx = st.x, vis->worldy = st.y;
	vis->picturetop = picturetop, vis->picturebottom = picturebottom;
	vis->thingheight = 4 << FRACBITS;
	vis->thingbottom = st.z;
	vis->thingtop = st.z + (4 << FRACBITS);
	vis->toprelz = picturetop - viewz;
	vis->viewpointx = viewx, vis->viewpointy = viewy, vis->viewpointz = viewz, vis->viewpointangle = viewangle;
	vis->startx = std::max(startx, portalclipstart);
	vis->endx = std::min(endx, portalclipend) - 1;
	vis->xscale = xscale;
	vis->sector = sector;
	// The rows are those of the drop's map heights at its depth.
	vis->screentop = ScreenRow(picturetop, yscale);
	vis->screenbottom = ScreenRow(picturebottom, yscale);
	vis->columnstep = SafeDiv(SafeDiv(FRACUNIT, xscale), scale);
	// Skips the picture columns that the portal's left edge cuts off.
	if (vis->startx > startx)
		vis->firstcolumn = (vis->startx - startx) * vis->columnstep;
	vis->patch = W_CachePatchNum(frame->patchlump[0], ZT_SPRITE);
	vis->brightmap = R_CacheSpriteBrightMap(&spriteinfo[precip->sprite], precip->frame & FF_FRAMEMASK);
	vis->blendmap = R_GetBlendTable(blend ? static_cast<int32_t>(blend) + 1 : 0, level);
	// The record stands in the object's place; drawing never reads it as an object.
	vis->thing = reinterpret_cast<mobj_t *>(precip);
	vis->drawflags = VSF_PRECIP;
	vis->extracolormap = sector->colormap;
	vis->heightsector = sector->heightsec;
	vis->colormap = colormaps;
}

} // namespace

// Calls project for the drops in the map blocks around the view. A distance of 0 turns weather off
// here, while for objects it means no limit.
void R_ForEachShownPrecipitation(void (*project)(precipobj_t *))
{
	const auto distance = static_cast<fixed16_t>(
		std::min<int64_t>(static_cast<int64_t>(mapobjectscale) * cv_drawdist_precip.value, INT32_MAX));
	if (distance <= 0 || portalskipprecipmobjs || !precipblocklinks || bmapwidth <= 0 || bmapheight <= 0)
		return;
	int32_t xl, xh, yl, yh;
	R_GetRenderBlockMapDimensions(distance, &xl, &xh, &yl, &yh);
	// The wanted blocks may reach past the map, so they are cut to the block map before being used
	// as an index.
	for (int32_t bx = std::max(xl, 0); bx <= std::min(xh, bmapwidth - 1); bx++)
		for (int32_t by = std::max(yl, 0); by <= std::min(yh, bmapheight - 1); by++)
		{
			precipobj_t *next;
			for (precipobj_t *precip = precipblocklinks[by * bmapwidth + bx]; precip; precip = next)
			{
				// The link is read before the thinker and the callback run, so the walk does not
				// depend on what they do to this drop.
				next = precip->bnext;
				// The order matters: a drop that is not shown does not get its thinker run here.
				// One whose thinker returns false is skipped.
				if (!R_PrecipThingVisible(precip) || !P_PrecipThinker(precip))
					continue;
				project(precip);
			}
		}
}

void R_AddPrecipitationSprites()
{
	R_ForEachShownPrecipitation(ProjectPrecipitation);
}
