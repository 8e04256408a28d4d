// The KICK net command's payload as a peer's block would carry it. First byte:
// the sending player (low four bits), bit 4 this machine is a client whose
// console player is player 1 (else the server, player 0), bit 5 players 1 and
// 2 share node 1. Then the payload. Three players are in the game before each input.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/k_bans.h"
#include "playsim/d_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	ticrunnerhooks.message_box = nullptr; // the menus' box: not this target's
	D_SetDoomcom();
	SV_ResetServer();
	SV_ResetBans();
	for (int32_t slot = 0; slot < 3; slot++)
		G_AddPlayer(slot, slot);
	netgame = true;
	server = !(data[0] & 0x10);
	consoleplayer = server ? 0 : 1;
	playernode[0] = 0;
	playernode[1] = 1;
	playernode[2] = data[0] & 0x20 ? 1 : 2;
	nodetoplayer[0][1] = 1;
	if (data[0] & 0x20)
	{
		nodetoplayer[1][1] = 2;
		players[2].splitscreenindex = 1;
		playerconsole[2] = 1;
	}
	else
		nodetoplayer[0][2] = 2;
	const int32_t sender = data[0] & 0x0F;
	const uint8_t *p = data + 1;
	const uint8_t *end = data + size;
	Got_KickCmd(&p, end, sender);
	if (p < data + 1 || p > end)
		__builtin_trap();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		CL_ClearPlayer(slot);
	D_ResetTicRunner();
	D_ResetNetState();
	return 0;
}
