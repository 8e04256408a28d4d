// Fuzzes the Grand Prix backup file as the cup menu and the load command read
// it: the input is the whole file, header (mark and version text) and body.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/d_hooks.h"
#include "fuzz_support.h"
#include "game/g_game.h"
#include "info/info_maincfg.h"
#include "seed_main.h"

#ifndef YRVO_FUZZ_SEEDS

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	const std::string path = fuzz_write_file("gpquelsav.bkp", data, size);
	std::snprintf(gpbackup, sizeof gpbackup, "%s", path.c_str());
	G_GetBackupCupData(true);
	G_LoadGame();
	cupsavedata = cupsavedata_t{};
	return 0;
}

#else

#include <cstdlib>

#include "core/version.h"
#include "fixtures/archive_builder.h"
#include "net/d_clisrv.h"

namespace
{

using namespace yrvo::fixtures;

// A backup of a version (this one's by default): the mark, the 16-byte
// version text, then the body.
Bytes Backup(const Bytes &body, int version = std::atoi(YRVO_VERSION_STRING))
{
	Bytes file = {6};
	char text[16] = {};
	std::snprintf(text, sizeof text, "version %d", version);
	file.insert(file.end(), text, text + 16);
	file.insert(file.end(), body.begin(), body.end());
	return file;
}

void WriteSeeds(const std::filesystem::path &folder)
{
	Bytes body; // the body the game writes, here of a run with no cup
	P_SaveGame(body);
	const std::vector<Bytes> seeds = {
		Backup(body),
		Backup({}),
		Backup(Bytes(64, 0x5A)),
		Backup(Bytes(8, 1), 1),
		Bytes(16, 6),
	};
	for (std::size_t i = 0; i < seeds.size(); i++)
		WriteBytes((folder / "seed").string() + std::to_string(i), seeds[i]);
}

} // namespace

int main(int argc, char **argv)
{
	D_InstallHooks();
	return RunSeedWriter(argc, argv, WriteSeeds);
}

#endif
