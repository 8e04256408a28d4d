// Constant names of definition values and scripts (S_, MT_, MF_ and general
// constants, with 8,192 named free states) against std::unordered_map over the
// same names.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench_setup.h"
#include "resources/deh_lua.h"

namespace
{
// Measures how long it takes to turn a constant's name into its number, with one pass over a fixed
// sample per iteration. Names() builds that sample once, registering the free slots before it asks
// the resolver for anything, and all three benchmarks start from it. The map benchmark needs that
// order too, since its flags and general constants carry the numbers the resolver returned.
struct named_value
{
	std::string name;
	int32_t value;
};

const std::vector<named_value> &Names()
{
	static const std::vector<named_value> names = [] {
		PrepareDefinitions(NUMSTATEFREESLOTS);
		std::vector<named_value> list;
		// Taking every eighth state keeps the sample small while all the names stay registered.
		// The values assume that slots are handed out in the order of the text, so S_BENCH16 is
		// S_FIRSTFREESLOT + 16.
		for (int i = 0; i < NUMSTATEFREESLOTS; i += 8)
			list.push_back({"S_BENCH" + std::to_string(i), S_FIRSTFREESLOT + i});
		for (int i = 0; i < NUMMOBJFREESLOTS; i += 2)
			list.push_back({"MT_BENCH" + std::to_string(i), MT_FIRSTFREESLOT + i});
		for (const char *flag : {"MF_SOLID", "MF_SHOOTABLE", "MF_NOGRAVITY", "MF_SPECIAL", "MF_SCENERY"})
			list.push_back({flag, DEH_ResolveConstant(flag, true).number});
		for (const char *constant : {"FRACUNIT", "TICRATE", "ANGLE_90", "FF_FULLBRIGHT", "RF_TRANS50", "V_REDMAP"})
			list.push_back({constant, DEH_ResolveConstant(constant, true).number});
		list.push_back({"S_NULL", 0});
		list.push_back({"MT_NULL", 0});
		return list;
	}();
	return names;
}

void BM_ResolveStrict(benchmark::State &state)
{
	const std::vector<named_value> &names = Names();
	for (auto _ : state)
		for (const named_value &n : names)
			benchmark::DoNotOptimize(DEH_ResolveConstant(n.name, true).number);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ResolveStrict);

void BM_ResolveLenient(benchmark::State &state)
{
	const std::vector<named_value> &names = Names();
	for (auto _ : state)
		for (const named_value &n : names)
			benchmark::DoNotOptimize(DEH_ResolveConstant(n.name, false).number);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ResolveLenient);

void BM_UnorderedMap(benchmark::State &state)
{
	const std::vector<named_value> &names = Names();
	// The same names the resolver holds: every free state and object type, and the sample.
	std::unordered_map<std::string, int32_t> map;
	for (int i = 0; i < NUMSTATEFREESLOTS; i++)
		map.emplace("S_BENCH" + std::to_string(i), S_FIRSTFREESLOT + i);
	for (int i = 0; i < NUMMOBJFREESLOTS; i++)
		map.emplace("MT_BENCH" + std::to_string(i), MT_FIRSTFREESLOT + i);
	// emplace leaves an existing key alone, so this adds just the flags, general constants and
	// null names.
	for (const named_value &n : names)
		map.emplace(n.name, n.value);
	// Each sampled name was put in above, so find needs no comparison with end().
	for (auto _ : state)
		for (const named_value &n : names)
			benchmark::DoNotOptimize(map.find(n.name)->second);
	state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_UnorderedMap);
} // namespace
