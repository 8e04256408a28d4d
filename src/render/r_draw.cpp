#include "render/r_draw.h"

#include <strings.h>

#include <algorithm>
#include <iterator>

#include <cstdio>
#include <cstdlib>

#include "objects/info.h"
#include "world/r_defs.h"

bool skincolor_modified[MAXSKINCOLORS];

void R_ResetSkincolorMarks()
{
	std::fill(std::begin(skincolor_modified), std::end(skincolor_modified), false);
}

namespace
{
uint16_t FindColorByName(const char *name)
{
	for (int32_t color = 1; color < numskincolors; color++)
		if (!strcasecmp(skincolors[color].name, name))
			return static_cast<uint16_t>(color);
	return 0;
}
} // namespace

uint16_t R_GetColorByName(const char *name)
{
	const auto number = static_cast<uint16_t>(std::strtoll(name, nullptr, 10));
	if (number > 0 && number < numskincolors)
		return number;
	return FindColorByName(name);
}

uint16_t R_GetSuperColorByName(const char *name)
{
	char supername[SKINCOLOR_NAME_LENGTH + 1];
	std::snprintf(supername, sizeof supername, "Super %s 1", name);
	return FindColorByName(supername);
}

uint8_t NearestPaletteColor(int32_t r, int32_t g, int32_t b, const RGBA_t *palette)
{
	if (!palette)
		palette = pMasterPalette;
	int32_t best = 262144;
	uint8_t index = 0;
	for (int32_t i = 0; i < 256; i++)
	{
		const int32_t dr = r - palette[i].red;
		const int32_t dg = g - palette[i].green;
		const int32_t db = b - palette[i].blue;
		const int32_t distance = dr * dr + dg * dg + db * db;
		if (distance < best)
		{
			best = distance;
			index = static_cast<uint8_t>(i);
			if (distance == 0)
				break;
		}
	}
	return index;
}

namespace
{

constexpr int32_t AST_COPY = 0;
constexpr int32_t AST_TRANSLUCENT = 1;

uint8_t Channel(uint32_t colour, int shift)
{
	return static_cast<uint8_t>(colour >> shift);
}

uint32_t Opaque(int32_t r, int32_t g, int32_t b)
{
	auto clamp = [](int32_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
	return clamp(r) | clamp(g) << 8 | clamp(b) << 16 | 0xFF000000u;
}

uint32_t ToColour(const RGBA_t &entry)
{
	return entry.red | entry.green << 8 | entry.blue << 16 | static_cast<uint32_t>(entry.alpha) << 24;
}

} // namespace

uint32_t ASTBlendPixel(uint32_t background, uint32_t foreground, int32_t style, uint8_t alpha)
{
	const int32_t br = Channel(background, 0), bg = Channel(background, 8), bb = Channel(background, 16);
	const int32_t fr = Channel(foreground, 0), fg = Channel(foreground, 8), fb = Channel(foreground, 16);
	switch (style)
	{
	case AST_TRANSLUCENT:
	{
		int32_t a = static_cast<int16_t>(Channel(foreground, 24) + alpha - 255);
		if (a <= 0)
			return background;
		a = a > 255 ? 255 : a;
		if (Channel(background, 24) == 0)
			return a == 255 ? foreground : 0;
		return Opaque((fr * a + br * (255 - a)) / 255, (fg * a + bg * (255 - a)) / 255,
			(fb * a + bb * (255 - a)) / 255);
	}
	case AST_COPY: return foreground | 0xFF000000u;
	case AST_ADD:
	case AST_SUBTRACT:
	case AST_REVERSESUBTRACT:
	{
		const float f = alpha / 255.0f;
		auto mix = [&](int32_t b, int32_t fc) {
			const float scaled = fc * f;
			if (style == AST_ADD)
				return static_cast<int32_t>(b + scaled);
			if (style == AST_SUBTRACT)
				return static_cast<int32_t>(b - scaled);
			return static_cast<int32_t>(scaled - b);
		};
		return Opaque(mix(br, fr), mix(bg, fg), mix(bb, fb));
	}
	case AST_MODULATE:
		return Opaque(static_cast<int32_t>(br * (fr / 256.0f)), static_cast<int32_t>(bg * (fg / 256.0f)),
			static_cast<int32_t>(bb * (fb / 256.0f)));
	default: return 0xFF000000u;
	}
}

uint8_t ASTBlendPaletteIndexes(uint8_t background, uint8_t foreground, int32_t style, uint8_t alpha)
{
	if (style == AST_COPY)
		return foreground;
	if (style == AST_TRANSLUCENT)
	{
		if (alpha > 231)
			return foreground;
		if (alpha < 23 || background == 0xFF)
			return alpha < 23 ? background : 0xFF;
		// Stand-in: until the translucency tables exist, blend the two colours
		// and take the nearest palette entry.
	}
	const uint32_t blended = ASTBlendPixel(ToColour(pMasterPalette[background]), ToColour(pMasterPalette[foreground]),
		style, alpha);
	return NearestPaletteColor(Channel(blended, 0), Channel(blended, 8), Channel(blended, 16), pMasterPalette);
}
