#include "m_random.h"

#include <cstdlib>

// Stand-in: the real module mixes each rand() value through the shared 32-bit
// step, rejects biased draws, and owns the 30 synchronised streams.
uint32_t M_Random()
{
	return static_cast<uint32_t>(std::rand()) * 36548569u;
}

int32_t M_RandomKey(int32_t n)
{
	return static_cast<int32_t>(M_Random() % static_cast<uint32_t>(n));
}

int32_t M_RandomRange(int32_t a, int32_t b)
{
	uint32_t r = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
	return a + static_cast<int32_t>(M_Random() % r);
}
