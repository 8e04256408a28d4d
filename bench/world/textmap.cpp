// Writing map text: the writer on a map of 50,000 lines (12,500 rooms) in
// bytes per second, beside an fprintf loop that writes the same key lines
// (the reference). And the add-ons listing of a folder of 10,000 files beside
// a bare readdir and stat loop over the same folder.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench_scratch.h"
#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "render/r_data.h"
#include "resources/filesrch.h"
#include "resources/p_mapheader.h"
#include "world/p_setup.h"
#include "world/taglist.h"

namespace
{

using namespace yrvo::fixtures;

// Compares the map text writer with plain fprintf, and the add-ons listing with plain readdir and
// stat. Both writing benchmarks use one large map, loaded once into the game's globals, and report
// bytes per second from the size of the file they produced. Both listing benchmarks read one
// scratch folder, filled on first use, so file creation stays outside the timed loops.
char lumpname[] = "BENCH";
mapheader_t header{};
mapheader_t *table[1] = {&header};

void LoadLargeMap()
{
	// 125 by 100 rooms make the 12,500 rooms of the map.
	static const std::string text = RoomGrid(125, 100).text.Text();
	static bool loaded = false;
	if (loaded)
		return;
	P_LoadTextmapMap(text.data(), text.size());
	P_LinkMapData();
	Taglist_InitGlobalTables();
	// The writer's output has to land in the scratch folder, because OutputSize looks for it
	// there. The BENCH in that file's name is the lump name set on the header below.
	std::snprintf(yrvohome, sizeof yrvohome, "%s", BenchScratch().c_str());
	header.lumpname = lumpname;
	mapheaderinfo = table;
	nummapheaders = 1;
	gamemap = 1;
	loaded = true;
}

std::size_t OutputSize()
{
	// file_size throws if the file does not exist, so this may be called only after P_WriteTextmap
	// has run.
	return std::filesystem::file_size(BenchScratch() / "TEXTMAP.BENCH.txt");
}

void BM_WriteTextmap(benchmark::State &state)
{
	LoadLargeMap();
	for (auto _ : state)
		benchmark::DoNotOptimize(P_WriteTextmap());
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * OutputSize()));
}
BENCHMARK(BM_WriteTextmap)->Unit(benchmark::kMillisecond);

// The reference: the same blocks' key lines through fprintf.
void BM_FprintfReference(benchmark::State &state)
{
	LoadLargeMap();
	const std::string path = (BenchScratch() / "reference.txt").string();
	std::size_t bytes = 0;
	for (auto _ : state)
	{
		// Mode "w" empties the file on each iteration, so its size stays that of one map instead
		// of growing.
		std::FILE *f = std::fopen(path.c_str(), "w");
		std::fprintf(f, "namespace = \"quelvarine\";\nversion = 1;\n");
		// Coordinates are 16.16 fixed point, so 98304 / 65536 prints as 1.500000. The sector
		// heights further down are shifted by 16 instead and print as whole units.
		for (std::size_t i = 0; i < numvertexes; i++)
			std::fprintf(f, "vertex // %zu\n{\nx = %f;\ny = %f;\n}\n\n", i, vertexes[i].x / 65536.0f,
				vertexes[i].y / 65536.0f);
		// Vertices are held as pointers; subtracting the array's start gives the index the text
		// format needs.
		for (std::size_t i = 0; i < numlines; i++)
			std::fprintf(f, "linedef // %zu\n{\nv1 = %zu;\nv2 = %zu;\nsidefront = %d;\nblocking = true;\n}\n\n", i,
				static_cast<std::size_t>(lines[i].v1 - vertexes), static_cast<std::size_t>(lines[i].v2 - vertexes),
				lines[i].sidenum[0]);
		for (std::size_t i = 0; i < numsides; i++)
			std::fprintf(f, "sidedef // %zu\n{\nsector = %zu;\ntexturemiddle = \"%.*s\";\n}\n\n", i,
				static_cast<std::size_t>(sides[i].sector - sectors), 8, "WALL");
		for (std::size_t i = 0; i < numsectors; i++)
			std::fprintf(f,
				"sector // %zu\n{\nheightfloor = %d;\nheightceiling = %d;\ntexturefloor = \"%s\";\n"
				"textureceiling = \"%s\";\nlightlevel = %d;\n}\n\n",
				i, sectors[i].floorheight >> 16, sectors[i].ceilingheight >> 16, levelflats[sectors[i].floorpic].name,
				levelflats[sectors[i].ceilingpic].name, sectors[i].lightlevel);
		// The position at the end of the file is its size, and it must be read before the file is
		// closed.
		bytes = static_cast<std::size_t>(std::ftell(f));
		std::fclose(f);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_FprintfReference)->Unit(benchmark::kMillisecond);

const std::string &ListingFolder()
{
	static const std::string folder = [] {
		const std::filesystem::path dir = BenchScratch() / "addons";
		std::filesystem::create_directories(dir);
		for (int i = 0; i < 10000; i++)
		{
			char name[32];
			// Extensions repeat in threes: addon00000.pk3, addon00001.wad, addon00002.txt. About a
			// third of the names are therefore text files rather than archives.
			std::snprintf(name, sizeof name, "addon%05d.%s", i, i % 3 == 0 ? "pk3" : i % 3 == 1 ? "wad" : "txt");
			std::FILE *f = std::fopen((dir / name).c_str(), "w");
			std::fclose(f);
		}
		// The trailing slash lets the readdir loop append a bare entry name to form a path, and it
		// is counted in the length the menu benchmark stores.
		return dir.string() + "/";
	}();
	return folder;
}

void BM_PrepareFileMenu(benchmark::State &state)
{
	const std::string &folder = ListingFolder();
	for (auto _ : state)
	{
		// The path, depth and path length are set again on each iteration, so every listing starts
		// from the same folder at the same depth.
		std::snprintf(menupath, sizeof menupath, "%s", folder.c_str());
		menudepthleft = MENUDEPTH - 1;
		menupathindex[menudepthleft] = folder.size();
		benchmark::DoNotOptimize(preparefilemenu(true, false));
	}
	closefilemenu(true);
}
BENCHMARK(BM_PrepareFileMenu)->Unit(benchmark::kMillisecond);

// The reference: the folder read with a stat of every entry.
void BM_ReaddirStatReference(benchmark::State &state)
{
	const std::string &folder = ListingFolder();
	for (auto _ : state)
	{
		std::size_t found = 0;
		DIR *dir = opendir(folder.c_str());
		while (const dirent *entry = readdir(dir))
		{
			struct stat info;
			const std::string path = folder + entry->d_name;
			// The "." and ".." entries pass stat as well, so found comes to 10,002 for the 10,000
			// files.
			if (stat(path.c_str(), &info) == 0)
				found++;
		}
		closedir(dir);
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_ReaddirStatReference)->Unit(benchmark::kMillisecond);

} // namespace
