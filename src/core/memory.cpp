/*
 * Takes the frame arena from zone memory on the first allocation and refuses sizes that do not
 * fit.
 */
#include "core/memory.h"

#include <new>

#include "core/z_zone.h"

namespace frame_arena
{

uint8_t *base = nullptr;
std::size_t used = 0;

void *allocate_slow(std::size_t size)
{
	if (size > FRAME_ARENA_SIZE - used)
		throw std::bad_alloc();
	base = static_cast<uint8_t *>(Z_Malloc(FRAME_ARENA_SIZE, ZT_STATIC, nullptr));
	return Z_Frame_Alloc(size);
}

} // namespace frame_arena
