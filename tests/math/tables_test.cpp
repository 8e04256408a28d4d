/*
 * Pins the lookup tables and the angle helpers of the math code, mostly to exact integer results.
 * The tables are checked three ways: a hash over the full contents, a set of landmark entries, and
 * the symmetry or ordering between entries, which can locate damage that a failed hash only
 * reports. The conversion tests then run inputs through the helpers, with wrapping, truncated and
 * out-of-domain values among them. The tests share no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "math/tables.h"
#include "math/fixed_literal.h"

namespace unity_math_tables_test
{

namespace
{

// Takes the low byte of an entry first by shifting, so the hash does not depend on the byte order
// of the host. The cast to uint32_t lets signed and unsigned tables share the code by hashing
// their bit patterns.
template <typename T, std::size_t N>
uint64_t Fnv1a(const T (&table)[N])
{
	uint64_t hash = 14695981039346656037ull;
	for (T entry : table)
	{
		const uint32_t v = static_cast<uint32_t>(entry);
		for (int byte = 0; byte < 4; byte++)
		{
			hash ^= (v >> (8 * byte)) & 0xFF;
			hash *= 1099511628211ull;
		}
	}
	return hash;
}

// The tables are part of the network and replay contract: any change to a
// single entry changes a game. These pin the whole contents.
TEST(FineTables, Checksums)
{
	EXPECT_EQ(Fnv1a(finesine), 12840825424102786703ull);
	EXPECT_EQ(Fnv1a(finetangent), 17933685924474079035ull);
	EXPECT_EQ(Fnv1a(tantoangle), 562676682815688922ull);
	EXPECT_EQ(Fnv1a(fineacon), 13926759432209626873ull);
}

TEST(FineTables, KnownEntries)
{
	const struct
	{
		const char *name;
		// 64 bits keep INT32_MIN and 0x80000000u apart; in a 32-bit field the two would compare
		// equal.
		int64_t got, want;
	} cases[] = {
		{"finesine[0]", finesine[0], 0},
		{"finesine[1024]", finesine[1024], 46340},
		{"finesine[2048]", finesine[2048], 65536},
		{"finesine[4096]", finesine[4096], 0},
		{"finesine[6144]", finesine[6144], -65536},
		{"finesine[10239]", finesine[10239], finesine[2047]},
		{"finecosine[0]", finecosine[0], 65536},
		{"finecosine[4096]", finecosine[4096], -65536},
		{"finetangent[0]", finetangent[0], INT32_MIN},
		{"finetangent[1024]", finetangent[1024], -65536},
		{"finetangent[2048]", finetangent[2048], 0},
		{"finetangent[3072]", finetangent[3072], 65536},
		{"finetangent[4095]", finetangent[4095], 85445642},
		{"tantoangle[0]", tantoangle[0], 0},
		{"tantoangle[1]", tantoangle[1], 333772},
		{"tantoangle[2]", tantoangle[2], 667544},
		{"tantoangle[1024]", tantoangle[1024], 316933408},
		{"tantoangle[2048]", tantoangle[2048], 0x20000000},
		{"fineacon[0]", fineacon[0], 0x80000000u},
		{"fineacon[65536]", fineacon[65536], 0x40000000u},
		{"fineacon[131071]", fineacon[131071], 0x00399ECDu},
	};
	for (const auto &c : cases)
		EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(FineTables, ShapeOfEachTable)
{
	// The added 8192 keeps the mirrored index from going negative: i = 8191 gives 4097, where 4096
	// - i alone would be -4095.
	for (int i = 0; i < 8192; i++)
	{
		ASSERT_EQ(finesine[i], -finesine[(i + 4096) % 8192]) << i;
		ASSERT_EQ(finesine[i], finesine[(4096 - i + 8192) % 8192]) << i;
	}
	// Starting at 1 and stopping at 2047 leaves out finetangent[0], whose INT32_MIN has no 32-bit
	// negation.
	for (int i = 1; i < 2048; i++)
	{
		ASSERT_EQ(finetangent[2048 + i], -finetangent[2048 - i]) << i;
		ASSERT_GT(finetangent[2048 + i], finetangent[2047 + i]) << i;
	}
	for (int i = 1; i <= 2048; i++)
		ASSERT_GT(tantoangle[i], tantoangle[i - 1]) << i;
	for (int i = 1; i < 131072; i++)
		ASSERT_LE(fineacon[i], fineacon[i - 1]) << i;
}

TEST(SlopeDiv, IndexAndWrap)
{
	EXPECT_EQ(SlopeDiv(5, 511), 2048u);
	EXPECT_EQ(SlopeDiv(256, 512), 1024u);
	EXPECT_EQ(SlopeDiv(0x20000000, 512), 0u);
	EXPECT_EQ(SlopeDivEx(0x20000000, 512), 2048u);
	EXPECT_EQ(SlopeDiv(1 << 20, 1 << 20), 2048u);
	EXPECT_EQ(SlopeDiv(1 << 19, 1 << 20), 1024u);
	EXPECT_EQ(tantoangle[SlopeDiv(1 << 20, 1 << 20)], ANGLE_45);
}

TEST(AngleDelta, DistanceAndSignedDifference)
{
	// The distance goes the short way round, so three quarters of a turn counts as one quarter.
	// Exactly half a turn stays 0x80000000, the largest possible result.
	EXPECT_EQ(AngleDelta(0, 0xC0000000), 0x40000000u);
	EXPECT_EQ(AngleDelta(0x80000000, 0), 0x80000000u);
	EXPECT_EQ(AngleDelta(0x80000001, 0), 0x7FFFFFFFu);
	EXPECT_EQ(AngleDelta(ANG10, ANG350), ANG10 - ANG350);
	EXPECT_EQ(AngleDeltaSigned(ANG10, ANG350), static_cast<int32_t>(ANG10 - ANG350));
	EXPECT_EQ(AngleDeltaSigned(0, ANGLE_90), -0x40000000);
	EXPECT_EQ(InvAngle(ANGLE_90), ANGLE_270);
}

TEST(AngleFixed, BinaryAngleToDegrees)
{
	// Fractions are dropped: 0x100 is worth 1.40625 fixed units and gives 1. ANGLE_MAX ends four
	// units below 360.0, which is 23592960.
	const struct
	{
		binangle_t a;
		fixed16_t want;
	} cases[] = {
		{0, 0},
		{1, 0},
		{0x100, 1},
		{ANGLE_90, 5898240},
		{ANGLE_180, F(180.0)},
		{ANGLE_MAX, 23592956},
	};
	for (const auto &c : cases)
		EXPECT_EQ(AngleFixed(c.a), c.want) << c.a;
}

TEST(FixedAngle, DegreesToBinaryAngle)
{
	// Whole turns do not come out as 0: 360.0 gives 128 and 720.0 gives 256. Exact arithmetic
	// would fail these rows.
	const struct
	{
		fixed16_t fa;
		binangle_t want;
	} cases[] = {
		{F(90.0), 0x40000000},
		{F(1.0), 0x00B60C00},
		{F(0.5), 0x005B0700},
		{F(359.0), 0xFF49F600},
		{F(-90.0), 0xC0000000},
		{F(540.0), 0x80000000},
		{F(360.0), 128},
		{F(720.0), 256},
		{F(-360.0), 128},
		{F(360.0) - 1, 0u - 119u},
		{0, 0},
		{INT32_MIN, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(FixedAngle(c.fa), c.want) << c.fa;
}

TEST(FixedAngleC, ScaledHalfTurn)
{
	// With a factor of 1.0 it must agree with FixedAngle everywhere, including
	// the odd answers near whole turns.
	const fixed16_t samples[] = {F(90.0), F(1.0), F(-90.0), F(360.0), F(720.0), F(360.0) - 1, F(360.0) - 3, F(-359.0),
		12345, F(32000.0)};
	for (fixed16_t fa : samples)
		EXPECT_EQ(FixedAngleC(fa, FRACUNIT), FixedAngle(fa)) << fa;

	EXPECT_EQ(FixedAngleC(F(90.0), 0), FixedAngle(F(90.0)));
	// 180 of 360 degrees is half of the scaled half turn, hence a quarter turn.
	EXPECT_EQ(FixedAngleC(F(180.0), F(2.0)), ANGLE_90); // half turn at 360 degrees
	EXPECT_EQ(FixedAngleC(F(45.0), -F(2.0)), ANGLE_90); // half turn at 90 degrees
	EXPECT_EQ(FixedAngleC(F(-45.0), -F(2.0)), ANGLE_270);
	EXPECT_EQ(FixedAngleC(0, F(2.0)), 0u);
	// Factors whose half turn is not positive lie outside the domain.
	EXPECT_EQ(FixedAngleC(F(10.0), INT32_MIN), 0u);
	EXPECT_EQ(FixedAngleC(F(10.0), INT32_MAX), 0u);
}

TEST(FixedAcos, RangeAndEnds)
{
	// The ends agree with fineacon read at x + 65536; inputs beyond 1.0 in either direction give
	// 0.
	EXPECT_EQ(FixedAcos(-65536), 0x80000000u);
	EXPECT_EQ(FixedAcos(0), 0x40000000u);
	EXPECT_EQ(FixedAcos(65536), 0u);
	EXPECT_EQ(FixedAcos(65537), 0u);
	EXPECT_EQ(FixedAcos(-65537), 0u);
	EXPECT_EQ(FixedAcos(INT32_MIN), 0u);
}

TEST(AngleFloat, Conversions)
{
	EXPECT_FLOAT_EQ(AngleToFloat(ANGLE_90), 90.0f);
	EXPECT_FLOAT_EQ(AngleToFloat(ANG1), 1.0f);
	EXPECT_EQ(FloatToAngle(1.0f), ANG1);
	EXPECT_EQ(FloatToAngle(-1.0f), 0u - ANG1);
	EXPECT_EQ(FloatToAngle(0.0f), 0u);
	// C++ leaves the cast of NaN or an out-of-range float to an integer undefined, so these
	// results need a check before the cast.
	EXPECT_EQ(FloatToAngle(1e30f), 0u);
	EXPECT_EQ(FloatToAngle(__builtin_nanf("")), 0u);
}

} // namespace

} // namespace unity_math_tables_test
