// Skin lookups by name over a full table of 255 skins, hits and misses,
// against an std::unordered_map<std::string, int32_t> over the same names.
// Target: within 2x of the map.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_setup.h"
#include "fixtures/archive_builder.h"
#include "resources/r_skins.h"
#include "resources/w_wad.h"

namespace
{

// 7919 and 100000 share no factor, so no two indices below 100000 give the same name: 1 gives
// racer_7919 and 13 gives racer_2947, from 102947 % 100000.
std::string SkinName(int i)
{
	return "racer_" + std::to_string(i * 7919 % 100000);
}

class Table
{
public:
	Table()
	{
		// mkdtemp writes the final name over the six X's, so it needs a writable buffer that
		// outlives the call.
		std::string pattern = (std::filesystem::temp_directory_path() / "yrvo-bench-XXXXXX").string();
		root_ = mkdtemp(pattern.data());
		yrvo::fixtures::WadBuilder wad;
		for (int i = 0; i < MAXSKINS; i++)
		{
			wad.Lump("S_SKIN", "name = " + SkinName(i) + "\n").Lump("STINA0", yrvo::fixtures::Bytes(16, 1));
			map_[SkinName(i)] = i;
		}
		const std::string path = (root_ / "skins.wad").string();
		wad.Write(path);
		// The tables and sounds are set up first, and the archive is opened before R_AddSkins is
		// asked for its skins.
		Quietly([&] {
			P_PatchInfoTables();
			S_InitRuntimeSounds();
			W_InitFile(path.c_str(), true, true);
			R_AddSkins(0, true);
		});
		// Every fifth index up to 250 gives 51 names. The misses use the same step, so both runs
		// do equally many lookups.
		for (int i = 0; i < MAXSKINS; i += 5)
			hits_.push_back(SkinName(i));
		for (int i = 0; i < MAXSKINS; i += 5)
			misses_.push_back("missing_" + std::to_string(i));
	}
	~Table()
	{
		// Teardown runs backwards: skins go before the archive they came from, and the folder is
		// deleted last.
		R_ClearSkins();
		W_Shutdown();
		std::filesystem::remove_all(root_);
	}
	const std::unordered_map<std::string, int32_t> &map() const { return map_; }
	const std::vector<std::string> &names(bool hits) const { return hits ? hits_ : misses_; }

private:
	std::filesystem::path root_;
	std::unordered_map<std::string, int32_t> map_;
	std::vector<std::string> hits_, misses_;
};

const Table &Shared()
{
	// Built on the first call, which both benchmarks make before their timed loop.
	static const Table table;
	return table;
}

void BM_SkinLookup(benchmark::State &state)
{
	const std::vector<std::string> &names = Shared().names(state.range(0) != 0);
	for (auto _ : state)
		for (const std::string &name : names)
			benchmark::DoNotOptimize(R_SkinAvailableEx(name.c_str(), false));
	// One iteration is a pass over all names, so the rate is per lookup.
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_SkinLookup)->ArgName("hits")->Arg(1)->Arg(0);

void BM_UnorderedMapReference(benchmark::State &state)
{
	const std::vector<std::string> &names = Shared().names(state.range(0) != 0);
	const std::unordered_map<std::string, int32_t> &map = Shared().map();
	for (auto _ : state)
		for (const std::string &name : names)
		{
			const auto found = map.find(name);
			// A miss yields -1, as end() must not be dereferenced.
			benchmark::DoNotOptimize(found == map.end() ? -1 : found->second);
		}
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_UnorderedMapReference)->ArgName("hits")->Arg(1)->Arg(0);

} // namespace
