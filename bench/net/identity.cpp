// The players' identities as every machine applies them: the name check of a newcomer against 16 players against 16
// strcasecmp calls on the same names (target: within 2 times), and a received NAMEANDCOLOR against copying its
// payload into the player record directly (target: within 2 times).
#include <benchmark/benchmark.h>

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "game/g_game.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

namespace
{
constexpr const char *kNewcomer = "Newcomer";

void SixteenPlayers()
{
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		playeringame[slot] = true;
		std::snprintf(player_names[slot], sizeof player_names[slot], "Racer%02d", slot);
	}
}

void BM_NameCheckAgainstSixteen(benchmark::State &state)
{
	SixteenPlayers();
	for (auto _ : state)
	{
		char name[MAXPLAYERNAME + 1];
		std::memcpy(name, kNewcomer, std::strlen(kNewcomer) + 1);
		benchmark::DoNotOptimize(EnsurePlayerNameIsGood(name, -1));
		benchmark::DoNotOptimize(name);
	}
}
BENCHMARK(BM_NameCheckAgainstSixteen);

void BM_NameCheckStrcasecmpReference(benchmark::State &state)
{
	SixteenPlayers();
	for (auto _ : state)
	{
		int32_t clashes = 0;
		for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
			clashes += !strcasecmp(kNewcomer, player_names[slot]);
		benchmark::DoNotOptimize(clashes);
	}
}
BENCHMARK(BM_NameCheckStrcasecmpReference);

// Player 1 sends its own name again with a colour, no character list loaded and no follower.
std::vector<uint8_t> Payload()
{
	std::vector<uint8_t> payload(kNewcomer, kNewcomer + std::strlen(kNewcomer) + 1);
	for (uint8_t b : {22, 0, 0, 0xFF, 0xFF, 22, 0})
		payload.push_back(b);
	return payload;
}

void BM_GotNameAndColor(benchmark::State &state)
{
	SixteenPlayers();
	std::snprintf(player_names[1], sizeof player_names[1], "%s", kNewcomer);
	const std::vector<uint8_t> payload = Payload();
	for (auto _ : state)
	{
		const uint8_t *p = payload.data();
		Got_NameAndColor(&p, payload.data() + payload.size(), 1);
		benchmark::DoNotOptimize(players[1].dye);
	}
	uint16_t queued = 0; // nothing sent back: no refusal, no kick
	D_LocalTextcmd(0, &queued);
	state.counters["applied"] = players[1].dye == 22 && queued == 0;
}
BENCHMARK(BM_GotNameAndColor);

void BM_NameAndColorCopyReference(benchmark::State &state)
{
	const std::vector<uint8_t> payload = Payload();
	for (auto _ : state)
	{
		const uint8_t *p = payload.data();
		const std::size_t length = strnlen(reinterpret_cast<const char *>(p), MAXPLAYERNAME);
		std::memcpy(player_names[1], p, length);
		player_names[1][length] = '\0';
		p += length + 1;
		player_t &player = players[1];
		player.dye = static_cast<uint16_t>(p[0] | p[1] << 8);
		player.skin = p[2];
		player.followerskin = static_cast<int16_t>(p[3] | p[4] << 8);
		player.followercolor = static_cast<uint16_t>(p[5] | p[6] << 8);
		benchmark::DoNotOptimize(player);
	}
}
BENCHMARK(BM_NameAndColorCopyReference);
} // namespace
