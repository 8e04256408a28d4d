// The per-frame arena: scratch memory that lives until the next main-loop pass.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes the arena holds; it is taken from zone memory on first use and never grows.
constexpr std::size_t FRAME_ARENA_SIZE = 4u << 20;
constexpr std::size_t FRAME_ARENA_ALIGN = 16;

namespace frame_arena
{
extern uint8_t *base;
extern std::size_t used;
// Creates the arena, or throws std::bad_alloc when size does not fit.
void *allocate_slow(std::size_t size);
} // namespace frame_arena

// size bytes, 16-byte aligned and not cleared; throws std::bad_alloc when the
// arena cannot hold them.
inline void *Z_Frame_Alloc(std::size_t size)
{
	using namespace frame_arena;
	// The arena's size and fill are multiples of 16, so a size that fits
	// still fits once rounded up; testing first also keeps huge sizes from
	// wrapping round in the rounding.
	if (size > FRAME_ARENA_SIZE - used || !base) [[unlikely]]
		return allocate_slow(size);
	void *result = base + used;
	used += (size + FRAME_ARENA_ALIGN - 1) & ~(FRAME_ARENA_ALIGN - 1);
	return result;
}

// Makes every earlier arena address invalid; the main loop calls it once per pass.
inline void Z_Frame_Reset()
{
	frame_arena::used = 0;
}
