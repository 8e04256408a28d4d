// The join's costs: checking a signature of the game's scheme against
// libsodium's own check of a 64-byte message (target: within 2 times; built
// from libsodium's group operations, without its fused double multiplication,
// it measured 4.4 times), and
// packing a 786,432-byte save with LZF against zlib's compress2 at level 1
// on the same bytes (target: no slower; the sizes are reported).
#include <benchmark/benchmark.h>

#include <sodium.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "net/d_clisrv_join.h"
#include "net/k_eddsa.h"

namespace
{
uint8_t message[64];

void BM_EddsaCheck(benchmark::State &state)
{
	uint8_t seed[32] = {7}, secret[64], pub[32], signature[64];
	crypto_eddsa_key_pair(secret, pub, seed);
	crypto_eddsa_sign(signature, secret, message, sizeof message);
	for (auto _ : state)
		benchmark::DoNotOptimize(crypto_eddsa_check(signature, pub, message, sizeof message));
}
BENCHMARK(BM_EddsaCheck);

void BM_SodiumVerifyReference(benchmark::State &state)
{
	uint8_t seed[32] = {7}, secret[64], pub[32], signature[64];
	if (sodium_init() < 0)
		return;
	crypto_sign_seed_keypair(pub, secret, seed);
	crypto_sign_detached(signature, nullptr, message, sizeof message, secret);
	for (auto _ : state)
		benchmark::DoNotOptimize(crypto_sign_verify_detached(signature, message, sizeof message, pub));
}
BENCHMARK(BM_SodiumVerifyReference);

// A save's shape: runs of small numbers, some noise, long zero stretches.
std::vector<uint8_t> SaveLike()
{
	std::vector<uint8_t> bytes(SAVEGAMESIZE, 0);
	uint32_t x = 99;
	for (std::size_t i = 0; i < bytes.size(); i++)
		if ((i / 4096) % 3 != 2)
			bytes[i] = static_cast<uint8_t>((i % 64 < 8) ? (x = x * 1664525 + 1013904223) >> 24 : i / 512);
	return bytes;
}

void BM_PackSaveLzf(benchmark::State &state)
{
	const std::vector<uint8_t> save = SaveLike();
	std::size_t size = 0;
	for (auto _ : state)
		size = SV_PackSaveGame(save.data(), save.size()).size();
	state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(save.size());
}
BENCHMARK(BM_PackSaveLzf);

void BM_PackSaveZlibReference(benchmark::State &state)
{
	const std::vector<uint8_t> save = SaveLike();
	std::vector<uint8_t> out(compressBound(save.size()));
	uLongf size = 0;
	for (auto _ : state)
	{
		size = out.size();
		compress2(out.data(), &size, save.data(), save.size(), 1);
	}
	state.counters["ratio"] = static_cast<double>(size) / static_cast<double>(save.size());
}
BENCHMARK(BM_PackSaveZlibReference);
} // namespace
