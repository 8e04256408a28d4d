// The payloads of the commands that add and remove players and bots, as a
// peer's block would carry them. First byte: the receiver (0 ADDPLAYER, 1
// ADDBOT, 2 REMOVEPLAYER) and bit 2 this machine is a client; second byte:
// the sending player. Two players are in the game before each input.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 2)
		return 0;
	fuzz_start_console();
	D_SetDoomcom();
	SV_ResetServer();
	G_AddPlayer(0, 0);
	G_AddPlayer(1, 1);
	server = !(data[0] & 4);
	const int32_t sender = data[1] % MAXPLAYERS;
	static constexpr netxcmd_receiver_t kReceivers[] = {Got_AddPlayer, Got_AddBot, Got_RemovePlayer};
	const uint8_t *p = data + 2;
	const uint8_t *end = data + size;
	kReceivers[(data[0] & 3) % 3](&p, end, sender);
	if (p < data + 2 || p > end)
		__builtin_trap();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		CL_ClearPlayer(slot);
	D_ResetTicRunner();
	D_ResetNetState();
	return 0;
}
