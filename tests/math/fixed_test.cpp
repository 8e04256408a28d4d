/*
 * Pins the results of the 16.16 fixed-point functions to the last bit, including how they round,
 * wrap and saturate. Tables give the expected raw values, and two functions are also compared with
 * a second way of computing them: FixedDiv with FixedDiv2, and FixedSqrt with the slow DigitSqrt
 * defined here. FixedDiv2 ends the process on a zero divisor or an overflow, so those comparisons
 * must stay in the range where it returns. The last tests hold the Fixed and Vec2 types to the
 * same rules as the plain functions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "math/m_fixed.h"
#include "math/fixed.hpp"
#include "math/fixed_literal.h"

namespace unity_math_fixed_test
{

namespace
{

struct BinaryCase
{
	fixed16_t a, b, want;
};

TEST(FixedMul, RoundsTowardMinusInfinityAndWraps)
{
	// The 64-bit product is shifted down by 16, which rounds toward minus infinity: 32768 * -3 is
	// -98304, or -1.5 after the shift, so -2. A result too large keeps its low 32 bits: 32767.0 *
	// 2.0 is 65534.0, which wraps to -131072.
	const BinaryCase cases[] = {
		{1, 1, 0},
		{-1, 1, -1},
		{32768, -3, -2},
		{F(32767.0), F(2.0), -131072},
		{F(1.5), F(2.0), F(3.0)},
		{F(-1.5), F(2.0), F(-3.0)},
		{INT32_MIN, INT32_MIN, 0}, // 2^62 >> 16 = 2^46, low 32 bits zero
		{INT32_MIN, -FRACUNIT, INT32_MIN},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FixedMul(c.a, c.b), c.want) << c.a << " * " << c.b;
	EXPECT_EQ(FixedMul64(int64_t{1} << 32, FRACUNIT), 0); // 2^32 wraps to 0 in 32 bits
}

TEST(FixedDiv2, TruncatesTowardZero)
{
	const BinaryCase cases[] = {
		{-65536, 196608, -21845},
		{65536, 196608, 21845},
		{32767, 1, 2147418112},
		{F(16384.0), F(1.0), 1073741824},
		{-7, FRACUNIT, -7},
		{INT32_MIN, INT32_MIN, FRACUNIT},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FixedDiv2(c.a, c.b), c.want) << c.a << " / " << c.b;
}

TEST(FixedDiv2DeathTest, StopsOnZeroDivisorAndOverflow)
{
	EXPECT_DEATH(FixedDiv2(5, 0), "FixedDiv: divide by zero");
	// An overflow ends with the same message as a zero divisor. Here the quotient is 32768 << 16 =
	// 2^31, one more than INT32_MAX.
	EXPECT_DEATH(FixedDiv2(32768, 1), "FixedDiv: divide by zero");
	EXPECT_DEATH(FixedDiv2(INT32_MIN, -1), "FixedDiv: divide by zero");
}

TEST(FixedDiv, SaturatesInsteadOfFailing)
{
	// Saturation starts once |a| >> 14 reaches |b|, and the sign picks the limit. 16384.0 is 2^30,
	// which shifts to 65536 and so equals 1.0. For 0 / 0 the test is 0 against 0, which gives
	// INT32_MAX.
	const BinaryCase cases[] = {
		{F(5.0), 0, INT32_MAX},
		{F(-5.0), 0, INT32_MIN},
		{0, 0, INT32_MAX},
		{F(16384.0), F(1.0), INT32_MAX}, // the pre-test saturates although the quotient fits
		{F(16384.0), F(-1.0), INT32_MIN},
		{INT32_MIN, 1, INT32_MIN},
		{F(1.0), F(3.0), 21845},
		{F(-1.0), F(3.0), -21845},
		{F(16383.0), F(1.0), F(16383.0)},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FixedDiv(c.a, c.b), c.want) << c.a << " / " << c.b;
}

// Below the saturation test the quotient is the checked division's, up to
// the test's edge, for either sign and the extreme dividend.
TEST(FixedDiv, BelowTheTestEqualsTheCheckedDivision)
{
	for (const fixed16_t b : {1, -1, 2, 3, -7, 65535, 65536, -65536, 131073, 1 << 17, INT32_MAX, INT32_MIN + 1})
	{
		// With b = 3 the edge is 49151, which shifts to 2, while 49152 shifts to 3 and would
		// saturate. The shift is done in 64 bits because large divisors overflow 32.
		const int64_t edge = (static_cast<int64_t>(FixedAbsU(b)) << 14) - 1; // the largest |a| below the test
		for (const int64_t a : {int64_t{0}, int64_t{1}, edge, -edge, edge / 3, -(edge / 7)})
		{
			// For large divisors the edge lies beyond any 32-bit dividend.
			if (a > INT32_MAX || a < INT32_MIN)
				continue;
			const auto dividend = static_cast<fixed16_t>(a);
			EXPECT_EQ(FixedDiv(dividend, b), FixedDiv2(dividend, b)) << dividend << " / " << b;
		}
	}
	std::mt19937 rng(182);
	std::uniform_int_distribution<fixed16_t> any(INT32_MIN, INT32_MAX);
	for (int i = 0; i < 100000; i++)
	{
		// Shifting by 0 to 23 bits brings in small divisors, which plain 32-bit draws would hardly
		// ever give.
		const fixed16_t a = any(rng), b = any(rng) >> (i % 24);
		// Also skips b = 0 and overflowing quotients, on which FixedDiv2 would end the whole test
		// program.
		if ((FixedAbsU(a) >> 14) < FixedAbsU(b))
		{
			ASSERT_EQ(FixedDiv(a, b), FixedDiv2(a, b)) << a << " / " << b;
		}
	}
}

// The 24-step digit-by-digit root that FixedSqrt must reproduce.
fixed16_t DigitSqrt(fixed16_t x)
{
	// Works out the root of x * 65536, taking two bits of x per step. Sixteen steps use up x and
	// the other eight bring in zeros, which gives the fraction: x = 4 gives the root of 262144,
	// 512. A negative x is read as unsigned.
	uint32_t root = 0, remainder = 0, source = static_cast<uint32_t>(x);
	for (int i = 0; i < 24; i++)
	{
		remainder = (remainder << 2) | (source >> 30);
		source <<= 2;
		root <<= 1;
		// Setting the lowest bit of the doubled root raises its square by 2 * root + 1, so the bit
		// is set only if the remainder covers that.
		const uint32_t trial = (root << 1) + 1;
		if (remainder >= trial)
		{
			remainder -= trial;
			root++;
		}
	}
	return static_cast<fixed16_t>(root);
}

TEST(FixedSqrt, KnownRoots)
{
	// Roots are rounded down, and -1 counts as 4294967295, whose root falls just short of 2^24.
	const struct
	{
		fixed16_t x, want;
	} cases[] = {
		{65536, 65536},
		{131072, 92681},
		{4, 512},
		{0, 0},
		{-1, 16777215},
		{1, 256},
		{INT32_MAX, 11863283},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FixedSqrt(c.x), c.want) << c.x;
}

// Squares and their neighbours are where a shortcut root goes wrong.
TEST(FixedSqrt, MatchesDigitByDigitNearSquares)
{
	for (uint64_t r = 0; r < (1u << 24); r += 4093)
	{
		const uint64_t square = r * r;
		for (int64_t d = -2; d <= 2; d++)
		{
			// FixedSqrt scales its input by 65536, so r * r >> 16 is the input whose root lies at
			// r.
			const int64_t n = static_cast<int64_t>(square >> 16) + d;
			if (n < 0 || n > UINT32_MAX)
				continue;
			const fixed16_t x = static_cast<fixed16_t>(static_cast<uint32_t>(n));
			ASSERT_EQ(FixedSqrt(x), DigitSqrt(x)) << n;
		}
	}
}

// Exhaustive proof over all 2^32 inputs; takes about a minute, so CI skips it.
// Run with --gtest_also_run_disabled_tests --gtest_filter='*Exhaustive*'.
TEST(FixedSqrt, DISABLED_ExhaustiveMatchesDigitByDigit)
{
	// hardware_concurrency may return 0 when the number is unknown.
	const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
	std::vector<uint64_t> mismatches(threads);
	std::vector<std::thread> pool;
	for (unsigned t = 0; t < threads; t++)
	{
		// Thread t takes every threads-th input from t on and writes just its own counter, so no
		// lock is needed. The 64-bit n lets the loop end; a 32-bit one would wrap and never pass
		// UINT32_MAX.
		pool.emplace_back([t, threads, &mismatches] {
			for (uint64_t n = t; n <= UINT32_MAX; n += threads)
			{
				const fixed16_t x = static_cast<fixed16_t>(static_cast<uint32_t>(n));
				if (FixedSqrt(x) != DigitSqrt(x))
					mismatches[t]++;
			}
		});
	}
	for (auto &th : pool)
		th.join();
	for (uint64_t m : mismatches)
		EXPECT_EQ(m, 0u);
}

TEST(FixedHypot, TableLength)
{
	// The function approximates: 3.0 and 4.0 give 327497, not the 327680 of an exact 5.0. Signs
	// and the order of the arguments make no difference in these rows, and a length that doesn't
	// fit becomes INT32_MAX.
	const struct
	{
		fixed16_t x, y, want;
	} cases[] = {
		{F(3.0), F(4.0), 327497},
		{F(-3.0), F(4.0), 327497},
		{F(4.0), F(-3.0), 327497},
		{0, F(-5.0), 327680},
		{F(1.0), F(1.0), 92683},
		{F(5.0), F(12.0), 851781},
		{INT32_MAX, INT32_MAX, INT32_MAX},
		{INT32_MIN, 0, INT32_MIN}, // |x| stays 0x80000000 and is returned as is
		{0, 0, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FixedHypot(c.x, c.y), c.want) << c.x << ", " << c.y;
}

TEST(FixedRounding, RoundingAndSaturationTable)
{
	// FixedRound moves any fraction away from zero, not to the nearest unit: 1.25 gives 2.0 and
	// -1.25 gives -2.0. Where the next unit up would be 32768.0, ceil and round saturate at
	// INT32_MAX.
	const struct
	{
		fixed16_t x, floor, trunc, ceil, round;
	} cases[] = {
		{F(-1.5), F(-2.0), F(-1.0), F(-1.0), F(-2.0)},
		{F(1.5), F(1.0), F(1.0), F(2.0), F(2.0)},
		{F(1.25), F(1.0), F(1.0), F(2.0), F(2.0)},
		{F(-1.25), F(-2.0), F(-1.0), F(-1.0), F(-2.0)},
		{F(1.0), F(1.0), F(1.0), F(1.0), F(1.0)},
		{F(-3.0), F(-3.0), F(-3.0), F(-3.0), F(-3.0)},
		{0, 0, 0, 0, 0},
		{F(32767.5), F(32767.0), F(32767.0), INT32_MAX, INT32_MAX},
		{0x7FFEFFFF, F(32766.0), F(32766.0), F(32767.0), F(32767.0)},
		{INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
		{-1, -FRACUNIT, 0, 0, -FRACUNIT},
	};
	for (const auto &c : cases)
	{
		EXPECT_EQ(FixedFloor(c.x), c.floor) << c.x;
		EXPECT_EQ(FixedTrunc(c.x), c.trunc) << c.x;
		EXPECT_EQ(FixedCeil(c.x), c.ceil) << c.x;
		EXPECT_EQ(FixedRound(c.x), c.round) << c.x;
	}
	EXPECT_EQ(FixedInt(-1), -1);
	EXPECT_EQ(FixedInt(F(2.75)), 2);
	EXPECT_EQ(FixedInt(F(-2.25)), -3);
}

TEST(FixedValueType, OperatorsFollowTheScalarRules)
{
	using yrvo::math::Fixed;
	using yrvo::math::LineSegment;
	using yrvo::math::Vec2;
	EXPECT_EQ((Fixed(-1) * Fixed(1)).value(), -1);
	EXPECT_EQ((Fixed(F(5.0)) / Fixed(0)).value(), INT32_MAX);
	EXPECT_EQ((Fixed(INT32_MAX) + Fixed(1)).value(), INT32_MIN);
	EXPECT_EQ((Fixed(INT32_MIN) - Fixed(1)).value(), INT32_MAX);
	// +2^31 has no 32-bit form, so the negation wraps back to the same value.
	EXPECT_EQ((-Fixed(INT32_MIN)).value(), INT32_MIN);
	EXPECT_EQ(Fixed::from_int(-3).value(), F(-3.0));
	EXPECT_LT(Fixed(F(-1.0)), Fixed(F(0.5)));

	const Vec2<Fixed> a{F(1.0), F(2.0)}, b{F(3.0), F(-1.0)};
	EXPECT_EQ(a + b, (Vec2<Fixed>{F(4.0), F(1.0)}));
	EXPECT_EQ(a - b, (Vec2<Fixed>{F(-2.0), F(3.0)}));
	EXPECT_EQ(b * Fixed(F(0.5)), (Vec2<Fixed>{F(1.5), F(-0.5)}));
	EXPECT_EQ(a / Fixed(0), (Vec2<Fixed>{INT32_MAX, INT32_MAX}));
	const LineSegment<Fixed> segment{a, b};
	EXPECT_EQ(segment.b, b);
}

TEST(FixedValueType, VectorsAgreeWithThePlainVectorFunctions)
{
	using yrvo::math::Fixed;
	using yrvo::math::Vec2;
	// INT32_MAX + 1.0 wraps to a negative number, so both ways of adding must wrap alike.
	const Vec2<Fixed> a{INT32_MAX, F(-2.5)}, b{F(1.0), F(0.25)};
	vector2_t plain = yrvo::math::to_vector2(a);
	const vector2_t other = yrvo::math::to_vector2(b);
	// The sum is written into plain, and the multiplication below goes on from it.
	FV2_Add(&plain, &other);
	EXPECT_EQ(yrvo::math::to_vec2(plain), a + b);
	FV2_Mul(&plain, F(0.5));
	EXPECT_EQ(yrvo::math::to_vec2(plain), (a + b) * Fixed(F(0.5)));
}

} // namespace

} // namespace unity_math_fixed_test
