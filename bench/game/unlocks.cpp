// Unlocks and passwords. A full pass of M_UpdateUnlockablesAndExtraEmblems
// over 1,024 sets of eight conditions beside one walk over the same condition
// records; M_HashPassword beside libargon2's argon2id_hash_raw with the same
// parameters.
#include <benchmark/benchmark.h>

#include <argon2.h>

#include <cstring>

#include "core/z_zone.h"
#include "game/m_cond.h"
#include "game/m_pw.h"

namespace
{

constexpr uint32_t kKinds[] = {UC_PLAYTIME, UC_TOTALRINGS, UC_GAMECLEAR, UC_CREDITS, UC_REPLAY, UC_TUTORIALDONE,
	UC_ROUNDSPLAYED, UC_TOTALTUMBLETIME};

// 1,024 sets of eight conditions that never hold (two ids of four), once.
void MakeSets()
{
	static bool made = false;
	if (made)
		return;
	made = true;
	Z_Init();
	M_NewGameDataStruct();
	for (uint16_t set = 0; set < MAXCONDITIONSETS; set++)
		for (uint8_t c = 0; c < 8; c++)
			M_AddRawCondition(set, static_cast<uint8_t>(c / 4 + 1), kKinds[c], 1000000 + c, 0, 0, nullptr);
	gamedata->loaded = true;
}

void BM_UpdatePass(benchmark::State &state)
{
	MakeSets();
	for (auto _ : state)
		benchmark::DoNotOptimize(M_UpdateUnlockablesAndExtraEmblems(true, true));
}
BENCHMARK(BM_UpdatePass);

// Reference: one walk reading every condition record.
void BM_WalkConditions(benchmark::State &state)
{
	MakeSets();
	for (auto _ : state)
	{
		int64_t sum = 0;
		for (const conditiongroup_t &group : conditionSets)
			for (uint32_t i = 0; i < group.numconditions; i++)
				sum += group.condition[i].requirement + group.condition[i].type;
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_WalkConditions);

void BM_HashPassword(benchmark::State &state)
{
	uint8_t out[PW_DIGESTBYTES];
	for (auto _ : state)
		benchmark::DoNotOptimize(M_HashPassword(out, "a typed password", kQVSalt));
}
BENCHMARK(BM_HashPassword)->Unit(benchmark::kMillisecond);

// Reference: the reference library's Argon2id, 2 passes, 8 MiB, one lane.
void BM_Argon2Reference(benchmark::State &state)
{
	uint8_t out[PW_DIGESTBYTES];
	const char *password = "a typed password";
	for (auto _ : state)
		benchmark::DoNotOptimize(
			argon2id_hash_raw(2, 8192, 1, password, std::strlen(password), kQVSalt, PW_SALTBYTES, out, sizeof out));
}
BENCHMARK(BM_Argon2Reference)->Unit(benchmark::kMillisecond);

} // namespace
