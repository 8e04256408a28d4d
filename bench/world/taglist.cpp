// Walking the sectors of one tag through the tag groups, beside walking a
// plain vector of the same sector numbers (the reference). Each visit hands
// the number on, as a special's loop body would, so neither loop is folded
// into a vector sum.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/z_zone.h"
#include "world/p_setup.h"
#include "world/taglist.h"

namespace
{

constexpr std::size_t SECTORS = 4000;
constexpr mtag_t TAG = 77;

// Every fourth sector carries the tag: 1,000 of them.
void MakeLevel()
{
	static bool made = false;
	if (made)
		return;
	made = true;
	numsectors = SECTORS;
	sectors = static_cast<sector_t *>(Z_Calloc(SECTORS * sizeof(sector_t), ZT_LEVEL, nullptr));
	for (std::size_t i = 0; i < SECTORS; i++)
		Tag_FSet(&sectors[i].taglist, i % 4 == 0 ? TAG : static_cast<mtag_t>(i));
	Taglist_InitGlobalTables();
}

void BM_TagIterateSectors(benchmark::State &state)
{
	MakeLevel();
	for (auto _ : state)
	{
		int32_t s;
		for (std::size_t n = 0; (s = Tag_Iterate_Sectors(TAG, n)) >= 0; n++)
			benchmark::DoNotOptimize(s);
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_TagIterateSectors);

void BM_VectorReference(benchmark::State &state)
{
	std::vector<uint64_t> indices;
	for (std::size_t i = 0; i < SECTORS; i += 4)
		indices.push_back(i);
	for (auto _ : state)
	{
		for (uint64_t i : indices)
			benchmark::DoNotOptimize(i);
	}
	state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_VectorReference);

} // namespace
