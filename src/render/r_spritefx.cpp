#include "render/r_spritefx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/g_game.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "render/r_things.h"
#include "resources/r_skins.h"
#include "screen/screen.h"
#include "world/p_mapheader.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/p_specials.h"
#include "world/r_defs.h"

namespace
{
constexpr int32_t LIGHTSEGSHIFT = 3;

uint8_t *const *LightRow(int32_t lightnum)
{
	return scalelight[std::clamp(lightnum, 0, LIGHTLEVELS - 1)];
}

// value / 8 (or / 4) rounded to the nearest whole level, halves upward.
int32_t RoundedLevels(fixed16_t value, int32_t divisor)
{
	return static_cast<int32_t>(std::floor(static_cast<double>(value) / 65536.0 / divisor + 0.5));
}

fixed16_t LightHeight(const lightlist_t &light, fixed16_t x, fixed16_t y)
{
	return P_GetZAt(light.slope, x, y, light.height);
}
} // namespace

fixed16_t R_SpriteLightFix()
{
	return static_cast<fixed16_t>(static_cast<int64_t>(fovtan[viewssnum & 3]) * 640 / std::max(vid.width, 1));
}

int32_t R_SpriteLightIndex(fixed16_t scale, bool semibright)
{
	int32_t index = std::clamp(FixedMul(scale, R_SpriteLightFix()) >> 12, 0, MAXLIGHTSCALE - 1);
	return semibright ? index / 2 + 24 : index;
}

// Stand-in: the power-up pickup flash and the whip charge blink read player
// timers that the power-up and whip code do not keep yet.
int32_t R_ThingLightLevel(const mobj_t *thing)
{
	int32_t level = thing->lightlevel;
	const player_t *player = thing->player;
	if (!player)
		return level;
	if (player->pflags & PF_CASTSHADOW)
		level -= 255;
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
	const fixed16_t f = (dot + FRACUNIT) / 2;
	const uint32_t half = static_cast<uint32_t>(std::abs(AngleDeltaSigned(angle, light))) >> 20;
	const fixed16_t g = FRACUNIT - finesine[half & FINEMASK];
	return FixedMul(FixedMul(f, g), contrast << 17) - (contrast << 16);
}

spritelight_t R_SpriteLight(const spritelightquery_t &q)
{
	sector_t *sector = q.drawn->subsector->sector;
	if (q.listed->renderflags & RF_ABSOLUTELIGHTLEVEL)
		return {scalelight[(R_ThingLightLevel(q.listed) >> LIGHTSEGSHIFT) & (LIGHTLEVELS - 1)], sector->colormap};
	int32_t level = sector->lightlevel;
	customcolormap_t *colormap = sector->colormap;
	if (sector->numlights > 0)
	{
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
		const binangle_t facing = q.paper ? q.listed->angle + (q.ang & ANGLE_180) + ANGLE_90 : R_PointToAngle(q.x, q.y);
		fixed16_t e = R_GetSpriteDirectionalLighting(facing);
		if (r_splitscreen >= 2)
			e *= 2;
		e = FixedMul(e, (std::clamp(lightnum, 0, 31) << FRACBITS) / 31);
		if (q.paper)
			lightnum += RoundedLevels(e, 8);
		else
		{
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
	for (int32_t i = 1; i < sector->numlights; i++)
	{
		const lightlist_t &light = sector->lightlist[i];
		if (!(light.flags & FOF_CUTSPRITES))
			continue;
		const fixed16_t h = LightHeight(light, vis->worldx, vis->worldy);
		if (h >= vis->picturetop)
			continue;
		if (h <= vis->picturebottom)
			return;
		const fixed16_t row = centeryfrac - FixedMul(h - viewz, vis->sortscale);
		if (row < 0)
			continue;
		if ((row >> FRACBITS) > viewheight)
			return;
		vissprite_t *piece = R_NewVisSprite();
		*piece = *vis;
		vis->drawflags |= VSF_CUTBOTTOM;
		vis->picturebottom = h;
		vis->screenbottom = static_cast<int16_t>(row >> FRACBITS);
		piece->drawflags |= VSF_CUTTOP;
		piece->picturetop = h;
		piece->screentop = static_cast<int16_t>(((row - FRACUNIT) >> FRACBITS) - 8);
		if (!(light.flags & FOF_NOSHADE))
		{
			piece->extracolormap = *light.extra_colormap;
			const bool fullbright = piece->drawflags & VSF_FULLBRIGHT;
			if (!fullbright || (piece->extracolormap && (piece->extracolormap->flags & CMF_FADEFULLBRIGHTSPRITES)))
				piece->colormap = LightRow(*light.lightlevel >>
					LIGHTSEGSHIFT)[R_SpriteLightIndex(piece->xscale, piece->drawflags & VSF_SEMIBRIGHT)];
		}
		vis = piece;
	}
}
