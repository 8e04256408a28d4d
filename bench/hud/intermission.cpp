// The intermission's frame with sixteen players and the round queue's strip,
// against recording the same quads (the strings' glyphs among them) straight
// into the 2D batch through its builder (no flush in either).
//   Y_IntermissionDrawer: within 2.5x of the builder
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "game/g_game.h"
#include "hud/hud_bench_screen.h"
#include "hud/y_inter.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "state/g_state.h"
#include "resources/p_mapheader.h"

namespace
{

// Sixteen finishers a tic apart on MAP01, the third of five queued rounds.
bool Setup()
{
	static const bool ready = [] {
		if (!LoadHudScreen())
			return false;
		P_AllocMapHeader(0);
		std::strcpy(mapheaderinfo[0]->lvlttl, "Quelvarine Ring");
		gamemap = 1;
		prevmap = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			playeringame[i] = true;
			players[i].exiting = 1;
			players[i].realtime = 2000 + static_cast<uint32_t>(i) * 35;
			std::snprintf(player_names[i], sizeof player_names[i], "Racer %d", i + 1);
		}
		for (int32_t i = 0; i < 5; i++)
			G_MapIntoRoundQueue(0, 0, false, false);
		roundqueue.position = 3;
		intertype = int_time;
		Y_StartIntermission();
		return true;
	}();
	return ready;
}

void DrawIntermission()
{
	Y_IntermissionDrawer();
}

void BM_IntermissionSixteenPlayers(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Timed(state, DrawIntermission);
}
BENCHMARK(BM_IntermissionSixteenPlayers);

void BM_BuilderIntermissionQuads(benchmark::State &state)
{
	if (!Setup())
		return state.SkipWithError("no base archives");
	Builder(state, Recorded(DrawIntermission));
}
BENCHMARK(BM_BuilderIntermissionQuads);

} // namespace
