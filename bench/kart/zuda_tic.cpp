// The zuda's share of a tic: sixteen karts on the base data's first track,
// each running the four zuda entry points (think, controls, HUD counters,
// after-think) with scripted commands, beside one P_Ticker of the same level
// without players (target: the zuda share under 1.5% of the 28.6 ms tic).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/p_setup_level.h"
#include "kart/k_zuda.h"
#include "kart/kart_track.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "playsim/p_user.h"
#include "resources/bench_setup.h"

namespace
{

constexpr int32_t kKarts = 16;

// A command of the script: throttle, a swing of steering, and now and then a
// drift, a brake or a spindash.
ticcmd_t Scripted(int32_t kart, int32_t tic)
{
	ticcmd_t cmd{};
	cmd.flags = TCF_ARRIVED;
	cmd.turning = static_cast<int16_t>((tic * 97 + kart * 131) % 1601 - 800);
	cmd.buttons = BT_ACCELERATE;
	switch ((tic / 50 + kart) % 5)
	{
	case 1: cmd.buttons |= BT_DRIFT; break;
	case 2: cmd.buttons |= BT_BRAKE; break;
	case 3: cmd.buttons |= BT_BRAKE | BT_DRIFT; break;
	default: break;
	}
	cmd.forwardmove = 50;
	return cmd;
}

void BM_ZudaEntryPoints(benchmark::State &state)
{
	if (!kart_track::LoadTrack(kKarts))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	int32_t tic = 0;
	for (auto _ : state)
	{
		for (int32_t i = 0; i < kKarts; i++)
		{
			player_t *kart = &players[i];
			kart->oldcmd = kart->cmd;
			kart->cmd = Scripted(i, tic);
			K_MoveZudaPlayer(kart, P_IsObjectOnGround(kart->mo));
			K_ZudaPlayerThink(kart, &kart->cmd);
			K_ZudaPlayerHUDUpdate(kart);
		}
		for (int32_t i = 0; i < kKarts; i++)
			K_ZudaPlayerAfterThink(&players[i]);
		tic++;
	}
	P_ResetLevelState();
}
BENCHMARK(BM_ZudaEntryPoints);

void BM_TickerWithoutPlayers(benchmark::State &state)
{
	if (!kart_track::LoadTrack(0))
	{
		state.SkipWithError("the track did not load");
		return;
	}
	for (auto _ : state)
		P_Ticker(true);
	P_ResetLevelState();
}
BENCHMARK(BM_TickerWithoutPlayers);

} // namespace
