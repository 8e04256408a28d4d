// The gauges beside the lap sticker: rings with lives, the sphere meter, the
// speedometer in its four units and the accessibility icons.
#include <algorithm>
#include <string>

#include <fmt/format.h>

#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "hud/hu_stuff.h"
#include "hud/k_hud.h"
#include "hud/k_hud_elements.h"
#include "hud/k_hud_slots.h"
#include "hud/st_stuff.h"
#include "info/info.h"
#include "kart/k_color.h"
#include "kart/k_zuda.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "race/k_battle.h"
#include "resources/r_skins.h"
#include "resources/r_patch.h"
#include "resources/w_wad.h"
#include "screen/screen.h"
#include "screen/v_draw.h"
#include "screen/v_video.h"
#include "state/g_state.h"

namespace
{
constexpr uint16_t kCrimson = 23, kWhite = 1, kYellow = 40;
constexpr int32_t kSmallDigitsFont = 13;
// K_drawBlueSphereMeter indexes this with 0 to 16, so the table's length and the division there
// have to change together.
constexpr uint8_t kSphereColors[17] = {73, 64, 52, 54, 55, 35, 34, 33, 202, 180, 181, 182, 164, 165, 166, 153, 152};

// The last number the speedometer showed; it holds after the finish.
int32_t shownspeed = 0;

uint32_t GaugeFlags(bool right)
{
	return V_SPLITSCREEN | V_SLIDEIN | V_SNAPTOBOTTOM | V_HUDTRANS | (right ? V_SNAPTORIGHT : V_SNAPTOLEFT);
}

// Only the last decimal digit counts, so callers pass a whole number for its units and the number
// divided by ten for its tens. The result is null when the font is missing or doesn't cover the
// digit.
patch_t *SmallDigit(int32_t digit)
{
	const font_t *font = HU_Font(kSmallDigitsFont);
	digit %= 10;
	return font && digit >= font->start && digit - font->start < font->size ? font->font[digit - font->start] : nullptr;
}

// The result indexes faceprefix, so a skin number outside the loaded range falls back to skin 0.
int32_t SkinOf(const player_t &p)
{
	return p.skin >= 0 && p.skin < numskins ? p.skin : 0;
}

// The shown ring count: the rings while racing, the rings at the finish after.
int32_t ShownRings(const player_t &p)
{
	// Either count can be negative, which the counters draw as a debt with a separate minus
	// picture.
	return p.exiting ? std::clamp(p.hudrings, -128, 127) : p.rings;
}

struct RingColors
{
	// A null entry means that no recolouring is asked for.
	const uint8_t *ring, *digits;
};
RingColors RingCounterColors(const player_t &p, int32_t v)
{
	// Zero and debt blink, ring and digits together. Below warning level 2 the colour changes
	// every five tics between crimson and colour 0; from level 2 on it swaps crimson and white
	// every two tics.
	if (v <= 0)
	{
		uint16_t colour = 0;
		if (p.ringvisualwarning < 2)
			colour = (leveltime / 5) & 1 ? kCrimson : 0;
		else
			colour = (leveltime & 2) ? kCrimson : kWhite;
		const uint8_t *map = K_HudColormap(TC_RAINBOW, colour);
		return {map, map};
	}
	// From 20 rings up only the digits turn yellow; from 1 to 19 neither part is recoloured.
	return {nullptr, v >= 20 ? K_HudColormap(TC_RAINBOW, kYellow) : nullptr};
}

void DrawRingFrame(int32_t x, int32_t y, uint32_t flags, patch_t *const (&frames)[6], int32_t f,
	const uint8_t *colormap)
{
	// Eleven animation steps come from six pictures. Steps 0 to 5 use their own picture, and 6 to
	// 10 mirror pictures 4 to 0: step 7 draws picture 3 flipped. The clamp keeps both lookups
	// inside the array.
	f = std::clamp(f, 0, 10);
	if (f < 6)
		return K_HudPatch(x, y, flags, frames[f], colormap);
	patch_t *frame = frames[10 - f];
	// The mirrored picture is placed one width further right to make up for the flip. A missing
	// picture has no width to read, hence the null test.
	K_HudPatch(x + (frame ? frame->width : 0), y, flags | V_FLIP, frame, colormap);
}

void RingCounterLarge(const player_t &p, bool gametypeinfo)
{
	const uint32_t flags = GaugeFlags(false);
	const int32_t y = !gametypeinfo ? LAPS_Y + 9 : (gametyperules & GTR_CIRCUIT) ? LAPS_Y - 11 : LAPS_Y - 15;
	int32_t v = ShownRings(p);
	const RingColors colors = RingCounterColors(p, v);
	const bool lives = G_GametypeUsesLives();
	// The sticker is 33 wide for rings alone and 64 with the lives, plus 6 more once the lives
	// take two digits.
	yrvo::Draw::Chain(static_cast<float>(LAPS_X + 7), static_cast<float>(y + 1))
		.flags(flags)
		.width(lives ? (p.lives > 9 ? 70.0f : 64.0f) : 33.0f)
		.sticker(W_CachePatchName("K_STIKE2", ZT_HUDGFX), 24);
	DrawRingFrame(LAPS_X + 7, y - 5, flags, kp_ring, p.karthud[khud_ringframe], colors.ring);
	int32_t digits_x = LAPS_X + 26;
	// The sign is a picture of its own, so the number is made positive before it is formatted.
	// With -5 the minus goes at LAPS_X + 22 and "05" starts at LAPS_X + 29 instead of 26.
	if (v < 0)
	{
		K_HudPatch(LAPS_X + 22, y, flags, kp_ringdebtminus, colors.digits);
		v = -v, digits_x = LAPS_X + 29;
	}
	yrvo::Draw::Chain(static_cast<float>(digits_x), static_cast<float>(y - 4))
		.flags(flags)
		.font(yrvo::Draw::Font::kTimerSmall)
		.colormap(colors.digits)
		.text("{:02}", v);
	if (p.pflags & PF_RINGLOCK)
		K_HudPatch(LAPS_X - 5, y - 17, flags, kp_ringspblock[std::clamp(p.karthud[khud_ringspblock], 0, 15)]);
	if (lives)
	{
		const int32_t skin = SkinOf(p);
		K_HudPatch(LAPS_X + 46, y - 5, flags, faceprefix[skin][0], K_HudColormap(skin, p.dye));
		// This counter stops at 10, so 12 lives read as 10, and a negative count reads as 0. The
		// small counter has no such cap.
		yrvo::Draw::Chain(static_cast<float>(LAPS_X + 65), static_cast<float>(y - 4))
			.flags(flags)
			.font(yrvo::Draw::Font::kTimerSmall)
			.text("{}", p.lives > 0 ? std::min<int32_t>(p.lives, 10) : 0);
	}
}

void RingCounterSmall(const player_t &p, bool gametypeinfo)
{
	const bool right = K_HudViewOnRight();
	const uint32_t flags = GaugeFlags(right);
	const int32_t x = right ? LAPS2_X : LAPS_X;
	const int32_t y = (right ? LAPS2_Y : LAPS_Y) - (gametypeinfo ? 10 : 0);
	const bool lives = G_GametypeUsesLives();
	int32_t v = ShownRings(p);
	const RingColors colors = RingCounterColors(p, v);
	patch_t *sticker = kp_ringstickersplit[lives ? 0 : 1];
	// On the right side of the screen the sticker is mirrored, and its x moves by the picture's
	// width to allow for that.
	if (right && sticker)
		K_HudPatch(x - 2 + sticker->width - 3, y, flags | V_FLIP, sticker);
	else
		K_HudPatch(x - 2, y, flags, sticker);
	// Without lives the right-hand contents move 15 inwards; ring, digits and lock are all placed
	// from xx and so shift together.
	const int32_t xx = right && !lives ? x + 15 : x;
	DrawRingFrame(xx, y - 3, flags, kp_smallring, p.karthud[khud_ringframe], colors.ring);
	int32_t digits_x = xx + 11;
	if (v < 0)
	{
		K_HudPatch(xx + 11, y, flags, kp_ringdebtminussmall, colors.digits);
		v = -v, digits_x = xx + 15;
	}
	// SmallDigit keeps the last digit of what it gets: 17 gives 1 from 17 / 10 and 7 from 17
	// itself.
	K_HudPatch(digits_x, y, flags, SmallDigit(v / 10), colors.digits);
	K_HudPatch(digits_x + 4, y, flags, SmallDigit(v), colors.digits);
	if (p.pflags & PF_RINGLOCK)
		K_HudPatch(xx - 12, y - 13, flags, kp_ringspblocksmall[std::clamp(p.karthud[khud_ringspblock], 0, 15)]);
	if (lives)
	{
		const int32_t skin = SkinOf(p);
		K_HudPatch(xx + 21, y - 3, flags, faceprefix[skin][2], K_HudColormap(skin, p.dye));
		if (p.lives > 9)
		{
			K_HudPatch(xx + 34, y, flags, SmallDigit(p.lives / 10));
			K_HudPatch(xx + 38, y, flags, SmallDigit(p.lives));
		}
		else
			K_HudPatch(xx + 34, y, flags, SmallDigit(p.lives));
	}
}

// One sphere bar of width w, its three colour bands at rows y + rows.
void SphereBar(int32_t x, int32_t y, int32_t w, uint32_t flags, const uint8_t (&colours)[3], bool small)
{
	// V_DrawFill takes colour and flags in one number. The alpha and parameter bits are cleared
	// first so that they don't mix with the palette index or'ed in below.
	const int32_t f = static_cast<int32_t>(flags & ~(V_ALPHAMASK | V_PARAMMASK));
	// Callers pass the leftover part without testing it; it is 0 when the spheres are a multiple
	// of ten.
	if (w <= 0)
		return;
	if (small)
	{
		V_DrawFill(x, y + 5, w, 1, colours[0] | f);
		V_DrawFill(x, y + 6, w, 1, colours[1] | f);
		V_DrawFill(x, y + 7, w, 2, colours[2] | f);
		return;
	}
	// The order matters: the first fill covers rows 6 to 8, and the second then paints row 7 over
	// it. Row 8 keeps the first colour.
	V_DrawFill(x, y + 6, w, 3, colours[0] | f);
	V_DrawFill(x, y + 7, w, 1, colours[1] | f);
	V_DrawFill(x, y + 9, w, 3, colours[2] | f);
}

// The kick-start arrow's palette colours: outline rows, then segments 0-5
// (from the bottom) and the tip.
void KickstartArrow(int32_t x, int32_t y, uint32_t flags, uint8_t counter)
{
	// The flags go into the fills unmasked here, so the caller must leave out translucency bits
	// such as V_HUDTRANS.
	const int32_t f = static_cast<int32_t>(flags);
	const bool full = counter >= 35;
	// A full charge moves the whole arrow down one row.
	if (full)
		y++;
	const struct
	{
		int32_t dx, w, row;
	} outline[] = {{4, 2, -1}, {0, 10, 7}, {0, 10, 6}, {1, 8, 5}, {1, 8, 4}, {2, 6, 3}, {2, 6, 2}, {3, 4, 1},
		{3, 4, 0}};
	for (const auto &o : outline)
		V_DrawFill(x + o.dx, y + o.row, o.w, 1, 31 | f);
	const struct
	{
		int32_t dx, w, row, h;
	} segment[] = {{1, 8, 6, 1}, {2, 6, 4, 2}, {3, 4, 2, 2}, {4, 2, 1, 1}, {4, 2, 0, 1}};
	// Six segments by the counter; the tip stays unlit while charging.
	for (int32_t s = 0; s < 6; s++)
	{
		// Colour 23 is the unlit state. When full, a flash of colour 0 travels downwards with
		// leveltime: remainder 0 lights the tip and remainder 6 the bottom segment.
		int32_t colour = 23;
		if (full)
			colour = (leveltime % 7 == static_cast<uint32_t>(6 - s)) ? 0 : 3;
		else if (counter > 5 * s + 4)
		{
			// The newest lit segment gets colour 3 and older ones shift with the charge. At
			// counter 12, k is 5: segment 0 gets 17 - 0 - 10 = 7, segment 1 gets 3 and segment 2
			// stays at 23.
			const int32_t k = 7 - counter / 5;
			colour = counter <= 5 * s + 9 ? 3 : 17 - 2 * s - 2 * k;
		}
		// The table has five entries while s runs to 5, so this test also guards the index.
		if (s < 5)
			V_DrawFill(x + segment[s].dx, y + segment[s].row, segment[s].w, segment[s].h, colour | f);
	}
	const int32_t tip = full ? (leveltime % 7 == 0 ? 0 : 3) : 23;
	V_DrawFill(x + 4, y + 0, 2, 1, tip | f);
}

// Speedometer and accessibility icons both take their height from here, which keeps them on one
// line.
int32_t SpeedometerY(bool gametypeinfo)
{
	const int32_t y = LAPS_Y + (battleprisons ? 0 : 2);
	if (!gametypeinfo)
		return y - 7;
	return (gametyperules & GTR_CIRCUIT) ? y - 27 : y - 31;
}
} // namespace

void K_drawRingCounter(bool gametypeinfo)
{
	// r_splitscreen counts the extra views, so one or two views get the large counter.
	if (r_splitscreen < 2)
		RingCounterLarge(*stplyr, gametypeinfo);
	else
		RingCounterSmall(*stplyr, gametypeinfo);
}

void K_drawBlueSphereMeter(bool gametypeinfo)
{
	const player_t &p = *stplyr;
	const int32_t s = std::clamp<int32_t>(p.spheres, 0, 40);
	// Dividing by 41 keeps the index in the table: 40 spheres give 680 / 41 = 16, the last entry.
	const int32_t c = s * 17 / 41;
	// The bands use the entry for the count and the two before it. The max calls stop the index
	// from going below 0 for low counts.
	const uint8_t colours[3] = {kSphereColors[std::max(c, 1) - 1], kSphereColors[std::max(c, 2) - 2], kSphereColors[c]};
	// Each bar holds ten spheres: 27 gives two full bars and a third of width 7.
	const int32_t full = s / 10, part = s % 10;
	if (r_splitscreen < 2)
	{
		const uint32_t flags = GaugeFlags(false);
		int32_t y = LAPS_Y + (gametypeinfo ? -15 : 9);
		y += battleprisons ? (r_splitscreen == 0 ? -9 : -12) : (r_splitscreen == 0 ? -4 : -9);
		K_HudPatch(LAPS_X, y, flags, kp_spheresticker);
		int32_t x = LAPS_X + 25;
		for (int32_t i = 0; i < full; i++, x += 15)
			SphereBar(x, y, 10, flags, colours, false);
		SphereBar(x, y, part, flags, colours, false);
		return;
	}
	const bool right = K_HudViewOnRight();
	const uint32_t flags = GaugeFlags(right);
	int32_t y = (right ? LAPS2_Y : LAPS_Y) - (battleprisons ? 5 : 0) - (gametypeinfo ? 16 : 0);
	// Small bars are 5 wide for ten spheres, so the part is halved and rounded up; a single sphere
	// still shows one pixel.
	const int32_t partw = part ? (part + 1) / 2 : 0;
	if (!right)
	{
		K_HudPatch(LAPS_X - 2, y, flags, kp_splitspheresticker);
		int32_t x = LAPS_X + 13;
		for (int32_t i = 0; i < full; i++, x += 8)
			SphereBar(x, y, 5, flags, colours, true);
		SphereBar(x, y, partw, flags, colours, true);
		return;
	}
	patch_t *sticker = kp_splitspheresticker;
	const int32_t sx = LAPS2_X + (sticker ? sticker->width : 0) - 10;
	K_HudPatch(sx, y, flags | V_FLIP, sticker);
	int32_t x = sx - 18;
	for (int32_t i = 0; i < full; i++, x -= 8)
		SphereBar(x, y, 5, flags, colours, true);
	// On the right the bars fill leftwards, so the partial one is aligned to the right edge of its
	// cell: a width of 4 starts at x + 1.
	SphereBar(x + 5 - partw, y, partw, flags, colours, true);
}

int32_t K_SpeedometerValue(const player_t &p, int32_t unit)
{
	// The units below divide by this, so a zero map scale is replaced by FRACUNIT.
	const fixed16_t scale = mapobjectscale ? mapobjectscale : FRACUNIT;
	int64_t value = 0;
	switch (unit)
	{
	case 1:
		// The reading is a percentage of the top speed. The product is taken in 64 bits because a
		// fixed-point speed times 100 can overflow 32; a top speed of 0 leaves the value at 0.
		if (const fixed16_t top = K_GetZudaSpeed(&p, false, true))
			value = static_cast<int64_t>(p.speed) * 100 / top;
		break;
	case 2: value = FixedDiv(FixedMul(p.speed, 0x22C23), scale) / FRACUNIT; break;
	case 3: value = FixedDiv(FixedMul(p.speed, 0x15991), scale) / FRACUNIT; break;
	case 4: value = FixedDiv(p.speed, scale) / FRACUNIT; break;
	default: break;
	}
	// The speedometer has three digits, hence the limit of 999.
	return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 999));
}

void K_drawZudaSpeedometer(bool gametypeinfo)
{
	const player_t &p = *stplyr;
	// The clamp keeps unit - 1 inside the four label pictures whatever the console variable holds.
	const int32_t unit = std::clamp(cv_kartspeedometer.value, 1, 4);
	if (!p.exiting)
		shownspeed = K_SpeedometerValue(p, unit);
	const uint32_t flags = GaugeFlags(false);
	const int32_t y = SpeedometerY(gametypeinfo);
	yrvo::Draw::Chain(static_cast<float>(LAPS_X + 7), static_cast<float>(y + 1))
		.flags(flags)
		.width(42)
		.sticker(W_CachePatchName("K_STIKE2", ZT_HUDGFX), 24);
	// Leading zeros are drawn: 47 shows as 047.
	K_HudPatch(LAPS_X + 7, y, flags, kp_facenum[(shownspeed / 100) % 10]);
	K_HudPatch(LAPS_X + 13, y, flags, kp_facenum[(shownspeed / 10) % 10]);
	K_HudPatch(LAPS_X + 19, y, flags, kp_facenum[shownspeed % 10]);
	K_HudPatch(LAPS_X + 29, y, flags, kp_speedometerlabel[unit - 1]);
	K_drawZudaAccessibilityIcons(gametypeinfo, 56);
}

void K_drawZudaAccessibilityIcons(bool gametypeinfo, int32_t xoffset)
{
	const player_t &p = *stplyr;
	// The offset matters only with one or two views; the branch for smaller views replaces both
	// coordinates.
	int32_t x = LAPS_X + xoffset, y = SpeedometerY(gametypeinfo);
	bool left = false;
	uint32_t flags = V_SPLITSCREEN | V_SNAPTOBOTTOM | V_SLIDEIN;
	if (r_splitscreen >= 2)
	{
		y = LAPS_Y;
		// In views on the right the row grows leftwards: each icon is drawn to the left of x, and
		// x then decreases.
		left = K_HudViewOnRight();
		x = left ? 116 - LAPS_X : LAPS_X + 44;
		flags |= left ? V_SNAPTORIGHT : V_SNAPTOLEFT;
	}
	else
		flags |= V_SNAPTOLEFT;
	if (p.pflags & PF_KICKSTARTACCEL)
	{
		// The arrow is 10 wide and takes a step of 11. The hold is capped at 35, the count that
		// KickstartArrow treats as full.
		KickstartArrow(left ? x - 10 : x, y, flags, std::min<uint8_t>(p.kickstarthold, 35));
		x += left ? -11 : 11;
	}
	if (p.pflags & PF_AUTOROULETTE)
	{
		K_HudPatch(left ? x - 12 : x, y - 1, flags, kp_autoroulette);
		x += left ? -1 : 13;
	}
	if (p.pflags & PF_AUTORING)
		K_HudPatch(left ? x - 14 : x, y - 1, flags, kp_autoring);
}

void K_ResetSpeedometer()
{
	// Drawing updates the number only while the player hasn't finished, so without this reset an
	// old reading could still be shown.
	shownspeed = 0;
}
