// The host's statistics and mid-game votes as a full server meets them: a joining player's record looked up among
// 100,000 read from "srvstats.dat" against a std::unordered_map keyed by the same 32-byte keys (target: within 2
// times), and a running vote's tic with 16 players against one pass counting their vote flags (target: within 2
// times).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench_scratch.h"
#include "console/cvar_table.h"
#include "game/d_main.h"
#include "math/m_fixed.h"
#include "net/d_clisrv.h"
#include "net/d_netcmd.h"
#include "net/k_serverstats.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"
#include "state/g_state.h"

namespace
{
constexpr int32_t kRecords = 100'000;
using key_t = std::array<uint8_t, 32>;

key_t KeyOf(int32_t i)
{
	key_t key{};
	uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 1;
	for (uint8_t &b : key)
		b = static_cast<uint8_t>((x = x * 1664525 + 1013904223) >> 24 | 1); // no zero byte
	return key;
}

void PutLE32(std::string &out, uint32_t v)
{
	for (int32_t i = 0; i < 4; i++)
		out.push_back(static_cast<char>(v >> (8 * i)));
}

// The records written as a version-2 file and read as start-up reads it, once.
void LoadStatsOnce()
{
	static bool loaded = false;
	if (loaded)
		return;
	loaded = true;
	if (BenchScratch().empty())
		return;
	std::snprintf(yrvohome, sizeof yrvohome, "%s", BenchScratch().c_str());
	std::string bytes = "Quelvarine Racing League Server Statistics";
	bytes.push_back(2);
	PutLE32(bytes, kRecords);
	for (int32_t i = 0; i < kRecords; i++)
	{
		const key_t key = KeyOf(i);
		bytes.append(reinterpret_cast<const char *>(key.data()), key.size());
		PutLE32(bytes, 1'700'000'000u);
		PutLE32(bytes, 1000u | 1000u << 16);
		PutLE32(bytes, static_cast<uint32_t>(i % 50));
	}
	std::ofstream((BenchScratch() / SERVERSTATSFILE).string(), std::ios::binary) << bytes;
	server = true;
	SV_LoadStats();
}

std::vector<key_t> Probes()
{
	std::vector<key_t> probes;
	for (int32_t i = 0; i < 1024; i++)
		probes.push_back(KeyOf((i * 7919) % kRecords));
	return probes;
}

void BM_StatsByKey(benchmark::State &state)
{
	LoadStatsOnce();
	const std::vector<key_t> probes = Probes();
	std::size_t n = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(SV_GetStatsByKey(probes[n++ & 1023].data()).matchesplayed);
	state.counters["records"] = static_cast<double>(SV_NumTrackedStats());
}
BENCHMARK(BM_StatsByKey);

struct KeyHash
{
	std::size_t operator()(const key_t &key) const
	{
		uint64_t h;
		std::memcpy(&h, key.data(), sizeof h);
		return static_cast<std::size_t>(h);
	}
};

void BM_StatsByKeyUnorderedMapReference(benchmark::State &state)
{
	std::unordered_map<key_t, uint32_t, KeyHash> index;
	for (int32_t i = 0; i < kRecords; i++)
		index.emplace(KeyOf(i), static_cast<uint32_t>(i % 50));
	const std::vector<key_t> probes = Probes();
	std::size_t n = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(index.find(probes[n++ & 1023])->second);
}
BENCHMARK(BM_StatsByKeyUnorderedMapReference);

// Sixteen racers in a network game, a skip vote running with five of them for it: short of the ten required, so the
// vote goes on every tic.
void SixteenVoters()
{
	netgame = true;
	cv_zvote_quorum.value = FRACUNIT * 6 / 10; // the defaults
	cv_zvote_length.value = 20;
	cv_zvote_rtv_allowed.value = 1;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		playeringame[slot] = slot < 16;
		players[slot].spectator = false;
		players[slot].bot = false;
	}
	K_ResetMidVote();
	K_InitNewMidVote(0, MVT_RTV, 0, kNoVotePlayer);
	for (int32_t slot = 1; slot < 5; slot++)
		g_midVote.votes[slot] = true;
}

void BM_MidVoteTic(benchmark::State &state)
{
	SixteenVoters();
	for (auto _ : state)
	{
		g_midVote.time = 100; // the vote never times out
		K_TickMidVote();
	}
	state.counters["for"] = K_CountMidVotes();
	K_ResetMidVote();
}
BENCHMARK(BM_MidVoteTic);

void BM_MidVoteTicCountingReference(benchmark::State &state)
{
	SixteenVoters();
	for (auto _ : state)
	{
		int32_t yes = 0, eligible = 0;
		for (int32_t slot = 0; slot < 16; slot++)
		{
			benchmark::DoNotOptimize(players[slot].cmd.buttons);
			eligible += playeringame[slot] && !players[slot].spectator && !players[slot].bot;
			yes += g_midVote.votes[slot];
		}
		benchmark::DoNotOptimize(yes);
		benchmark::DoNotOptimize(eligible);
	}
	K_ResetMidVote();
}
BENCHMARK(BM_MidVoteTicCountingReference);
} // namespace
