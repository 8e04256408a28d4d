// Fuzzes net command 5 as a faulty or hostile server can send it: the input's
// first byte picks the sending player, the second this machine's player, the
// third the gametype's teams; the rest is the payload read by Got_Saycmd with
// players 0, 1, 3 and 12 in the game.
#include <cstdint>
#include <cstdio>

#include "fuzz_support.h"
#include "game/g_game.h"
#include "hud/hu_chat.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	if (size < 3)
		return 0;
	for (int32_t i : {0, 1, 3, 12})
	{
		playeringame[i] = 1;
		std::snprintf(player_names[i], sizeof player_names[i], "Player%02d", i);
	}
	serverplayer = 0;
	consoleplayer = data[1] % MAXPLAYERS;
	gametyperules = (data[2] & 1) ? GTR_TEAMS : 0;
	players[3].ctfteam = data[2] >> 6;
	players[1].spectator = (data[2] >> 1) & 1;
	const uint8_t *p = data + 3;
	const uint8_t *end = data + size;
	Got_Saycmd(&p, end, data[0] % (MAXPLAYERS + 2) - 1);
	if (p < data + 3 || p > end)
		__builtin_trap();
	D_ClearLocalTextcmd(0);
	return 0;
}
