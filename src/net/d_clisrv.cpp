// The client/server connection state: the server's start, reset and stop,
// the player slots each node owns, players added and removed by net command,
// bots, and split-screen players joining a running game.
#include "net/d_clisrv.h"
#include "net/d_netcmd_game.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <cstring>
#include <iterator>

#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cv_netvars.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/calltrace.h"
#include "core/i_time.h"
#include "core/version.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "game/g_party.h"
#include "game/k_profiles.h"
#include "game/m_cond.h"
#include "info/info_gametypes.h"
#include "io/bytereader.h"
#include "math/m_random.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_identity.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "net/i_tcp.h"
#include "net/discord.h"
#include "net/k_serverstats.h"
#include "net/k_zvote.h"
#include "net/mserv.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "playsim/p_tick.h"
#include "sdl/i_system.h"
#include "playsim/p_user.h"
#include "playsim/p_user_round.h"
#include "resources/r_skins.h"
#include "sdl/i_video.h"
#include "world/p_setup.h"

bool serverrunning = false;
cl_mode_t cl_mode = CL_ABORTED;
uint8_t nodewaiting[MAXNETNODES + 1];
uint8_t playerpernode[MAXNETNODES + 1];
bool nodeneedsauth[MAXNETNODES + 1];
uint8_t mynode = 0;
namespace
{
uint8_t servermaxplayers = 0; // of the server configuration this client joined with
} // namespace
char server_context[8] = {'-', '-', '-', '-', '-', '-', '-', '-'};
char connectedservername[32];
char connectedservercontact[1024];
uint32_t ourIP = 0;
uint32_t joindelay = 0;
uint16_t clientpowerlevels[MAXPLAYERS][2];
char motd[256];

namespace
{
// A spawned server's STUN request, sent at the next network update.
bool publicaddresswanted = false;
// What a game that could not host tells its player once its screen shows.
std::string hostingfailure;

// The ADDPLAYER payload: node, slot, name (21 bytes, terminated only when
// shorter), key, two power levels, console slot, split-screen index, skins.
constexpr std::size_t KEYLENGTH = 32;
constexpr std::size_t AVAILABILITYLENGTH = 32;
constexpr std::size_t ADDPLAYER_MAXLENGTH = 2 + MAXPLAYERNAME + 1 + KEYLENGTH + 4 + 2 + AVAILABILITYLENGTH;

bool ValidSlot(int32_t slot)
{
	return slot >= 0 && slot < MAXPLAYERS;
}

void NameSlot(int32_t slot)
{
	std::snprintf(player_names[slot], sizeof player_names[slot], "Player %c", 'A' + slot);
}

// Whether any node lists the slot as one of its players.
bool SlotMappedByNode(int32_t slot)
{
	for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
		for (int32_t node = 0; node < MAXNETNODES; node++)
			if (nodetoplayer[k][node] == slot)
				return true;
	return false;
}

// A node's entries as when nothing of it is known.
void FreeNode(int32_t node)
{
	nodeingame[node] = false;
	nodewaiting[node] = 0;
	nodeneedsauth[node] = false;
	nettics[node] = supposedtics[node] = gametic;
	for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
		nodetoplayer[k][node] = -1;
	playerpernode[node] = 0;
	SV_ForgetSaveGameSend(node);
	SV_AbortSendFiles(node);
	SV_AbortLuaFileTransfer(node);
}

// A command the sender may not give, or one cut short: the sender is named,
// and kicked by the server.
void IllegalCommand(int32_t sender, const char *what)
{
	CONS_Alert(ALERT_WARNING, "Illegal %s command received from %s\n", what,
		ValidSlot(sender) ? player_names[sender] : "?");
	if (server && ValidSlot(sender))
		SendKick(sender, KICK_MSG_CON_FAIL);
}

// Only the server's own player and administrators may add or remove players.
bool SentByAuthority(int32_t sender, const char *what)
{
	if (sender == serverplayer || IsPlayerAdmin(sender))
		return true;
	IllegalCommand(sender, what);
	return false;
}

// Text with caret colour codes ("^1") turned into the colour bytes.
void CopyCaretText(char *out, std::size_t room, const char *text)
{
	std::size_t n = 0;
	for (const char *c = text; *c && n + 1 < room; c++)
	{
		const bool code = c[0] == '^' && std::isxdigit(static_cast<unsigned char>(c[1]));
		if (!code)
		{
			out[n++] = *c;
			continue;
		}
		const char digit = *++c;
		const int32_t value = std::isdigit(static_cast<unsigned char>(digit)) ? digit - '0'
																			  : std::tolower(digit) - 'a' + 10;
		out[n++] = static_cast<char>(0x80 + value);
	}
	out[n] = '\0';
}

// The first slot a joining player may take: free and listed by no node; slot
// 0 stays the dedicated server's. -1 when every slot is taken.
int32_t FreeSlotForJoin()
{
	for (int32_t slot = dedicated ? 1 : 0; slot < MAXPLAYERS; slot++)
		if (!playeringame[slot] && !SlotMappedByNode(slot))
			return slot;
	return -1;
}

// The bot whose place a joining player takes when no slot is free: the highest
// one, as bots make way for the players in the highest slots first. -1: none.
int32_t BotSlotForJoin()
{
	for (int32_t slot = MAXPLAYERS - 1; slot >= (dedicated ? 1 : 0); slot--)
		if (playeringame[slot] && players[slot].bot && !SlotMappedByNode(slot))
			return slot;
	return -1;
}

void RefuseNode(int32_t node, const char *text)
{
	CONS_Printf("%s\n", text);
	if (node == 0 || !netbuffer)
		return;
	netbuffer->packettype = PT_SERVERREFUSE;
	const std::size_t length = std::min(std::strlen(text) + 1, static_cast<std::size_t>(MAXPACKETPAYLOAD));
	std::memcpy(netbuffer->payload, text, length);
	netbuffer->payload[length - 1] = 0;
	HSendPacket(node, false, 0, static_cast<int32_t>(length));
	Net_CloseConnection(node);
}

// This machine's own players as they join: names, profile keys and the
// host's power levels for those keys.
struct ownplayers_t
{
	joiningplayer_t players[MAXSPLITSCREEN];
	const uint8_t *availabilities;
};
ownplayers_t OwnPlayers()
{
	ownplayers_t own{};
	for (int32_t k = 0; k < MAXSPLITSCREEN; k++)
	{
		const profile_t *profile = PR_GetLocalPlayerProfile(k);
		joiningplayer_t &joining = own.players[k];
		joining.name = cv_playername[k].string;
		joining.key = profile ? profile->publickey : nullptr;
		const statsrecord_t &stats = SV_GetStatsByKey(joining.key);
		joining.powerlevels[0] = stats.powerlevels[0];
		joining.powerlevels[1] = stats.powerlevels[1];
	}
	own.availabilities = R_GetSkinAvailabilities(false, -1);
	return own;
}

} // namespace

// The lifecycle ----------------------------------------------------------------

void D_ResetClientServer()
{
	serverrunning = false;
	cl_mode = CL_ABORTED;
	std::memset(nodewaiting, 0, sizeof nodewaiting);
	std::memset(playerpernode, 0, sizeof playerpernode);
	std::memset(nodeneedsauth, 0, sizeof nodeneedsauth);
	mynode = 0;
	servermaxplayers = 0;
	std::memset(server_context, '-', sizeof server_context);
	connectedservername[0] = connectedservercontact[0] = '\0';
	ourIP = joindelay = 0;
	publicaddresswanted = false;
	hostingfailure.clear();
	std::memset(clientpowerlevels, 0, sizeof clientpowerlevels);
	motd[0] = '\0';
	discordInfo = {};
	SV_ResetInfoLimiter();
	D_ResetJoin();
}

void D_ClientServerInit()
{
	DEBFILE("- - -== Quelvarine v%d.%d " VERSIONSTRING " debugfile ==- - -\n", NETVERSION, NETSUBVERSION);
	RegisterNetXCmd(XD_ADDPLAYER, Got_AddPlayer);
	RegisterNetXCmd(XD_REMOVEPLAYER, Got_RemovePlayer);
	RegisterNetXCmd(XD_ADDBOT, Got_AddBot);
	gametic = 0;
	leveltime = 0;
	SV_StopServer();
	SV_ResetServer();
	if (dedicated)
		SV_SpawnServer();
}

void SV_ResetServer()
{
	D_RestartTics(gametic + 1);
	joindelay = 0;
	K_ResetMidVote();
	for (int32_t node = 0; node < MAXNETNODES; node++)
		FreeNode(node);
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		NameSlot(slot);
	std::fill(std::begin(playeringame), std::end(playeringame), 0);
	std::fill(std::begin(playernode), std::end(playernode), uint8_t{255});
	std::memset(clientpowerlevels, 0, sizeof clientpowerlevels);
	std::fill(std::begin(player_name_changes), std::end(player_name_changes), uint16_t{0});
	D_ResetPingTables();
	D_ResetGameCommands(); // tasks, automation, invitations and the vote belong to the session
	mynode = 0;
	servermaxplayers = 0;
	cl_packetmissed = false;
	if (dedicated)
	{
		nodeingame[0] = true;
		serverplayer = 0;
	}
	else
		serverplayer = consoleplayer;
	if (server)
		servernode = 0;
	if (doomcom)
		doomcom->numslots = 0;
	std::memset(server_context, '-', sizeof server_context);
	connectedservername[0] = connectedservercontact[0] = '\0';
	// The settings a server or a replay put in place of this machine's own give them back, and the unlocks that
	// apply are this machine's again.
	CV_RevertNetVars();
	M_SetNetUnlocked();
	DEBFILE("\n-=-=-=-=-=-=-= Server Reset =-=-=-=-=-=-=-\n\n");
}

void GotOurIP(uint32_t address)
{
	ourIP = address;
}

namespace
{
// A host whose port is taken (another server on it) or whose address cannot be
// bound: a dedicated server, which has nothing else to do, ends; a game goes on
// alone and says so over its screen.
void CannotHost()
{
	char text[192];
	std::snprintf(text, sizeof text,
		"Cannot host on port %s:\nanother program uses it,\nor the address cannot be bound.\n", SOCK_ServerPortName());
	if (dedicated)
		I_ErrorWithStatus(1, "%s", text);
	CONS_Alert(ALERT_ERROR, "%s", text);
	hostingfailure = text;
}
} // namespace

void SV_ShowHostingFailure()
{
	if (hostingfailure.empty() || (gamestate != GS_LEVEL && gamestate != GS_TITLESCREEN && gamestate != GS_MENU))
		return;
	if (ticrunnerhooks.message_box)
		ticrunnerhooks.message_box("Server Connection Failure", hostingfailure.c_str(), "OK");
	hostingfailure.clear();
}

// The STUN request waits for the first network update: a dedicated server
// spawns before the command line and its configuration have set "stunserver".
void SV_AskPublicAddress()
{
	if (!publicaddresswanted)
		return;
	publicaddresswanted = false;
	if (!nettransporthooks.stun_bind)
		return;
	// Until an answer comes (never, on a network without a route out), challenges
	// carry no address, which clients sign for a server they reach privately.
	nettransporthooks.stun_bind(GotOurIP);
}

void SV_TakeServerIdentity()
{
	CopyCaretText(connectedservername, sizeof connectedservername, cv_servername.string);
	CopyCaretText(connectedservercontact, sizeof connectedservercontact, cv_server_contact.string);
}

void SV_SpawnServer()
{
	if (demo.playback)
		G_StopDemo();
	if (!serverrunning)
	{
		CONS_Printf("Starting Server....\n");
		serverrunning = true;
		SV_ResetServer();
		for (char &c : server_context)
		{
			const int32_t key = M_RandomKey(52);
			c = static_cast<char>(key < 26 ? 'A' + key : 'a' + key - 26);
		}
		SV_TakeServerIdentity();
		if (netgame)
		{
			// Without a socket driver (a machine playing alone) there is nothing to open.
			const bool open = I_NetOpenSocket && I_NetOpenSocket();
			if (I_NetOpenSocket && !open)
				CannotHost();
			if (cv_advertise.value)
				RegisterServer();
			ourIP = 0;
			publicaddresswanted = open;
		}
		if (dedicated)
		{
			if (doomcom)
				doomcom->numslots = 1;
		}
		else
			CL_ConnectToServer();
	}
	const ownplayers_t own = OwnPlayers();
	for (int32_t node = 0; node < MAXNETNODES; node++)
		SV_AddWaitingPlayers(node, own.availabilities, own.players);
}

namespace
{
// A session's end, but for the commands queued for it.
void EndSession()
{
	if (gamestate == GS_INTERMISSION)
		gameflowhooks.end_intermission();
	if (gamestate == GS_INTERMISSION || gamestate == GS_VOTING)
		gamestate = GS_NULL;
	HoldLuaFileTransfers();
	for (uint32_t tic = firstticstosend; tic < firstticstosend + BACKUPTICS; tic++)
		D_Clearticcmd(tic);
	consoleplayer = 0;
	cl_mode = CL_ABORTED;
	maketic = neededtic = gametic + 1;
	serverrunning = false;
	titlemapinaction = false;
}
} // namespace

void SV_StartSinglePlayerServer(int32_t newgametype, bool networked)
{
	const bool running = Playing();
	server = true;
	multiplayer = !modeattacking;
	if (newgametype >= 0 && newgametype < numgametypes && newgametype != gametype)
	{
		const int16_t old = gametype;
		netgame = false;
		G_SetGametype(static_cast<int16_t>(newgametype));
		D_GameTypeChanged(old);
	}
	netgame = networked;
	// The commands this machine queued while no session ran (a host's start-up lines, in a network game sent as net
	// commands) are for the session starting now; a session left for this one takes its own with it.
	if (running)
		SV_StopServer();
	else
		EndSession();
	// The local players take their slots now: the callers set them up before
	// the first map's tic.
	SV_SpawnServer();
}

void SV_StopServer()
{
	for (uint8_t k = 0; k < MAXSPLITSCREEN; k++)
		D_ClearLocalTextcmd(k);
	EndSession();
}

void CL_Reset()
{
	DEBFILE("\n-=-=-=-=-=-=-= Client reset =-=-=-=-=-=-=-\n\n");
	if (servernode > 0 && servernode < MAXNETNODES)
	{
		nodeingame[servernode] = false;
		Net_CloseConnection(servernode);
	}
	D_CloseConnection();
	CloseNetFile();
	multiplayer = false;
	servernode = 0;
	server = true;
	if (doomcom)
		doomcom->numnodes = doomcom->numslots = 1;
	SV_StopServer();
	SV_ResetServer();
	connectiontimeout = static_cast<uint32_t>(std::max(cv_nettimeout.value, 0));
}

void D_QuitNetGame()
{
	if (!netgame || !netbuffer)
		return;
	DEBFILE("===========================================================================\n"
			"                  Quitting Game, closing connection\n"
			"===========================================================================\n");
	if (server)
	{
		netbuffer->packettype = PT_SERVERSHUTDOWN;
		for (int32_t node = 1; node < MAXNETNODES; node++)
			if (nodeingame[node])
				HSendPacket(node, true, 0, 0);
		if (serverrunning && cv_advertise.value)
			UnregisterServer();
	}
	else if (servernode > 0 && servernode < MAXNETNODES && nodeingame[servernode])
	{
		netbuffer->packettype = PT_CLIENTQUIT;
		HSendPacket(servernode, true, 0, 0);
	}
	D_CloseConnection();
	if (debugfile)
	{
		DEBFILE("===========================================================================\n"
				"                         Log finish\n"
				"===========================================================================\n");
		std::fclose(debugfile);
		debugfile = nullptr;
	}
}

bool Playing()
{
	return server ? serverrunning : cl_mode == CL_CONNECTED;
}

void CL_LeaveServer(const char *reason)
{
	CONS_Printf("%s", reason);
	if (netxcmdhooks.game_quit)
		netxcmdhooks.game_quit(false); // this machine leaves the game, the program goes on
	D_QuitNetGame();
	CL_Reset();
}

void CL_ServerDisconnected(const char *reason)
{
	CONS_Printf("%s", reason);
	// The level goes with the server (a client left running it would play on alone), and the box tells why.
	Command_ExitGame_f();
	if (ticrunnerhooks.message_box)
		ticrunnerhooks.message_box("Server Disconnected", reason, "Back to Menu");
}

void D_FreeNode(int32_t node)
{
	FreeNode(node);
}

// Player slots ------------------------------------------------------------------

void CL_ClearPlayer(int32_t playernum)
{
	if (!ValidSlot(playernum))
		return;
	player_t &player = players[playernum];
	if (G_GamestateUsesLevel())
	{
		if (netxcmdhooks.remove_follower)
			netxcmdhooks.remove_follower(&player);
		for (mobj_t **owned :
			{&player.followmobj, &player.trickIndicator, &player.stumbleIndicator, &player.wavedashIndicator})
			if (*owned && !P_MobjWasRemoved(*owned))
				P_RemoveMobj(*owned);
		if (player.mo && !P_MobjWasRemoved(player.mo))
			P_RemoveMobj(player.mo);
		for (mobj_t **counted : {&player.skyboxviewpoint, &player.skyboxcenterpoint, &player.trickIndicator,
				 &player.stumbleIndicator, &player.wavedashIndicator, &player.servanthand, &player.hovervedevar,
				 &player.awayviewmobj, &player.whip, &player.swarmcontroller, &player.pippitattacker})
			P_SetTarget2(counted, static_cast<mobj_t *>(nullptr));
	}
	if (netxcmdhooks.player_cleared)
		netxcmdhooks.player_cleared(playernum);
	playerconsole[playernum] = static_cast<uint8_t>(playernum);
	player = player_t{};
	player.followerskin = -1;
	player.fakeskin = player.lastfakeskin = 255;
	RemoveAdminPlayer(playernum);
}

void CL_RemovePlayer(int32_t playernum, int32_t reason)
{
	if (!ValidSlot(playernum) || !playeringame[playernum])
		return;
	const uint8_t node = playernode[playernum];
	if (server && !demo.playback && node < MAXNETNODES && !players[playernum].bot && playerpernode[node] > 0 &&
		--playerpernode[node] == 0)
	{
		if (node != 0)
			Net_CloseConnection(node);
		FreeNode(node);
	}
	if (netxcmdhooks.player_quit)
		netxcmdhooks.player_quit(playernum, reason);
	G_RemoveFromLocalParty(playernum);
	G_LeaveParty(playerconsole[playernum]);
	CL_ClearPlayer(playernum);
	playeringame[playernum] = 0;
	demo_extradata[playernum] |= DXD_PLAYSTATE;
	playernode[playernum] = 255;
	if (doomcom)
		doomcom->numslots = D_NumSlotsInUse();
	NameSlot(playernum);
	player_name_changes[playernum] = 0;
	G_ResetViews();
	P_RacerLeftRace();
}

uint8_t D_MaxPlayers()
{
	return static_cast<uint8_t>(std::clamp(cv_maxconnections.value, 0, dedicated ? MAXPLAYERS - 1 : MAXPLAYERS));
}

void D_SetServerMaxPlayers(uint8_t count)
{
	servermaxplayers = count;
}

uint8_t D_ServerMaxPlayers()
{
	return server || !netgame || servermaxplayers == 0 ? D_MaxPlayers() : servermaxplayers;
}

bool D_ServerIsDedicated()
{
	if (server || !netgame)
		return dedicated;
	return serverplayer >= 0 && serverplayer < MAXPLAYERS && !playeringame[serverplayer];
}

int16_t D_NumSlotsInUse()
{
	int16_t slots = 1;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		if (playeringame[i])
			slots = static_cast<int16_t>(i + 1);
	return slots;
}

// Adding joined players -----------------------------------------------------------

int32_t SV_PlacesForJoin()
{
	int32_t places = 0;
	for (int32_t slot = dedicated ? 1 : 0; slot < MAXPLAYERS; slot++)
		if ((!playeringame[slot] || players[slot].bot) && !SlotMappedByNode(slot))
			places++;
	return places;
}

bool SV_AddWaitingPlayers(int32_t node, const uint8_t *availabilities, const joiningplayer_t players[4])
{
	if (node < 0 || node >= MAXNETNODES || !nodewaiting[node])
		return false;
	for (; nodewaiting[node] > 0; nodewaiting[node]--)
	{
		int32_t slot = FreeSlotForJoin();
		const bool frombot = slot < 0 && (slot = BotSlotForJoin()) >= 0;
		const int32_t k = playerpernode[node];
		if (slot < 0 || k >= MAXSPLITSCREEN)
		{
			char text[64];
			std::snprintf(text, sizeof text, "Maximum players reached: %d", D_MaxPlayers());
			if (k == 0)
				RefuseNode(node, text);
			nodewaiting[node] = 0;
			break;
		}
		const joiningplayer_t &joining = players[k];
		uint8_t payload[ADDPLAYER_MAXLENGTH];
		ByteWriter out(payload, sizeof payload);
		out.u8(static_cast<uint8_t>(node));
		out.u8(static_cast<uint8_t>(slot));
		const std::size_t namelength = joining.name ? strnlen(joining.name, MAXPLAYERNAME) : 0;
		out.bytes(joining.name, namelength);
		if (namelength < MAXPLAYERNAME)
			out.u8(0);
		static const uint8_t nokey[KEYLENGTH] = {};
		out.bytes(joining.key ? joining.key : nokey, KEYLENGTH);
		out.u16(joining.powerlevels[0]);
		out.u16(joining.powerlevels[1]);
		out.u8(static_cast<uint8_t>(k == 0 ? slot : nodetoplayer[0][node]));
		out.u8(static_cast<uint8_t>(k));
		static const uint8_t none[AVAILABILITYLENGTH] = {};
		out.bytes(availabilities ? availabilities : none, AVAILABILITYLENGTH);
		// A full queue keeps the player waiting for the next pass, its slot
		// still free, rather than promising a slot no command will fill.
		const uint8_t leave[2] = {static_cast<uint8_t>(slot), static_cast<uint8_t>(KR_LEAVE)};
		if (netgame && GetFreeXCmdSize(0) < out.pos() + (frombot ? 1 + sizeof leave : 0))
		{
			DEBFILE("player %d of node %d waits: the command queue is full\n", k, node);
			break;
		}
		// The bot leaves in the same tic, just before the player comes into its slot.
		if (frombot && netgame)
			SendNetXCmd(XD_REMOVEPLAYER, leave, sizeof leave);
		else if (frombot)
			CL_RemovePlayer(slot, KR_LEAVE);
		playernode[slot] = static_cast<uint8_t>(node);
		nodetoplayer[k][node] = static_cast<int8_t>(slot);
		playerpernode[node]++;
		// A machine playing alone adds its players at once: no other machine
		// must see the command in a tic, and the local session's callers set
		// the players up before the first one.
		if (netgame)
			SendNetXCmd(XD_ADDPLAYER, payload, out.pos());
		else
		{
			const uint8_t *cursor = payload;
			Got_AddPlayer(&cursor, payload + out.pos(), serverplayer);
		}
		DEBFILE("Server added player %d node %d\n", slot, node);
	}
	return true;
}

void Got_AddPlayer(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	if (!SentByAuthority(playernum, "add player"))
	{
		*p = end;
		return;
	}
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t node = in.u8();
	const uint8_t slot = in.u8();
	char name[MAXPLAYERNAME + 1] = {};
	for (std::size_t i = 0; i < MAXPLAYERNAME && in.ok(); i++)
		if (!(name[i] = static_cast<char>(in.u8())))
			break;
	const uint8_t *key = in.take(KEYLENGTH);
	const uint16_t power[2] = {in.u16(), in.u16()};
	const uint8_t console = in.u8();
	const uint8_t index = in.u8();
	const uint8_t *availabilities = in.take(AVAILABILITYLENGTH);
	*p = in.ok() ? in.cursor() : end;
	if (!in.ok())
	{
		IllegalCommand(playernum, "add player");
		return;
	}
	if (slot >= MAXPLAYERS || index >= MAXSPLITSCREEN || console >= MAXPLAYERS)
		return;
	CONS_Debug(DBG_NETPLAY, "addplayer: %d %d\n", node, slot);
	if (doomcom && doomcom->numslots < slot + 1)
		doomcom->numslots = static_cast<int16_t>(slot + 1);
	// Every machine adds players in the same order, so each one renames a
	// clashing newcomer alike ("Guest" beside "Guest" becomes "Gues").
	char fitted[sizeof name];
	std::memcpy(fitted, name, sizeof name);
	std::memcpy(player_names[slot], EnsurePlayerNameIsGood(fitted, slot) ? fitted : name, sizeof name);
	clientpowerlevels[slot][0] = power[0];
	clientpowerlevels[slot][1] = power[1];
	G_AddPlayer(slot, console);
	player_t &player = players[slot];
	std::memcpy(player.public_key, key, KEYLENGTH);
	std::memcpy(player.availabilities, availabilities, AVAILABILITYLENGTH);
	player.splitscreenindex = index;
	player.bot = false;
	// The server's own record, cleared when the bot whose place this is left in the same tic.
	if (server && node != mynode && node < MAXNETNODES)
		playernode[slot] = node;
	if (node == mynode)
	{
		playernode[slot] = 0;
		if (index > 0)
		{
			displayplayers[index] = g_localplayers[index] = slot;
			DEBFILE("spawning sister # %d\n", index);
		}
		else
		{
			consoleplayer = slot;
			std::fill(std::begin(displayplayers), std::end(displayplayers), slot);
			std::fill(std::begin(g_localplayers), std::end(g_localplayers), slot);
			DEBFILE("spawning me\n");
		}
		D_SendPlayerConfig(index);
		addedtogame = true;
	}
	if (netgame)
	{
		char line[256];
		const int32_t length = std::snprintf(line, sizeof line, "\x82*%s has joined the game (player %d)",
			player_names[slot], slot);
		const char *address = server && cv_showjoinaddress.value && node < MAXNETNODES && I_GetNodeAddress
			? I_GetNodeAddress(node)
			: nullptr;
		if (address && length > 0 && static_cast<std::size_t>(length) < sizeof line)
			std::snprintf(line + length, sizeof line - static_cast<std::size_t>(length), " (%s)", address);
		if (netxcmdhooks.chat_line)
			netxcmdhooks.chat_line(line);
		else
			CON_LogMessage((std::string(line) + "\n").c_str());
	}
	if (server && multiplayer && motd[0] && netxcmdhooks.say_command)
		netxcmdhooks.say_command(motd, static_cast<int8_t>(slot + 1), 0, static_cast<uint8_t>(serverplayer));
	if (netxcmdhooks.player_join)
		netxcmdhooks.player_join(slot);
	DRPC_UpdatePresence();
}

int8_t nametonum(const char *text)
{
	if (!std::strcmp(text, "0"))
		return 0;
	// The number's low eight bits; strtol saturates where atoi would overflow.
	const uint8_t number = static_cast<uint8_t>(std::strtol(text, nullptr, 10) & 0xFF);
	if (number >= MAXPLAYERS)
		return -1;
	if (number > 0)
		return playeringame[number] ? static_cast<int8_t>(number) : -1;
	for (int32_t slot = 0; slot < MAXPLAYERS; slot++)
		if (playeringame[slot] && !strcasecmp(player_names[slot], text))
			return static_cast<int8_t>(slot);
	CONS_Printf("There is no player named \"%s\"\n", text);
	return -1;
}

// Removing players and bots ------------------------------------------------------

void Got_RemovePlayer(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t slot = in.u8();
	const uint8_t reason = in.u8();
	*p = in.ok() ? in.cursor() : end;
	if (!SentByAuthority(playernum, "remove player"))
		return;
	if (!in.ok())
		IllegalCommand(playernum, "remove player");
	if (!in.ok() || slot >= MAXPLAYERS)
		return;
	CL_RemovePlayer(slot, reason);
	DRPC_UpdatePresence();
}

void Got_AddBot(const uint8_t **p, const uint8_t *end, int32_t playernum)
{
	ByteReader in(*p, static_cast<std::size_t>(end - *p));
	const uint8_t slot = in.u8();
	const uint8_t skin = in.u8();
	const uint8_t difficulty = in.u8();
	const uint8_t style = in.u8();
	*p = in.ok() ? in.cursor() : end;
	if (!SentByAuthority(playernum, "add player"))
		return;
	if (!in.ok())
		IllegalCommand(playernum, "add player");
	if (!in.ok() || slot >= MAXPLAYERS)
		return;
	const uint8_t lastskin = static_cast<uint8_t>(std::clamp(numskins - 1, 0, 255));
	if (netxcmdhooks.set_bot)
		netxcmdhooks.set_bot(slot, std::min(skin, lastskin),
			static_cast<uint8_t>(std::clamp<int32_t>(difficulty, 1, 13)), style);
}

bool K_AddBotFromServer(uint8_t skin, uint8_t difficulty, uint8_t style, uint8_t *slot)
{
	int32_t chosen = -1;
	for (int32_t i = *slot; i < MAXPLAYERS && chosen < 0; i++)
		if (!playeringame[i] && !SlotMappedByNode(i))
			chosen = i;
	if (chosen < 0)
	{
		*slot = MAXPLAYERS;
		return false;
	}
	if (server)
	{
		const uint8_t lastskin = static_cast<uint8_t>(std::clamp(numskins - 1, 0, 255));
		const uint8_t payload[4] = {static_cast<uint8_t>(chosen), std::min(skin, lastskin),
			static_cast<uint8_t>(std::clamp<int32_t>(difficulty, 1, 13)), style};
		SendNetXCmd(XD_ADDBOT, payload, sizeof payload);
		DEBFILE("Server added bot %d\n", chosen);
	}
	*slot = static_cast<uint8_t>(chosen + 1);
	return true;
}

// Split-screen players ----------------------------------------------------------

void CL_AddSplitscreenPlayer()
{
	if (cl_mode == CL_CONNECTED)
		CL_SendJoin();
}

void CL_RemoveSplitscreenPlayer(uint8_t playernum)
{
	if (cl_mode != CL_CONNECTED || playernum >= MAXPLAYERS || !playeringame[playernum])
		return;
	// Only this machine's own extra players may go: never its first player.
	const player_t &player = players[playernum];
	if (player.splitscreenindex == 0 || g_localplayers[player.splitscreenindex] != playernum)
		return;
	SendKick(playernum, KICK_MSG_PLAYER_QUIT);
}

// A node that sent its keys owes its join: the transport must keep it, and the
// challenge it signs, when other sources arrive during a game.
bool SV_NodeAwaitingAuth(int32_t node)
{
	return node >= 0 && node < MAXNETNODES && nodeneedsauth[node];
}
