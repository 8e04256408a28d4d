// 16.16 fixed-point arithmetic: the number type of the whole simulation.
// Products round toward minus infinity, divisions truncate toward zero, and
// sums wrap modulo 2^32, so every machine and every replay agree bit for bit.
#pragma once

#include <cstdint>

typedef int32_t fixed16_t;

inline constexpr int FRACBITS = 16;
inline constexpr fixed16_t FRACUNIT = 1 << FRACBITS;
inline constexpr fixed16_t FU = FRACUNIT;
// Two pi as the engine has always held it (the exact product would be 411775).
inline constexpr fixed16_t M_TAU_FIXED = 411769;

// Wrapping 32-bit sums and differences, free of undefined behaviour.
constexpr fixed16_t FixedWrapAdd(fixed16_t a, fixed16_t b)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

constexpr fixed16_t FixedWrapSub(fixed16_t a, fixed16_t b)
{
	return static_cast<fixed16_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The absolute value as an unsigned number (-2147483648 gives 0x80000000).
constexpr uint32_t FixedAbsU(fixed16_t a)
{
	return a < 0 ? 0u - static_cast<uint32_t>(a) : static_cast<uint32_t>(a);
}

// Bits 16 to 47 of the 64-bit product: the floor of a*b/65536, wrapped to 32 bits.
// The wide operands let callers pass differences that do not fit in 32 bits.
constexpr fixed16_t FixedMul64(int64_t a, int64_t b)
{
	uint64_t product = static_cast<uint64_t>(a) * static_cast<uint64_t>(b);
	return static_cast<fixed16_t>(static_cast<uint32_t>(product >> FRACBITS));
}

constexpr fixed16_t FixedMul(fixed16_t a, fixed16_t b)
{
	return static_cast<fixed16_t>((static_cast<int64_t>(a) * b) >> FRACBITS);
}

// Stops the program with "FixedDiv: divide by zero" for a zero divisor or a
// quotient beyond 32 bits.
fixed16_t FixedDiv2(fixed16_t a, fixed16_t b);

// Saturating division: any quotient that could leave 32 bits, and every zero
// divisor, gives the extreme of the quotient's sign instead.
// Past the test the divisor is not 0 and the quotient is below 2^31 in size,
// so the division is done here, without FixedDiv2's checks.
inline fixed16_t FixedDiv(fixed16_t a, fixed16_t b)
{
	if ((FixedAbsU(a) >> 14) >= FixedAbsU(b))
		return ((a ^ b) < 0) ? INT32_MIN : INT32_MAX;
	return static_cast<fixed16_t>(static_cast<int64_t>(a) * FRACUNIT / b);
}

// Largest r with r*r <= x*65536, x read as unsigned; 0 to 16777215.
fixed16_t FixedSqrt(fixed16_t x);

// Length of (x, y) through the arctangent and sine tables; saturates at 2147483647.
fixed16_t FixedHypot(fixed16_t x, fixed16_t y);

// Whole part rounded toward minus infinity, as a plain integer.
constexpr int32_t FixedInt(fixed16_t x)
{
	return x >> FRACBITS;
}

constexpr fixed16_t FixedFloor(fixed16_t x)
{
	const fixed16_t f = static_cast<fixed16_t>(FixedAbsU(x) & 0xFFFF);
	if (f == 0 || x == INT32_MIN)
		return x;
	return x > 0 ? x - f : x + f - FRACUNIT;
}

constexpr fixed16_t FixedTrunc(fixed16_t x)
{
	const fixed16_t f = static_cast<fixed16_t>(FixedAbsU(x) & 0xFFFF);
	if (x == INT32_MIN)
		return x;
	return x > 0 ? x - f : x + f;
}

constexpr fixed16_t FixedCeil(fixed16_t x)
{
	const fixed16_t f = static_cast<fixed16_t>(FixedAbsU(x) & 0xFFFF);
	if (f == 0 || x == INT32_MIN)
		return x;
	if (x > 0x7FFEFFFF)
		return INT32_MAX;
	return x > 0 ? x - f + FRACUNIT : x + f;
}

// Any fraction moves the value to the next whole number away from zero.
constexpr fixed16_t FixedRound(fixed16_t x)
{
	const fixed16_t f = static_cast<fixed16_t>(FixedAbsU(x) & 0xFFFF);
	if (f == 0 || x == INT32_MIN)
		return x;
	if (x > 0x7FFEFFFF)
		return INT32_MAX;
	return x > 0 ? x - f + FRACUNIT : x + f - FRACUNIT;
}
