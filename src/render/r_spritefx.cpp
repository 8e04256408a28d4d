/*
 * Works out how bright a sprite is, cuts sprites where 3D-floor lights cross them and lays drop
 * shadows on the ground. R_SpriteLight picks a light band of the sector, adds the object's own
 * offset and then the directional light; R_SplitSprite relights each lower piece from the band
 * that cut it. R_ProjectDropShadow gets the ground from R_GetShadowZ, tilts the shadow with
 * R_SkewShadowSprite and asks R_SpriteLight for its coloured light. The results depend on globals
 * of the current view, such as viewssnum, viewz and centeryfrac, so these must be set first.
 */
#include "render/r_spritefx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/d_main.h"
#include "game/g_game.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "render/r_fps.h"
#include "render/r_main.h"
#include "render/r_portal.h"
#include "render/r_things.h"
#include "resources/r_patch.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
constexpr int32_t LIGHTSEGSHIFT = 3;

uint8_t *const *LightRow(int32_t lightnum)
{
	// Offsets of 255 either way can push the number far outside the table, so it settles on the
	// first or last row.
	return scalelight[std::clamp(lightnum, 0, LIGHTLEVELS - 1)];
}

// value / 8 (or / 4) rounded to the nearest whole level, halves upward.
int32_t RoundedLevels(fixed16_t value, int32_t divisor)
{
	// floor keeps the rounding the same on both sides of zero: 12.0 / 8 = 1.5 gives 2, and -1.5
	// gives -1.
	return static_cast<int32_t>(std::floor(static_cast<double>(value) / 65536.0 / divisor + 0.5));
}

fixed16_t LightHeight(const lightlist_t &light, fixed16_t x, fixed16_t y)
{
	return P_GetZAt(light.slope, x, y, light.height);
}
} // namespace

fixed16_t R_SpriteLightFix()
{
	// Makes light independent of resolution: with a fovtan of 1.0, a width of 1280 gives 0.5, so a
	// scale of 2.0 is lit like 1.0 at width 640.
	return static_cast<fixed16_t>(static_cast<int64_t>(fovtan[viewssnum & 3]) * 640 / std::max(vid.width, 1));
}

int32_t R_SpriteLightIndex(fixed16_t scale, bool semibright)
{
	// With a fix of 1.0, a scale of 1.0 gives index 16, or 16 / 2 + 24 = 32 when semi-bright. The
	// semi-bright range is 24 to 47.
	int32_t index = std::clamp(FixedMul(scale, R_SpriteLightFix()) >> 12, 0, MAXLIGHTSCALE - 1);
	return semibright ? index / 2 + 24 : index;
}

// A player's kart flashes while a power-up is picked up and blinks while the insta-whip charges or guarding is locked.
int32_t R_ThingLightLevel(const mobj_t *thing)
{
	int32_t level = thing->lightlevel;
	const player_t *player = thing->player;
	if (!player)
		return level;
	const bool odd = leveltime & 1;
	// The sign changes every tic, so the flash swings between both extremes. The else keeps the
	// 128 blink from adding to it.
	if (player->powerupvfxtimer > 0)
		level += odd ? -255 : 255;
	else if ((player->instawhipcharge || player->defenselockout) && P_MobjWasRemoved(player->whip) && odd)
		level -= 128;
	if (player->pflags & PF_CASTSHADOW)
		level -= 255;
	// The skin number is the skin's position in the skins array; -1 stands for no skin and skips
	// the test.
	const int32_t skinnum = thing->skin ? static_cast<int32_t>(thing->skin - skins) : -1;
	if (skinnum >= 0 && !R_CanShowSkinInDemo(skinnum) && !thing->colorized && thing->hitlag == 0)
		level -= 128;
	return level;
}

fixed16_t R_GetSpriteDirectionalLighting(binangle_t angle)
{
	const int32_t contrast = std::clamp(maplighting.contrast - maplighting.backlight, 0, 255);
	const binangle_t light = maplighting.angle;
	const fixed16_t dot = FixedMul(finecosine[angle >> ANGLETOFINESHIFT], finecosine[light >> ANGLETOFINESHIFT]) +
		FixedMul(finesine[angle >> ANGLETOFINESHIFT], finesine[light >> ANGLETOFINESHIFT]);
	// Maps the cosine of the angle to the light from -1..1 to 0..1.
	const fixed16_t f = (dot + FRACUNIT) / 2;
	// Shifting by 20, one more than for a table index, gives half the angle, so g falls from 1
	// when facing the light to 0 when facing away.
	const uint32_t half = static_cast<uint32_t>(std::abs(AngleDeltaSigned(angle, light))) >> 20;
	const fixed16_t g = FRACUNIT - finesine[half & FINEMASK];
	// With contrast 64, facing the light gives +64 and facing away -64. At a right angle f is 0.5
	// and g about 0.29, which gives about -45.
	return FixedMul(FixedMul(f, g), contrast << 17) - (contrast << 16);
}

spritelight_t R_SpriteLight(const spritelightquery_t &q)
{
	sector_t *sector = q.drawn->subsector->sector;
	// The object's level replaces the sector's here, and neither light bands nor directional light
	// apply.
	if (q.listed->renderflags & RF_ABSOLUTELIGHTLEVEL)
		return {scalelight[(R_ThingLightLevel(q.listed) >> LIGHTSEGSHIFT) & (LIGHTLEVELS - 1)], sector->colormap};
	int32_t level = sector->lightlevel;
	customcolormap_t *colormap = sector->colormap;
	if (sector->numlights > 0)
	{
		// The list runs from the highest light down, and the first one at or below the sprite's
		// top ends the search. With heights 512, 256 and 0, a top of 300 uses entry 0 and a top of
		// 100 entry 1. If none is that low, the last entry stands.
		int32_t entry = sector->numlights - 1;
		for (int32_t i = 1; i < sector->numlights; i++)
			if (LightHeight(sector->lightlist[i], q.x, q.y) <= q.top)
			{
				entry = i - 1;
				break;
			}
		level = *sector->lightlist[entry].lightlevel;
		colormap = *sector->lightlist[entry].extra_colormap;
	}
	int32_t lightnum = (level + R_ThingLightLevel(q.listed)) >> LIGHTSEGSHIFT;
	if (maplighting.directional && P_SectorUsesDirectionalLighting(sector))
	{
		// A paper sprite is lit by the side turned to the viewer, which the half-turn bit of ang
		// selects; other sprites use the direction from the view to them.
		const binangle_t facing = q.paper ? q.listed->angle + (q.ang & ANGLE_180) + ANGLE_90 : R_PointToAngle(q.x, q.y);
		fixed16_t e = R_GetSpriteDirectionalLighting(facing);
		if (r_splitscreen >= 2)
			e *= 2;
		// Dark places get less directional light: light number 31 keeps all of e, 0 keeps none.
		e = FixedMul(e, (std::clamp(lightnum, 0, 31) << FRACBITS) / 31);
		if (q.paper)
			lightnum += RoundedLevels(e, 8);
		else
		{
			// Small, distant sprites get a weaker effect. 0x2F000 shifted right by 12 is 47, so k
			// reaches 1.0 at the scale where R_SpriteLightIndex reaches its last entry.
			const fixed16_t k = std::min(FixedDiv(FixedMul(q.xscale, R_SpriteLightFix()), 0x2F000), FRACUNIT);
			lightnum += RoundedLevels(FixedMul(e, k), 4);
		}
		if (R_ThingIsSemiBright(q.listed))
			lightnum += 2;
	}
	return {LightRow(lightnum), colormap};
}

void R_SplitSprite(vissprite_t *vis)
{
	const sector_t *sector = vis->sector;
	// The lights run downward and vis moves on to the lower piece after each cut, so later lights
	// cut just what is left below.
	for (int32_t i = 1; i < sector->numlights; i++)
	{
		const lightlist_t &light = sector->lightlist[i];
		if (!(light.flags & FOF_CUTSPRITES))
			continue;
		const fixed16_t h = LightHeight(light, vis->worldx, vis->worldy);
		if (h >= vis->picturetop)
			continue;
		// This light is at or under the sprite's bottom, so the ones after it cannot cross the
		// sprite either.
		if (h <= vis->picturebottom)
			return;
		const fixed16_t row = centeryfrac - FixedMul(h - viewz, vis->sortscale);
		if (row < 0)
			continue;
		if ((row >> FRACBITS) > viewheight)
			return;
		// The copy has to come before vis is changed: the piece keeps the old bottom edge and does
		// not inherit VSF_CUTBOTTOM from this cut.
		vissprite_t *piece = R_NewVisSprite();
		*piece = *vis;
		vis->drawflags |= VSF_CUTBOTTOM;
		vis->picturebottom = h;
		vis->screenbottom = static_cast<int16_t>(row >> FRACBITS);
		piece->drawflags |= VSF_CUTTOP;
		piece->picturetop = h;
		// The lower piece starts a few rows early: a cut at row 100 gives the upper piece
		// screenbottom 100 and the lower one screentop 91.
		piece->screentop = static_cast<int16_t>(((row - FRACUNIT) >> FRACBITS) - 8);
		if (!(light.flags & FOF_NOSHADE))
		{
			piece->extracolormap = *light.extra_colormap;
			const bool fullbright = piece->drawflags & VSF_FULLBRIGHT;
			// Full-bright pieces keep their colormap unless the band's coloured light is flagged
			// to fade them too.
			if (!fullbright || (piece->extracolormap && (piece->extracolormap->flags & CMF_FADEFULLBRIGHTSPRITES)))
				piece->colormap = LightRow(*light.lightlevel >>
					LIGHTSEGSHIFT)[R_SpriteLightIndex(piece->xscale, piece->drawflags & VSF_SEMIBRIGHT)];
		}
		vis = piece;
	}
}

// ---------------------------------------------------------------- drop shadows

namespace
{
constexpr int32_t SHADOWALPHA = 90; // a 3D floor at least this opaque catches shadows
constexpr int32_t FLATSHADOW = 4;   // ground farther than this per unit of depth: too flat to show

// FixedDiv that saturates instead of overflowing.
fixed16_t SaturatingDiv(fixed16_t a, fixed16_t b)
{
	if ((std::abs(a) >> 14) >= std::abs(b))
		return (a ^ b) < 0 ? INT32_MIN : INT32_MAX;
	return FixedDiv2(a, b);
}

fixed16_t Saturate(int64_t v)
{
	return static_cast<fixed16_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

mobjdrawstate_t DrawState(const mobj_t *thing)
{
	mobjdrawstate_t st;
	// Without interpolation, or while paused, the fraction is 1.0.
	R_InterpolateMobjState(thing, R_UsingFrameInterpolation() && !paused ? rendertimefrac : FRACUNIT, &st);
	return st;
}

// The best ground candidate so far: the highest below the object's middle
// (the lowest above it when flipped).
struct ShadowGround
{
	bool flip;
	fixed16_t mid;
	fixed16_t best;
	pslope_t *slope = nullptr;

	void Consider(fixed16_t z, pslope_t *zslope)
	{
		// The comparisons are strict: ground exactly at the middle does not count, and of two
		// equal heights the first keeps its slope. best therefore has to start at the far extreme.
		if (flip ? (z > mid && z < best) : (z < mid && z > best))
		{
			best = z;
			slope = zslope;
		}
	}
};

bool CatchesShadows(const ffloor_t *rover)
{
	// Swimmable floors catch shadows at any alpha; others need 90 or more.
	return (rover->fofflags & FOF_EXISTS) && (rover->fofflags & FOF_RENDERPLANES) &&
		(rover->alpha >= SHADOWALPHA || (rover->fofflags & FOF_SWIMMABLE));
}

void ConsiderSector(ShadowGround &ground, const sector_t *s, fixed16_t x, fixed16_t y)
{
	// A valid height sector replaces the sector's own plane and is treated as flat.
	if (s->heightsec >= 0 && static_cast<std::size_t>(s->heightsec) < numsectors)
	{
		const sector_t &h = sectors[s->heightsec];
		ground.Consider(ground.flip ? h.ceilingheight : h.floorheight, nullptr);
	}
	else if (ground.flip)
		ground.Consider(P_GetSectorCeilingZAt(s, x, y), s->c_slope);
	else
		ground.Consider(P_GetSectorFloorZAt(s, x, y), s->f_slope);
	for (const ffloor_t *rover = s->ffloors; rover; rover = rover->next)
	{
		if (!CatchesShadows(rover))
			continue;
		if (ground.flip)
			ground.Consider(P_GetFFloorBottomZAt(rover, x, y), *rover->b_slope);
		else
			ground.Consider(P_GetFFloorTopZAt(rover, x, y), *rover->t_slope);
	}
}

} // namespace

spritefx_hooks_t spritefx_hooks;

bool R_CustomShadowZ(const mobj_t *thing, fixed16_t *z, pslope_t **slope)
{
	// With no hook installed this is false, and a fake shadow goes through the ordinary ground
	// search.
	return thing->type == MT_SHADOW && spritefx_hooks.fake_shadow_z && spritefx_hooks.fake_shadow_z(thing, z, slope);
}

fixed16_t R_GetShadowZ(const mobj_t *thing, pslope_t **slope)
{
	const bool flip = thing->eflags & MFE_VERTICALFLIP;
	pslope_t *custom = nullptr;
	if (fixed16_t z = 0; R_CustomShadowZ(thing, &z, &custom))
	{
		if (slope)
			*slope = custom;
		return z;
	}
	const mobjdrawstate_t st = DrawState(thing);
	const subsector_t *subsector = st.subsector ? st.subsector : thing->subsector;
	sector_t *own = subsector->sector;
	const fixed16_t floor = P_MobjFloorZ(thing, own, nullptr, st.x, st.y, nullptr, false, false);
	const fixed16_t ceiling = P_MobjCeilingZ(thing, own, nullptr, st.x, st.y, nullptr, false, false);
	// Measuring from the middle lets ground slightly above the feet count, while a ledge above the
	// middle does not.
	ShadowGround ground{flip, Saturate(static_cast<int64_t>(st.z) + thing->height / 2), flip ? INT32_MAX : INT32_MIN};
	// Goes through every touched sector, so an object hanging over an edge can still find the
	// higher ground beside it.
	for (const msecnode_t *node = thing->touching_sectorlist; node; node = node->m_sectorlist_next)
		ConsiderSector(ground, node->m_sector, st.x, st.y);
	// Leeway for sloped ground, which differs in height across the object: a zdelta of 0.5 and a
	// radius of 16 allow 0.5 * 24 = 12 units.
	const int64_t tolerance = ground.slope ? FixedMul(std::abs(ground.slope->zdelta), thing->radius * 3 / 2) : 0;
	// Also catches the case of no candidate at all, where best still holds its extreme. tolerance
	// is 64-bit, so adding it to that extreme cannot overflow.
	const bool underfloor = flip ? ceiling < ground.best - tolerance : ground.best + tolerance < floor;
	if (underfloor)
	{
		// The slope belongs to the rejected ground, so it is cleared together with the height.
		ground.best = flip ? ceiling : floor;
		ground.slope = nullptr;
	}
	if (slope)
		*slope = ground.slope;
	return ground.best;
}

void R_SkewShadowSprite(const mobj_t *thing, const pslope_t *slope, fixed16_t groundz, int32_t spriteheight,
	fixed16_t *yscale, fixed16_t *sheartan)
{
	// Flat ground leaves both outputs as the caller set them, and the height check protects the
	// division below.
	if (!slope || spriteheight <= 0)
		return;
	const mobjdrawstate_t st = DrawState(thing);
	const binangle_t a = R_PointToAngle(st.x, st.y) - slope->xydirection;
	// The first factor is the world size of one picture row: radius 16 and 32 rows give 1.0. The
	// cosine takes the part of the tilt along the line of sight, and the sine further down takes
	// the sideways part for the shear.
	fixed16_t d = FixedMul((2 * thing->radius) / spriteheight,
		FixedMul(finecosine[a >> ANGLETOFINESHIFT], slope->zdelta));
	if (!(viewz < groundz))
		d = -d;
	*yscale = std::abs(*yscale + d);
	*sheartan = FixedMul(finesine[a >> ANGLETOFINESHIFT], slope->zdelta);
}

void R_ProjectDropShadow(const mobj_t *thing, vissprite_t *vis, fixed16_t scale, fixed16_t tx, fixed16_t tz)
{
	if (tz <= 0)
		return;
	pslope_t *slope = nullptr;
	const fixed16_t groundz = R_GetShadowZ(thing, &slope);
	const int64_t height = std::abs(static_cast<int64_t>(groundz) - viewz);
	// The division drops fractions, so a ratio of 4.9 still passes and 5 does not.
	if (height / tz > FLATSHADOW)
		return;
	const uint8_t *blendmap = R_GetBlendTable(thing->whiteshadow ? AST_ADD : AST_SUBTRACT, 0);
	if (!blendmap || W_CheckNumForName("DSHADOW") == LUMPERROR)
		return;
	patch_t *patch = W_CachePatchName("DSHADOW", ZT_SPRITE);
	if (!patch || patch->width <= 0 || patch->height <= 0)
		return;
	const int32_t pw = patch->width, ph = patch->height;
	const int32_t view = viewssnum & 3;
	const fixed16_t xscale = SaturatingDiv(projection[view], tz);
	const fixed16_t yscale = SaturatingDiv(projectiony[view], tz);

	fixed16_t sx = FixedMul(2 * thing->radius, scale);
	// The shadow flattens as the view gets lower: a diameter of 32 seen from 32 units up at depth
	// 128 is 32 * 0.25 = 8 units tall. It never gets taller than wide, and dividing by ph gives
	// the size of one row.
	fixed16_t sy = std::min(FixedMul(sx, SaturatingDiv(static_cast<fixed16_t>(height), tz)), sx) / ph;
	sx /= pw;
	fixed16_t sheartan = 0;
	if (slope)
		R_SkewShadowSprite(thing, slope, groundz, ph, &sy, &sheartan);

	const fixed16_t left = Saturate(static_cast<int64_t>(tx) - static_cast<int64_t>(pw) * sx / 2);
	const int32_t startx = Saturate(static_cast<int64_t>(centerxfrac) + FixedMul(left, xscale)) >> FRACBITS;
	if (startx >= viewwidth)
		return;
	const int64_t e = static_cast<int64_t>(centerxfrac) +
		FixedMul(Saturate(static_cast<int64_t>(left) + static_cast<int64_t>(pw) * sx), xscale);
	if (e < FRACUNIT)
		return;
	// e is the column after the shadow; subtracting 1 makes endx the last column drawn.
	const int32_t endx = static_cast<int32_t>(std::min<int64_t>(e, INT32_MAX) >> FRACBITS) - 1;
	// The second test drops shadows less than about one unit tall in all.
	if (endx <= startx || sy < FRACUNIT / ph)
		return;

	const mobjdrawstate_t st = DrawState(thing);
	// A record is taken only after all the early returns, so a rejected shadow uses none.
	vissprite_t *shadow = R_NewVisSprite();
	shadow->patch = patch;
	shadow->brightmap = nullptr;
	shadow->heightsector = vis->heightsector;
	shadow->sortscale = vis->sortscale;
	shadow->sector = vis->sector;
	shadow->dispoffset = vis->dispoffset - 5;
	shadow->thingflags = 0;
	shadow->worldx = st.x;
	shadow->worldy = st.y;
	// Centres the picture on the ground height, half above and half below.
	shadow->picturetop = Saturate(static_cast<int64_t>(groundz) + static_cast<int64_t>(ph) * sy / 2);
	shadow->picturebottom = Saturate(static_cast<int64_t>(shadow->picturetop) - static_cast<int64_t>(ph) * sy);
	fixed16_t toprelz = FixedMul(thing->scale, SaturatingDiv(shadow->picturetop - viewz, sy));
	if (thing->skin && thing->skin->highresscale != FRACUNIT)
		toprelz = FixedMul(toprelz, thing->skin->highresscale);
	shadow->toprelz = toprelz;
	shadow->scalestep = 0;
	shadow->sheartan = sheartan;
	shadow->thing = const_cast<mobj_t *>(thing);
	// The portal window may cut columns off, so the unclipped startx stays in use for the texture
	// and shear values below.
	shadow->startx = std::max(startx, portalclipstart);
	shadow->endx = std::min(endx, portalclipend - 1);
	shadow->xscale = FixedMul(xscale, sx);
	shadow->yscale = FixedMul(yscale, sy);
	shadow->thingscale = thing->scale;
	shadow->screentop = static_cast<int16_t>(std::clamp<int64_t>(
		Saturate(static_cast<int64_t>(centeryfrac) - FixedMul(shadow->picturetop - viewz, yscale)) >> FRACBITS,
		INT16_MIN, INT16_MAX));
	shadow->screenbottom = static_cast<int16_t>(std::clamp<int64_t>(
		Saturate(static_cast<int64_t>(centeryfrac) - FixedMul(shadow->picturebottom - viewz, yscale)) >> FRACBITS,
		INT16_MIN, INT16_MAX));
	shadow->drawflags = VSF_SHADOW | VSF_SCALED;
	shadow->columnstep = (pw << FRACBITS) / (endx - startx + 1);
	// Skips the picture columns that were clipped: startx 10, a clip start of 14 and a step of 2.0
	// begin at column 8.0.
	shadow->firstcolumn = shadow->startx > startx ? shadow->columnstep * (shadow->startx - startx) : 0;
	// Counted from the middle column, so the shear tilts the shadow about its centre: columns 10
	// to 41 have their middle at 25 and start at -15.
	shadow->shearoffset = shadow->startx - (startx + (endx - startx) / 2);
	if (thing->renderflags & RF_NOCOLORMAPS)
		shadow->extracolormap = nullptr;
	else
		shadow->extracolormap =
			R_SpriteLight({thing, thing, st.x, st.y, shadow->picturetop, false, 0, xscale}).extracolormap;
	shadow->blendmap = blendmap;
	// The shadow uses the first light table whatever the sector's brightness; the row from
	// R_SpriteLight is not used.
	shadow->colormap = colormaps;
	shadow->shadowcolor = thing->shadowcolor;
}
