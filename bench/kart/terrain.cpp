// TERRAIN lumps: reading a lump of 10,000 terrains and floor bindings against
// the bare tokenizer pass over the same text (target: within 3x), and terrain
// lookups by texture name against an std::unordered_map over the same names
// (target: within 2x).
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "core/m_tokenizer.h"
#include "core/z_zone.h"
#include "kart/k_terrain.h"
#include "resources/bench_setup.h"

namespace
{

// Generates one text of 10,000 terrain blocks, each followed by a floor line, then times parsing
// it, tokenizing it and looking up texture names. Both parsing benchmarks share the text, which is
// built once. The lookup pair shares one Bound, which parses the text on first use and leaves the
// terrains loaded, so a K_ResetTerrain after that would pull them out from under the lookups.
constexpr int kDefinitions = 10000;

// 7919 shares no factor with 1,000,000, so the 10,000 names are all distinct but out of numeric
// order: i = 200 gives 1,583,800 % 1,000,000, hence TX583800.
std::string TextureName(int i)
{
	return "TX" + std::to_string(i * 7919 % 1000000);
}

const std::string &Lump()
{
	static const std::string text = [] {
		std::string s;
		for (int i = 0; i < kDefinitions; i++)
		{
			const std::string name = "Terrain" + std::to_string(i);
			s += "terrain " + name +
				"\n{\n\tfriction = 0.5;\n\toffroad = 1;\n\tspeedPad = 2.25;\n\tremap = false;\n}\n";
			s += "floor " + TextureName(i) + " " + name + "\n";
		}
		return s;
	}();
	return text;
}

void BM_TerrainLump(benchmark::State &state)
{
	const std::string &text = Lump();
	for (auto _ : state)
	{
		// Each parse has to start from an empty list for the count check after the loop to hold;
		// the clearing stays out of the measured time.
		state.PauseTiming();
		K_ResetTerrain();
		state.ResumeTiming();
		Quietly([&] { K_TERRAINLumpParser(text.c_str(), text.size()); });
	}
	if (K_GetNumTerrainDefs() != kDefinitions)
		state.SkipWithError("the lump did not load");
	K_ResetTerrain();
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TerrainLump)->Unit(benchmark::kMillisecond);

void BM_GetTokenReference(benchmark::State &state)
{
	const std::string &text = Lump();
	// Passing the text starts the scan and nullptr continues it; each token is freed here before
	// the next is read.
	for (auto _ : state)
		for (char *token = M_GetToken(text.c_str()); token; token = M_GetToken(nullptr))
			Z_Free(token);
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GetTokenReference)->Unit(benchmark::kMillisecond);

class Bound
{
public:
	Bound()
	{
		Quietly([] { K_TERRAINLumpParser(Lump().c_str(), Lump().size()); });
		// Index i goes with TextureName(i) because the lump binds that texture to terrain i, which
		// relies on the list being empty before this parse.
		for (int i = 0; i < kDefinitions; i++)
			map_[TextureName(i)] = K_GetTerrainByIndex(static_cast<std::size_t>(i));
		// Every seventh name, 1,429 in all; the misses begin with NO, which no bound texture does.
		for (int i = 0; i < kDefinitions; i += 7)
		{
			hits_.push_back(TextureName(i));
			misses_.push_back("NO" + std::to_string(i));
		}
	}
	const std::unordered_map<std::string, terraindef_t *> &map() const { return map_; }
	const std::vector<std::string> &names(bool hits) const { return hits ? hits_ : misses_; }

private:
	std::unordered_map<std::string, terraindef_t *> map_;
	std::vector<std::string> hits_, misses_;
};

const Bound &Shared()
{
	static const Bound bound;
	return bound;
}

void BM_TerrainForTextureName(benchmark::State &state)
{
	const std::vector<std::string> &names = Shared().names(state.range(0) != 0);
	for (auto _ : state)
		for (const std::string &name : names)
			benchmark::DoNotOptimize(K_GetTerrainForTextureName(name.c_str()));
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_TerrainForTextureName)->ArgName("hits")->Arg(1)->Arg(0);

void BM_UnorderedMapReference(benchmark::State &state)
{
	const std::vector<std::string> &names = Shared().names(state.range(0) != 0);
	const std::unordered_map<std::string, terraindef_t *> &map = Shared().map();
	for (auto _ : state)
		for (const std::string &name : names)
		{
			const auto found = map.find(name);
			benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
		}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_UnorderedMapReference)->ArgName("hits")->Arg(1)->Arg(0);

} // namespace
