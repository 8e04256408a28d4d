#include "render/r_draw.h"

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
