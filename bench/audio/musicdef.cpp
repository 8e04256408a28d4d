// Music-definition lookups: S_FindMusicDef over 2,000 definitions against a
// std::unordered_map keyed by the lower-case name (the ratio to watch: within
// 3x).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/s_musicdef.h"

namespace
{

constexpr int kDefinitions = 2000;

std::string Name(int i)
{
	char name[8];
	std::snprintf(name, sizeof name, "s%05d", i);
	return name;
}

// The names looked up, in a scattered order, upper case as callers write them.
const std::vector<std::string> &Queries()
{
	static const std::vector<std::string> queries = [] {
		std::vector<std::string> q;
		for (int i = 0; i < kDefinitions; i++)
		{
			std::string name = Name(i * 7919 % kDefinitions);
			name[0] = 'S';
			q.push_back(name);
		}
		return q;
	}();
	return queries;
}

void Define()
{
	S_ResetMusicDefs();
	std::string text;
	for (int i = 0; i < kDefinitions; i++)
		text += "Lump " + Name(i) + "\nTitle = Song " + std::to_string(i) + "\n";
	S_ParseMusicDefs(text.data(), text.size(), "bench.pk3", "MUSICDEF");
}

void BM_FindMusicDef(benchmark::State &state)
{
	Define();
	for (auto _ : state)
		for (const std::string &name : Queries())
		{
			int track = 0;
			benchmark::DoNotOptimize(S_FindMusicDef(name.c_str(), &track));
		}
	state.SetItemsProcessed(state.iterations() * kDefinitions);
	S_ResetMusicDefs();
}

void BM_UnorderedMapReference(benchmark::State &state)
{
	std::vector<songdef_t> defs(kDefinitions);
	std::unordered_map<std::string, songdef_t *> map;
	for (int i = 0; i < kDefinitions; i++)
		map[Name(i)] = &defs[i];
	for (auto _ : state)
		for (const std::string &name : Queries())
		{
			std::string lower = name;
			for (char &c : lower)
				c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
			const auto it = map.find(lower);
			benchmark::DoNotOptimize(it == map.end() ? nullptr : it->second);
		}
	state.SetItemsProcessed(state.iterations() * kDefinitions);
}

} // namespace

BENCHMARK(BM_FindMusicDef);
BENCHMARK(BM_UnorderedMapReference);
