// The map-data scan over 1,000 unchanged map headers whose maps lie in 20
// archives, with 200 cups of five maps each, set beside the bare map lookups
// of the same names: a rescan must cost about as much as its lookups.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "fixtures/archive_builder.h"
#include "game/g_game.h"
#include "resources/dehacked.h"
#include "resources/p_mapheader.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

namespace
{

using namespace yrvo::fixtures;

constexpr int kArchives = 20, kMapsPerArchive = 50, kCups = 200;

std::string MapName(int n)
{
	char name[16];
	std::snprintf(name, sizeof name, "MAP%04d", n);
	return name;
}

// Loads the archives and the definitions once; later calls find them loaded.
void Setup()
{
	static const bool done = [] {
		char folder[] = "/tmp/yrvo_mapdata_XXXXXX";
		if (!mkdtemp(folder))
			return false;
		for (int a = 0; a < kArchives; a++)
		{
			WadBuilder wad;
			for (int m = 0; m < kMapsPerArchive; m++)
				wad.Marker(MapName(a * kMapsPerArchive + m)).Lump("TEXTMAP", "namespace = \"x\";").Marker("ENDMAP");
			const std::string path = std::string(folder) + "/maps" + std::to_string(a) + ".wad";
			wad.Write(path);
			W_InitFile(path.c_str(), true, true);
			std::remove(path.c_str());
		}
		rmdir(folder);
		std::string defs;
		for (int n = 0; n < kArchives * kMapsPerArchive; n++)
			defs += "LEVEL " + MapName(n) + "\nLEVELNAME = Bench\n\n";
		for (int c = 0; c < kCups; c++)
		{
			defs += "CUP C" + std::to_string(c) + "\nLEVELLIST = ";
			for (int m = 0; m < 5; m++)
				defs += (m ? "," : "") + MapName(c * 5 + m);
			defs += "\n\n";
		}
		DEH_LoadDehackedText(defs.data(), defs.size(), 0, true);
		P_InitMapData();
		basenummapheaders = nummapheaders;
		return true;
	}();
	(void)done;
}

void BM_InitMapDataRescan(benchmark::State &state)
{
	Setup();
	for (auto _ : state)
		benchmark::DoNotOptimize(P_InitMapData());
	state.SetItemsProcessed(state.iterations() * nummapheaders);
}
BENCHMARK(BM_InitMapDataRescan)->Unit(benchmark::kMicrosecond);

// The reference: the lookups of the same names the rescan makes.
void BM_MapLookups(benchmark::State &state)
{
	Setup();
	for (auto _ : state)
		for (int32_t i = 0; i < nummapheaders; i++)
			benchmark::DoNotOptimize(W_CheckNumForMap(mapheaderinfo[i]->lumpname, false));
	state.SetItemsProcessed(state.iterations() * nummapheaders);
}
BENCHMARK(BM_MapLookups)->Unit(benchmark::kMicrosecond);

} // namespace
