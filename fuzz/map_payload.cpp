// The MAP net command's payload as a peer's block would carry it, against a
// one-map Race archive: the first byte gives the sender (low four bits) and
// whether this is a network game (bit 4, which adds the seed), the rest is the
// payload. A change that passes starts the level.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "resources/w_wad.h"
#include "world/p_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	fuzz_start_console();
	D_SetDoomcom(); // a level load keeps the connection alive through the transport
	fuzz_load_race_archive_once();
	netgame = (data[0] & 0x10) != 0;
	const uint8_t *p = data + 1;
	const uint8_t *end = data + size;
	Got_Mapcmd(&p, end, data[0] & 0x0F);
	if (p < data + 1 || p > end)
		__builtin_trap();
	G_SetGamestate(GS_NULL);
	D_ResetMapChange();
	D_ResetNetState();
	return 0;
}
