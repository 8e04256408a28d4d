// The host's statistics file as start-up reads it, then the table it gave: looked up, refreshed for a player in the
// game, counted and written back. A file the loader refuses ends in its fatal error, which becomes an exception here
// (the target links with --wrap of I_Error's mangled name).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fatal_refused.h"
#include "fuzz_support.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/k_serverstats.h"
#include "playsim/d_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	server = true;
	fuzz_write_file(SERVERSTATSFILE, data, size);
	SV_ResetStats();
	try
	{
		SV_LoadStats();
		static const uint8_t key[32] = {0x41, 0x42};
		SV_GetStatsByKey(key);
		netgame = true;
		playeringame[0] = true;
		std::memcpy(players[0].public_key, key, sizeof key);
		SV_BumpMatchStats();
		SV_UpdateStats();
		SV_GetStatsByPlayerIndex(0);
	}
	catch (const FatalRefused &)
	{
	}
	netgame = false;
	playeringame[0] = false;
	SV_ResetStats();
	return 0;
}
