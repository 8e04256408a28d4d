// Loading a large map: 12,500 separate square rooms (50,000 one-sided lines)
// with their node tree. The whole load is set beside its map-text parse
// alone, the parse beside a bare tokenizer pass over the same text (bytes per
// second), and building the blockmap beside reading it from a lump.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "render/r_data.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"
#include "world/taglist.h"

#include "map_lumps.h"

namespace
{

using namespace yrvo::fixtures;

MapLumps &Map()
{
	static MapLumps map(RoomGrid(125, 100));
	return map;
}

void BM_LoadMapFromFile(benchmark::State &state)
{
	MapLumps &map = Map();
	for (auto _ : state)
	{
		state.PauseTiming();
		P_UnloadLevel(); // forgets the current map too
		curmapvirt = &map.vres;
		state.ResumeTiming();
		benchmark::DoNotOptimize(P_LoadMapFromFile());
	}
	P_UnloadLevel();
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.text.size()));
}
BENCHMARK(BM_LoadMapFromFile)->Unit(benchmark::kMillisecond);

void BM_TextmapParse(benchmark::State &state)
{
	MapLumps &map = Map();
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(P_LoadTextmapMap(map.text.data(), map.text.size()));
		state.PauseTiming();
		P_UnloadLevel();
		state.ResumeTiming();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.text.size()));
}
BENCHMARK(BM_TextmapParse)->Unit(benchmark::kMillisecond);

// The reference of the parse: every token of the text read once.
void BM_TokenizerPass(benchmark::State &state)
{
	MapLumps &map = Map();
	for (auto _ : state)
	{
		M_TokenizerOpen(map.text.data(), map.text.size());
		std::size_t tokens = 0;
		while (M_TokenizerRead(0))
			tokens++;
		M_TokenizerClose();
		benchmark::DoNotOptimize(tokens);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * map.text.size()));
}
BENCHMARK(BM_TokenizerPass)->Unit(benchmark::kMillisecond);

// A blockmap a lump can hold (its words fit 16 bits): 20 × 15 rooms.
struct BlockmapMap
{
	Bytes lump;
};

BlockmapMap &SmallMap()
{
	static BlockmapMap map = [] {
		BlockmapMap m;
		const std::string text = RoomGrid(20, 15).text.Text();
		P_LoadTextmapMap(text.data(), text.size());
		P_CreateBlockMap();
		std::vector<uint16_t> words = {static_cast<uint16_t>(bmaporgx >> FRACBITS),
			static_cast<uint16_t>(bmaporgy >> FRACBITS), static_cast<uint16_t>(bmapwidth),
			static_cast<uint16_t>(bmapheight)};
		for (std::size_t i = 4; i < blockmaplumpsize; i++)
			words.push_back(static_cast<uint16_t>(blockmaplump[i]));
		for (uint16_t w : words)
		{
			m.lump.push_back(static_cast<uint8_t>(w));
			m.lump.push_back(static_cast<uint8_t>(w >> 8));
		}
		return m;
	}();
	return map;
}

void BM_CreateBlockMap(benchmark::State &state)
{
	SmallMap();
	for (auto _ : state)
	{
		P_CreateBlockMap();
		benchmark::DoNotOptimize(blockmaplump);
		state.PauseTiming();
		Z_Free(blockmaplump);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_CreateBlockMap)->Unit(benchmark::kMicrosecond);

// The reference of the build: the same blockmap read (and checked) from its lump.
void BM_ReadBlockMapLump(benchmark::State &state)
{
	BlockmapMap &map = SmallMap();
	for (auto _ : state)
	{
		if (!P_ReadBlockMapLump(map.lump.data(), map.lump.size()))
			state.SkipWithError("the lump was refused");
		benchmark::DoNotOptimize(blockmaplump);
		state.PauseTiming();
		Z_Free(blockmaplump);
		state.ResumeTiming();
	}
}
BENCHMARK(BM_ReadBlockMapLump)->Unit(benchmark::kMicrosecond);

} // namespace
