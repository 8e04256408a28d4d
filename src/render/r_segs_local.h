// What the wall column loop and the masked wall drawing share inside the
// wall-segment module.
#pragma once

#include <algorithm>
#include <cstdint>

#include "math/m_fixed.h"
#include "render/r_data.h"
#include "render/r_main.h"
#include "screen/screen.h"

namespace yrvo::segs
{

// A light-table row moved into a coloured light's own table, when it has one.
inline const uint8_t *InColormap(const uint8_t *row, const customcolormap_t *colormap)
{
	if (!colormap || !colormap->lighttable || !colormaps)
		return row;
	return colormap->lighttable + (row - colormaps);
}

// The view's light resolution: light index = FixedMul(scale, fix) >> 12.
inline fixed16_t LightScaleFix()
{
	return static_cast<fixed16_t>(static_cast<int64_t>(fovtan[viewssnum & 3]) * 640 / std::max(vid.width, 1));
}

// The light table index (0-47) of a wall column at a scale; out of range gives 47.
inline int32_t WallLightIndex(fixed16_t scale, fixed16_t fix)
{
	const int32_t index = FixedMul(scale, fix) >> 12;
	return index < 0 || index >= MAXLIGHTSCALE ? MAXLIGHTSCALE - 1 : index;
}

} // namespace yrvo::segs
