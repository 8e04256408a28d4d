// Music-definition lookups: S_FindMusicDef over 2,000 definitions against a
// std::unordered_map keyed by the lower-case name (the ratio to watch: within
// 3x); the sound test's sequence over 1,000 maps and 2,000 definitions against
// the same walk of the maps with their lookups alone (within 2x).
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/s_musicdef.h"
#include "audio/s_sound.h"
#include "menus/s_soundtest.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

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

constexpr int kMaps = 1000;

// Every map names four songs: its level, position, associated and encore
// music, two of them shared with its neighbour.
void DefineMaps()
{
	Define();
	P_ResetMapHeaders();
	for (int map = 0; map < kMaps; map++)
	{
		P_AllocMapHeader(static_cast<int16_t>(map));
		mapheader_t *header = mapheaderinfo[map];
		header->typeoflevel = map % 10 ? 1 : 0x10;
		std::snprintf(header->musname[0], sizeof header->musname[0], "%s", Name(map * 2).c_str());
		std::snprintf(header->positionmusic, sizeof header->positionmusic, "%s", Name(map * 2 + 1).c_str());
		std::snprintf(header->associatedmus[0], sizeof header->associatedmus[0], "%s", Name(map * 2 + 2).c_str());
		std::snprintf(header->encoremusname[0], sizeof header->encoremusname[0], "%s",
			Name((map * 2 + 3) % kDefinitions).c_str());
		header->musname_size = header->associatedmus_size = header->encoremusname_size = 1;
	}
}

void BM_PopulateSoundTestSequence(benchmark::State &state)
{
	DefineMaps();
	for (auto _ : state)
	{
		S_PopulateSoundTestSequence();
		benchmark::DoNotOptimize(soundtest.sequence);
	}
	state.SetItemsProcessed(state.iterations() * kMaps);
	S_ResetSoundTest();
	P_ResetMapHeaders();
	S_ResetMusicDefs();
}

void BM_MapLookupsReference(benchmark::State &state)
{
	DefineMaps();
	for (auto _ : state)
		for (int pass = 0; pass < 2; pass++) // the tutorial maps, then the rest
			for (int map = 0; map < kMaps; map++)
			{
				const mapheader_t *header = mapheaderinfo[map];
				if ((header->typeoflevel & 0x10) != (pass ? 0u : 0x10u))
					continue;
				int track = 0;
				for (const char *name :
					{header->positionmusic, header->musname[0], header->associatedmus[0], header->encoremusname[0]})
					benchmark::DoNotOptimize(S_FindMusicDef(name, &track));
			}
	state.SetItemsProcessed(state.iterations() * kMaps);
	P_ResetMapHeaders();
	S_ResetMusicDefs();
}

} // namespace

BENCHMARK(BM_FindMusicDef);
BENCHMARK(BM_PopulateSoundTestSequence);
BENCHMARK(BM_MapLookupsReference);
BENCHMARK(BM_UnorderedMapReference);
