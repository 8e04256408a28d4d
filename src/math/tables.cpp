#include "math/tables.h"

#include <cmath>

namespace
{

constexpr fixed16_t DEGREES_180 = 180 * FRACUNIT;
constexpr fixed16_t DEGREES_360 = 360 * FRACUNIT;

// Greedy decomposition of |fa| into halving steps of the half turn: each step
// value taken adds its step angle. The sum wraps for values of a turn or more.
binangle_t SumAngleSteps(fixed16_t magnitude, fixed16_t halfturn)
{
	binangle_t stepangle = ANGLE_180;
	fixed16_t stepvalue = halfturn;
	binangle_t sum = 0;
	while (magnitude != 0)
	{
		while (magnitude < stepvalue)
		{
			stepangle >>= 1;
			stepvalue /= 2;
		}
		sum += stepangle;
		magnitude -= stepvalue;
	}
	return sum;
}

// The answer for a value whose steps summed to exactly 0 modulo a turn.
binangle_t WholeTurnsAngle(fixed16_t quotient)
{
	const binangle_t turns = static_cast<binangle_t>(FixedMul(128, quotient));
	return turns <= 1024 ? turns : 0u - turns;
}

binangle_t NearTurnAngle(fixed16_t shortfall)
{
	const fixed16_t shifted = static_cast<fixed16_t>(static_cast<uint32_t>(shortfall) << FRACBITS);
	return 0u - static_cast<binangle_t>(FixedMul(shifted, 119));
}

} // namespace

fixed16_t AngleFixed(binangle_t a)
{
	fixed16_t sum = 0;
	for (int bit = 31; bit >= 8; bit--)
	{
		if (a & (1u << bit))
			sum += DEGREES_180 >> (31 - bit);
	}
	return sum;
}

binangle_t FixedAngle(fixed16_t fa)
{
	if (fa == 0 || fa == INT32_MIN)
		return 0;
	const binangle_t sum = SumAngleSteps(fa < 0 ? -fa : fa, DEGREES_180);
	const fixed16_t quotient = FixedDiv2(fa, DEGREES_360);
	if (sum != 0)
		return fa > 0 ? sum : 0u - sum;

	const fixed16_t remainder = fa % DEGREES_360;
	if (remainder != 0)
		return NearTurnAngle(FixedWrapSub(0, remainder));
	return WholeTurnsAngle(quotient);
}

binangle_t FixedAngleC(fixed16_t fa, fixed16_t factor)
{
	if (fa == 0 || fa == INT32_MIN)
		return 0;
	if (factor == 0)
		return FixedAngle(fa);

	const fixed16_t halfturn = factor > 0 ? FixedMul(DEGREES_180, factor)
										  : FixedDiv(DEGREES_180, FixedWrapSub(0, factor));
	// A factor whose half turn is not positive is outside the domain: the
	// step loop could never end, so such factors give no angle.
	if (halfturn <= 0)
		return 0;

	const binangle_t sum = SumAngleSteps(fa < 0 ? -fa : fa, halfturn);
	const fixed16_t fullturn = FixedWrapAdd(halfturn, halfturn);
	const fixed16_t quotient = FixedDiv(fa, fullturn);
	const fixed16_t remainder = static_cast<fixed16_t>(static_cast<int64_t>(fa) % fullturn);
	if (sum != 0)
		return fa > 0 ? sum : 0u - sum;
	if (remainder != 0)
		return NearTurnAngle(FixedWrapSub(fullturn, remainder));
	return WholeTurnsAngle(quotient);
}

float AngleToFloat(binangle_t a)
{
	return static_cast<float>(a) / 11930465.0f;
}

// Out-of-range and NaN products give 0, the low half of the value the
// hardware conversion yields for them.
binangle_t FloatToAngle(float f)
{
	const float scaled = f * 11930465.0f;
	if (!(scaled > -9223372036854775808.0f && scaled < 9223372036854775808.0f))
		return 0;
	return static_cast<binangle_t>(static_cast<int64_t>(scaled));
}
