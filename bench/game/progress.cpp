// The game-data file and profile keys. Saving a progress record of 500 maps,
// 50 characters and 50 cups (the whole save: document, UBJSON, backup and the
// atomic write) beside the JSON library's to_ubjson of the same document plus
// one write of its bytes; loading that file beside from_ubjson of its bytes;
// a profile's key pair beside libsodium's crypto_sign_seed_keypair.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_scratch.h"
#include "core/z_zone.h"
#include "game/d_main.h"
#include "game/g_game.h"
#include "game/g_gamedata.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "info/info_cups.h"
#include "resources/p_mapheader.h"

namespace
{

using nlohmann::json;

// The progress record with 500 maps, 50 remembered characters and 50
// remembered cups, each with figures; once.
void MakeProgress()
{
	// Guards shared globals: a second pass would push another 50 characters and 50 cups onto the
	// lists and change what the later benchmarks save.
	static bool made = false;
	if (made)
		return;
	made = true;
	Z_Init();
	std::snprintf(yrvohome, sizeof yrvohome, "%s", BenchScratch().c_str());
	M_NewGameDataStruct();
	for (int16_t i = 0; i < 500; i++)
	{
		// The header has to be allocated first, since the lines below write through
		// mapheaderinfo[i].
		P_AllocMapHeader(i);
		P_NameMapHeader(i, ("MAP" + std::to_string(i)).c_str());
		maprecord_t &record = mapheaderinfo[i]->records;
		record.mapvisited = MV_VISITED | MV_BEATEN;
		// Figures differ from map to map: map 0 gets 3000 and map 499 gets 3499.
		record.timeattack_besttime = 3000u + i;
		record.timeplayed[MAPTIME_TOTAL] = 100000u + i;
	}
	for (int i = 0; i < 50; i++)
	{
		auto *skin = new unloaded_skin_t{};
		std::snprintf(skin->name, sizeof skin->name, "racer%d", i);
		skin->records = {static_cast<uint32_t>(i + 1), 300, {5000, 4000, 300, 200, 100, 50, 70}};
		// Each new entry goes to the head, so the finished list runs from racer49 down to racer0.
		// The cups below are linked the same way.
		skin->next = unloadedskins;
		unloadedskins = skin;
		auto *cup = static_cast<unloaded_cupheader_t *>(Z_Calloc(sizeof(unloaded_cupheader_t), ZT_STATIC, nullptr));
		std::snprintf(cup->name, 16, "CUP%d", i);
		// Every windata entry of a cup points at the character made in the same pass, so CUP7
		// refers to racer7 and no cup names a character outside the list.
		for (cupwindata_t &record : cup->windata)
			record = {1, 5, 1, 255, skin};
		cup->next = unloadedcupheaders;
		unloadedcupheaders = cup;
	}
	gamedata->loaded = true;
}

std::vector<uint8_t> DocumentBytes(const json &doc)
{
	std::vector<uint8_t> bytes;
	// The two false arguments leave out the size and type prefixes, so containers are closed by
	// end markers instead.
	json::to_ubjson(doc, bytes, false, false);
	return bytes;
}

void BM_SaveGameData(benchmark::State &state)
{
	MakeProgress();
	for (auto _ : state)
		yrvo::save_ng_gamedata();
	state.SetItemsProcessed(state.iterations());
}

void BM_SaveReference(benchmark::State &state)
{
	MakeProgress();
	// Built once outside the loop, so the timing covers encoding and writing but not gathering the
	// records.
	const json doc = yrvo::gamedata_document();
	const std::string path = (BenchScratch() / "reference.dat").string();
	for (auto _ : state)
	{
		const std::vector<uint8_t> bytes = DocumentBytes(doc);
		const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		benchmark::DoNotOptimize(write(fd, bytes.data(), bytes.size()));
		close(fd);
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_LoadGameData(benchmark::State &state)
{
	MakeProgress();
	// Puts a file of this record on disk before the timing starts, so the loop does not depend on
	// BM_SaveGameData having run.
	yrvo::save_ng_gamedata();
	for (auto _ : state)
		yrvo::load_ng_gamedata();
	state.SetItemsProcessed(state.iterations());
}

void BM_LoadReference(benchmark::State &state)
{
	MakeProgress();
	const std::vector<uint8_t> bytes = DocumentBytes(yrvo::gamedata_document());
	// The parsed document is a temporary, so destroying it is timed along with parsing it. The
	// bytes come from memory, not from disk.
	for (auto _ : state)
		benchmark::DoNotOptimize(json::from_ubjson(bytes));
	state.SetItemsProcessed(state.iterations());
}

void BM_ProfileKeys(benchmark::State &state)
{
	profile_t profile{};
	for (auto _ : state)
	{
		PR_GenerateProfileKeys(&profile);
		benchmark::DoNotOptimize(profile.publickey[0]);
	}
	state.SetItemsProcessed(state.iterations());
}

void BM_ProfileKeysReference(benchmark::State &state)
{
	// sodium_init returns 1 when the library is already running, so only a negative result is a
	// failure.
	if (sodium_init() < 0)
		state.SkipWithError("libsodium did not start");
	uint8_t seed[crypto_sign_SEEDBYTES] = {1, 2, 3};
	uint8_t pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
	for (auto _ : state)
	{
		crypto_sign_seed_keypair(pk, sk, seed);
		// Feeds the result into the next seed, so each call depends on the one before and the work
		// cannot be moved out of the loop.
		seed[0] = pk[0];
		benchmark::DoNotOptimize(pk[0]);
	}
	state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_SaveGameData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadGameData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileKeys)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProfileKeysReference)->Unit(benchmark::kMicrosecond);

} // namespace
