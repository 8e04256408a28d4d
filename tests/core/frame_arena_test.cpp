/*
 * Checks the frame arena by comparing addresses. Each test resets the arena first and takes the
 * first block's address as its base.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>

#include "core/memory.h"

namespace unity_core_frame_arena_test
{

namespace
{

uintptr_t address(void *p)
{
	return reinterpret_cast<uintptr_t>(p);
}

TEST(FrameArena, AllocationsAreAdjacentAndRoundedToSixteen)
{
	Z_Frame_Reset();
	uintptr_t base = address(Z_Frame_Alloc(1));
	EXPECT_EQ(base % 16, 0u);
	EXPECT_EQ(address(Z_Frame_Alloc(16)), base + 16);
	EXPECT_EQ(address(Z_Frame_Alloc(0)), base + 32);
	// The request for 0 bytes took no room, so this one gets the same address. Its 17 bytes round
	// up to 32, which puts the next block at 64.
	EXPECT_EQ(address(Z_Frame_Alloc(17)), base + 32);
	EXPECT_EQ(address(Z_Frame_Alloc(5)), base + 64);

	Z_Frame_Reset();
	EXPECT_EQ(address(Z_Frame_Alloc(8)), base);
}

TEST(FrameArena, TheWholeArenaFitsAndNotOneByteMore)
{
	Z_Frame_Reset();
	uintptr_t base = address(Z_Frame_Alloc(FRAME_ARENA_SIZE));
	EXPECT_THROW(Z_Frame_Alloc(1), std::bad_alloc);
	EXPECT_EQ(address(Z_Frame_Alloc(0)), base + FRAME_ARENA_SIZE);

	Z_Frame_Reset();
	EXPECT_THROW(Z_Frame_Alloc(FRAME_ARENA_SIZE + 1), std::bad_alloc);
	// Sizes near the top of the range must not wrap round in the rounding.
	EXPECT_THROW(Z_Frame_Alloc(SIZE_MAX - 3), std::bad_alloc);
	// Neither refused request used up any room, so the next block still starts at the base.
	EXPECT_EQ(address(Z_Frame_Alloc(16)), base);
}

} // namespace

} // namespace unity_core_frame_arena_test
