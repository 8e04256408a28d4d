// Choosing maps over 1,000 titled maps: the console's word search
// (G_FindMapByNameOrCode) beside a strcasestr walk of the same titles, and the
// random pick (G_RandMap) beside one pass testing the same level-type flags.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/z_zone.h"
#include "game/g_game.h"
#include "info/info_gametypes.h"
#include "resources/p_mapheader.h"

namespace
{
constexpr int kMaps = 1000;
// Both words are in some titles, never next to each other in this order:
// no title starts with the text or holds it whole, so every title is searched word by word.
constexpr const char *kQuery = "ridge crystal";
const char *const kFirstWords[] = {"Crystal", "Sunset", "Harbor", "Maple", "Iron", "Velvet", "Comet", "Amber"};
const char *const kSecondWords[] = {"Ridge", "Valley", "Circuit", "Heights", "Docks", "Garden", "Canyon"};

// The titles as the search builds them: level title, " Zone", act number.
std::vector<std::string> &Titles()
{
	static std::vector<std::string> titles;
	return titles;
}

// kMaps visited maps, every third a battle map, the rest race maps; once.
void MakeMaps()
{
	static bool made = false;
	if (made)
		return;
	made = true;
	Z_Init();
	for (int16_t i = 0; i < kMaps; i++)
	{
		P_AllocMapHeader(i);
		P_NameMapHeader(i, ("MAP" + std::to_string(i + 1)).c_str());
		mapheader_t *header = mapheaderinfo[i];
		header->maplump = i;
		std::snprintf(header->lvlttl, sizeof header->lvlttl, "%s %s", kFirstWords[i % 8], kSecondWords[i % 7]);
		header->actnum = static_cast<uint8_t>(i % 3 + 1);
		header->typeoflevel = i % 3 == 0 ? TOL_BATTLE : TOL_RACE;
		header->records.mapvisited = MV_VISITED;
		Titles().push_back(std::string(header->lvlttl) + " Zone " + std::to_string(header->actnum));
	}
}

// Reference: each word of the query looked for in each title.
void BM_SearchReference(benchmark::State &state)
{
	MakeMaps();
	const std::array<const char *, 2> words = {"ridge", "crystal"};
	for (auto _ : state)
	{
		int best = 0, answer = 0;
		for (int i = 0; i < kMaps; i++)
		{
			int found = 0;
			for (const char *word : words)
				found += strcasestr(Titles()[i].c_str(), word) ? 1 : 0;
			if (found > best)
				best = found, answer = i + 1;
		}
		benchmark::DoNotOptimize(answer);
	}
}
BENCHMARK(BM_SearchReference)->Name("MapSearch/reference_strcasestr");

void BM_SearchWords(benchmark::State &state)
{
	MakeMaps();
	for (auto _ : state)
		benchmark::DoNotOptimize(G_FindMapByNameOrCode(kQuery, nullptr));
}
BENCHMARK(BM_SearchWords)->Name("MapSearch/find_map_by_words");

// Reference: one pass keeping the maps of the level types, then one pick.
void BM_RandomReference(benchmark::State &state)
{
	MakeMaps();
	std::vector<uint16_t> allowed;
	allowed.reserve(kMaps);
	uint32_t pick = 0;
	for (auto _ : state)
	{
		allowed.clear();
		for (int i = 0; i < kMaps; i++)
			if (mapheaderinfo[i]->maplump != -1 && (mapheaderinfo[i]->typeoflevel & TOL_RACE))
				allowed.push_back(static_cast<uint16_t>(i));
		pick = pick * 1664525u + 1013904223u;
		benchmark::DoNotOptimize(allowed[pick % allowed.size()]);
	}
}
BENCHMARK(BM_RandomReference)->Name("RandomMap/reference_one_pass");

void BM_RandomMap(benchmark::State &state)
{
	MakeMaps();
	for (auto _ : state)
		benchmark::DoNotOptimize(G_RandMap(TOL_RACE, 0xFFFF, false, false, nullptr));
}
BENCHMARK(BM_RandomMap)->Name("RandomMap/rand_map");
} // namespace
