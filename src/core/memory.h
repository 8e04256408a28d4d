// The per-frame arena: scratch memory that lives until the next main-loop pass.
#pragma once

#include <cstddef>

// Bytes the arena holds; it is taken from zone memory on first use and never grows.
constexpr std::size_t FRAME_ARENA_SIZE = 4u << 20;

// size bytes, 16-byte aligned and not cleared; throws std::bad_alloc when the
// arena cannot hold them.
void *Z_Frame_Alloc(std::size_t size);
// Makes every earlier arena address invalid; the main loop calls it once per pass.
void Z_Frame_Reset();
