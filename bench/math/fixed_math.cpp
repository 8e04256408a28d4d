// Fixed-point arithmetic, table lookups and random draws against their
// natural floors (the plain machine operation or the standard library).
// Compare each pair's time in one run: FixedMul / MulShift should stay
// within 1.2x and FixedSqrt / StdSqrt within 3x.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "math/m_fixed.h"
#include "math/m_random.h"
#include "math/tables.h"

namespace
{

// One iteration covers this many operations, so the loop's own bookkeeping is spread thin and
// SetItemsProcessed can report a rate per operation.
constexpr std::size_t COUNT = 4096;

// The fixed seed gives both members of a pair identical operands; both bounds are inclusive.
std::vector<fixed16_t> Inputs(uint32_t seed, fixed16_t lo, fixed16_t hi)
{
	std::mt19937 gen(seed);
	std::uniform_int_distribution<fixed16_t> dist(lo, hi);
	std::vector<fixed16_t> v(COUNT);
	for (auto &x : v)
		x = dist(gen);
	return v;
}

const std::vector<fixed16_t> &A()
{
	static const auto v = Inputs(1, -100 * FRACUNIT, 100 * FRACUNIT);
	return v;
}

// The lower bound of a quarter unit (raw 16384) keeps zero out of the divisors. With A within 100
// units, the largest quotient is 400 units and the largest product 5000, both of which fit 32
// bits.
const std::vector<fixed16_t> &B()
{
	static const auto v = Inputs(2, FRACUNIT / 4, 50 * FRACUNIT);
	return v;
}

// Applies op to each input pair, folding the results so nothing is optimised away.
template <typename Acc, typename Op>
void Run(benchmark::State &state, Op op)
{
	// Fetched before the timed loop, because the first call to each fills its static vector.
	const auto &a = A();
	const auto &b = B();
	for (auto _ : state)
	{
		Acc acc = 0;
		for (std::size_t i = 0; i < COUNT; i++)
			acc += static_cast<Acc>(op(a[i], b[i]));
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

// Summing as unsigned lets negative results and overflow wrap, where a signed sum would be
// undefined.
template <typename Op>
void RunPairs(benchmark::State &state, Op op)
{
	Run<uint32_t>(state, op);
}

template <typename Op>
void RunDoubles(benchmark::State &state, Op op)
{
	Run<double>(state, op);
}

// The product needs 64 bits before the shift: 2.0 * 1.5 is 131072 * 98304 = 12884901888, and >> 16
// gives 196608, which is 3.0.
void BM_MulShift(benchmark::State &state)
{
	RunPairs(state, [](int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 16); });
}
BENCHMARK(BM_MulShift);

void BM_FixedMul(benchmark::State &state)
{
	RunPairs(state, FixedMul);
}
BENCHMARK(BM_FixedMul);

// Widening comes before the shift so the high bits survive: 3.0 / 0.5 is (196608 << 16) / 32768 =
// 393216, which is 6.0.
void BM_Div64(benchmark::State &state)
{
	RunPairs(state, [](int32_t a, int32_t b) { return static_cast<int32_t>((static_cast<int64_t>(a) << 16) / b); });
}
BENCHMARK(BM_Div64);

void BM_FixedDiv(benchmark::State &state)
{
	RunPairs(state, FixedDiv);
}
BENCHMARK(BM_FixedDiv);

// The factor 65536 keeps the root in fixed-point scale: 4.0 is 262144, and sqrt(262144 * 65536) =
// 131072, which is 2.0. Negative inputs are read as large unsigned values, so no NaN arises.
void BM_StdSqrt(benchmark::State &state)
{
	RunDoubles(state,
		[](int32_t a, int32_t) { return std::sqrt(static_cast<double>(static_cast<uint32_t>(a)) * 65536.0); });
}
BENCHMARK(BM_StdSqrt);

void BM_FixedSqrt(benchmark::State &state)
{
	RunPairs(state, [](int32_t a, int32_t) { return FixedSqrt(a); });
}
BENCHMARK(BM_FixedSqrt);

void BM_StdHypot(benchmark::State &state)
{
	RunDoubles(state, [](int32_t a, int32_t b) { return std::hypot(static_cast<double>(a), static_cast<double>(b)); });
}
BENCHMARK(BM_StdHypot);

void BM_FixedHypot(benchmark::State &state)
{
	RunPairs(state, FixedHypot);
}
BENCHMARK(BM_FixedHypot);

// A full circle is 2^32, so 0x40000000 becomes pi / 2.
void BM_StdSin(benchmark::State &state)
{
	RunDoubles(state, [](int32_t a, int32_t) {
		return std::sin(static_cast<double>(static_cast<uint32_t>(a)) * (M_PI / 2147483648.0));
	});
}
BENCHMARK(BM_StdSin);

// The unsigned cast keeps the index from going negative: a negative input becomes an angle just
// below the full circle.
void BM_FineSine(benchmark::State &state)
{
	RunPairs(state, [](int32_t a, int32_t) { return finesine[static_cast<binangle_t>(a) >> ANGLETOFINESHIFT]; });
}
BENCHMARK(BM_FineSine);

template <typename Draw>
void RunDraws(benchmark::State &state, Draw draw)
{
	for (auto _ : state)
	{
		uint32_t acc = 0;
		for (std::size_t i = 0; i < COUNT; i++)
			acc ^= static_cast<uint32_t>(draw());
		benchmark::DoNotOptimize(acc);
	}
	state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_MinstdRand(benchmark::State &state)
{
	// Captured by reference below, so the sequence runs on across iterations instead of
	// restarting.
	std::minstd_rand gen(12345);
	RunDraws(state, [&gen] { return gen(); });
}
BENCHMARK(BM_MinstdRand);

void BM_PRandom(benchmark::State &state)
{
	P_SetRandSeed(0, 12345);
	RunDraws(state, [] { return P_Random(0); });
}
BENCHMARK(BM_PRandom);

void BM_PRandomKey(benchmark::State &state)
{
	P_SetRandSeed(0, 12345);
	RunDraws(state, [] { return P_RandomKey(0, 100); });
}
BENCHMARK(BM_PRandomKey);

} // namespace
