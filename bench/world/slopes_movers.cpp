// Slope height queries beside the bare three-product expression over the same
// points (the reference), and one tic of 1,000 floor movers, 1,000 ceiling
// movers and 1,000 continuous elevators beside a walk of the same lists whose
// think routines do nothing. The tic is also reported as a share of 1/35 s.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/z_zone.h"
#include "playsim/p_tick.h"
#include "world/p_ceilng.h"
#include "world/p_floor.h"
#include "world/p_setup.h"
#include "world/p_slopes.h"
#include "world/taglist.h"

namespace
{

// Measures slope height queries per point and one tic of moving floors, ceilings and elevators,
// each against a bare reference. The query benchmarks share one point set and one ramp, so their
// items per second compare directly. The tic benchmarks build a level of 3,000 tagged sectors,
// start the movers by tag, then call P_Ticker once per iteration.
constexpr fixed16_t U = FRACUNIT;
constexpr std::size_t POINTS = 4096;

struct Points
{
	std::vector<fixed16_t> x, y;
	Points()
	{
		uint32_t seed = 12345;
		for (std::size_t i = 0; i < POINTS; i++)
		{
			// The fixed seed gives every benchmark the same points. Shifting by 6 leaves 0 to 2^26
			// - 1, and taking off 2^25 centres that, so coordinates run from -512 to just under
			// 512 map units.
			seed = seed * 1664525u + 1013904223u;
			x.push_back(static_cast<fixed16_t>(seed >> 6) - (1 << 25));
			seed = seed * 1664525u + 1013904223u;
			y.push_back(static_cast<fixed16_t>(seed >> 6) - (1 << 25));
		}
	}
};

pslope_t *Ramp()
{
	static pslope_t *slope = [] {
		P_ResetSlopes();
		pslope_t *s = P_AddSlope(0);
		// The plane rises 16 units over 64 in x and 40 over 64 in y, so at (32, 32) its height is
		// 8 + 20 = 28.
		P_ReconfigureViaVertexes(s, {0, 0, 0}, {64 * U, 0, 16 * U}, {0, 64 * U, 40 * U});
		return s;
	}();
	return slope;
}

void BM_BareExpression(benchmark::State &state)
{
	const Points p;
	const pslope_t s = *Ramp();
	for (auto _ : state)
		for (std::size_t i = 0; i < POINTS; i++)
		{
			// The inner sum is the distance from the slope's origin along d; zdelta turns it into
			// a rise.
			const fixed16_t z = s.o.z +
				FixedMul(FixedMul(p.x[i] - s.o.x, s.d.x) + FixedMul(p.y[i] - s.o.y, s.d.y), s.zdelta);
			benchmark::DoNotOptimize(z);
		}
	state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_BareExpression);

void BM_GetSlopeZAt(benchmark::State &state)
{
	const Points p;
	const pslope_t *slope = Ramp();
	for (auto _ : state)
		for (std::size_t i = 0; i < POINTS; i++)
			benchmark::DoNotOptimize(P_GetSlopeZAt(slope, p.x[i], p.y[i]));
	state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_GetSlopeZAt);

void BM_GetSectorFloorZAt(benchmark::State &state)
{
	const Points p;
	sector_t sector{};
	sector.f_slope = Ramp();
	for (auto _ : state)
		for (std::size_t i = 0; i < POINTS; i++)
			benchmark::DoNotOptimize(P_GetSectorFloorZAt(&sector, p.x[i], p.y[i]));
	state.SetItemsProcessed(state.iterations() * POINTS);
}
BENCHMARK(BM_GetSectorFloorZAt);

// ------------------------------------------------------------------ one tic of movers

constexpr std::size_t EACH = 1000;

// 3,000 sectors in triples: each sector's neighbours through one two-sided line.
void MakeLevel(bool emptythinkers)
{
	P_UnloadLevel();
	numsectors = 3 * EACH;
	numlines = numsectors;
	sectors = static_cast<sector_t *>(Z_Calloc(numsectors * sizeof(sector_t), ZT_LEVEL, nullptr));
	lines = static_cast<line_t *>(Z_Calloc(numlines * sizeof(line_t), ZT_LEVEL, nullptr));
	auto **lineptrs = static_cast<line_t **>(Z_Calloc(numsectors * sizeof(line_t *), ZT_LEVEL, nullptr));
	for (std::size_t i = 0; i < numsectors; i++)
	{
		sector_t &s = sectors[i];
		s.floorheight = static_cast<fixed16_t>(i % 7) * 16 * U;
		s.ceilingheight = s.floorheight + 256 * U;
		line_t &l = lines[i];
		l.frontsector = &s;
		// The last line wraps to sector 0, closing the ring, so sector 2999 has a neighbour too.
		l.backsector = &sectors[(i + 1) % numsectors];
		lineptrs[i] = &l;
		s.lines = &lineptrs[i];
		s.linecount = 1;
		// Tags 1, 2 and 3 get 1,000 sectors each, one tag per kind of mover. They must be set
		// before the global tables are built, and the tables before the EV_ calls look sectors up
		// by tag.
		Tag_FSet(&s.taglist, static_cast<mtag_t>(1 + i % 3));
	}
	Taglist_InitGlobalTables();
	EV_DoBounceFloor(1, false, 200 * U, 4 * U, -50 * U, 4 * U, 0, 5);
	EV_DoBounceCeiling(2, true, 400 * U, 4 * U, 200 * U, 2 * U, 0, 5);
	EV_DoContinuousElevator(3, 2 * U, 0, 5, true);
	// Swapped only once the movers have started, so the list keeps its length. It is circular, and
	// the walk ends back at its head.
	if (emptythinkers)
		for (thinker_t *t = thlist[THINK_MAIN].next; t != &thlist[THINK_MAIN]; t = t->next)
			t->function = [](thinker_t *) {};
}

void Tic(benchmark::State &state, bool empty)
{
	MakeLevel(empty);
	const auto start = std::chrono::steady_clock::now();
	for (auto _ : state)
		P_Ticker(true);
	const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
	const double per_tic = us / static_cast<double>(state.iterations());
	state.counters["us_per_tic"] = per_tic;
	// A tic lasts 1e6 / 35, about 28,571 microseconds, so 100 microseconds reads as 0.35 percent.
	state.counters["percent_of_tic"] = per_tic / (1e6 / 35) * 100;
	P_UnloadLevel();
}

void BM_MoversTic(benchmark::State &state)
{
	Tic(state, false);
}
BENCHMARK(BM_MoversTic)->Unit(benchmark::kMicrosecond);

void BM_EmptyThinkersTic(benchmark::State &state)
{
	Tic(state, true);
}
BENCHMARK(BM_EmptyThinkersTic)->Unit(benchmark::kMicrosecond);

} // namespace
