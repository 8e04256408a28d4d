/*
 * Turns a progress t from 0 to FRACUNIT into a weight and mixes start and end by it. Each public
 * curve differs only in how it computes the weight; Blend does the mixing for all of them. Sine
 * curves read the engine's angle tables, while exponential curves and many of the power curves go
 * through fixlog2 and fixexp, whose small rounding errors are part of the result. Nothing here
 * keeps state between calls. The two tables at the end list the curves in the same order, so one
 * index gives a function and its name.
 */
#include "math/m_easing.h"

#include "math/tables.h"

namespace
{

constexpr fixed16_t F(int32_t whole)
{
	return whole * FRACUNIT;
}

constexpr fixed16_t HALF_TURN_DEGREES = F(180);
constexpr fixed16_t BACK_OVERSHOOT = 111514;      // 1.70158
constexpr fixed16_t BACK_OVERSHOOT_1 = 177050;    // the overshoot plus 1.0
constexpr fixed16_t INOUT_BACK_OVERSHOOT = 99942; // 1.525

// 65536 * log2(1 + 2^-k) for k = 1 to 15, held as the engine has always had them.
constexpr fixed16_t LOG2_STEPS[15] = {38337, 21098, 11136, 5731, 2909, 1465, 736, 368, 184, 92, 46, 23, 11, 6, 3};

constexpr fixed16_t Half(fixed16_t v)
{
	return v / 2;
}

// Shifts as unsigned, so bits leaving at the top are dropped without signed overflow.
constexpr fixed16_t Shl(fixed16_t v, int bits)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(v) << bits);
}

// 2 to the power x by shift and add.
fixed16_t fixexp(fixed16_t x)
{
	// -983040 is -15.0; from there down the result is taken as 0. At the upper end x must stay
	// below 15.0, because 2^15 is 32768.0 and doesn't fit a fixed16_t.
	if (x < -983039)
		return 0;
	// Works on the magnitude; a negative x is answered at the end by the reciprocal, so -1.0 gives
	// 1 / 2.0 = 0.5.
	fixed16_t a = x < 0 ? -x : x;
	uint32_t y = FRACUNIT;
	if (a >= F(8))
	{
		a -= F(8);
		// 256.0, which is 2^8.
		y = 16777216;
	}
	const int wholeBits[] = {4, 2, 1};
	for (int bits : wholeBits)
	{
		if (a >= F(bits))
		{
			a -= F(bits);
			y <<= bits;
		}
	}
	// The rest is below 1.0. Each step that fits takes log2(1 + 2^-k) off the exponent and
	// multiplies y by 1 + 2^-k. For x = 0.5 the steps 2, 3, 8, 10, 11, 12 and 15 fit, and with the
	// last nudge y ends at 92680, about 1.4142.
	for (int k = 1; k <= 15; k++)
	{
		if (a >= LOG2_STEPS[k - 1])
		{
			a -= LOG2_STEPS[k - 1];
			y += y >> k;
		}
	}
	if (a > 0)
		y += y >> 16;
	if (x >= 0)
		return static_cast<fixed16_t>(y);
	return FixedDiv(FRACUNIT, static_cast<fixed16_t>(y));
}

// Base-2 logarithm: normalise below one, then multiply up towards one.
fixed16_t fixlog2(fixed16_t x)
{
	// A value above 1.0 is inverted, as log2(1/x) = -log2(x); the sign is put right in the return.
	fixed16_t v = static_cast<uint32_t>(x) > static_cast<uint32_t>(FRACUNIT) ? FixedDiv(FRACUNIT, x) : x;
	fixed16_t r = 0;
	const int wholeBits[] = {8, 4, 2, 1};
	// Doubles v as often as it stays below 1.0 and counts the doublings in r.
	for (int bits : wholeBits)
	{
		if (Shl(v, bits) < FRACUNIT)
		{
			v = Shl(v, bits);
			r += F(bits);
		}
	}
	// Multiplies v by 1 + 2^-k wherever it stays below 1.0. For x = 2.0, v starts at 32768; steps
	// 1, 2, 4 and 8 bring it to 65535 and r to 65534, and the final test makes r 65535.
	for (int k = 1; k <= 15; k++)
	{
		const fixed16_t n = FixedWrapAdd(v, v >> k);
		if (n < FRACUNIT)
		{
			v = n;
			r += LOG2_STEPS[k - 1];
		}
	}
	if (FixedWrapAdd(v, v >> 16) < FRACUNIT)
		r += 1;
	return x > FRACUNIT ? r : -r;
}

// x to the power n for x in [0, 1.0], through the logarithm.
fixed16_t Power(fixed16_t x, int32_t n)
{
	// The ends come out exact: for x = 1.0 the logarithm is 0 and the result 1.0; for x = 0 the
	// logarithm is below -15.0, so fixexp returns 0.
	return fixexp(FixedMul(F(n), fixlog2(x)));
}

// A weight of 0 gives start and FRACUNIT gives end. The back curves pass weights outside that
// range, which carry the result beyond start or end.
fixed16_t Blend(fixed16_t w, fixed16_t start, fixed16_t end)
{
	return FixedWrapAdd(FixedMul(FixedWrapSub(FRACUNIT, w), start), FixedMul(w, end));
}

fixed16_t Cube(fixed16_t t)
{
	return FixedMul(t, FixedMul(t, t));
}

fixed16_t Fourth(fixed16_t t)
{
	const fixed16_t q = FixedMul(t, t);
	return FixedMul(q, q);
}

fixed16_t Fifth(fixed16_t t)
{
	const fixed16_t q = FixedMul(t, t);
	return FixedMul(t, FixedMul(q, q));
}

// The second half of the in-out power curves: 1 - (2 - 2t)^n / 2.
fixed16_t InOutPowerTail(fixed16_t t, int32_t n)
{
	// At t = 0.5 the base is 1.0 and the result 0.5, where the first half arrives; at t = 1.0 the
	// base is 0 and the result 1.0.
	return FRACUNIT - Half(Power(FixedMul(-F(2), t) + F(2), n));
}

fixed16_t SineOf(fixed16_t degrees)
{
	return finesine[FixedAngle(degrees) >> ANGLETOFINESHIFT];
}

fixed16_t CosineOf(fixed16_t degrees)
{
	return finecosine[FixedAngle(degrees) >> ANGLETOFINESHIFT];
}

// 2^(k*t - 10) with log2(2.0) as the logarithm computes it (65535).
fixed16_t ExpoTerm(fixed16_t exponent)
{
	return fixexp(FixedMul(exponent, fixlog2(F(2))));
}

// Negative while t is below c / (c + 1), which is the pull back before the start: with c = 1.0 and
// t = 0.25 the weight is -0.03125.
fixed16_t WeightInBack(fixed16_t t, fixed16_t c)
{
	return FixedMul(FixedMul(t, t), FixedMul(c + FRACUNIT, t) - c);
}

fixed16_t WeightOutBack(fixed16_t t, fixed16_t c)
{
	// u runs from -1.0 to 0, which mirrors WeightInBack: with c = 1.0 and t = 0.75 the weight is
	// 1.03125, past the end.
	const fixed16_t u = t - FRACUNIT;
	return FRACUNIT + FixedMul(FixedMul(u, u), c + FixedMul(c + FRACUNIT, u));
}

fixed16_t WeightInOutBack(fixed16_t t, fixed16_t c)
{
	const fixed16_t m = FixedMul(t, F(2));
	fixed16_t v;
	if (t < FRACUNIT / 2)
	{
		const fixed16_t p = Power(m, 2);
		v = FixedMul(p, FixedMul(c + FRACUNIT, m) - c);
	}
	else
	{
		// Uses 2 - m and not m - 2: the square is the same, but Power needs a base that isn't
		// negative. Both halves give 0.5 at the middle.
		const fixed16_t p = Power(F(2) - m, 2);
		v = FixedMul(p, c + FixedMul(c + FRACUNIT, m - F(2))) + F(2);
	}
	return Half(v);
}

} // namespace

fixed16_t Easing_Linear(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(t, start, end);
}

fixed16_t Easing_InSine(fixed16_t t, fixed16_t start, fixed16_t end)
{
	// Half of t times 180 covers a quarter turn, 0 to 90 degrees; the in-out curve uses the whole
	// 180.
	return Blend(FRACUNIT - CosineOf(FixedMul(Half(t), HALF_TURN_DEGREES)), start, end);
}

fixed16_t Easing_OutSine(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(SineOf(FixedMul(Half(t), HALF_TURN_DEGREES)), start, end);
}

fixed16_t Easing_InOutSine(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(Half(FRACUNIT - CosineOf(FixedMul(t, HALF_TURN_DEGREES))), start, end);
}

fixed16_t Easing_InQuad(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(FixedMul(t, t), start, end);
}

fixed16_t Easing_OutQuad(fixed16_t t, fixed16_t start, fixed16_t end)
{
	const fixed16_t rest = FRACUNIT - t;
	return Blend(FRACUNIT - FixedMul(rest, rest), start, end);
}

fixed16_t Easing_InOutQuad(fixed16_t t, fixed16_t start, fixed16_t end)
{
	// The factor brings the first half to 0.5 at the middle: 2 * 0.25 here, and 4, 8 and 16 for
	// the third, fourth and fifth powers.
	const fixed16_t w = t < FRACUNIT / 2 ? FixedMul(F(2), FixedMul(t, t)) : InOutPowerTail(t, 2);
	return Blend(w, start, end);
}

fixed16_t Easing_InCubic(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(Cube(t), start, end);
}

fixed16_t Easing_OutCubic(fixed16_t t, fixed16_t start, fixed16_t end)
{
	// Power takes bases from 0 to 1.0, so t must not exceed FRACUNIT here.
	return Blend(FRACUNIT - Power(FRACUNIT - t, 3), start, end);
}

fixed16_t Easing_InOutCubic(fixed16_t t, fixed16_t start, fixed16_t end)
{
	const fixed16_t w = t < FRACUNIT / 2 ? FixedMul(F(4), Cube(t)) : InOutPowerTail(t, 3);
	return Blend(w, start, end);
}

fixed16_t Easing_InQuart(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(Fourth(t), start, end);
}

fixed16_t Easing_OutQuart(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(FRACUNIT - Power(FRACUNIT - t, 4), start, end);
}

fixed16_t Easing_InOutQuart(fixed16_t t, fixed16_t start, fixed16_t end)
{
	const fixed16_t w = t < FRACUNIT / 2 ? FixedMul(F(8), Fourth(t)) : InOutPowerTail(t, 4);
	return Blend(w, start, end);
}

fixed16_t Easing_InQuint(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(Fifth(t), start, end);
}

fixed16_t Easing_OutQuint(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(FRACUNIT - Power(FRACUNIT - t, 5), start, end);
}

fixed16_t Easing_InOutQuint(fixed16_t t, fixed16_t start, fixed16_t end)
{
	const fixed16_t w = t < FRACUNIT / 2 ? FixedMul(F(16), Fifth(t)) : InOutPowerTail(t, 5);
	return Blend(w, start, end);
}

fixed16_t Easing_InExpo(fixed16_t t, fixed16_t start, fixed16_t end)
{
	// 2^-10 is 64 in raw units, so without this case the curve would start slightly above start.
	const fixed16_t w = t == 0 ? 0 : ExpoTerm(FixedMul(F(10), t) - F(10));
	return Blend(w, start, end);
}

fixed16_t Easing_OutExpo(fixed16_t t, fixed16_t start, fixed16_t end)
{
	// The same remainder at the other end: without this case the weight would stop near 65472 and
	// miss end.
	const fixed16_t w = t >= FRACUNIT ? FRACUNIT : FRACUNIT - ExpoTerm(FixedMul(-F(10), t));
	return Blend(w, start, end);
}

fixed16_t Easing_InOutExpo(fixed16_t t, fixed16_t start, fixed16_t end)
{
	fixed16_t w;
	// Both ends are set exactly for the same reason; between them the two halves meet at 0.5.
	if (t == 0)
		w = 0;
	else if (t >= FRACUNIT)
		w = FRACUNIT;
	else if (t < FRACUNIT / 2)
		w = FixedDiv(ExpoTerm(FixedMul(F(20), t) - F(10)), F(2));
	else
		w = FixedDiv(F(2) - ExpoTerm(FixedMul(-F(20), t) + F(10)), F(2));
	return Blend(w, start, end);
}

fixed16_t Easing_InBack(fixed16_t t, fixed16_t start, fixed16_t end)
{
	// The formula of WeightInBack with c + 1 precomputed, so the two overshoot constants must
	// change together.
	return Blend(FixedMul(FixedMul(t, t), FixedMul(BACK_OVERSHOOT_1, t) - BACK_OVERSHOOT), start, end);
}

fixed16_t Easing_OutBack(fixed16_t t, fixed16_t start, fixed16_t end)
{
	const fixed16_t u = t - FRACUNIT;
	return Blend(FRACUNIT + FixedMul(FixedMul(u, u), FixedMul(BACK_OVERSHOOT_1, u) + BACK_OVERSHOOT), start, end);
}

fixed16_t Easing_InOutBack(fixed16_t t, fixed16_t start, fixed16_t end)
{
	return Blend(WeightInOutBack(t, INOUT_BACK_OVERSHOOT), start, end);
}

// c is the overshoot in raw 16.16; with 0 the curve becomes the plain cubic.
fixed16_t Easing_InBackParameterized(fixed16_t t, fixed16_t start, fixed16_t end, fixed16_t c)
{
	return Blend(WeightInBack(t, c), start, end);
}

fixed16_t Easing_OutBackParameterized(fixed16_t t, fixed16_t start, fixed16_t end, fixed16_t c)
{
	return Blend(WeightOutBack(t, c), start, end);
}

fixed16_t Easing_InOutBackParameterized(fixed16_t t, fixed16_t start, fixed16_t end, fixed16_t c)
{
	return Blend(WeightInOutBack(t, c), start, end);
}

// clang-format off
const easingfunc_t easing_funclist[EASE_MAX] = {
	Easing_Linear,
	Easing_InSine, Easing_OutSine, Easing_InOutSine,
	Easing_InQuad, Easing_OutQuad, Easing_InOutQuad,
	Easing_InCubic, Easing_OutCubic, Easing_InOutCubic,
	Easing_InQuart, Easing_OutQuart, Easing_InOutQuart,
	Easing_InQuint, Easing_OutQuint, Easing_InOutQuint,
	Easing_InExpo, Easing_OutExpo, Easing_InOutExpo,
	Easing_InBack, Easing_OutBack, Easing_InOutBack,
};
// clang-format on

// clang-format off
const char *const easing_funcnames[EASE_MAX] = {
	"Linear",
	"InSine", "OutSine", "InOutSine",
	"InQuad", "OutQuad", "InOutQuad",
	"InCubic", "OutCubic", "InOutCubic",
	"InQuart", "OutQuart", "InOutQuart",
	"InQuint", "OutQuint", "InOutQuint",
	"InExpo", "OutExpo", "InOutExpo",
	"InBack", "OutBack", "InOutBack",
};
// clang-format on
