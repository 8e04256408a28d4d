// The team, pause, scores and seed net commands as a peer's block would carry them, a chat packet as the server
// reads it, and the players' names, colours, characters, followers and preferences. First byte: the sending player
// (low four bits; for a chat packet its node, player 1 on node 1), bit 4 a team gametype, bit 5 a network game, bit 6
// player 1 spectates, bit 7 player 2 is an admin. Second byte: what is read (modulo 7: TEAMCHANGE, PAUSE,
// CLEARSCORES, RANDOMSEED, PT_SAY, NAMEANDCOLOR, WEAPONPREF). Then the payload. Three players are in the game before
// each input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz_support.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "state/g_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 2)
		return 0;
	fuzz_start_console();
	D_SetDoomcom();
	SV_ResetServer();
	for (int32_t slot = 0; slot < 3; slot++)
		G_AddPlayer(slot, slot);
	gametyperules = data[0] & 0x10 ? GTR_TEAMS : 0;
	netgame = (data[0] & 0x20) != 0;
	players[1].spectator = (data[0] & 0x40) != 0;
	if (data[0] & 0x80)
		SetAdminPlayer(2);
	constexpr netxcmd_receiver_t kReceivers[7] = {Got_Teamchange, Got_Pause, Got_Clearscores, Got_RandomSeed, nullptr,
		Got_NameAndColor, Got_WeaponPref};
	const int32_t sender = data[0] & 0x0F;
	const uint8_t *p = data + 2;
	const uint8_t *end = data + size;
	if (data[1] % 7 == 4)
	{
		playernode[1] = 1;
		nodetoplayer[0][1] = 1;
		SV_HandleSay(sender, p, size - 2);
	}
	else
		kReceivers[data[1] % 7](&p, end, sender);
	if (p < data + 2 || p > end)
		__builtin_trap();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
	{
		if (players[slot].ctfteam > 3)
			__builtin_trap(); // no team beyond the four
		if (strnlen(player_names[slot], sizeof player_names[slot]) > MAXPLAYERNAME)
			__builtin_trap(); // every name ends within its slot
	}
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		CL_ClearPlayer(slot);
	gametyperules = 0;
	paused = 0;
	D_ResetTicRunner();
	D_ResetNetState();
	return 0;
}
