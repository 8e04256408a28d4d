// Network-variable records and snapshots as a server, a replay or a peer sends
// them. First byte: the reader (0 one net command, 1 a snapshot, 2 a replay's
// snapshot) and the machine's state: bit 2 a client, bit 3 configuration-load
// mode, bit 4 a replay playing back. Second byte: the sending player.
#include "console/cv_netvars.h"
#include "console/cvars.h"
#include "fuzz_support.h"
#include "game/g_demo.h"
#include "net/d_netxcmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	if (size < 2)
		return 0;
	fuzz_start_console();
	const uint8_t mode = data[0];
	const int32_t player = data[1] % MAXPLAYERS;
	const uint8_t *payload = data + 2;
	const size_t length = size - 2;
	server = !(mode & 4);
	demo.playback = (mode & 16) != 0;
	CV_ToggleExecVersion((mode & 8) != 0);
	switch (mode & 3)
	{
	case 0:
	{
		const uint8_t *p = payload;
		Got_NetVar(&p, payload + length, player);
		break;
	}
	case 1: CV_LoadNetVars(payload, length); break;
	default: CV_LoadDemoVars(payload, length); break;
	}
	CV_ToggleExecVersion(false);
	G_ResetDemo();
	D_ResetNetState();
	serverloading = false;
	CV_RevertNetVars();
	return 0;
}
