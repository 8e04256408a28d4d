#include "render/r_draw.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

#include "objects/info.h"

bool skincolor_modified[MAXSKINCOLORS];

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
