// Recording 35,000 tics of 16 players (slowly changing commands, moving
// objects, ghost data) beside zlib's compress2 at level 1 over the same raw
// commands and positions, in one run (target: recording no slower). Both
// print the bytes they keep per tic.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "bench_scratch.h"
#include "console/cvar_table.h"
#include "core/z_zone.h"
#include "fixtures/node_writer.h"
#include "game/g_demo.h"
#include "game/p_setup_level.h"
#include "info/info.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "world/p_setup.h"

#include "../world/map_lumps.h"

namespace
{

constexpr int kTics = 35000;
constexpr mobjtype_t kType = MT_FIRSTFREESLOT;

// One player's state of one tic as the reference compresses it.
struct RawTic
{
	// The records are compressed as plain memory, so any padding between these fields counts
	// towards the input size too.
	ticcmd_t cmd;
	fixed16_t x, y, z;
	binangle_t angle;
};

void LoadRoom()
{
	// Static because curmapvirt keeps pointing into it after this function returns; the second
	// benchmark loads the same lumps again.
	static MapLumps level(yrvo::fixtures::SpecialRooms({yrvo::fixtures::RoomSpec{}}));
	P_ResetLevelState();
	curmapvirt = &level.vres;
	P_LoadMapFromFile();
	// The type's size is set before JoinPlayers spawns objects of it.
	mobjinfo[kType].radius = 16 * FRACUNIT;
	mobjinfo[kType].height = 32 * FRACUNIT;
	cv_netdemosize.value = 64; // MiB: the whole round fits
}

void JoinPlayers()
{
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		playeringame[slot] = 1;
		players[slot].followerskin = -1;
		players[slot].mo = P_SpawnMobj(64 * FRACUNIT, 64 * FRACUNIT, 0, kType);
		// Links the object back to its player; Advance and RawRound go the other way, through
		// player.mo, so both need JoinPlayers first.
		players[slot].mo->player = &players[slot];
	}
}

// Commands change every 8 tics, steering drifts, the objects move a little each tic.
void Advance(int tic)
{
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		player_t &player = players[slot];
		// Staggers the changes: tic 8 renews slots 0 and 8, tic 9 slots 1 and 9, so the commands
		// never all change at once.
		if (tic % 8 == slot % 8)
		{
			// Cycles through 50, 25 and 0.
			player.cmd.forwardmove = static_cast<int8_t>(50 - (tic / 8 + slot) % 3 * 25);
			// Stays within -800 to 800. Tic 83, slot 3: 10 * 37 + 303 = 673, less 800 gives -127.
			player.cmd.turning = static_cast<int16_t>((tic / 8 * 37 + slot * 101) % 1601 - 800);
			player.cmd.buttons = static_cast<uint16_t>((tic / 64 + slot) % 4 == 0 ? BT_ACCELERATE : 0);
		}
		mobj_t *mo = player.mo;
		mo->x += FRACUNIT + slot * 512;
		// Half a unit forward for eight tics, then back for eight, so y returns to its start every
		// 16 tics.
		mo->y += (tic % 16 < 8 ? 1 : -1) * FRACUNIT / 2;
		mo->angle += static_cast<binangle_t>(player.cmd.turning) << 16;
	}
}

std::vector<RawTic> RawRound()
{
	std::vector<RawTic> raw;
	raw.reserve(static_cast<std::size_t>(kTics) * MAXPLAYERS);
	for (int tic = 0; tic < kTics; tic++)
	{
		// Moves before copying, in the same order as BM_RecordRound, which writes each tic after
		// Advance.
		Advance(tic);
		for (const player_t &player : players)
			raw.push_back({player.cmd, player.mo->x, player.mo->y, player.mo->z, player.mo->angle});
	}
	return raw;
}

void BM_RecordRound(benchmark::State &state)
{
	LoadRoom();
	JoinPlayers();
	const std::string name = (BenchScratch() / "bench-replay-record").string();
	std::size_t bytes = 0;
	for (auto _ : state)
	{
		state.PauseTiming();
		// Puts the objects back at their spawn point, or each iteration would start where the last
		// one ended.
		for (player_t &player : players)
			player.mo->x = player.mo->y = 64 * FRACUNIT;
		G_RecordDemo(name.c_str());
		G_BeginRecording();
		// What G_BeginRecording has already written is subtracted later, so bytes_per_tic covers
		// the tics alone.
		const std::size_t header = static_cast<std::size_t>(demobuf.p - demobuf.buffer);
		state.ResumeTiming();
		// Recording may stop by itself before the last tic; the check after the loop reports that
		// as an error.
		for (int tic = 0; tic < kTics && demo.recording; tic++)
		{
			Advance(tic);
			G_WriteDemoTic();
			G_WriteAllGhostTics();
		}
		state.PauseTiming();
		if (!demo.recording)
		{
			state.SkipWithError("the replay buffer filled up");
			break;
		}
		bytes = static_cast<std::size_t>(demobuf.p - demobuf.buffer) - header;
		G_ResetDemoRecording();
		state.ResumeTiming();
	}
	// Taken from the last iteration, for all players together.
	state.counters["bytes_per_tic"] = static_cast<double>(bytes) / kTics;
	P_ResetLevelState();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		playeringame[slot] = 0;
}
BENCHMARK(BM_RecordRound)->Unit(benchmark::kMillisecond);

void BM_CompressRawRound(benchmark::State &state)
{
	LoadRoom();
	JoinPlayers();
	// Prepared before the loop, so the cost of Advance is left out here, while BM_RecordRound
	// includes it in its time.
	const std::vector<RawTic> raw = RawRound();
	const uLong rawsize = static_cast<uLong>(raw.size() * sizeof(RawTic));
	// The worst-case size, so compress2 cannot run out of room.
	std::vector<Bytef> out(compressBound(rawsize));
	uLongf packed = 0;
	for (auto _ : state)
	{
		// compress2 reads this as the space available and overwrites it with the packed size, so
		// it must be set again before each call.
		packed = static_cast<uLongf>(out.size());
		compress2(out.data(), &packed, reinterpret_cast<const Bytef *>(raw.data()), rawsize, 1);
		benchmark::DoNotOptimize(out.data());
	}
	state.counters["bytes_per_tic"] = static_cast<double>(packed) / kTics;
	// Clears the level and empties the slots, so nothing of this round stays behind for a later
	// benchmark.
	P_ResetLevelState();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		playeringame[slot] = 0;
}
BENCHMARK(BM_CompressRawRound)->Unit(benchmark::kMillisecond);

} // namespace
