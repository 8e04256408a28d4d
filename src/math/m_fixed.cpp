#include "math/m_fixed.h"

#include <cmath>

#include "core/platform_hooks.h"
#include "math/tables.h"

fixed16_t FixedDiv2(fixed16_t a, fixed16_t b)
{
	if (b == 0)
		Platform_Error("FixedDiv: divide by zero");
	const int64_t quotient = static_cast<int64_t>(static_cast<uint64_t>(static_cast<int64_t>(a)) << FRACBITS) / b;
	if (quotient < INT32_MIN || quotient > INT32_MAX)
		Platform_Error("FixedDiv: divide by zero");
	return static_cast<fixed16_t>(quotient);
}

// The integer square root of x*65536. The value is below 2^48, so the double
// holds it exactly and the correctly rounded root is never off by more than
// one; the integer checks make the result exact on any IEEE machine. This
// matches the 24-step digit-by-digit root for all 2^32 inputs (the disabled
// exhaustive test proves it).
fixed16_t FixedSqrt(fixed16_t x)
{
	const uint64_t n = static_cast<uint64_t>(static_cast<uint32_t>(x)) << FRACBITS;
	uint64_t root = static_cast<uint64_t>(std::sqrt(static_cast<double>(n)));
	if (root * root > n)
		root--;
	else if ((root + 1) * (root + 1) <= n)
		root++;
	return static_cast<fixed16_t>(root);
}

fixed16_t FixedHypot(fixed16_t x, fixed16_t y)
{
	const uint32_t ax = FixedAbsU(x);
	const uint32_t ay = FixedAbsU(y);
	const uint32_t big = ax > ay ? ax : ay;
	const uint32_t small = ax > ay ? ay : ax;
	if (small == 0)
		return static_cast<fixed16_t>(big);

	// small/big is at most 1.0, so the slope index is 0 to 2048.
	const uint32_t slope = static_cast<uint32_t>((static_cast<uint64_t>(small) << FRACBITS) / big) >> 5;
	const binangle_t angle = tantoangle[slope] + ANGLE_90;
	const fixed16_t cosine = finesine[angle >> ANGLETOFINESHIFT];

	// The saturating division of big (unsigned) by the cosine.
	if ((big >> 14) >= FixedAbsU(cosine))
		return cosine < 0 ? INT32_MIN : INT32_MAX;
	return static_cast<fixed16_t>((static_cast<int64_t>(big) << FRACBITS) / cosine);
}
