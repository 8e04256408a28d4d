// The lock-step tic exchange: the tic runner, the network update, the
// server's tic making and sending, the intake of commands and tics, the
// handling of received packets, and the ping table.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "console/command.h"
#include "console/con_display.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "game/d_event.h"
#include "game/d_main.h"
#include "game/f_finale.h"
#include "game/g_demo.h"
#include "game/g_game.h"
#include "math/m_random.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_serverlist.h"
#include "net/d_net.h"
#include "net/d_netcmd.h"
#include "net/d_netcmd_game.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "net/mserv.h"
#include "playsim/d_player.h"
#include "playsim/p_mobj.h"
#include "sdl/i_system.h"
#include "sdl/i_video.h"
#include "state/g_state.h"
#include "world/p_setup.h"

ticrunnerhooks_t ticrunnerhooks = {
	[](const player_t *) { return false; },
	[](player_t *, ticcmd_t *cmd) { *cmd = ticcmd_t{}; },
	[] {},
	[] {},
	[] {},
	[](const char *, const char *, const char *) {},
	[](const char *, const char *, void (*)(int32_t)) { return false; },
	[](bool) { return false; },
};

uint32_t gametic = 0, maketic = 0, neededtic = 0;
uint32_t firstticstosend = 0;
uint32_t playerpingtable[MAXPLAYERS];
uint32_t playerpacketlosstable[MAXPLAYERS];
uint32_t playerdelaytable[MAXPLAYERS];
uint32_t servermaxping = 20;
bool server_lagless = false;
ticcmd_t netcmds[BACKUPTICS][MAXPLAYERS];
ticcmd_t localcmds[MAXSPLITSCREEN][35];
int16_t consistancy[BACKUPTICS];
int32_t g_singletics = 0;
uint32_t g_fast_forward = 0;
bool hu_stopped = false;
int32_t debugload = 0;
bool player_joining = false;
bool cl_packetmissed = false;

bool nodeingame[MAXNETNODES + 1];
int8_t nodetoplayer[MAXSPLITSCREEN][MAXNETNODES + 1];
uint8_t playernode[MAXPLAYERS];
uint32_t nettics[MAXNETNODES + 1];
uint32_t supposedtics[MAXNETNODES + 1];
uint32_t freezetimeout[MAXNETNODES + 1];
int32_t servernode = 0;
uint32_t lowest_lag = 0;

namespace
{
// The clock at the last network update, and the first tic not yet cleared.
uint32_t gametime = 0;
uint32_t tictoclear = 0;
// The clock tic of the last menu tick.
uint32_t lastmenutic = 0;
// The input delay the command sender holds to, and how long a larger one has lasted.
uint32_t reference_lag = 0;
uint32_t spike_time = 0;
// Ping measurement (server).
uint32_t realpingtable[MAXPLAYERS];
uint32_t pingtimeout[MAXPLAYERS];
uint16_t pingmeasurecount = 1;
// The clock value at which the last ping packet went: a long operation's keep-alives hold the clock still, and the
// delay check runs once per interval all the same.
uint32_t lastpingtime = UINT32_MAX;
// A node busy with a long operation (loading a level, a screen wipe) sends basic keep-alives until it runs tics
// again. The tics the server makes meanwhile are the node's pause, not its delay: its delay measure leaves them out
// while it catches up, for at most as long as the pause lasted.
bool nodebusy[MAXNETNODES + 1];
uint32_t pausedtics[MAXNETNODES + 1];
bool packetloss[MAXPLAYERS][2 * TICRATE];
// The count of updates a dedicated server has gone without any node.
uint32_t dedicatedidle = 0;
uint32_t idlecheckleveltime = 0; // the level time the idle check last saw
bool stayawake = false;          // a headless tool's server never idles

int32_t LocalPlayerCount()
{
	return dedicated ? 0 : 1 + splitscreen;
}

// The player slot of a node's local player (0 to 3), as the join gave it; a dedicated server's own node speaks for
// the server's player, which plays no tics.
int32_t NodeToPlayer(int32_t node, int32_t index)
{
	if (node < 0 || node > MAXNETNODES || index < 0 || index >= MAXSPLITSCREEN)
		return -1;
	if (node == 0 && dedicated)
		return index == 0 ? serverplayer : -1;
	return nodetoplayer[index][node];
}

bool NodeInGame(int32_t node)
{
	return node >= 0 && node <= MAXNETNODES && nodeingame[node];
}

bool ValidSlot(int32_t player)
{
	return player >= 0 && player < MAXPLAYERS;
}

// When the rendezvous server last heard from this server (precise time, 0 never).
uint64_t lastholepunch;
} // namespace

// Ticcmds and their rings -----------------------------------------------------

bool D_IsPlayerHumanAndGaming(int32_t i)
{
	return ValidSlot(i) && playeringame[i] && !players[i].bot && !players[i].spectator;
}

int32_t D_NumPlayers()
{
	int32_t count = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
		count += playeringame[i] && !players[i].bot;
	return count;
}

uint32_t GetLag(int32_t node)
{
	if (node < 0 || node > MAXNETNODES || gametic < nettics[node])
		return 0;
	return gametic - nettics[node];
}

void D_ResetTicRunner()
{
	D_ResetPingTables();
	std::fill(std::begin(realpingtable), std::end(realpingtable), 0u);
	std::fill(std::begin(pingtimeout), std::end(pingtimeout), 0u);
	std::memset(packetloss, 0, sizeof packetloss);
	lastpingtime = UINT32_MAX;
	std::memset(nodebusy, 0, sizeof nodebusy);
	std::memset(pausedtics, 0, sizeof pausedtics);
	lastholepunch = 0;
	servermaxping = 20;
	server_lagless = false;
	gametic = maketic = neededtic = firstticstosend = 0;
	gametime = tictoclear = lastmenutic = 0;
	reference_lag = spike_time = lowest_lag = 0;
	dedicatedidle = 0;
	idlecheckleveltime = 0;
	stayawake = false;
	g_singletics = 0;
	g_fast_forward = 0;
	ps_prevtictime = 0;
	hu_stopped = false;
	player_joining = cl_packetmissed = false;
	debugload = 0;
	serverrunning = false;
	servernode = 0;
	std::memset(nodeingame, 0, sizeof nodeingame);
	std::memset(nodetoplayer, -1, sizeof nodetoplayer);
	std::memset(playernode, 255, sizeof playernode);
	std::memset(nettics, 0, sizeof nettics);
	std::memset(supposedtics, 0, sizeof supposedtics);
	std::memset(freezetimeout, 0, sizeof freezetimeout);
	std::memset(consistancy, 0, sizeof consistancy);
	std::memset(netcmds, 0, sizeof netcmds);
	D_ResetTiccmds();
}

void D_RestartTics(uint32_t tic)
{
	maketic = neededtic = tictoclear = tic;
}

void D_ResetPingTables()
{
	std::fill(std::begin(playerpingtable), std::end(playerpingtable), 0u);
	std::fill(std::begin(playerpacketlosstable), std::end(playerpacketlosstable), 0u);
	std::fill(std::begin(playerdelaytable), std::end(playerdelaytable), 0u);
	std::fill(std::begin(realpingtable), std::end(realpingtable), 0u);
	pingmeasurecount = 1;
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
	DEBFILE("clear tic %5u (%2u)\n", tic, tic % BACKUPTICS);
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

uint32_t ExpandTics(int32_t low, uint32_t reference)
{
	const int32_t delta = low - static_cast<int32_t>(reference & 0xFF);
	const uint32_t base = reference & ~0xFFu;
	if (delta < -64)
		return base + 256 + static_cast<uint32_t>(low);
	if (delta > 64)
		return base - 256 + static_cast<uint32_t>(low);
	return base + static_cast<uint32_t>(low);
}

int16_t Consistancy()
{
	uint32_t r = 0;
	if (gamestate != GS_LEVEL)
	{
		r = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
			if (!playeringame[i])
				r ^= 0xCCCC;
	}
	else
	{
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			if (!playeringame[i])
				r ^= 0xCCCC;
			else if (const mobj_t *mo = players[i].mo)
				r = (r + static_cast<uint32_t>(mo->x) - static_cast<uint32_t>(mo->y) +
						static_cast<uint32_t>(static_cast<int8_t>(players[i].itemtype))) *
					static_cast<uint32_t>(i + 1);
		}
		for (int32_t c = 0; c < PRNUMSYNCED; c++)
		{
			const uint32_t seed = P_GetRandSeed(static_cast<randclass_t>(c));
			r = c % 2 == 0 ? r + seed : r - seed;
		}
	}
	DEBFILE("TIC %u ", gametic);
	DEBFILE("Consistancy = %u\n", r & 0xFFFF);
	return static_cast<int16_t>(r & 0xFFFF);
}

// Ping, input delay and command checks ------------------------------------

namespace
{
void SendPingTable()
{
	if (cv_maxping.value)
	{
		bool anyontime = false;
		bool lagging[MAXPLAYERS] = {};
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			if (!playeringame[i] || playernode[i] == 0 || playernode[i] == 255)
			{
				pingtimeout[i] = 0;
				continue;
			}
			const uint32_t average = realpingtable[i] / std::max<uint16_t>(pingmeasurecount, 1);
			if (average <= static_cast<uint32_t>(cv_maxping.value))
			{
				anyontime = true;
				pingtimeout[i] = pingtimeout[i] ? pingtimeout[i] - 1 : 0;
			}
			else if (players[i].jointime > 10 * TICRATE)
				lagging[i] = true;
		}
		for (int32_t i = 0; anyontime && i < MAXPLAYERS; i++)
			if (lagging[i] && ++pingtimeout[i] >= static_cast<uint32_t>(cv_pingtimeout.value))
			{
				pingtimeout[i] = 0;
				SendKick(i, KICK_MSG_PING_HIGH);
			}
	}
	pingtable_t table{};
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		table.ping[i] = playerpingtable[i] = realpingtable[i] / std::max<uint16_t>(pingmeasurecount, 1);
		realpingtable[i] = 0;
		uint32_t lost = 0;
		for (bool missed : packetloss[i])
			lost += missed;
		table.packetloss[i] = playerpacketlosstable[i] = lost;
		table.delay[i] = playerdelaytable[i];
	}
	table.maxping = static_cast<uint32_t>(cv_maxping.value);
	netbuffer->packettype = PT_PING;
	const std::size_t length = EncodePingTable(table, netbuffer->payload, MAXPACKETPAYLOAD);
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if (nodeingame[node])
			HSendPacket(node, true, 0, static_cast<int32_t>(length));
	pingmeasurecount = 0;
}

// The node's delay without the tics it has still to make up from a pause.
uint32_t DelayOfNode(int32_t node)
{
	const uint32_t lag = GetLag(node);
	if (node < 0 || node > MAXNETNODES)
		return lag;
	pausedtics[node] = std::min(pausedtics[node], lag);
	return lag - pausedtics[node];
}

// Tics made while a node was busy add to its pause; tics made while it runs again wear the pause down.
void CountPauses(uint32_t tics)
{
	for (int32_t node = 1; node < MAXNETNODES; node++)
	{
		if (!nodeingame[node])
		{
			pausedtics[node] = 0;
			nodebusy[node] = false;
		}
		else if (nodebusy[node])
			pausedtics[node] += tics;
		else
			pausedtics[node] -= std::min(pausedtics[node], tics);
	}
}

void MeasurePings()
{
	uint32_t fastest = 0;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i] || playernode[i] == 0 || playernode[i] == 255)
			continue;
		realpingtable[i] += DelayOfNode(playernode[i]);
		if (!players[i].spectator && playerpingtable[i] && (!fastest || playerpingtable[i] < fastest))
			fastest = playerpingtable[i];
	}
	const uint32_t mindelay = static_cast<uint32_t>(std::max(cv_mindelay.value, 0));
	lowest_lag = std::max(mindelay, server_lagless ? 0u : fastest);
	pingmeasurecount++;
	for (int32_t p = 0; p < LocalPlayerCount(); p++)
		if (ValidSlot(g_localplayers[p]))
			playerdelaytable[g_localplayers[p]] = lowest_lag;
}
} // namespace

void UpdatePingTable()
{
	if (server)
	{
		if (serverrunning && netgame && gametime % 8 == 0 && gametime != lastpingtime)
		{
			lastpingtime = gametime;
			SendPingTable();
		}
		MeasurePings();
		return;
	}
	const int32_t ownping = ValidSlot(consoleplayer) ? static_cast<int32_t>(playerpingtable[consoleplayer]) : 0;
	lowest_lag = static_cast<uint32_t>(std::max(cv_mindelay.value - ownping, 0));
}

namespace
{
// The server kicks a player whose command in the tic is out of range. Every
// received command is checked where it lands, also when it went into the tic
// after the one being made.
bool KickOutOfRangeCommand(int32_t player, uint32_t tic)
{
	if (!ValidSlot(player))
		return false;
	const ticcmd_t &cmd = netcmds[tic % BACKUPTICS][player];
	if (cmd.forwardmove >= -50 && cmd.forwardmove <= 50 && cmd.turning >= -800 && cmd.turning <= 800 &&
		cmd.throwdir >= -800 && cmd.throwdir <= 800)
		return false;
	CONS_Alert(ALERT_WARNING, "Illegal movement value received from node %d\n", playernode[player]);
	SendKick(player, KICK_MSG_CON_FAIL);
	return true;
}
} // namespace

bool CheckForSpeedHacks(int32_t player)
{
	return KickOutOfRangeCommand(player, maketic);
}

// The fuzzing draws from the local generator: a synchronised stream feeds the
// consistency value, and drawing from it on the server alone would split the
// server from its clients.
void FuzzTiccmd(ticcmd_t *cmd)
{
	if (!cv_fuzz.value)
		return;
	cmd->forwardmove = static_cast<int8_t>(M_RandomRange(-50, 50));
	cmd->turning = static_cast<int16_t>(M_RandomRange(-800, 800));
	cmd->throwdir = static_cast<int16_t>(M_RandomRange(-800, 800));
	cmd->buttons = static_cast<uint16_t>(M_RandomRange(0, 255));
	if (M_RandomRange(0, 500))
		cmd->buttons = static_cast<uint16_t>((cmd->buttons | 1) & ~(0x08 | 0x20 | 0x40));
}

void NetKeepAlive()
{
	netstats.keepalives++;
	const uint32_t now = I_GetTime();
	if (now == gametime)
		return;
	UpdatePingTable();
	GetPackets();
	MasterClient_Ticker();
	netbuffer->packettype = PT_BASICKEEPALIVE;
	if (server)
	{
		for (int32_t node = 1; node < MAXNETNODES; node++)
			if (nodeingame[node])
				HSendPacket(node, false, 0, 0);
	}
	else if (netgame)
		HSendPacket(servernode, false, 0, 0);
	Net_AckTicker();
	FileSendTicker();
}

// The "ping" command: players 1 to 15 by delay, the fastest first, then a
// client's own.
void Command_Ping_f()
{
	int32_t order[MAXPLAYERS];
	int32_t count = 0;
	std::size_t namewidth = 0;
	uint32_t largest = 0;
	for (int32_t i = 1; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		order[count++] = i;
		namewidth = std::max(namewidth, strnlen(player_names[i], MAXPLAYERNAME));
		largest = std::max(largest, playerpingtable[i] * 1000 / TICRATE);
	}
	std::stable_sort(order, order + count,
		[](int32_t a, int32_t b) { return playerpingtable[a] < playerpingtable[b]; });
	const int32_t digits = largest < 10 ? 1 : largest < 100 ? 2 : 3;
	for (int32_t k = 0; k < count; k++)
	{
		const int32_t i = order[k];
		CONS_Printf("%02d : %-*s %*d frames (%*d ms)\n", i, static_cast<int32_t>(namewidth), player_names[i], digits,
			playerpingtable[i], digits, playerpingtable[i] * 1000 / TICRATE);
	}
	if (!server && ValidSlot(consoleplayer) && playeringame[consoleplayer])
		CONS_Printf("\nYour ping is %d frames (%d ms)\n", playerpingtable[consoleplayer],
			playerpingtable[consoleplayer] * 1000 / TICRATE);
}

bool DoSayPacket(int8_t target, uint8_t flags, uint8_t source, const char *text)
{
	saypacket_t say{};
	std::snprintf(say.text, sizeof say.text, "%s", text);
	say.target = target;
	say.flags = flags;
	say.source = source;
	netbuffer->packettype = PT_SAY;
	const std::size_t length = EncodeSay(say, netbuffer->payload, MAXPACKETPAYLOAD);
	return HSendPacket(servernode, false, 0, static_cast<int32_t>(length));
}

// Sending commands ----------------------------------------------------------

namespace
{
// The input delay for this send, also for a machine playing alone ("mindelay"): a larger delay is taken once it has
// lasted a second. The delay reads the ring of built commands, so it stays within the ring's oldest entry.
uint32_t InputDelay()
{
	constexpr uint32_t oldest = static_cast<uint32_t>(std::size(localcmds[0]) - 1);
	uint32_t d = std::min(lowest_lag, oldest);
	if (d <= reference_lag)
	{
		reference_lag = d;
		spike_time = 0;
	}
	else if (++spike_time < 35)
		d = reference_lag;
	else
	{
		reference_lag = d;
		spike_time = 0;
	}
	return d;
}

void SendTextCmds()
{
	for (int32_t p = 0; p < std::max(LocalPlayerCount(), 1); p++)
	{
		uint16_t length = 0;
		const uint8_t *bytes = D_LocalTextcmd(static_cast<uint8_t>(p), &length);
		if (!length)
			continue;
		netbuffer->packettype = static_cast<uint8_t>(PT_TEXTCMD + p);
		const std::size_t size = EncodeTextCmd(bytes, length, netbuffer->payload, MAXPACKETPAYLOAD);
		if (HSendPacket(servernode, true, 0, static_cast<int32_t>(size)))
			D_ClearLocalTextcmd(static_cast<uint8_t>(p));
	}
}
} // namespace

void CL_SendClientCmd()
{
	clientcmd_t cmd{};
	cmd.client_tic = static_cast<uint8_t>(gametic);
	cmd.resendfrom = static_cast<uint8_t>(neededtic);
	const int32_t locals = LocalPlayerCount();
	uint8_t type = PT_NODEKEEPALIVE;
	if (gamestate != GS_WAITINGPLAYERS && (addedtogame || dedicated || server) && locals > 0)
	{
		const uint32_t d = InputDelay();
		cmd.consistancy = consistancy[gametic % BACKUPTICS];
		for (int32_t p = 0; p < locals; p++)
			cmd.cmds[p] = localcmds[p][d];
		type = ClientCmdType(locals, false);
	}
	if (cl_packetmissed)
		type = static_cast<uint8_t>(type + 1);
	netbuffer->packettype = type;
	const std::size_t length = EncodeClientCmd(type, cmd, netbuffer->payload, MAXPACKETPAYLOAD);
	// Before any game state there is no command to send; queued net commands
	// still go, so that a server can start its first map.
	if (gamestate != GS_NULL)
		HSendPacket(servernode, false, 0, static_cast<int32_t>(length));
	// Net commands wait until this machine's join has brought the game state (a server's own join, through node 0,
	// brings it at once).
	if (dedicated || cl_mode == CL_CONNECTED)
		SendTextCmds();
}

// The server's intake ---------------------------------------------------------

namespace
{
// Where a received command of the player goes: the tic being made, or the
// next when the player's command for it is already in.
uint32_t IntakeTic(int32_t player)
{
	if ((netcmds[maketic % BACKUPTICS][player].flags & TCF_ARRIVED) && maketic - firstticstosend < BACKUPTICS - 1)
		return maketic + 1;
	return maketic;
}

// A player whose value for a tic differs from the server's is resent the game
// state ("resynchattempts" on; one node at a time, each with its cool-down), or
// kicked.
void CheckConsistency(int32_t player, uint32_t start, int16_t value)
{
	if (!(start <= gametic && gametic < start + BACKUPTICS - 1) || gamestate != GS_LEVEL)
		return;
	const int16_t expected = consistancy[start % BACKUPTICS];
	if (expected == value)
		return;
	const int32_t node = playernode[player];
	if (SV_AnyResendingSaveGame() || SV_ResendingSaveGame(node))
		return;
	if (cv_resynchattempts.value)
	{
		if (!SV_AnnounceGameStateResend(node))
			return;
		DEBFILE("Restoring player %d (synch failure) [%u] %d!=%d\n", player, start, expected, value);
		if (cv_blamecfail.value)
			CONS_Printf("Synch failure for player %d (%s); expected %hd, got %hd\n", player, player_names[player],
				expected, value);
		return;
	}
	DEBFILE("player %d kicked (synch failure) [%u] %d!=%d\n", player, start, expected, value);
	SendKick(player, KICK_MSG_CON_FAIL);
}

void HandleClientCmd(int32_t node, uint8_t type, std::size_t length)
{
	clientcmd_t cmd;
	if (!DecodeClientCmd(type, netbuffer->payload, length, cmd))
		return;
	const uint32_t start = ExpandTics(cmd.client_tic, nettics[node]);
	const uint32_t end = ExpandTics(cmd.resendfrom, nettics[node]);
	if (IsMissedType(type) || supposedtics[node] < end)
		supposedtics[node] = end;
	if (end < nettics[node])
	{
		DEBFILE("out of order ticcmd discarded nettics = %u\n", nettics[node]);
		return;
	}
	nettics[node] = end;
	const int32_t console = NodeToPlayer(node, 0);
	if (!ValidSlot(console))
		return;
	freezetimeout[node] = I_GetTime() + connectiontimeout;
	nodebusy[node] = false;
	if (IsKeepAliveType(type))
		return;
	for (int32_t i = 0; i < cmd.numcmds; i++)
	{
		const int32_t player = NodeToPlayer(node, i);
		if (!ValidSlot(player))
			continue;
		const uint32_t tic = IntakeTic(player);
		FuzzTiccmd(&cmd.cmds[i]);
		G_MoveTiccmd(&netcmds[tic % BACKUPTICS][player], &cmd.cmds[i], 1);
		netcmds[tic % BACKUPTICS][player].flags |= TCF_ARRIVED;
		if (KickOutOfRangeCommand(player, tic))
			return;
	}
	if (node != 0)
		CheckConsistency(console, start, cmd.consistancy);
}

// The command blocks a tic already holds in a server-tics packet.
std::size_t TicBlocksSize(uint32_t tic)
{
	std::size_t size = 1;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (i != 0 && !playeringame[i])
			continue;
		uint16_t length = 0;
		D_TextcmdBlock(tic, i, &length);
		if (length)
			size += 3 + length;
	}
	return size;
}

void HandleTextCmd(int32_t node, uint8_t type, std::size_t length)
{
	const int32_t player = NodeToPlayer(node, type - PT_TEXTCMD);
	ByteReader in(netbuffer->payload, length);
	const uint16_t size = in.u16();
	if (!ValidSlot(player))
	{
		Net_UnAcknowledgePacket(node);
		return;
	}
	if (size == 0)
	{
		DEBFILE("GetPacket: Textcmd with size 0 detected! (node %u, player %d)\n", node, player);
		Net_UnAcknowledgePacket(node);
		return;
	}
	const uint8_t *bytes = in.take(size);
	if (!bytes)
	{
		DEBFILE("GetPacket: Bad Textcmd packet size! (expected %d, actual %zu, node %u, player %d)\n", size, length - 2,
			node, player);
		Net_UnAcknowledgePacket(node);
		return;
	}
	const int32_t fixed = size + static_cast<int32_t>(TICCMD_WIRE_SIZE) * doomcom->numslots + 30;
	const std::size_t room = static_cast<std::size_t>(std::max(software_MAXPACKETLENGTH - fixed, 0));
	const uint32_t last = std::max(maketic, firstticstosend + BACKUPTICS);
	for (uint32_t tic = maketic; tic < last && tic < firstticstosend + BACKUPTICS; tic++)
	{
		uint16_t held = 0;
		D_TextcmdBlock(tic, player, &held);
		if (TicBlocksSize(tic) > room || held + size > MAXTEXTCMD)
			continue;
		D_AppendTextcmd(tic, player, bytes, size);
		DEBFILE("textcmd put in tic %u at position %d (player %d) ftts %u mk %u\n", tic, held + 3, player,
			firstticstosend, maketic);
		return;
	}
	DEBFILE("GetPacket: Textcmd too long (max %zu, used %zu, mak %d, tosend %u, node %u, player %d)\n", room,
		TicBlocksSize(maketic), maketic, firstticstosend, node, player);
	Net_UnAcknowledgePacket(node);
}

// The client's intake of the server's tics.
void HandleServerTics(std::size_t length)
{
	const ServerTicsReader tics(netbuffer->payload, length);
	if (!tics.ok())
	{
		DEBFILE("malformed server tics dropped\n");
		return;
	}
	const servertics_header_t &h = tics.header();
	const uint32_t start = ExpandTics(h.firsttic, maketic);
	const uint32_t end = std::min(start + h.numtics, gametic + 32);
	cl_packetmissed = start > neededtic;
	if (!(start <= neededtic && neededtic < end))
	{
		DEBFILE("frame not in bound: %u\n", neededtic);
		return;
	}
	for (uint32_t t = start; t < end; t++)
	{
		const int32_t index = static_cast<int32_t>(t - start);
		D_Clearticcmd(t);
		for (int32_t slot = 0; slot < h.numslots; slot++)
			netcmds[t % BACKUPTICS][slot] = tics.command(index, slot);
		if (t < gametic)
			continue;
		tics.blocks(index, [t](uint8_t player, const uint8_t *bytes, uint16_t size) {
			if (bytes)
				D_SetTextcmd(t, player, bytes, size);
		});
	}
	neededtic = end;
}

void HandleQuit(int32_t node, bool timeout)
{
	const int32_t player = NodeToPlayer(node, 0);
	if (ValidSlot(player) && playeringame[player])
		SendKick(player, timeout ? KICK_MSG_TIMEOUT : KICK_MSG_PLAYER_QUIT);
	Net_CloseConnection(node);
	nodeingame[node] = false;
}

void HandlePing(std::size_t length)
{
	pingtable_t table;
	if (!DecodePingTable(netbuffer->payload, length, table))
		return;
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		if (!playeringame[i])
			continue;
		playerpingtable[i] = table.ping[i];
		playerpacketlosstable[i] = table.packetloss[i];
		playerdelaytable[i] = table.delay[i];
	}
	servermaxping = table.maxping;
}

// Packets only the server sends cost a sender that is not the server its player.
void KickNonHost(int32_t node, const char *type)
{
	CONS_Alert(ALERT_WARNING, "%s received from non-host %d\n", type, node);
	if (server && ValidSlot(NodeToPlayer(node, 0)))
		SendKick(NodeToPlayer(node, 0), KICK_MSG_CON_FAIL);
}

void HandleFromNodeInGame(int32_t node, uint8_t type, std::size_t length)
{
	if (IsClientCmdType(type))
	{
		if (server)
			HandleClientCmd(node, type, length);
		return;
	}
	switch (type)
	{
	case PT_SERVERCFG: return;
	case PT_SERVERTICS:
		if (node != servernode)
			KickNonHost(node, "PT_SERVERTICS");
		else if (!server)
			HandleServerTics(length);
		return;
	case PT_CLIENTQUIT:
	case PT_NODETIMEOUT:
		if (server)
			HandleQuit(node, type == PT_NODETIMEOUT);
		return;
	case PT_LOGIN: SV_HandleLogin(node, netbuffer->payload, length); return;
	case PT_SAY: SV_HandleSay(node, netbuffer->payload, length); return;
	case PT_BASICKEEPALIVE:
		if (server && ValidSlot(NodeToPlayer(node, 0)))
		{
			freezetimeout[node] = I_GetTime() + connectiontimeout;
			nodebusy[node] = true;
		}
		return;
	case PT_TEXTCMD:
	case PT_TEXTCMD2:
	case PT_TEXTCMD3:
	case PT_TEXTCMD4:
		if (server)
			HandleTextCmd(node, type, length);
		return;
	case PT_FILEFRAGMENT:
		if (node != servernode)
			KickNonHost(node, "PT_FILEFRAGMENT");
		else if (!server)
			PT_FileFragment(netbuffer->payload, length);
		return;
	case PT_FILEACK:
		if (server)
			PT_FileAck(node, netbuffer->payload, length);
		return;
	case PT_FILERECEIVED:
		if (server)
			PT_FileReceived(node, netbuffer->payload, length);
		return;
	case PT_SENDINGLUAFILE:
		if (node != servernode)
			KickNonHost(node, "PT_SENDINGLUAFILE");
		else if (!server)
			CL_PrepareDownloadLuaFile();
		return;
	case PT_ASKLUAFILE:
		if (server)
			AddLuaFileToSendQueue(node);
		return;
	case PT_HASLUAFILE:
		if (server)
			SV_HandleLuaFileSent(node);
		return;
	case PT_WILLRESENDGAMESTATE:
	case PT_CANRECEIVEGAMESTATE:
	case PT_RECEIVEDGAMESTATE: SV_HandleGameStatePacket(node, type); return;
	case PT_CHALLENGEALL: CL_HandleChallengeAll(node, netbuffer->payload, length); return;
	case PT_RESPONSEALL: SV_HandleResponseAll(node, netbuffer->payload, length); return;
	case PT_RESULTSALL: CL_HandleResultsAll(node, netbuffer->payload, length); return;
	case PT_PING:
		if (node != servernode)
			KickNonHost(node, "PT_PING");
		else if (!server)
			HandlePing(length);
		return;
	default: DEBFILE("UNKNOWN PACKET TYPE RECEIVED %d from host %d\n", type, node);
	}
}

void HandleFromUnknownNode(int32_t node, uint8_t type, std::size_t length)
{
	switch (type)
	{
	case PT_CLIENTCMD:
		// The commands of a client whose node was closed (kicked, timed out) made
		// it a node of nobody's: it is closed again rather than kept.
		if (node > 0 && node < MAXNETNODES && !nodeneedsauth[node])
			Net_CloseConnection(node);
		return;
	case PT_ASKINFO:
		if (!server || !serverrunning)
			break;
		SV_AnswerInfoRequest(node, netbuffer->payload, length);
		Net_CloseConnection(node);
		return;
	case PT_ASKINFOVIAMS: Net_CloseConnection(node); return;
	case PT_SERVERCFG:
		if (!server || node == 0)
			CL_HandleServerConfig(node, netbuffer->payload, length);
		return;
	case PT_SERVERREFUSE:
		if (!server || serverrunning)
			CL_HandleServerRefuse(node, netbuffer->payload, length);
		return;
	case PT_CLIENTKEY:
		if (!server || !serverrunning)
			break;
		PT_ClientKey(node, netbuffer->payload, length);
		if (node > 0 && node < MAXNETNODES)
		{
			nodeneedsauth[node] = true;
			freezetimeout[node] = I_GetTime() + jointimeout;
		}
		return;
	case PT_SERVERCHALLENGE: CL_HandleServerChallenge(node, netbuffer->payload, length); return;
	case PT_SERVERINFO:
	case PT_FILELIST:
		// A search of the local network takes the first server whose information answers it. Any other
		// server's information went to the browser's list, whose node stays open for it.
		if (server || (node != servernode && !(type == PT_SERVERINFO && servernode == BROADCASTADDR)))
		{
			if (type == PT_SERVERINFO)
				return;
			break;
		}
		if (type == PT_SERVERINFO)
			CL_HandleServerInfo(node, netbuffer->payload, length);
		else if (type == PT_FILELIST)
			CL_HandleFileList(node, netbuffer->payload, length);
		return;
	case PT_FILEFRAGMENT:
		// The game state may overtake the configuration that accepts the join.
		if (!server && node == servernode)
		{
			PT_FileFragment(netbuffer->payload, length);
			return;
		}
		break;
	case PT_SERVERTICS:
		if (!server && node == servernode)
			return;
		break;
	case PT_REQUESTFILE:
		// A joining player fetches the add-ons it lacks before it joins.
		if (!server || !serverrunning)
			break;
		if (!cv_downloading.value || !PT_RequestFile(node, netbuffer->payload, length))
			Net_CloseConnection(node);
		return;
	case PT_FILEACK:
		if (!server)
			break;
		PT_FileAck(node, netbuffer->payload, length);
		return;
	case PT_FILERECEIVED:
		if (!server)
			break;
		PT_FileReceived(node, netbuffer->payload, length);
		return;
	case PT_ASKFILELIST:
		if (!server || !serverrunning)
			break;
		SV_AnswerFileListRequest(node, netbuffer->payload, length);
		return;
	case PT_CLIENTQUIT:
	case PT_NODETIMEOUT:
		if (server)
		{
			Net_CloseConnection(node);
			if (node > 0 && node < MAXNETNODES)
				nodeneedsauth[node] = false;
			return;
		}
		break;
	default: break;
	}
	if (node != servernode)
		DEBFILE("Received packet from unknown host %d\n", node);
	DEBFILE("unknown packet received (%d) from unknown host\n", type);
	Net_CloseConnection(node);
}
} // namespace

void GetPackets()
{
	player_joining = false;
	while (HGetPacket())
	{
		const int32_t node = doomcom->remotenode;
		const uint8_t type = netbuffer->packettype;
		const std::size_t length = static_cast<std::size_t>(std::max(doomcom->datalength - PACKETHEADERLENGTH, 0));
		if (!server && node == servernode && (type == PT_SERVERSHUTDOWN || type == PT_NODETIMEOUT))
		{
			CL_ServerDisconnected(type == PT_SERVERSHUTDOWN ? "Server has shutdown\n" : "Server Timeout\n");
			continue;
		}
		if (type == PT_CLIENTJOIN && server)
		{
			SV_HandleClientJoin(node, netbuffer->payload, length);
			continue;
		}
		// Every server's information is the browser's, whatever node sent it; the server a client joins or
		// plays on keeps out of the list, whose emptying closes its servers' nodes, and a running server
		// browses nothing.
		if (type == PT_SERVERINFO && !serverrunning && (server || node != servernode || cl_mode == CL_ABORTED))
			CL_HandleServerListInfo(node, netbuffer->payload, length);
		if (type == PT_PLAYERINFO)
			continue;
		if (NodeInGame(node))
			HandleFromNodeInGame(node, type, length);
		else
			HandleFromUnknownNode(node, type, length);
	}
}

// Making and sending tics (server) ------------------------------------------

namespace
{
void MakeTic()
{
	ticcmd_t *tic = netcmds[maketic % BACKUPTICS];
	const ticcmd_t *previous = netcmds[(maketic + BACKUPTICS - 1) % BACKUPTICS];
	for (int32_t i = 0; i < MAXPLAYERS; i++)
	{
		packetloss[i][maketic % (2 * TICRATE)] = false;
		if (!playeringame[i])
			continue;
		if (ticrunnerhooks.uses_bot_movement(&players[i]))
			ticrunnerhooks.build_bot_ticcmd(&players[i], &tic[i]);
		else if (!(tic[i].flags & TCF_ARRIVED))
		{
			G_MoveTiccmd(&tic[i], &previous[i], 1);
			tic[i].flags &= static_cast<uint8_t>(~TCF_ARRIVED);
			DEBFILE("MISS tic%4d for player %d\n", maketic, i);
			packetloss[i][maketic % (2 * TICRATE)] = true;
		}
	}
	maketic++;
}

// One packet of tics to the node; true when the packet was full and tics the node lacks are left to send.
bool SendTicPacket(int32_t node)
{
	uint32_t last = std::min(maketic, nettics[node] + 32);
	uint32_t first = supposedtics[node];
	if (first >= last)
	{
		DEBFILE("Nothing to send node %u mak=%u sup=%u net=%u \n", node, maketic, supposedtics[node], nettics[node]);
		first = nettics[node];
		if (!(first < last && (I_GetTime() + static_cast<uint32_t>(node)) % 4 == 0))
			return false;
		DEBFILE("Sent %d anyway\n", last - first);
	}
	first = std::max(first, firstticstosend);
	if (first >= last)
		return false;
	const uint32_t wanted = last;
	const int32_t numslots = doomcom->numslots;
	std::size_t size = 11;
	for (uint32_t tic = first; tic < last; tic++)
	{
		size += TICCMD_WIRE_SIZE * static_cast<std::size_t>(numslots) + TicBlocksSize(tic);
		if (size <= static_cast<std::size_t>(software_MAXPACKETLENGTH))
			continue;
		DEBFILE("packet too large (%zu) at tic %d (should be from %d to %d)\n", size, tic, first, last);
		if (tic == first)
		{
			if (size > MAXPACKETLENGTH)
				I_Error("Too many players: can't send %zu data for %d players to node %d\n"
						"Well sorry nobody is perfect....\n",
					size, numslots, node);
			DEBFILE("sending it anyway\n");
			last = tic + 1;
		}
		else
			last = tic;
		break;
	}
	ByteWriter out(netbuffer->payload, MAXPACKETPAYLOAD);
	out.u8(static_cast<uint8_t>(first));
	out.u8(static_cast<uint8_t>(last - first));
	out.u8(static_cast<uint8_t>(numslots));
	for (uint32_t tic = first; tic < last; tic++)
		WriteTiccmds(out, netcmds[tic % BACKUPTICS], static_cast<std::size_t>(numslots));
	for (uint32_t tic = first; tic < last; tic++)
	{
		uint8_t *count = out.put(1);
		uint8_t blocks = 0;
		for (int32_t i = 0; i < MAXPLAYERS; i++)
		{
			uint16_t length = 0;
			const uint8_t *bytes = D_TextcmdBlock(tic, i, &length);
			if (!length || (i != 0 && !playeringame[i]))
				continue;
			out.u8(static_cast<uint8_t>(i));
			out.u16(length);
			out.bytes(bytes, length);
			blocks++;
		}
		if (count)
			*count = blocks;
	}
	netbuffer->packettype = PT_SERVERTICS;
	HSendPacket(node, false, 0, static_cast<int32_t>(out.pos()));
	const uint32_t extra = static_cast<uint32_t>(std::max<int16_t>(doomcom->extratics, 0));
	supposedtics[node] = last - extra > first ? last - extra : last;
	supposedtics[node] = std::max(supposedtics[node], nettics[node]);
	return last < wanted;
}

// A full server's packet holds three or four tics. A node that fell behind (a pause, a lost packet on a slow link)
// gets up to this many packets a tic, so that it catches up faster than the server makes new tics; a node that keeps
// up still gets one packet a tic.
constexpr int32_t kCatchUpPacketsPerTic = 4;

void SendTics(int32_t node)
{
	for (int32_t packet = 0; packet < kCatchUpPacketsPerTic; packet++)
		if (!SendTicPacket(node))
			return;
}

void ServerMakeAndSendTics(int32_t realtics)
{
	firstticstosend = gametic;
	for (int32_t node = 1; node < MAXNETNODES; node++)
	{
		if (!nodeingame[node])
			continue;
		firstticstosend = std::min(firstticstosend, nettics[node]);
		if (nettics[node] + BACKUPTICS - TICRATE <= maketic + static_cast<uint32_t>(realtics))
			Net_ConnectionTimeout(node);
	}
	doomcom->numslots = D_NumSlotsInUse();
	const uint32_t made = maketic;
	for (int32_t count = realtics; count > 0 && maketic < firstticstosend + BACKUPTICS - 1; count--)
		MakeTic();
	CountPauses(maketic - made);
	for (; tictoclear < firstticstosend; tictoclear++)
		D_Clearticcmd(tictoclear);
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if (nodeingame[node])
			SendTics(node);
	supposedtics[0] = neededtic = maketic;
}

// Whether the round's start tic (level time 2) came since the last look (every
// network update of a dedicated server in a level looks). A slow
// machine runs several tics between looks, so the level time may pass it unseen;
// a level time lower than the last look's is a new round.
bool RoundStartPassed()
{
	const uint32_t before = leveltime < idlecheckleveltime ? 0 : idlecheckleveltime;
	idlecheckleveltime = leveltime;
	return leveltime == 2 || (before < 2 && leveltime > 2);
}

// A dedicated server with nobody connected stops making tics after 10 seconds.
int32_t DedicatedIdle(int32_t realtics)
{
	if (!dedicated || gamestate != GS_LEVEL || stayawake)
		return realtics;
	const bool roundstart = RoundStartPassed();
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if (nodeingame[node])
		{
			if (dedicatedidle >= 10 * TICRATE)
				CONS_Printf("DEDICATED: Awakening from idle (Node %d detected...)\n", node);
			dedicatedidle = 0;
			return realtics;
		}
	if (dedicatedidle >= 10 * TICRATE)
	{
		uint16_t now = 0, next = 0;
		D_TextcmdBlock(maketic, serverplayer, &now);
		D_TextcmdBlock(maketic + 1, serverplayer, &next);
		if (now || next)
		{
			CONS_Printf("DEDICATED: Awakening from idle (Netxcmd detected...)\n");
			dedicatedidle = 0;
			return realtics;
		}
		return 0;
	}
	// A round that starts with nobody idles at once. The jump happens once:
	// an idle server stays at the same level time.
	if (roundstart)
		dedicatedidle = 10 * TICRATE - 1;
	dedicatedidle += static_cast<uint32_t>(realtics);
	if (dedicatedidle < 10 * TICRATE)
		return realtics;
	char when[32] = "at round start";
	if (!roundstart && leveltime >= 4)
		std::snprintf(when, sizeof when, "for %u seconds", dedicatedidle / TICRATE);
	CONS_Printf("DEDICATED: No nodes %s, idling...\n", when);
	dedicatedidle = 10 * TICRATE;
	return 0;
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

// Once per clock tic, the menus move on.
void TickMenus()
{
	const uint32_t now = I_GetTime();
	if (now <= lastmenutic)
		return;
	lastmenutic = now;
	ticrunnerhooks.screenshot_ticker();
	ticrunnerhooks.menu_ticker();
	CON_Ticker();
}

void TimeOutFrozenNodes()
{
	const uint32_t now = I_GetTime();
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if ((nodeingame[node] || nodeneedsauth[node]) && freezetimeout[node] < now)
			Net_ConnectionTimeout(node);
}

// A running server of a network game tells the rendezvous server its address
// again whenever more than 20 seconds of wall-clock time have passed.
void RenewHolePunch()
{
	if (!netgame || !serverrunning || !I_NetRegisterHolePunch)
		return;
	const uint64_t now = I_GetPreciseTime();
	if (lastholepunch && now - lastholepunch <= 20 * I_GetPrecisePrecision())
		return;
	lastholepunch = now;
	I_NetRegisterHolePunch();
}
} // namespace

namespace
{
// The game state the server resent, loaded once it is whole.
void ReloadReceivedGameState()
{
	if (!cl_redownloadinggamestate || !CL_SaveGameDownloaded())
		return;
	CL_LoadReceivedSavegame(true);
	neededtic = std::max(neededtic, gametic);
	maketic = neededtic;
	CONS_Printf("Game state reloaded\n");
}
} // namespace

void NetUpdate()
{
	const uint32_t now = I_GetTime();
	int32_t realtics = static_cast<int32_t>(now - gametime);
	if (g_fast_forward && !demo.playback)
		realtics = 1;
	else if (realtics <= 0)
		return;
	else if (realtics > 5)
		realtics = server ? 1 : 5;
	if (server)
		realtics = DedicatedIdle(realtics);

	gametime = now;
	UpdatePingTable();
	if (!server)
		maketic = neededtic;
	I_OsPolling();
	D_ProcessEvents(true);
	if (!dedicated)
		rendergametic = gametic;
	BuildLocalCommands(realtics);
	if (server)
		CL_SendClientCmd();
	GetPackets();
	MasterClient_Ticker();
	SV_AskPublicAddress();
	SV_ShowHostingFailure();
	RenewHolePunch();
	if (!server)
	{
		FileReceiveTicker();
		ReloadReceivedGameState();
		CL_SendClientCmd();
	}
	if (server)
		SV_LowerSpamCounts();
	if (server && !demo.playback && realtics > 0)
	{
		joindelay -= std::min(joindelay, static_cast<uint32_t>(realtics));
		ServerMakeAndSendTics(realtics);
	}
	Net_AckTicker();
	if (server)
		TimeOutFrozenNodes();
	TickMenus();
	FileSendTicker();
}

// The tic runner ---------------------------------------------------------------

uint64_t ps_prevtictime = 0;

namespace
{
// One due tic: its net commands, then the game tic.
void RunTic(bool first)
{
	DEBFILE("============ Running tic %d (local %d)\n", gametic, 0);
	const bool ranxcmds = D_ExecuteTextcmds(gametic);
	if (!server)
		D_FreeTextcmd(gametic);
	if (levelloading && ranxcmds && gametic <= levelstarttic + 5)
	{
		gametic++;
		consistancy[gametic % BACKUPTICS] = Consistancy();
		return;
	}
	if (levelloading)
	{
		P_PostLoadLevel();
		D_RunRoundStartAutomation();
	}
	if (first)
		ticrunnerhooks.update_view_interpolation();
	const uint64_t start = I_GetPreciseTime();
	G_Ticker(true);
	ps_prevtictime = I_GetPreciseTime() - start;
	if ((serverrunning || (!server && netgame)) && gametic % TICRATE == 0)
		Schedule_Run();
	gametic++;
	consistancy[gametic % BACKUPTICS] = Consistancy();
}

// A client keeps "netticbuffer" received tics unrun once a level is under way.
bool KeepBufferedTics()
{
	return !server && gamestate == GS_LEVEL && leveltime >= 2 &&
		neededtic <= gametic + static_cast<uint32_t>(std::max(cv_netticbuffer.value, 0));
}
} // namespace

void SV_StayAwakeWithoutNodes()
{
	stayawake = true;
}

bool TryRunTics(int32_t realtics)
{
	if (g_singletics || g_fast_forward)
		realtics = 1;
	else if (realtics > 5)
		realtics = server ? 1 : 5;
	if (realtics > 0)
	{
		COM_BufTicker();
		// What the menus asked for runs here, as a command they queued would.
		D_RunPendingAddfile();
		CL_RunPendingConnect();
	}
	D_SendPendingMapChange();
	NetUpdate();
	if (demo.playback)
	{
		neededtic = gametic + static_cast<uint32_t>(std::max(realtics, 0));
		maketic += static_cast<uint32_t>(std::max(realtics, 0));
		firstticstosend = tictoclear = maketic;
	}
	GetPackets();
	if (realtics > 0 || neededtic > gametic)
		DEBFILE("------------ Tryruntic: REAL:%d NEED:%d GAME:%d LOAD: %d\n", realtics, neededtic, gametic, debugload);
	if (realtics > 0 && neededtic > gametic)
		hu_stopped = false;
	if (player_joining || neededtic <= gametic)
	{
		if (realtics > 0)
			hu_stopped = true;
		return false;
	}
	for (bool first = true; neededtic > gametic; first = false)
	{
		RunTic(first);
		if (KeepBufferedTics())
			break;
	}
	if (D_IsDeferredStartTitle())
		D_StartTitle();
	else if (credits_run_hooks.continue_deferred())
		credits_run_hooks.continue_credits();
	return true;
}
