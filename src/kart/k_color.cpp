/*
 * Builds 256-byte maps from palette index to palette index and answers which skin colours may be
 * used. K_GenerateZudaColormap picks a builder from the skin number or translation code, and the
 * order of its tests decides which one wins. The luminance and hue builders read the shown palette
 * through K_ShownPaletteHook, so a map fits the palette shown when it was built. The skin range
 * builder copies ramp entries without looking at the palette.
 */
#include "kart/k_color.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "game/g_demo.h"
#include "game/m_cond.h"
#include "info/info_followers.h"
#include "kart/k_follower.h"
#include "resources/r_skins.h"

// Called without a null test, so it must hold a function at all times; this default makes
// ShownColour answer black.
const uint8_t *(*K_ShownPaletteHook)() = [] { return static_cast<const uint8_t *>(nullptr); };

namespace
{

// The first colour of the rainbow cycle and its length.
constexpr uint16_t kRainbowFirst = 17;
// Colours 17 to 100, as time % 84 is added to the first.
constexpr uint32_t kRainbowLength = 84;
// The three intermission ramps.
constexpr uint16_t kIntermissionRamps[3] = {167, 168, 169};
// The palette index whose 16 entries a TC_DEFAULT map recolours.
constexpr int32_t kDefaultStart = 96;

struct Rgb
{
	int32_t r, g, b;
};

// Entry i of the shown palette; black while none is loaded.
Rgb ShownColour(int32_t i)
{
	const uint8_t *palette = K_ShownPaletteHook();
	if (!palette)
		return {0, 0, 0};
	const uint8_t *entry = palette + static_cast<std::size_t>(i) * 4;
	return {entry[0], entry[1], entry[2]};
}

uint8_t Luminance(int32_t i)
{
	const Rgb c = ShownColour(i);
	return K_ColorRelativeLuminance(static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b));
}

void Identity(uint8_t *map)
{
	std::iota(map, map + 256, uint8_t{0});
}

// 0..5 from the largest channel and the integer quotients of the other two.
int32_t Hue(const Rgb &c)
{
	const int32_t high = std::max({c.r, c.g, c.b}), low = std::min({c.r, c.g, c.b});
	// Greys leave here, which also keeps d from being zero in the divisions below.
	if (high == low)
		return 0;
	const int32_t d = high - low;
	if (high == c.r)
	{
		// The quotient is -1, 0 or 1: (200, 0, 200) gives -200 / 200 = -1 and wraps to 5, while
		// (200, 0, 100) truncates to 0.
		const int32_t h = (c.g - c.b) / d;
		return h < 0 ? h + 6 : h;
	}
	if (high == c.g)
		return (c.b - c.r) / d + 2;
	return (c.r - c.g) / d + 4;
}

void IntermissionColormap(uint8_t *map)
{
	for (int32_t i = 0; i < 256; i++)
	{
		// Whole hues: 4 takes the third ramp, 3 the second, the rest the first.
		const int32_t hue = Hue(ShownColour(i));
		// With truncated quotients, 4 means blue alone is the largest channel and 3 means green
		// and blue tie above red.
		const uint16_t ramp = hue == 4 ? kIntermissionRamps[2]
			: hue == 3                 ? kIntermissionRamps[1]
									   : kIntermissionRamps[0];
		// The index stays within the 16 ramp entries: luminance 255 takes entry 0, luminance 0
		// takes 255 / 17 = 15.
		map[i] = skincolors[ramp].ramp[(255 - Luminance(i)) / 17];
	}
}

void SkinColormap(uint8_t *map, int32_t start, uint16_t colour)
{
	// Entries outside the 16 written below must map to themselves.
	Identity(map);
	for (int32_t k = 0; k < 16; k++)
		map[start + k] = skincolors[colour].ramp[k];
}

// The first palette index a skin's colour range takes: a range past 240
// would leave the map, so it counts as 240.
int32_t RangeStart(int32_t skin)
{
	if (skin == TC_DEFAULT || skin == TC_DASHMODE || skin < 0 || skin >= MAXSKINS)
		return kDefaultStart;
	return std::min<int32_t>(skins[skin].starttranscolor, 240);
}

} // namespace

uint8_t K_ColorRelativeLuminance(uint8_t r, uint8_t g, uint8_t b)
{
	const double linear = 0.2126 * std::pow(r / 255.0, 2.2) + 0.7152 * std::pow(g / 255.0, 2.2) +
		0.0722 * std::pow(b / 255.0, 2.2);
	return static_cast<uint8_t>(std::clamp(255.0 * std::pow(linear, 1 / 2.2), 0.0, 255.0));
}

uint8_t K_HitlagColorValue(uint32_t colour)
{
	const int32_t luminance = K_ColorRelativeLuminance(static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
		static_cast<uint8_t>(colour >> 16));
	// Luminance up to 63 gives 255 and from 191 on gives 0; 128 gives 2 * 127 - 128 = 126.
	return static_cast<uint8_t>(std::clamp(2 * (255 - luminance) - 128, 0, 255));
}

void K_HitlagColormap(uint8_t *map)
{
	for (int32_t i = 0; i < 256; i++)
	{
		const Rgb c = ShownColour(i);
		const uint32_t rgba = static_cast<uint32_t>(c.r) | static_cast<uint32_t>(c.g) << 8 |
			static_cast<uint32_t>(c.b) << 16;
		// Dividing by 8 keeps the result in 0 to 31: a value of 126 gives 129 / 8 = 16.
		map[i] = static_cast<uint8_t>((255 - K_HitlagColorValue(rgba)) / 8);
	}
}

void K_RainbowColormap(uint8_t *map, uint16_t colour)
{
	const uint8_t *ramp = skincolors[colour].ramp;
	int32_t rampLuminance[16];
	for (int32_t k = 0; k < 16; k++)
		rampLuminance[k] = Luminance(ramp[k]);
	for (int32_t i = 0; i < 256; i++)
	{
		if (i == 0 || i == 31)
		{
			map[i] = static_cast<uint8_t>(i);
			continue;
		}
		const int32_t luminance = Luminance(i);
		int32_t best = 0;
		// The strict comparison leaves a tie with the lower ramp entry.
		for (int32_t k = 1; k < 16; k++)
			if (std::abs(luminance - rampLuminance[k]) < std::abs(luminance - rampLuminance[best]))
				best = k;
		map[i] = ramp[best];
	}
}

void K_GenerateZudaColormap(uint8_t *map, int32_t skin, uint16_t colour)
{
	if (colour >= MAXSKINCOLORS)
		return Identity(map);
	if (skin == TC_HITLAG)
		return K_HitlagColormap(map);
	if (skin == TC_INTERMISSION)
		return IntermissionColormap(map);
	// Colour 0 ends here for the codes not yet handled, TC_RAINBOW included, so it leaves skin
	// sprites unchanged.
	if (colour == 0 || skin == TC_BOSS || skin == TC_METALVELKO || skin == TC_ALLWHITE || skin == TC_BLINK)
	{
		if (skin == TC_ALLWHITE)
			std::fill(map, map + 256, uint8_t{0});
		else if (skin == TC_BLINK)
			std::fill(map, map + 256, skincolors[colour].ramp[3]);
		else
			Identity(map);
		if (skin == TC_METALVELKO)
			map[143] = 0;
		else if (skin == TC_BOSS)
			map[31] = 0;
		return;
	}
	if (skin == TC_RAINBOW)
		return K_RainbowColormap(map, colour);
	SkinColormap(map, RangeStart(skin), colour);
}

uint16_t K_RainbowColor(uint32_t time)
{
	return static_cast<uint16_t>(kRainbowFirst + time % kRainbowLength);
}

bool K_ColorUsable(uint16_t colour, bool follower, bool checkunlock)
{
	// These two markers are no table entries, so they are answered before the colour is used as an
	// index.
	if (colour == FOLLOWERCOLOR_OPPOSITE || colour == FOLLOWERCOLOR_MATCH)
		return follower;
	if (colour >= MAXSKINCOLORS || !skincolors[colour].accessible)
		return false;
	if (!checkunlock || demo.playback)
		return true;
	for (uint16_t i = 0; i < MAXUNLOCKABLES; i++)
	{
		if (unlockables[i].type != SECRET_COLOR || M_UnlockableColorNum(&unlockables[i]) != colour)
			continue;
		// The first unlockable that names the colour decides; without loaded game data it counts
		// as locked.
		return gamedata && gamedata->unlocked[i];
	}
	return true;
}
