/*
 * Checks the seeded random streams and the local random functions beside them. A stream keeps a
 * current seed, which a draw moves on, and an initial seed, which a draw leaves alone;
 * P_SetRandSeed sets both and P_SetRandSeedNet sets them separately. The streams are global and
 * keep their state between tests, so each test seeds the ones it reads. The HUD stream is handled
 * apart: it is rewound between frames and left out when the gameplay streams are seeded.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "math/m_random.h"

namespace unity_math_random_test
{

namespace
{

constexpr randclass_t STREAM = 3;

TEST(RandomStream, StepOutputAndPeek)
{
	P_SetRandSeed(STREAM, 1);
	// Peeking gives the value of the next draw and leaves the seed at 1.
	EXPECT_EQ(P_RandomPeek(STREAM), 0xFD4DAFD9u);
	EXPECT_EQ(P_GetRandSeed(STREAM), 1u);
	EXPECT_EQ(P_Random(STREAM), 0xFD4DAFD9u);
	EXPECT_EQ(P_GetRandSeed(STREAM), 0x00200001u);
	EXPECT_EQ(P_GetInitSeed(STREAM), 1u);

	P_SetRandSeed(STREAM, 1);
	// The low 16 bits of the same draw: 0xFD4DAFD9 gives 0xAFD9.
	EXPECT_EQ(P_RandomFixed(STREAM), 0xAFD9);
	EXPECT_EQ(P_GetRandSeed(STREAM), 0x00200001u);

	// A fixed seed gives a fixed sequence on every machine.
	P_SetRandSeed(STREAM, 0x12345678);
	uint32_t first[4];
	for (uint32_t &v : first)
		v = P_Random(STREAM);
	P_SetRandSeed(STREAM, 0x12345678);
	for (uint32_t v : first)
		EXPECT_EQ(P_Random(STREAM), v);
}

TEST(RandomStream, StreamsAreIndependent)
{
	P_SetRandSeed(1, 77);
	P_SetRandSeed(2, 77);
	const uint32_t a = P_Random(1);
	// An extra draw on stream 1 that must not move stream 2.
	P_Random(1);
	EXPECT_EQ(P_Random(2), a);
}

TEST(RandomStream, BoundedDraws)
{
	P_SetRandSeed(STREAM, 99);
	for (int i = 0; i < 200; i++)
	{
		const uint32_t before = P_GetRandSeed(STREAM);
		EXPECT_EQ(P_RandomKey(STREAM, 1), 0);
		// Even a draw with one possible result uses up a step, so the stream's position doesn't
		// depend on the bound.
		EXPECT_NE(P_GetRandSeed(STREAM), before);
		EXPECT_EQ(P_RandomRange(STREAM, 5, 5), 5);
	}

	std::set<int32_t> seen;
	for (int i = 0; i < 500; i++)
	{
		const int32_t v = P_RandomRange(STREAM, -3, 3);
		ASSERT_GE(v, -3);
		ASSERT_LE(v, 3);
		seen.insert(v);
		const int32_t k = P_RandomKey(STREAM, 10);
		ASSERT_GE(k, 0);
		ASSERT_LT(k, 10);
		ASSERT_NE(P_RandomByte(STREAM), 255);
	}
	// All seven values from -3 to 3 came up, both ends included.
	EXPECT_EQ(seen.size(), 7u);

	// A key of 1 and a one-value range advance by exactly one step.
	P_SetRandSeed(STREAM, 1);
	P_RandomKey(STREAM, 1);
	EXPECT_EQ(P_GetRandSeed(STREAM), 0x00200001u);
	P_SetRandSeed(STREAM, 1);
	P_RandomRange(STREAM, 5, 5);
	EXPECT_EQ(P_GetRandSeed(STREAM), 0x00200001u);

	// The full 32-bit range has no rejection and no division by zero.
	P_SetRandSeed(STREAM, 1);
	// Adding the lower bound, -2^31, to the draw flips its top bit, hence the XOR.
	EXPECT_EQ(P_RandomRange(STREAM, INT32_MIN, INT32_MAX), static_cast<int32_t>(0xFD4DAFD9u ^ 0x80000000u));
	P_SetRandSeed(STREAM, 1);
	EXPECT_EQ(static_cast<uint32_t>(P_RandomKey(STREAM, 0)), 0xFD4DAFD9u);
}

TEST(RandomStream, ByteCoversZeroTo254)
{
	P_SetRandSeed(STREAM, 5);
	std::set<int> bytes;
	for (int i = 0; i < 20000; i++)
		bytes.insert(P_RandomByte(STREAM));
	// 255 different values with 254 as the largest leave no gap from 0 to 254.
	EXPECT_EQ(bytes.size(), 255u);
	EXPECT_EQ(*bytes.rbegin(), 254);
}

TEST(RandomStream, ZeroSeedsAreReplaced)
{
	P_SetRandSeed(STREAM, 0);
	EXPECT_EQ(P_GetRandSeed(STREAM), 0xBADE4404u);
	EXPECT_EQ(P_GetInitSeed(STREAM), 0xBADE4404u);
	// The initial seed comes first and the current one second; a zero is replaced in either
	// without touching the other.
	P_SetRandSeedNet(STREAM, 0, 5);
	EXPECT_EQ(P_GetInitSeed(STREAM), 0xBADE4404u);
	EXPECT_EQ(P_GetRandSeed(STREAM), 5u);
	P_SetRandSeedNet(STREAM, 7, 0);
	EXPECT_EQ(P_GetInitSeed(STREAM), 7u);
	EXPECT_EQ(P_GetRandSeed(STREAM), 0xBADE4404u);
}

TEST(RandomStream, ClearRandomSeedsGameplayStreamsOnly)
{
	// Stream 0 starts from the given seed itself, with 0 replaced as in the test above.
	const struct
	{
		uint32_t seed;
		uint32_t first[4];
	} cases[] = {
		{0, {0xBADE4404, 0x56D14984, 0x4ADAA571, 0x02D8A8BA}},
		{1, {0x00000001, 0x02004001, 0x0400D009, 0x1A03B011}},
	};
	for (const auto &c : cases)
	{
		// Two different marker values, so that a change to either seed of the HUD stream would
		// show.
		P_SetRandSeedNet(PR_INTERPHUDRANDOM, 11, 12);
		P_ClearRandom(c.seed);
		for (randclass_t s = 0; s < 4; s++)
		{
			EXPECT_EQ(P_GetRandSeed(s), c.first[s]) << "seed " << c.seed << " stream " << int(s);
			EXPECT_EQ(P_GetInitSeed(s), c.first[s]);
		}
		for (randclass_t s = 0; s < PRNUMSYNCED; s++)
			EXPECT_NE(P_GetRandSeed(s), 0u);
		EXPECT_EQ(P_GetInitSeed(PR_INTERPHUDRANDOM), 11u);
		EXPECT_EQ(P_GetRandSeed(PR_INTERPHUDRANDOM), 12u);
	}
}

TEST(RandomStream, HudStreamIsFrameStable)
{
	P_SetRandSeedNet(PR_INTERPHUDRANDOM, 9, 5);
	// On a new tic the current seed, 5, is kept as the initial one, and the 9 is dropped.
	P_ResetInterpHudRandSeed(1);
	EXPECT_EQ(P_GetInitSeed(PR_INTERPHUDRANDOM), 5u);
	EXPECT_EQ(P_GetRandSeed(PR_INTERPHUDRANDOM), 5u);

	// Two interpolated frames draw the same numbers.
	const uint32_t frame1 = P_Random(PR_INTERPHUDRANDOM);
	// Within a tic the current seed goes back to the initial one, so the next draw repeats.
	P_ResetInterpHudRandSeed(0);
	EXPECT_EQ(P_Random(PR_INTERPHUDRANDOM), frame1);

	P_SetRandSeedNet(PR_INTERPHUDRANDOM, 9, 5);
	P_ResetInterpHudRandSeed(0);
	EXPECT_EQ(P_GetRandSeed(PR_INTERPHUDRANDOM), 9u);

	// Only exactly 1 counts as a new tic.
	P_SetRandSeedNet(PR_INTERPHUDRANDOM, 9, 5);
	P_ResetInterpHudRandSeed(2);
	EXPECT_EQ(P_GetRandSeed(PR_INTERPHUDRANDOM), 9u);
}

TEST(LocalRandom, DrawsStayInRange)
{
	std::srand(1234);
	for (int i = 0; i < 500; i++)
	{
		const int32_t k = M_RandomKey(6);
		ASSERT_GE(k, 0);
		ASSERT_LT(k, 6);
		const int32_t r = M_RandomRange(-2, 2);
		ASSERT_GE(r, -2);
		ASSERT_LE(r, 2);
		ASSERT_LT(M_RandomByte(), 255);
		ASSERT_LT(M_RandomFixed(), FRACUNIT);
		// A fresh draw, not the value tested on the line before.
		ASSERT_GE(M_RandomFixed(), 0);
	}
	EXPECT_EQ(M_RandomKey(1), 0);
	EXPECT_EQ(M_RandomRange(7, 7), 7);
	EXPECT_LE(M_RandomizedSeed(), 0xFFFFu); // no play time recorded yet
}

} // namespace

} // namespace unity_math_random_test
