#include "math/m_random.h"

#include <array>
#include <cstdlib>

namespace
{

constexpr uint32_t OUTPUT_MULTIPLIER = 36548569; // 0x22DAFD9

constexpr uint32_t Step(uint32_t s)
{
	s ^= s >> 13;
	s ^= s >> 11;
	s ^= s << 21;
	return s;
}

constexpr uint32_t Output(uint32_t s)
{
	return s * OUTPUT_MULTIPLIER;
}

constexpr uint32_t NonZero(uint32_t seed)
{
	return seed != 0 ? seed : RNG_ZERO_SEED_REPLACEMENT;
}

// Current states, then the initial seed of each stream. Before the first
// seeding every stream stands as seeded with 0: an all-zero state would stay
// zero for ever, and a bounded draw would never end.
auto rng = [] {
	std::array<uint32_t, 2 * PRNUMCLASS> streams{};
	streams.fill(NonZero(0));
	return streams;
}();

// The different step that spreads one seed over all streams.
constexpr uint32_t SeedStep(uint32_t s)
{
	s ^= s >> 13;
	s ^= s << 25;
	s ^= s >> 11;
	return s;
}

// Rejection sampling of 0 to range - 1 without modulo bias. A range of 0
// stands for all 2^32 values (a key of 0, or a range from INT32_MIN to
// INT32_MAX): every draw is then acceptable as it is.
template <typename Draw>
uint32_t Unbiased(uint32_t range, Draw draw)
{
	if (range == 0)
		return draw();
	const uint32_t threshold = (0u - range) % range;
	uint32_t r;
	do
		r = draw();
	while (r < threshold);
	return r % range;
}

template <typename Draw>
uint8_t NonZeroByte(Draw draw)
{
	uint32_t r;
	do
		r = draw();
	while (r == 0);
	return static_cast<uint8_t>(r % 255);
}

uint32_t LocalDraw()
{
	return Output(Step(static_cast<uint32_t>(std::rand())));
}

} // namespace

uint32_t P_Random(randclass_t c)
{
	rng[c] = Step(rng[c]);
	return Output(rng[c]);
}

fixed16_t P_RandomFixed(randclass_t c)
{
	return static_cast<fixed16_t>(P_Random(c) & 0xFFFF);
}

uint8_t P_RandomByte(randclass_t c)
{
	return NonZeroByte([c] { return P_Random(c); });
}

int32_t P_RandomKey(randclass_t c, int32_t n)
{
	return static_cast<int32_t>(Unbiased(static_cast<uint32_t>(n), [c] { return P_Random(c); }));
}

int32_t P_RandomRange(randclass_t c, int32_t a, int32_t b)
{
	const uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
	return static_cast<int32_t>(static_cast<uint32_t>(a) + Unbiased(range, [c] { return P_Random(c); }));
}

uint32_t P_RandomPeek(randclass_t c)
{
	return Output(Step(rng[c]));
}

uint32_t P_GetRandSeed(randclass_t c)
{
	return rng[c];
}

uint32_t P_GetInitSeed(randclass_t c)
{
	return rng[PRNUMCLASS + c];
}

void P_SetRandSeed(randclass_t c, uint32_t seed)
{
	rng[c] = rng[PRNUMCLASS + c] = NonZero(seed);
}

void P_SetRandSeedNet(randclass_t c, uint32_t init, uint32_t seed)
{
	rng[PRNUMCLASS + c] = NonZero(init);
	rng[c] = NonZero(seed);
}

void P_ClearRandom(uint32_t seed)
{
	uint32_t s = NonZero(seed);
	for (int c = 0; c < PRNUMSYNCED; c++)
	{
		P_SetRandSeed(static_cast<randclass_t>(c), s);
		s = SeedStep(s);
	}
}

void P_ResetInterpHudRandSeed(int32_t newtic)
{
	uint32_t &state = rng[PR_INTERPHUDRANDOM];
	uint32_t &init = rng[PRNUMCLASS + PR_INTERPHUDRANDOM];
	if (newtic == 1)
		init = state;
	else
		state = init;
	if (state == 0)
		state = init = RNG_ZERO_SEED_REPLACEMENT;
}

uint32_t M_Random()
{
	return LocalDraw();
}

fixed16_t M_RandomFixed()
{
	return static_cast<fixed16_t>(LocalDraw() & 0xFFFF);
}

uint8_t M_RandomByte()
{
	return NonZeroByte(LocalDraw);
}

int32_t M_RandomKey(int32_t n)
{
	return static_cast<int32_t>(Unbiased(static_cast<uint32_t>(n), LocalDraw));
}

int32_t M_RandomRange(int32_t a, int32_t b)
{
	const uint32_t range = static_cast<uint32_t>(b) - static_cast<uint32_t>(a) + 1u;
	return static_cast<int32_t>(static_cast<uint32_t>(a) + Unbiased(range, LocalDraw));
}

uint32_t (*M_PlayTimeHook)() = nullptr;

uint32_t M_RandomizedSeed()
{
	const uint32_t played = M_PlayTimeHook ? M_PlayTimeHook() : 0;
	return (played << 16) | static_cast<uint32_t>(M_RandomFixed());
}

void M_ResetRandom(uint32_t seed)
{
	P_ClearRandom(seed);
	P_SetRandSeed(PR_INTERPHUDRANDOM, seed);
	std::srand(seed);
}
