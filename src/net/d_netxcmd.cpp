#include "net/d_netxcmd.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// Stand-in (netplay): these stay as tests and the local server set them; the real network layer sets them when a game
// is hosted or joined.
bool netgame = false;
bool server = true;
bool addedtogame = false;
int32_t consoleplayer = 0;
int32_t serverplayer = 0;
char player_names[MAXPLAYERS][MAXPLAYERNAME + 1];
int32_t g_localplayers[4] = {};
uint8_t splitscreen = 0;

namespace
{
// One net command: its id and payload.
struct textcmd_t
{
	netxcmd_t id;
	std::vector<uint8_t> payload;
};
using textcmdlist_t = std::vector<textcmd_t>;
// Each local player's commands waiting for the next tic made.
textcmdlist_t localtextcmd[4];
// The commands of each player slot in each tic, by tic mod 512.
constexpr uint32_t TEXTCMD_TICS = 512;
textcmdlist_t tictextcmds[TEXTCMD_TICS][MAXPLAYERS];
} // namespace

void D_ResetNetState()
{
	netgame = addedtogame = false;
	server = true;
	consoleplayer = serverplayer = 0;
	std::memset(player_names, 0, sizeof player_names);
	std::fill(std::begin(g_localplayers), std::end(g_localplayers), 0);
	splitscreen = 0;
	for (textcmdlist_t &pending : localtextcmd)
		pending.clear();
	netxcmd_sent.clear();
	for (uint32_t tic = 0; tic < TEXTCMD_TICS; tic++)
		D_FreeTextcmd(tic);
}

void D_PlaceTextcmd(uint32_t tic, uint8_t localplayer, int32_t playernum)
{
	if (localplayer >= std::size(localtextcmd) || playernum < 0 || playernum >= MAXPLAYERS)
		return;
	textcmdlist_t &pending = localtextcmd[localplayer];
	textcmdlist_t &placed = tictextcmds[tic % TEXTCMD_TICS][playernum];
	std::move(pending.begin(), pending.end(), std::back_inserter(placed));
	pending.clear();
}

void D_FreeTextcmd(uint32_t tic)
{
	for (textcmdlist_t &list : tictextcmds[tic % TEXTCMD_TICS])
		list.clear();
}

// Each receiver reads within its own payload; the next command starts after
// it whatever the receiver read. A command nothing receives is skipped.
bool D_ExecuteTextcmds(uint32_t tic)
{
	bool ran = false;
	for (int32_t player = 0; player < MAXPLAYERS; player++)
	{
		if (player != 0 && !playeringame[player])
			continue;
		// A receiver may queue more commands; those go to a later tic.
		const textcmdlist_t list = std::move(tictextcmds[tic % TEXTCMD_TICS][player]);
		tictextcmds[tic % TEXTCMD_TICS][player].clear();
		for (const textcmd_t &cmd : list)
		{
			const netxcmd_receiver_t receiver = netxcmd_receivers[cmd.id];
			if (!receiver)
				continue;
			const uint8_t *p = cmd.payload.data();
			receiver(&p, p + cmd.payload.size(), player);
			ran = true;
		}
	}
	return ran;
}

std::deque<sentnetxcmd_t> netxcmd_sent;

// Stand-in (netplay): nobody is an administrator; the real check looks the player up in the server's administrator
// list.
bool IsPlayerAdmin(int32_t)
{
	return false;
}

// Stand-in (netplay): records what was sent and queues it for the next tic made; the real one appends the id and
// payload to the local player's 512-byte outgoing net command buffer.
void SendNetXCmdForPlayer(uint8_t localplayer, netxcmd_t id, const void *payload, size_t length)
{
	const uint8_t *bytes = static_cast<const uint8_t *>(payload);
	std::vector<uint8_t> copy(bytes, bytes + (bytes ? length : 0));
	if (netxcmd_sent.size() == NETXCMD_SENT_KEPT)
		netxcmd_sent.pop_front();
	netxcmd_sent.push_back({localplayer, id, copy});
	if (localplayer < std::size(localtextcmd))
		localtextcmd[localplayer].push_back({id, std::move(copy)});
}

netxcmd_receiver_t netxcmd_receivers[256];

// Stand-in (netplay): queues net command 3 with the player and the reason; the real one hands the kick to the network
// game.
void SendKick(int32_t playernum, uint8_t reason)
{
	const uint8_t payload[2] = {static_cast<uint8_t>(playernum), reason};
	SendNetXCmdForPlayer(0, XD_KICK, payload, sizeof payload);
}

void RegisterNetXCmd(netxcmd_t id, netxcmd_receiver_t receiver)
{
	netxcmd_receivers[id] = receiver;
}
