// Fuzzes the set-up of an archive added while the game runs: the input is
// written to a file and added with its whole set-up, so its definitions, map
// lumps, pictures and staff ghosts meet the map-data scan. Every header and
// cup is dropped between inputs.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/d_hooks.h"
#include "core/z_zone.h"
#include "fixtures/level_builder.h"
#include "info/info_cups.h"
#include "resources/p_mapheader.h"
#include "game/g_game.h"
#include "resources/deh_vdl.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	const std::string path = "/tmp/map_data_fuzz_" + std::to_string(getpid()) + ".pk3";
	std::FILE *file = std::fopen(path.c_str(), "wb");
	if (!file)
		return 0;
	std::fwrite(data, 1, size, file);
	std::fclose(file);
	basenummapheaders = 1; // headers without maps are passed over, as for any add-on
	P_AddWadFile(path.c_str());
	W_Shutdown();
	std::remove(path.c_str());
	P_ResetMapHeaders();
	G_ResetCups();
	return 0;
}

#else

// Writes the seed corpus: levels with headers, cups and staff ghosts.
void WriteSeeds(const std::filesystem::path &folder)
{
	using namespace yrvo::fixtures;
	LevelPk3 plain;
	LevelPk3 ghosts;
	ghosts.ghosts = {2100, 3000, 0};
	ghosts.headerkeys = "\nCUP RING\nLEVELLIST = MAP01,MAP02\n";
	LevelPk3 headeronly;
	headeronly.level = false;
	headeronly.map = "MAP02";
	int n = 0;
	for (const LevelPk3 *level : {&plain, &ghosts, &headeronly})
		WriteBytes((folder / "seed").string() + std::to_string(n++), level->Build());
}

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
