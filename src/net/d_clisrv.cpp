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
#include "net/d_netcmd.h"
#include "net/d_netxcmd.h"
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

// Stand-in (netplay): sets the gametype, starts playing and puts the local players in the game; the real one resets the
// server, sets the gametype and the net-game flag, and the server's own client joins it with the local players.
void SV_StartSinglePlayerServer(int32_t newgametype, bool)
{
	server = true;
	if (newgametype >= 0 && newgametype < numgametypes)
		G_SetGametype(static_cast<int16_t>(newgametype));
	serverrunning = true;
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

// Stand-in (netplay): notes the call; the real one answers and resends packets while the game waits.
void NetKeepAlive()
{
	CallTrace_Note("NetKeepAlive");
}

// Stand-in (netplay): the tic exchange of one machine serving itself; the real network layer replaces this file whole:
// it sends and receives the commands, makes tics from every node's commands and checks consistency.

ticrunnerhooks_t ticrunnerhooks = {
	[](const player_t *) { return false; },
	[](player_t *, ticcmd_t *cmd) { *cmd = ticcmd_t{}; },
	[] {},
	[] {},
};

uint32_t gametic = 0, maketic = 0, neededtic = 0;
uint32_t playerpingtable[MAXPLAYERS];
uint32_t playerpacketlosstable[MAXPLAYERS];
uint32_t playerdelaytable[MAXPLAYERS];
uint32_t servermaxping = 20;
bool server_lagless = false;
ticcmd_t netcmds[BACKUPTICS][MAXPLAYERS];
ticcmd_t localcmds[MAXSPLITSCREEN][35];
int32_t g_singletics = 0;
uint32_t g_fast_forward = 0;
bool hu_stopped = false;
int32_t debugload = 0;

namespace
{
// The clock at the last network update, and the first tic not yet cleared.
uint32_t gametime = 0;
uint32_t tictoclear = 0;
// The clock tic of the last menu tick.
uint32_t lastmenutic = 0;
} // namespace

bool D_IsPlayerHumanAndGaming(int32_t i)
{
	return i >= 0 && i < MAXPLAYERS && playeringame[i] && !players[i].bot && !players[i].spectator;
}

void D_ResetTicRunner()
{
	std::fill(std::begin(playerpingtable), std::end(playerpingtable), 0u);
	std::fill(std::begin(playerpacketlosstable), std::end(playerpacketlosstable), 0u);
	std::fill(std::begin(playerdelaytable), std::end(playerdelaytable), 0u);
	servermaxping = 20;
	server_lagless = false;
	gametic = maketic = neededtic = 0;
	gametime = tictoclear = lastmenutic = 0;
	g_singletics = 0;
	g_fast_forward = 0;
	hu_stopped = false;
	debugload = 0;
	serverrunning = false;
	std::memset(netcmds, 0, sizeof netcmds);
	D_ResetTiccmds();
}

void D_ResetTiccmds()
{
	std::memset(localcmds, 0, sizeof localcmds);
	for (uint32_t tic = 0; tic < BACKUPTICS; tic++)
		D_Clearticcmd(tic);
}

void D_Clearticcmd(uint32_t tic)
{
	D_FreeTextcmd(tic);
	for (ticcmd_t &cmd : netcmds[tic % BACKUPTICS])
		cmd.flags = 0;
}

void D_ResetTiccmdAngle(uint8_t player, uint32_t angle)
{
	if (player >= MAXSPLITSCREEN)
		return;
	for (ticcmd_t &cmd : localcmds[player])
		cmd.angle = static_cast<uint16_t>(angle >> 16);
}

const ticcmd_t *D_LocalTiccmd(uint8_t player)
{
	return player < MAXSPLITSCREEN ? &localcmds[player][0] : nullptr;
}

namespace
{
int32_t LocalPlayerCount()
{
	return dedicated ? 0 : 1 + splitscreen;
}

// Each local player's newest command, and its queued net commands, go into
// the tic being made, as they would arrive at a server.
void CL_SendClientCmd()
{
	// A dedicated server's console commands are the server player's.
	if (dedicated)
		D_PlaceTextcmd(maketic, 0, serverplayer);
	for (int32_t p = 0; p < LocalPlayerCount(); p++)
	{
		const int32_t player = g_localplayers[p];
		if (player < 0 || player >= MAXPLAYERS)
			continue;
		G_MoveTiccmd(&netcmds[maketic % BACKUPTICS][player], &localcmds[p][0], 1);
		D_PlaceTextcmd(maketic, static_cast<uint8_t>(p), player);
	}
}

// A tic for everyone: bots build theirs; a human whose command did not
// arrive repeats the previous one.
void MakeTic()
{
	ticcmd_t *tic = netcmds[maketic % BACKUPTICS];
	const ticcmd_t *previous = netcmds[(maketic + BACKUPTICS - 1) % BACKUPTICS];
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		if (ticrunnerhooks.uses_bot_movement(&players[i]))
			ticrunnerhooks.build_bot_ticcmd(&players[i], &tic[i]);
		else if (!(tic[i].flags & TCF_ARRIVED))
		{
			G_MoveTiccmd(&tic[i], &previous[i], 1);
			tic[i].flags &= ~TCF_ARRIVED;
		}
	}
	maketic++;
}

void BuildLocalCommands(int32_t realtics)
{
	for (int32_t p = 0; p < LocalPlayerCount(); p++)
	{
		ticcmd_t *ring = localcmds[p];
		for (int32_t k = 34; k > 0; k--)
			G_MoveTiccmd(&ring[k], &ring[k - 1], 1);
		G_BuildTiccmd(&ring[0], realtics, p + 1);
		ring[0].flags |= TCF_ARRIVED;
	}
}

void MakeTics(int32_t realtics)
{
	const uint32_t firstticstosend = gametic;
	int32_t count = realtics;
	while (count-- > 0 && maketic < firstticstosend + BACKUPTICS)
		MakeTic();
	for (; tictoclear < firstticstosend; tictoclear++)
		D_Clearticcmd(tictoclear);
	neededtic = maketic;
}

// Stand-in (netplay): the figures of a machine serving itself alone: no ping and no packet loss, and its own players
// wait the input delay of "mindelay"; the real one measures each connection.
void MeasurePingStandIn()
{
	for (int32_t p = 0; p < LocalPlayerCount(); p++)
		if (g_localplayers[p] >= 0 && g_localplayers[p] < MAXPLAYERS)
			playerdelaytable[g_localplayers[p]] = static_cast<uint32_t>(std::max(cv_mindelay.value, 0));
}

// Once per clock tic, the menus move on.
void TickMenus()
{
	const uint32_t now = I_GetTime();
	if (now <= lastmenutic)
		return;
	lastmenutic = now;
	ticrunnerhooks.menu_ticker();
	CON_Ticker();
}
} // namespace

void NetUpdate()
{
	MeasurePingStandIn();
	const uint32_t now = I_GetTime();
	int32_t realtics = static_cast<int32_t>(now - gametime);
	if (g_fast_forward && !demo.playback)
		realtics = 1;
	else if (realtics <= 0)
		return;
	else if (realtics > 5)
		realtics = 1;
	gametime = now;

	I_OsPolling();
	D_ProcessEvents(true);
	if (!dedicated)
		rendergametic = gametic;
	BuildLocalCommands(realtics);
	CL_SendClientCmd();
	if (!demo.playback && realtics > 0)
		MakeTics(realtics);
	TickMenus();
}

namespace
{
// One due tic: its net commands, then the game tic.
void RunTic(bool first)
{
	const bool ranxcmds = D_ExecuteTextcmds(gametic);
	if (levelloading && ranxcmds && gametic <= levelstarttic + 5)
	{
		gametic++;
		return;
	}
	if (levelloading)
		P_PostLoadLevel();
	if (first)
		ticrunnerhooks.update_view_interpolation();
	G_Ticker(true);
	gametic++;
}
} // namespace

bool TryRunTics(int32_t realtics)
{
	if (g_singletics || g_fast_forward)
		realtics = 1;
	else if (realtics > 5)
		realtics = 1;
	if (realtics > 0)
		COM_BufTicker();
	D_SendPendingMapChange();
	NetUpdate();
	if (demo.playback)
	{
		neededtic = gametic + static_cast<uint32_t>(std::max(realtics, 0));
		maketic += static_cast<uint32_t>(std::max(realtics, 0));
		tictoclear = maketic;
	}
	if (realtics > 0 && neededtic > gametic)
		hu_stopped = false;
	if (neededtic <= gametic)
	{
		if (realtics > 0)
			hu_stopped = true;
		return false;
	}
	for (bool first = true; neededtic > gametic; first = false)
		RunTic(first);
	if (D_IsDeferredStartTitle())
		D_StartTitle();
	return true;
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
