// The host's ban lookups over 10,000 bans, as a joining node meets them:
// by address (a miss, so the whole list is scanned) against a linear memcmp
// scan of the same addresses (target: within 2 times), and by key (a hit
// anywhere in the list) against a std::unordered_map keyed by the same 32-byte
// keys (target: within 2 times).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench_scratch.h"
#include "game/d_main.h"
#include "game/k_profiles.h"
#include "net/d_netxcmd.h"
#include "net/k_bans.h"

namespace
{
constexpr int32_t kBans = 10'000;
using key_t = std::array<uint8_t, 32>;

key_t KeyOf(int32_t i)
{
	key_t key{};
	uint32_t x = static_cast<uint32_t>(i) * 2654435761u + 1;
	for (uint8_t &b : key)
		b = static_cast<uint8_t>((x = x * 1664525 + 1013904223) >> 24);
	return key;
}

uint32_t AddressOf(int32_t i)
{
	return 0x0A000000u + static_cast<uint32_t>(i) * 7; // 10.x.x.x, one ban each
}

// The bans written as the host's file and read as start-up reads it, once.
void LoadBansOnce()
{
	static bool loaded = false;
	if (loaded)
		return;
	loaded = true;
	if (BenchScratch().empty())
		return;
	std::snprintf(yrvohome, sizeof yrvohome, "%s", BenchScratch().c_str());
	nlohmann::json list = nlohmann::json::array();
	for (int32_t i = 0; i < kBans; i++)
	{
		in_addr a{htonl(AddressOf(i))};
		char text[INET_ADDRSTRLEN];
		inet_ntop(AF_INET, &a, text, sizeof text);
		const key_t key = KeyOf(i);
		list.push_back(
			{{"public_key", GetPrettyQVID(key.data(), false)}, {"ip_address", text}, {"subnet_mask", i % 3 ? 32 : 24},
				{"expires", i % 5 ? 0 : 4102444800}, {"username", "Racer"}, {"reason", "benchmark"}});
	}
	std::ofstream((BenchScratch() / BANFILE).string()) << nlohmann::json{{"version", 1}, {"bans", list}}.dump();
	server = true;
	SV_LoadBans();
}

mysockaddr_t Probe(uint32_t host)
{
	mysockaddr_t a{};
	a.ip4.sin_family = AF_INET;
	a.ip4.sin_addr.s_addr = htonl(host);
	return a;
}

void BM_BanByAddress(benchmark::State &state)
{
	LoadBansOnce();
	const mysockaddr_t probe = Probe(0xC0000201u); // 192.0.2.1: banned nowhere
	for (auto _ : state)
		benchmark::DoNotOptimize(SV_GetBanByAddr(probe));
	state.counters["bans"] = static_cast<double>(SV_Bans().size());
}
BENCHMARK(BM_BanByAddress);

void BM_BanByAddressMemcmpReference(benchmark::State &state)
{
	std::vector<mysockaddr_t> addresses;
	for (int32_t i = 0; i < kBans; i++)
		addresses.push_back(Probe(AddressOf(i)));
	const mysockaddr_t probe = Probe(0xC0000201u);
	for (auto _ : state)
	{
		const mysockaddr_t *found = nullptr;
		for (const mysockaddr_t &a : addresses)
			if (std::memcmp(&a.ip4.sin_addr, &probe.ip4.sin_addr, sizeof a.ip4.sin_addr) == 0)
			{
				found = &a;
				break;
			}
		benchmark::DoNotOptimize(found);
	}
}
BENCHMARK(BM_BanByAddressMemcmpReference);

void BM_BanByKey(benchmark::State &state)
{
	LoadBansOnce();
	std::vector<key_t> probes;
	for (int32_t i = 0; i < 1024; i++)
		probes.push_back(KeyOf((i * 7919) % kBans));
	std::size_t n = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(SV_GetBanByKey(probes[n++ & 1023].data()));
}
BENCHMARK(BM_BanByKey);

struct KeyHash
{
	std::size_t operator()(const key_t &key) const
	{
		uint64_t h;
		std::memcpy(&h, key.data(), sizeof h);
		return static_cast<std::size_t>(h);
	}
};

void BM_BanByKeyUnorderedMapReference(benchmark::State &state)
{
	std::unordered_map<key_t, int32_t, KeyHash> index;
	for (int32_t i = 0; i < kBans; i++)
		index.emplace(KeyOf(i), i);
	std::vector<key_t> probes;
	for (int32_t i = 0; i < 1024; i++)
		probes.push_back(KeyOf((i * 7919) % kBans));
	std::size_t n = 0;
	for (auto _ : state)
		benchmark::DoNotOptimize(index.find(probes[n++ & 1023]));
}
BENCHMARK(BM_BanByKeyUnorderedMapReference);
} // namespace
