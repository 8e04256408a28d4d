// Local players: rebirth of 16 players against copying 16 records, and four
// players' tic commands against reading every bound key of every control
// straight from the key-down tables.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "console/command.h"
#include "core/z_zone.h"
#include "game/g_game.h"
#include "game/g_input.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

namespace
{

// Prepares the controls, devices and players once, then times rebirth and tic command building,
// each beside a plain memory reference. All benchmarks call StartOnce before their loop and share
// the global player and control tables, so what one leaves there the next one sees.
void StartOnce()
{
	// The initialiser of a static local runs on the first call only, so later calls cost a check.
	static const bool started = [] {
		Z_Init();
		COM_Init();
		std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
		(void)quiet;
		G_DefineDefaultControls();
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		{
			G_ApplyControlScheme(p, gamecontroldefault);
			// Player 1 plays on the keyboard, the others on pads 1 to 3.
			if (p > 0)
			{
				G_RegisterAvailableGamepad(p);
				G_SetDeviceForPlayer(p, p);
			}
		}
		for (int32_t p = 0; p < MAXPLAYERS; p++)
		{
			// Indices below MAXSPLITSCREENPLAYERS all pass 0; the others pass their own index.
			G_AddPlayer(p, p < MAXSPLITSCREENPLAYERS ? 0 : p);
			players[p].jointime = 100;
			players[p].playerstate = PST_LIVE;
		}
		return true;
	}();
	(void)started;
}

void BM_CopyPlayersReference(benchmark::State &state)
{
	StartOnce();
	static player_t copies[MAXPLAYERS];
	for (auto _ : state)
	{
		// Exposes the array's address, so that the memory clobber below keeps the copy from being
		// optimised away.
		benchmark::DoNotOptimize(copies);
		std::memcpy(copies, players, sizeof copies);
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_CopyPlayersReference);

void BM_PlayerReborn(benchmark::State &state)
{
	StartOnce();
	for (auto _ : state)
	{
		for (int32_t p = 0; p < MAXPLAYERS; p++)
		{
			G_PlayerReborn(p, false);
			// Put back after each rebirth, so every pass starts from the join time the setup gave.
			players[p].jointime = 100;
		}
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_PlayerReborn);

void BM_ReadBoundKeysReference(benchmark::State &state)
{
	StartOnce();
	for (auto _ : state)
	{
		int32_t total = 0;
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
		{
			const int32_t *down = G_GetDeviceGameKeyDownArray(G_GetDeviceForPlayer(p));
			// A player without a key table is skipped and adds nothing to the total.
			if (!down)
				continue;
			for (int32_t control = 0; control < num_gamecontrols; control++)
				for (int32_t slot = 0; slot < MAXINPUTMAPPING; slot++)
				{
					const int32_t key = gamecontrol[p][control][slot];
					// Keeps the index inside the table: zero, negative and too large keys are not
					// looked up.
					if (key > 0 && key < NUMINPUTS)
						total += down[key];
				}
		}
		benchmark::DoNotOptimize(total);
	}
}
BENCHMARK(BM_ReadBoundKeysReference);

void BM_BuildFourCommands(benchmark::State &state)
{
	StartOnce();
	ticcmd_t cmds[MAXSPLITSCREENPLAYERS];
	for (auto _ : state)
	{
		// Commands are stored from index 0, but the last argument counts from 1: cmds[0] is built
		// with 1.
		for (int32_t p = 0; p < MAXSPLITSCREENPLAYERS; p++)
			G_BuildTiccmd(&cmds[p], 1, p + 1);
		benchmark::DoNotOptimize(cmds);
	}
}
BENCHMARK(BM_BuildFourCommands);

} // namespace
