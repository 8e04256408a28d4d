#include "net/d_netxcmd.h"

#include <cstring>

// Stand-in: the real network layer sets these when a game is hosted or joined.
bool netgame = false;
bool server = true;
bool addedtogame = false;
int32_t consoleplayer = 0;
int32_t serverplayer = 0;
char player_names[MAXPLAYERS][MAXPLAYERNAME + 1];

void D_ResetNetState()
{
	netgame = addedtogame = false;
	server = true;
	consoleplayer = serverplayer = 0;
	std::memset(player_names, 0, sizeof player_names);
}

std::vector<sentnetxcmd_t> netxcmd_sent;

// Stand-in: the real check looks the player up in the server's administrator list.
bool IsPlayerAdmin(int32_t)
{
	return false;
}

// Stand-in: the real one appends the id and payload to the local player's
// 512-byte outgoing net command buffer; this records what was sent.
void SendNetXCmdForPlayer(uint8_t localplayer, netxcmd_t id, const void *payload, size_t length)
{
	const uint8_t *bytes = static_cast<const uint8_t *>(payload);
	netxcmd_sent.push_back({localplayer, id, std::vector<uint8_t>(bytes, bytes + length)});
}

netxcmd_receiver_t netxcmd_receivers[256];

// Stand-in: the real one hands the kick to the network game; this queues net
// command 3 with the player and the reason.
void SendKick(int32_t playernum, uint8_t reason)
{
	const uint8_t payload[2] = {static_cast<uint8_t>(playernum), reason};
	SendNetXCmdForPlayer(0, XD_KICK, payload, sizeof payload);
}

// Stand-in: the real table also runs each receiver when its command comes back
// in a tic; this only keeps the registrations.
void RegisterNetXCmd(netxcmd_t id, netxcmd_receiver_t receiver)
{
	netxcmd_receivers[id] = receiver;
}
