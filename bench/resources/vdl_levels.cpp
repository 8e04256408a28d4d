// Reading 10,000 LEVEL blocks of a dozen keys each, against a bare tokenizer
// pass over the same text; and map numbers by name against a hash map of the
// same names.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench_setup.h"
#include "core/m_tokenizer.h"
#include "game/g_game.h"
#include "resources/deh_vdl.h"

namespace
{
constexpr int kMaps = 10000;

std::string MapName(int n)
{
	return "BENCHMAP" + std::to_string(n);
}

const std::string &Text()
{
	static const std::string text = [] {
		// Runs once, inside the static initialiser, so the definitions are prepared before a
		// caller can load the text.
		PrepareDefinitions(16);
		std::string s;
		for (int n = 0; n < kMaps; n++)
		{
			s += "LEVEL " + MapName(n) + "\nLEVELNAME = Bench Zone " + std::to_string(n) +
				"\nACT = 1\nTYPEOFLEVEL = Race,Battle\nMUSIC = TUNEA,TUNEB\nNUMLAPS = 5\nSKYTEXTURE = SKY2\n"
				"WEATHER = PRECIP_SNOW\nGRAVITY = 0.75\nLOBBYSIZE = MEDIUM\nKEYWORDS = bench fast\n"
				"PALETTE = 3\nLIGHTCONTRAST = 8\n\n";
		}
		return s;
	}();
	return text;
}

void BM_VdlLevels(benchmark::State &state)
{
	const std::string &text = Text();
	for (auto _ : state)
	{
		Quietly([&] { DEH_LoadDehackedText(text.data(), text.size(), 1, true); });
		// The levels just read are dropped with the clock stopped. Without the clearing, each
		// later pass would meet the 10,000 names of the pass before it.
		state.PauseTiming();
		clear_levels();
		state.ResumeTiming();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_VdlLevels)->Unit(benchmark::kMillisecond);

void BM_TokenizerPass(benchmark::State &state)
{
	const std::string &text = Text();
	for (auto _ : state)
	{
		M_TokenizerOpen(text.data(), text.size());
		// The reader returns null at the end of the text, which ends the pass. Closing afterwards
		// lets the next iteration open the text from its start.
		while (const char *token = M_TokenizerRead(0))
			benchmark::DoNotOptimize(token);
		M_TokenizerClose();
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TokenizerPass)->Unit(benchmark::kMillisecond);

// Names looked up in a fixed shuffled order, a tenth of them unknown.
const std::vector<std::string> &Queries()
{
	static const std::vector<std::string> queries = [] {
		std::vector<std::string> q;
		// The modulus is 11000, which shares no factor with 7919, so the 10,000 queries are all
		// different. Numbers from 10000 up name no level: i = 1 asks for BENCHMAP7919, i = 2 for
		// BENCHMAP4838, and i = 11 for BENCHMAP10109, which is unknown.
		for (int i = 0; i < kMaps; i++)
			q.push_back(MapName((i * 7919) % (kMaps + kMaps / 10)));
		return q;
	}();
	return queries;
}

void BM_MapNumber(benchmark::State &state)
{
	const std::string &text = Text();
	// Loaded once, outside the loop, so that only the lookups are timed. The matching clear_levels
	// after the loop keeps these levels from reaching the next benchmark.
	Quietly([&] { DEH_LoadDehackedText(text.data(), text.size(), 1, true); });
	for (auto _ : state)
		for (const std::string &name : Queries())
			benchmark::DoNotOptimize(G_MapNumber(name.c_str()));
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMaps);
	clear_levels();
}
BENCHMARK(BM_MapNumber);

void BM_UnorderedMapLookup(benchmark::State &state)
{
	// This side needs no levels loaded: it numbers the names itself from 0, so its values need not
	// equal those of G_MapNumber.
	std::unordered_map<std::string, int> index;
	for (int n = 0; n < kMaps; n++)
		index.emplace(MapName(n), n);
	for (auto _ : state)
		for (const std::string &name : Queries())
		{
			const auto found = index.find(name);
			benchmark::DoNotOptimize(found == index.end() ? NEXTMAP_INVALID : found->second);
		}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kMaps);
}
BENCHMARK(BM_UnorderedMapLookup);
} // namespace
