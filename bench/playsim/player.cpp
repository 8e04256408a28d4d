// The player's tic, each beside its reference in one run:
//
// - P_MovePlayer steering to a predicted angle that no steering value meets
//   (the full search, 23 turn values), beside one K_GetZudaTurnValue call
//   (target: within 30x).
// - Sixteen players' think, movers and after-think for one tic, beside an
//   empty P_Ticker (target: under 2% of the 28.6 ms tic).
#include <benchmark/benchmark.h>

#include "fixtures/node_writer.h"
#include "game/d_main.h"
#include "game/p_setup_level.h"
#include "kart/k_zuda.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "world/p_setup.h"
#include "world/r_defs.h"

#include "kart_rooms.h"

namespace
{

// n karts in a row of 16 rooms, one a room.
void LoadKarts(int32_t n)
{
	LoadKartRow(n);
	for (int32_t i = 0; i < n; i++)
		players[i].kartspeed = players[i].kartweight = 5;
}

ticcmd_t Unmet()
{
	ticcmd_t cmd{};
	cmd.buttons = BT_ACCELERATE;
	cmd.turning = 300;
	cmd.angle = 0x101; // between two turn values of a sneaker's handling
	cmd.flags = TCF_ARRIVED;
	return cmd;
}

void BM_SteeringSearch(benchmark::State &state)
{
	LoadKarts(1);
	player_t *kart = &players[0];
	kart->sneakertimer = kart->numsneakers = 1; // the handling boost turns more than a unit a step
	K_UpdateZudaBoosts(kart);
	for (auto _ : state)
	{
		kart->steering = 0;
		kart->controlangle = kart->mo->angle = 0;
		kart->mo->momx = 20 * FRACUNIT;
		kart->mo->momy = 0;
		kart->cmd = Unmet();
		P_MovePlayer(kart);
		benchmark::DoNotOptimize(kart->steering);
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SteeringSearch);

void BM_OneTurnValue(benchmark::State &state)
{
	LoadKarts(1);
	players[0].mo->momx = 20 * FRACUNIT;
	int32_t steering = 0;
	for (auto _ : state)
	{
		benchmark::DoNotOptimize(K_GetZudaTurnValue(&players[0], steering));
		steering = (steering + 37) % 800;
	}
	P_ResetLevelState();
}
BENCHMARK(BM_OneTurnValue);

void BM_SixteenPlayersTic(benchmark::State &state)
{
	LoadKarts(MAXPLAYERS);
	int32_t tic = 0;
	for (auto _ : state)
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			players[i].cmd = Unmet();
			players[i].cmd.turning = static_cast<int16_t>((tic * 97 + i * 131) % 1601 - 800);
		}
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			P_PlayerThink(&players[i]);
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			P_XYMovement(players[i].mo);
			P_PlayerZMovement(players[i].mo);
		}
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			P_PlayerAfterThink(&players[i]);
		tic++;
	}
	P_ResetLevelState();
}
BENCHMARK(BM_SixteenPlayersTic);

void BM_EmptyTicker(benchmark::State &state)
{
	LoadKarts(0);
	for (auto _ : state)
		P_Ticker(true);
	P_ResetLevelState();
}
BENCHMARK(BM_EmptyTicker);

} // namespace
