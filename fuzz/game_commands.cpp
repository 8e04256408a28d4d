// The payloads of the commands of a running game as a peer's block would carry them, against a one-map Race archive:
// the round queue, the map vote, scheduled tasks and automation, party invitations, cheats and add-ons (looked for in
// the scratch folder alone). First byte: the receiver (low four bits), this machine a client (bit 4), player 1 an admin
// (bit 5); second byte: the sending player. Two players on two machines are in the game before each input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/command.h"
#include "fuzz_support.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "info/info_gametypes.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_cheat.h"
#include "net/d_netcmd_game.h"
#include "net/d_netxcmd.h"
#include "playsim/d_player.h"
#include "world/p_setup.h"

namespace
{
constexpr netxcmd_receiver_t kReceivers[] = {Got_RequestMapQueuecmd, Got_MapQueuecmd, Got_SetupVotecmd,
	Got_ModifyVotecmd, Got_PickVotecmd, Got_ScheduleTaskcmd, Got_ScheduleClearcmd, Got_Automatecmd, Got_PartyInvite,
	Got_CancelPartyInvite, Got_AcceptPartyInvite, Got_LeaveParty, Got_Cheat, Got_Addfilecmd, Got_RequestAddfilecmd,
	Got_RunVDLcmd};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 2)
		return 0;
	fuzz_start_console();
	D_SetDoomcom();
	fuzz_load_race_archive_once();
	SV_ResetServer();
	netgame = true;
	for (int32_t slot : {0, 1})
	{
		G_AddPlayer(slot, slot);
		playernode[slot] = static_cast<uint8_t>(slot);
		G_BuildLocalSplitscreenParty(slot);
	}
	server = !(data[0] & 0x10);
	if (data[0] & 0x20)
		SetAdminPlayer(1);
	const uint8_t *p = data + 2;
	const uint8_t *end = data + size;
	kReceivers[(data[0] & 0x0F) % std::size(kReceivers)](&p, end, data[1] % MAXPLAYERS);
	if (p < data + 2 || p > end)
		__builtin_trap();
	for (uint8_t i = 0; i < roundqueue.size; i++)
		if (roundqueue.size > ROUNDQUEUE_MAX || roundqueue.entries[i].gametype >= numgametypes)
			__builtin_trap();
	COM_BufClear();
	std::memset(&roundqueue, 0, sizeof roundqueue);
	G_SetGamestate(GS_NULL);
	G_ResetParties();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		CL_ClearPlayer(slot);
	D_ClearAdminPlayers();
	D_ResetGameCommands();
	D_ResetTicRunner();
	D_ResetNetState();
	return 0;
}
