// Binary angles, the fine trigonometric tables and angle conversions.
// An angle is an unsigned 32-bit fraction of a full turn, so angle sums wrap
// for free; the tables are constant data built into the program.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

typedef uint32_t binangle_t;

inline constexpr int FINEANGLES = 8192;
inline constexpr int FINEMASK = FINEANGLES - 1;
inline constexpr int ANGLETOFINESHIFT = 19;
inline constexpr int SLOPERANGE = 2048;

inline constexpr binangle_t ANG1 = 11930465;
inline constexpr binangle_t ANG2 = 23860929;
inline constexpr binangle_t ANG10 = 119304647;
inline constexpr binangle_t ANG15 = 178956971;
inline constexpr binangle_t ANG20 = 238609294;
inline constexpr binangle_t ANG30 = 357913941;
inline constexpr binangle_t ANG60 = 715827883;
inline constexpr binangle_t ANG64h = 769514974;
inline constexpr binangle_t ANG105 = 1252698795;
inline constexpr binangle_t ANG210 = 2505397589u;
inline constexpr binangle_t ANG255 = 3042268501u;
inline constexpr binangle_t ANG340 = 4056358002u;
inline constexpr binangle_t ANG350 = 4175662649u;

inline constexpr binangle_t ANGLE_11hh = 0x08000000;
inline constexpr binangle_t ANGLE_22h = 0x10000000;
inline constexpr binangle_t ANGLE_45 = 0x20000000;
inline constexpr binangle_t ANGLE_67h = 0x30000000;
inline constexpr binangle_t ANGLE_90 = 0x40000000;
inline constexpr binangle_t ANGLE_112h = 0x50000000;
inline constexpr binangle_t ANGLE_135 = 0x60000000;
inline constexpr binangle_t ANGLE_157h = 0x70000000;
inline constexpr binangle_t ANGLE_180 = 0x80000000;
inline constexpr binangle_t ANGLE_202h = 0x90000000;
inline constexpr binangle_t ANGLE_225 = 0xA0000000;
inline constexpr binangle_t ANGLE_247h = 0xB0000000;
inline constexpr binangle_t ANGLE_270 = 0xC0000000;
inline constexpr binangle_t ANGLE_292h = 0xD0000000;
inline constexpr binangle_t ANGLE_315 = 0xE0000000;
inline constexpr binangle_t ANGLE_337h = 0xF0000000;
inline constexpr binangle_t ANGLE_MAX = 0xFFFFFFFF;

// Five quarter turns of sines, so the cosine is a quarter turn further on.
extern const fixed16_t finesine[5 * FINEANGLES / 4];
inline constexpr const fixed16_t *finecosine = &finesine[FINEANGLES / 4];
// Half a turn of tangents from -90 degrees: index ((a + ANGLE_90) >> 19) & 4095.
extern const fixed16_t finetangent[FINEANGLES / 2];
// atan(i / 2048) as a binary angle, 0 to ANGLE_45.
extern const binangle_t tantoangle[SLOPERANGE + 1];
// acos(x / 65536) for x from -65536 to 65535, indexed by x + 65536.
extern const binangle_t fineacon[2 * FRACUNIT];

constexpr binangle_t InvAngle(binangle_t a)
{
	return 0u - a;
}

// The tantoangle index of num/den; 2048 for a denominator below 512.
constexpr uint32_t SlopeDiv(uint32_t num, uint32_t den)
{
	if (den < 512)
		return SLOPERANGE;
	const uint32_t ans = (num << 3) / (den >> 8);
	return ans <= SLOPERANGE ? ans : SLOPERANGE;
}

// SlopeDiv without the 32-bit wrap of the shifted numerator.
constexpr uint64_t SlopeDivEx(uint32_t num, uint32_t den)
{
	if (den < 512)
		return SLOPERANGE;
	const uint64_t ans = (static_cast<uint64_t>(num) << 3) / (den >> 8);
	return ans <= SLOPERANGE ? ans : SLOPERANGE;
}

// Unsigned angular distance, at most half a turn.
constexpr binangle_t AngleDelta(binangle_t a, binangle_t b)
{
	const binangle_t d = a - b;
	return d <= ANGLE_180 ? d : 0u - d;
}

constexpr int32_t AngleDeltaSigned(binangle_t a, binangle_t b)
{
	return static_cast<int32_t>(a - b);
}

// Binary angle to fixed-point degrees, 0 to just under 360.0.
fixed16_t AngleFixed(binangle_t a);
// Fixed-point degrees of any sign and size to a binary angle.
binangle_t FixedAngle(fixed16_t fa);
// FixedAngle with the half turn at 180 degrees times factor (factor > 0) or
// divided by -factor (factor < 0).
binangle_t FixedAngleC(fixed16_t fa, fixed16_t factor);

float AngleToFloat(binangle_t a);
binangle_t FloatToAngle(float f);

// Arc cosine of a fraction from -1.0 to just under 1.0; 0 outside that range.
inline binangle_t FixedAcos(fixed16_t x)
{
	if (x < -FRACUNIT || x >= FRACUNIT)
		return 0;
	return fineacon[x + FRACUNIT];
}
