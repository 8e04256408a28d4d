// The mid-game votes' net commands as peers' blocks would carry them, in a game of three players. Each record of the
// input: a byte whose low four bits are the sender and whose bit 4 chooses SETZVOTE over CALLZVOTE, then (for a call)
// its five payload bytes; after each record the vote runs a tic.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/k_zvote.h"
#include "playsim/d_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	D_SetDoomcom();
	SV_ResetServer();
	for (int32_t slot = 0; slot < 3; slot++)
		G_AddPlayer(slot, slot);
	netgame = true;
	const uint8_t *p = data;
	const uint8_t *end = data + size;
	while (p < end)
	{
		const uint8_t head = *p++;
		const int32_t sender = head & 0x0F;
		const uint8_t *before = p;
		if (head & 0x10)
			Got_SetZVote(&p, end, sender);
		else
			Got_CallZVote(&p, end, sender);
		if (p < before || p > end)
			__builtin_trap();
		K_TickMidVote();
		if (g_midVote.active && (g_midVote.type < 0 || g_midVote.type >= MVT__MAX))
			__builtin_trap();
	}
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		CL_ClearPlayer(slot);
	K_ResetMidVote();
	D_ResetTicRunner();
	D_ResetNetState();
	return 0;
}
