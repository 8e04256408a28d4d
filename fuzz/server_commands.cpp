// The payloads of the server's own net commands as a peer's block would carry
// them: the level's end, an admin's promotion and demotion, the message of the
// day and the chat service's presence. First byte: the receiver (low three
// bits), this machine a client (bit 4), player 1 an admin (bit 5); second
// byte: the sending player. Two players on two machines are in the game
// before each input.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/command.h"
#include "fuzz_support.h"
#include "game/g_game.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
#include "net/discord.h"
#include "playsim/d_player.h"

namespace
{
constexpr netxcmd_receiver_t kReceivers[] = {Got_ExitLevelcmd, Got_Verification, Got_Removal, Got_MotD_f,
	Got_DiscordInfo};

// What a text the peer set must be: within its array and ended.
void CheckTexts()
{
	if (std::memchr(motd, '\0', sizeof motd) == nullptr)
		__builtin_trap();
	if (discordInfo.maxPlayers > MAXPLAYERS)
		__builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	if (size < 2)
		return 0;
	fuzz_start_console();
	ticrunnerhooks.message_box = nullptr; // the menus' box: not this target's
	D_SetDoomcom();
	SV_ResetServer();
	netgame = true;
	for (int32_t slot : {0, 1})
	{
		G_AddPlayer(slot, slot);
		playernode[slot] = static_cast<uint8_t>(slot);
	}
	nodetoplayer[0][1] = 1;
	server = !(data[0] & 0x10);
	consoleplayer = server ? 0 : 1;
	if (data[0] & 0x20)
		SetAdminPlayer(1);
	const uint8_t *p = data + 2;
	const uint8_t *end = data + size;
	kReceivers[(data[0] & 0x07) % std::size(kReceivers)](&p, end, data[1] % MAXPLAYERS);
	if (p < data + 2 || p > end)
		__builtin_trap();
	CheckTexts();
	COM_BufClear();
	motd[0] = '\0';
	DRPC_Reset();
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		CL_ClearPlayer(slot);
	D_ClearAdminPlayers();
	D_ResetTicRunner();
	D_ResetNetState();
	return 0;
}
