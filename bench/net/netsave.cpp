// The Players block of 16 players written and read back through the save
// buffer against a memcpy of the same 16 player records (target: within 2
// times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "core/savebuffer.h"
#include "net/d_netxcmd.h"
#include "net/p_saveg.h"
#include "playsim/d_player.h"
#include "resources/r_skins.h"

namespace
{
// Both benchmarks call this first, so either can run alone. The static's initializer runs on the
// first call only, and later calls leave the player table as it is.
void StartOnce()
{
	static const bool started = [] {
		numskins = 1;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = 1;
			player_t &p = players[i];
			// Starts from a value-initialized record, so fields not set below hold their defaults,
			// not leftovers.
			p = player_t{};
			p.kartspeed = p.kartweight = 5;
			p.followerskin = -1;
			p.itemtype = KITEM_BANANA;
			p.roulette.reellength = 8;
			std::snprintf(player_names[i], sizeof player_names[i], "Racer number %d", i);
		}
		return true;
	}();
	(void)started;
}

void BM_PlayerRecordsReference(benchmark::State &state)
{
	StartOnce();
	std::vector<player_t> copy(MAXPLAYERS);
	for (auto _ : state)
	{
		// Out and back, two copies, to match the block's write and read.
		std::memcpy(copy.data(), players, sizeof(players));
		benchmark::DoNotOptimize(copy.data());
		std::memcpy(players, copy.data(), sizeof(players));
		benchmark::ClobberMemory();
	}
	// Two passes over the whole table in each iteration.
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * sizeof(players));
}
BENCHMARK(BM_PlayerRecordsReference);

void BM_PlayersBlock(benchmark::State &state)
{
	StartOnce();
	std::vector<uint8_t> storage(NETSAVEGAMESIZE);
	for (auto _ : state)
	{
		savebuffer_t save;
		P_SaveBufferFromExisting(&save, storage.data(), storage.size());
		P_NetArchivePlayers(&save);
		// Writing moved the cursor past the block, so reading must start again from the front.
		save.p = save.buffer;
		benchmark::DoNotOptimize(P_NetUnArchivePlayers(&save));
		benchmark::ClobberMemory();
	}
	// Counts the in-memory records, not the bytes the block takes, so this rate compares directly
	// with the reference's.
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2 * sizeof(players));
}
BENCHMARK(BM_PlayersBlock);
} // namespace
