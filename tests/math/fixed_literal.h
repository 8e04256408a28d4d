// Fixed-point values written as decimals in the math tests: F(1.5) is 1.5 units.
#pragma once

#include "math/m_fixed.h"

inline constexpr fixed16_t F(double v)
{
	return static_cast<fixed16_t>(v * 65536.0);
}
