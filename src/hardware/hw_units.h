// The legacy renderer works in float map units; the map and its slopes in
// fixed point. A float near the map's edge can round past the largest fixed
// value, so the way back is held at the ends of the range.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "math/m_fixed.h"

// Map units in fixed point: cut toward zero, held at the range's ends; NaN is 0.
inline fixed16_t HWR_UnitsToFixed(float units)
{
	const double value = static_cast<double>(units) * 65536.0;
	if (std::isnan(value))
		return 0;
	return static_cast<fixed16_t>(std::clamp(value, double{INT32_MIN}, double{INT32_MAX}));
}
