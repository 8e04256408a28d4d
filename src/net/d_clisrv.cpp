#include "net/d_clisrv.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "io/bytereader.h"
#include "net/d_netcmd.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/stun.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"

bool serverrunning = false;

// Stand-in (netplay): stops playing; the real one tells the server or every node that this machine leaves, closes the
// connection and clears the net-game state.
void D_QuitNetGame()
{
	serverrunning = false;
}

// Stand-in (file transfer): does nothing; the real one deletes a paused download's partial file.
void CL_AbortDownloadResume() {}

// Stand-in (netplay): only a running server plays; the real one is also true for a fully joined client.
bool Playing()
{
	return serverrunning;
}

// What the add-player receiver does for a player of this machine.
static void AddLocalPlayer(int32_t index, int32_t slot)
{
	G_AddPlayer(slot, consoleplayer);
	if (index == 0)
	{
		consoleplayer = slot;
		std::fill(std::begin(displayplayers), std::end(displayplayers), slot);
		std::fill(std::begin(g_localplayers), std::end(g_localplayers), slot);
	}
	else
		displayplayers[index] = g_localplayers[index] = slot;
	players[slot].splitscreenindex = static_cast<uint8_t>(index);
	players[slot].bot = false;
	addedtogame = true;
}

// Stand-in (netplay): a local server takes its own machine's players at once, as the join would: the first keeps its
// slot, each further one takes the first free slot and becomes that local player and view; the real join goes through
// the server.
static void JoinLocalPlayers()
{
	if (!playeringame[g_localplayers[0]])
		AddLocalPlayer(0, g_localplayers[0]);
	for (int32_t i = 1; i <= splitscreen && i < 4; i++)
	{
		const int32_t slot = g_localplayers[i];
		if (slot != g_localplayers[0] && playeringame[slot] && playerconsole[slot] == consoleplayer)
			continue;
		int32_t free = 0;
		while (free < MAXPLAYERS && playeringame[free])
			free++;
		if (free == MAXPLAYERS)
			return;
		AddLocalPlayer(i, free);
	}
}

// Stand-in (netplay): the public address a STUN answer brings is only logged; the real one keeps it for the join
// handshake.
static void GotOurIP(uint32_t address)
{
	const auto *b = reinterpret_cast<const uint8_t *>(&address);
	CONS_Debug(DBG_NETPLAY, "Public address %u.%u.%u.%u\n", b[0], b[1], b[2], b[3]);
}

// Stand-in (netplay): sets the gametype, starts playing (in a network game with the socket open and a STUN request for
// the public address) and puts the local players in the game; the real one resets the server, sets the gametype and the
// net-game flag, and the server's own client joins it with the local players.
void SV_StartSinglePlayerServer(int32_t newgametype, bool)
{
	server = true;
	if (newgametype >= 0 && newgametype < numgametypes)
		G_SetGametype(static_cast<int16_t>(newgametype));
	const bool starting = !serverrunning;
	serverrunning = true;
	if (starting && netgame && I_NetOpenSocket && I_NetOpenSocket())
		STUN_bind(GotOurIP);
	if (!dedicated)
		JoinLocalPlayers();
}

// Stand-in (network save): writes nothing; the real one writes the network save of the game state.
void P_SaveGame(std::vector<uint8_t> &)
{
	CallTrace_Note("P_SaveGame");
}

// Stand-in (network save): accepts any body; the real one reads the network save into the game.
bool P_LoadGame(const uint8_t *, std::size_t length)
{
	CallTrace_Note("P_LoadGame", "%zu", length);
	return true;
}

// Stand-in (network save): finds none; the real one reads the cup and difficulty from the save.
bool P_GetBackupCupData(const uint8_t *, std::size_t, cupheader_t **, uint8_t *)
{
	return false;
}

// Stand-in (network save): nothing is ever received; the real one loads the game state a joining or resynchronising
// client has received.
void CL_LoadReceivedSavegame(bool) {}

// Stand-in (netplay): a client is connected while its network game runs; the real one follows the connection state of
// the join sequence.
bool cl_mode_connected()
{
	return netgame && !server;
}

// Stand-in (netplay): leaves the network game and says why; the real one also opens the "Server Disconnected" box.
void CL_ServerDisconnected(const char *reason)
{
	CONS_Printf("%s", reason);
	D_QuitNetGame();
}

// Stand-in (netplay): notes the call and stops playing; the real one ends the server and its level.
void SV_StopServer()
{
	CallTrace_Note("SV_StopServer");
	serverrunning = false;
}

// Stand-in (netplay): notes the call; the real one clears the nodes and the tic counters.
void SV_ResetServer()
{
	CallTrace_Note("SV_ResetServer");
}

// Stand-in (netplay): the kicked player leaves this machine's game; the real one also shows the reason on every
// machine, closes the kicked machine's connection and queues the removal of its slots.
void Got_KickCmd(const uint8_t **p, const uint8_t *end, int32_t)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t player = in.u8();
	const uint8_t reason = in.u8();
	*p = in.cursor();
	if (!in.ok() || player >= MAXPLAYERS)
		return;
	static constexpr int32_t kQuitReasons[] = {KR_LEAVE, KR_KICK, KR_KICK, KR_KICK, KR_BAN, KR_BAN, KR_TIMEOUT,
		KR_PINGLIMIT, KR_KICK, KR_SYNCH, KR_TIMEOUT};
	CL_RemovePlayer(player, reason < std::size(kQuitReasons) ? kQuitReasons[reason] : KR_KICK);
}

// Stand-in (netplay): notes the call; the real one frees the slot's objects and clears its record.
void CL_ClearPlayer(int32_t)
{
	CallTrace_Note("CL_ClearPlayer");
}

// Stand-in (netplay): removes the player's object and empties the slot; the real one also runs the quit hook, tells the
// other nodes and frees the slot's records.
void CL_RemovePlayer(int32_t playernum, int32_t reason)
{
	CallTrace_Note("CL_RemovePlayer", "player %d reason %d", playernum, reason);
	if (playernum < 0 || playernum >= MAXPLAYERS || !playeringame[playernum])
		return;
	player_t &player = players[playernum];
	if (player.mo)
	{
		P_RemoveMobj(player.mo);
		player.mo = nullptr;
	}
	playeringame[playernum] = 0;
}

// Stand-in (netplay): on this machine's own local server the new local player joins at once; the real one asks the
// server again with the larger local count.
void CL_AddSplitscreenPlayer()
{
	CallTrace_Note("CL_AddSplitscreenPlayer");
	if (server && !netgame && serverrunning && !dedicated)
		JoinLocalPlayers();
}

// Stand-in (netplay): notes the call; the real one drops a local split-screen player from the game.
void CL_RemoveSplitscreenPlayer(uint8_t playernum)
{
	CallTrace_Note("CL_RemoveSplitscreenPlayer", "player %u", playernum);
}

// Stand-in (netplay): notes the call; the real one reads the server's player statistics file.
void SV_LoadStats()
{
	CallTrace_Note("SV_LoadStats");
}

// Stand-in (netplay): notes the call; the real one writes the server's player statistics file.
void SV_SaveStats()
{
	CallTrace_Note("SV_SaveStats");
}

// Stand-in (netplay): notes the call; the real one reads the server's ban list.
void SV_LoadBans()
{
	CallTrace_Note("SV_LoadBans");
}

// Stand-in (netplay): notes the call; the real one writes the server's ban list.
void SV_SaveBans()
{
	CallTrace_Note("SV_SaveBans");
}

// Stand-in (netplay): no node ever awaits authentication; the real one answers from the join handshake's state.
bool SV_NodeAwaitingAuth(int32_t)
{
	return false;
}
