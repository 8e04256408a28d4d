#include "core/memory.h"

#include <cstdint>
#include <new>

#include "z_zone.h"

namespace
{

constexpr std::size_t FRAME_ALIGN = 16;

uint8_t *arena_base = nullptr;
std::size_t arena_used = 0;

} // namespace

void *Z_Frame_Alloc(std::size_t size)
{
	// The arena's size and fill are multiples of 16, so a size that fits
	// still fits once rounded up; testing first also keeps huge sizes from
	// wrapping round in the rounding.
	if (size > FRAME_ARENA_SIZE - arena_used)
		throw std::bad_alloc();
	if (!arena_base)
		arena_base = static_cast<uint8_t *>(Z_Malloc(FRAME_ARENA_SIZE, ZT_STATIC, nullptr));
	void *result = arena_base + arena_used;
	arena_used += (size + FRAME_ALIGN - 1) & ~(FRAME_ALIGN - 1);
	return result;
}

void Z_Frame_Reset()
{
	arena_used = 0;
}
