// The server browser's list.
#include "net/d_serverlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/sanitize.hpp"
#include "core/version.h"
#include "game/g_game.h"
#include "info/info_gametypes.h"
#include "io/bytereader.h"
#include "net/d_net.h"
#include "net/d_netxcmd.h"
#include "net/d_clisrv.h"
#include "net/d_packet.h"
#include "net/d_serverinfo.h"
#include "state/g_state.h"

serverlistentry_t serverlist[MAXSERVERLIST];
uint32_t serverlistcount = 0;
uint32_t serverlistultimatecount = 0;
uint32_t serverlistrevision = 0;

namespace
{
// The tic the current query began at, the nodes whose answer it still awaits, and every node it made or heard
// from (those of dropped answers too), which it closes when it ends.
uint32_t serverlistepoch = 0;
bool resendserverlistnode[MAXNETNODES] = {};
bool serverlistnode[MAXNETNODES] = {};
// Whether the network game in place is the one the browser opened to ask.
bool browsernetwork = false;
// The room whose servers the current query lists.
uint8_t serverlistroom = SERVERLISTROOM_STANDARD;

// Copies a text of at most size - 1 bytes from a field that may lack its terminator.
template <std::size_t N, std::size_t M>
void CopyField(char (&to)[N], const char (&from)[M])
{
	const std::size_t length = strnlen(from, std::min(N - 1, M));
	std::memcpy(to, from, length);
	to[length] = '\0';
}

// Copies a field of the answer, terminated within size bytes of the field.
template <std::size_t N>
void CopyText(char (&to)[N], const uint8_t *from, std::size_t field)
{
	const std::size_t length = strnlen(reinterpret_cast<const char *>(from), std::min(N - 1, field - 1));
	std::memcpy(to, from, length);
	to[length] = '\0';
}

bool RealNode(int32_t node)
{
	return node > 0 && node < MAXNETNODES && node != BROADCASTADDR;
}

// Closes the nodes of the query, but not the one of the server this machine joins or plays on.
void CloseQueryNodes()
{
	for (int32_t node = 1; node < BROADCASTADDR; node++)
		if (serverlistnode[node] && (server || node != servernode))
			Net_CloseConnection(node | FORCECLOSE);
	std::fill(std::begin(serverlistnode), std::end(serverlistnode), false);
	std::fill(std::begin(resendserverlistnode), std::end(resendserverlistnode), false);
}

// Asks node for its information; the answer carries this tic back for the ping.
void AskInfo(int32_t node)
{
	if (!netgame || !netbuffer)
		return;
	netbuffer->packettype = PT_ASKINFO;
	ByteWriter out(netbuffer->payload, MAXPACKETPAYLOAD);
	out.u8(NETVERSION);
	out.u32(I_GetTime());
	HSendPacket(node, false, 0, static_cast<int32_t>(out.pos()));
}

void AskThroughRendezvous(int32_t node)
{
	if (RealNode(node) && I_NetRequestHolePunch && cv_rendezvousserver.string && *cv_rendezvousserver.string)
		I_NetRequestHolePunch(node);
}

// Whether the answer is from a server of this game and version.
bool Compatible(const uint8_t *payload, std::size_t length)
{
	return length >= SERVERINFO_FIXEDLENGTH && payload[0] == 255 && payload[1] == 0 &&
		std::strncmp(reinterpret_cast<const char *>(payload + 2), APPLICATION, 16) == 0 && payload[18] == NETVERSION &&
		payload[19] == NETSUBVERSION;
}

// The list's entry for node, or the list's end.
serverlistentry_t *EntryOf(int32_t node)
{
	for (uint32_t i = 0; i < serverlistcount; i++)
		if (serverlist[i].node == node)
			return &serverlist[i];
	return nullptr;
}
// The entry that a compatible answer of node makes.
serverlistentry_t ReadEntry(int32_t node, const uint8_t *payload, std::size_t length)
{
	ByteReader in(payload, length);
	in.skip(24);
	serverlistentry_t e{};
	e.node = node;
	e.numberofplayer = in.u8();
	e.maxplayer = in.u8();
	e.refusal = in.u8();
	CopyText(e.gametypename, in.take(24), 24);
	e.modified = in.u8() != 0;
	in.skip(1); // the cheats flag
	e.kartspeed = static_cast<uint8_t>(in.u8() & SV_SPEEDMASK);
	in.skip(1); // the file count
	const uint32_t asked = in.u32();
	e.time = (I_GetTime() - asked) * 1000 / TICRATE;
	in.skip(4); // the level time
	char name[sizeof e.servername];
	CopyText(name, in.take(32), 32);
	D_SanitizeKeepColors(e.servername, name, sizeof e.servername);
	in.skip(33 + 16 + 2 + 256); // map title and digest, act and zone, web mirror
	e.avgpwrlv = static_cast<int16_t>(in.u16());
	const char *address = I_GetNodeAddress ? I_GetNodeAddress(node) : nullptr;
	std::snprintf(e.address, sizeof e.address, "%s", address ? address : "");
	e.typeclass = 2;
	for (uint8_t builtin = 0; builtin < 2; builtin++)
		if (builtin < numgametypes && gametypes[builtin] && !std::strcmp(e.gametypename, gametypes[builtin]->name))
			e.typeclass = builtin;
	return e;
}

// The standard room lists unmodified servers of the two first game types; the other room, the rest.
bool InQueryRoom(const serverlistentry_t &e)
{
	const bool standard = !e.modified && e.typeclass < 2;
	return standard == (serverlistroom == SERVERLISTROOM_STANDARD);
}
} // namespace

void CL_UpdateServerList()
{
	CloseQueryNodes();
	std::memset(serverlist, 0, sizeof serverlist);
	serverlistcount = 0;
	serverlistultimatecount = 0;
	if (!netgame)
	{
		if (!I_NetOpenSocket || !I_NetOpenSocket())
			return;
		netgame = multiplayer = true;
		browsernetwork = true;
	}
	// The local network's servers answer the broadcast.
	AskInfo(BROADCASTADDR);
}

void CL_QueryServerList(const msg_server_t *list, uint8_t room)
{
	CL_UpdateServerList();
	serverlistepoch = I_GetTime();
	serverlistroom = room;
	if (!list || !netgame || !I_NetMakeNodewPort)
		return;
	for (std::size_t i = 0; i < MS_MAXSERVERS + 1 && list[i].valid; i++)
	{
		char ip[sizeof list[i].ip], port[sizeof list[i].port];
		CopyField(ip, list[i].ip);
		CopyField(port, list[i].port);
		const int32_t node = I_NetMakeNodewPort(ip, port);
		if (node == BROADCASTADDR || node < 0 || node >= MAXNETNODES)
			break;
		AskThroughRendezvous(node);
		AskInfo(node);
		if (RealNode(node))
			resendserverlistnode[node] = serverlistnode[node] = true;
		serverlistultimatecount++;
	}
}

void CL_HandleServerListInfo(int32_t node, const uint8_t *payload, std::size_t length)
{
	if (node < 0 || node >= MAXNETNODES || !payload)
		return;
	resendserverlistnode[node] = false;
	serverlistnode[node] = RealNode(node);
	const bool compatible = Compatible(payload, length);
	const serverlistentry_t answer = compatible ? ReadEntry(node, payload, length) : serverlistentry_t{};
	serverlistentry_t *entry = EntryOf(node);
	if (!entry)
	{
		// While answers are awaited, the list holds only the servers of the room the query was made for.
		if (serverlistcount >= MAXSERVERLIST || !compatible || (serverlistultimatecount && !InQueryRoom(answer)))
		{
			if (serverlistultimatecount)
				serverlistultimatecount--;
			return;
		}
		entry = &serverlist[serverlistcount++];
	}
	else if (!compatible)
		return;
	*entry = answer;
	serverlistrevision++;
}

void CL_ResetServerList()
{
	std::memset(serverlist, 0, sizeof serverlist);
	serverlistcount = 0;
	serverlistultimatecount = 0;
	serverlistepoch = 0;
	serverlistrevision = 0;
	serverlistroom = SERVERLISTROOM_STANDARD;
	std::fill(std::begin(resendserverlistnode), std::end(resendserverlistnode), false);
	std::fill(std::begin(serverlistnode), std::end(serverlistnode), false);
	browsernetwork = false;
}

void CL_EndServerQuery()
{
	const bool close = browsernetwork && netgame && !serverrunning;
	if (close)
		CloseQueryNodes();
	CL_ResetServerList();
	if (!close)
		return;
	// A join opens the socket afresh.
	if (I_NetCloseSocket)
		I_NetCloseSocket();
	netgame = multiplayer = false;
}

void CL_TimeoutServerList()
{
	if (!netgame || serverlistcount >= serverlistultimatecount)
		return;
	const uint32_t elapsed = I_GetTime() - serverlistepoch;
	if (elapsed <= connectiontimeout)
	{
		if (!elapsed || elapsed % TICRATE)
			return;
		for (int32_t node = 1; node < BROADCASTADDR; node++)
			if (resendserverlistnode[node])
			{
				AskThroughRendezvous(node);
				AskInfo(node);
			}
		return;
	}
	for (int32_t node = 1; node < BROADCASTADDR; node++)
		if (resendserverlistnode[node])
		{
			resendserverlistnode[node] = serverlistnode[node] = false;
			Net_CloseConnection(node | FORCECLOSE);
		}
	serverlistultimatecount = serverlistcount;
}
