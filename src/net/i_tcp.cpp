/*
 * Carries the game's packets over IPv4 and IPv6 UDP sockets and maps each remote address to a
 * small node number. I_InitTcpNetwork reads the command line and installs the open hook;
 * SOCK_OpenSocket then installs the other hooks, resets the node table and binds the sockets.
 * After that, packets pass through the shared doomcom buffer: SOCK_Send sends it to its
 * remotenode, and SOCK_Get fills it and lets Classify consume the datagram, drop it or name its
 * node. CloseSockets forgets the descriptors but keeps the node addresses, so reopening has to
 * clear the nodes itself.
 */
#include "net/i_tcp.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/command.h"
#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "net/d_clisrv.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/stun.h"
#include "sdl/i_system.h"

// One row per node, the broadcast entry included; ClearNode fills a row with 0xFF.
uint8_t SOCK_bannednode[MAXNETNODES + 1][16];

namespace
{
constexpr int32_t MAXSOCKETS = MAXNETNODES + 1;
constexpr int32_t MAXBROADCASTS = 2;
// Datagrams that SOCK_Get consumes or drops in one call before it gives up
// for this update, so that a flood cannot hold the caller.
constexpr int32_t MAXSKIPPEDPERGET = 64;
constexpr int32_t RECEIVEBUFFER = 64 * 1024;

// mysockets and myfamily run in parallel, and only their first mysocketses entries are in use.
// CloseSockets puts −1 and 0 in the rest.
int mysockets[MAXSOCKETS];
int myfamily[MAXSOCKETS];
int32_t mysocketses;
// The node table: an entry's address counts only while nodeconnected is set for it. Node 0 is this
// machine, and BROADCASTADDR stands for the addresses in broadcastaddress.
mysockaddr_t clientaddress[MAXNETNODES + 1];
bool nodeconnected[MAXNETNODES + 1];
// The socket a node was last heard on or was made with; −1 makes SOCK_Send use every socket of the
// node's family.
int nodesocket[MAXNETNODES + 1];
// A node whose sends failed has been told about once.
bool senderrorreported[MAXNETNODES + 1];
mysockaddr_t broadcastaddress[MAXBROADCASTS];
int32_t broadcastaddresses;
// Ports are kept as text because getaddrinfo takes them that way; an empty clientport_name lets
// the system pick the port.
std::string serverport_name = DEFAULT_GAME_PORT;
std::string clientport_name;
// Host byte order. Each successful UDP_Bind overwrites it, so with several sockets it holds the
// port of the last one bound.
uint16_t current_port;
bool driverstarted;
// Separate from driverstarted: a shutdown clears that flag but leaves the exit function
// registered, so a later start must not add it again.
bool exitfuncadded;

// The rendezvous server as last resolved: the setting's text, the tic it was
// resolved in, and the address (valid false when resolution failed).
struct rendezvous_t
{
	std::string text;
	uint32_t tic = 0;
	bool tried = false;
	bool valid = false;
	mysockaddr_t address{};
};
rendezvous_t rendezvous;

// The address length passed to sendto has to fit the family; every family other than IPv6 is taken
// as IPv4.
socklen_t AddressLength(const mysockaddr_t &address)
{
	return address.any.sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

uint16_t PortOf(const mysockaddr_t &address)
{
	return ntohs(address.any.sa_family == AF_INET6 ? address.ip6.sin6_port : address.ip4.sin_port);
}

void ClearNode(int32_t node)
{
	clientaddress[node] = mysockaddr_t{};
	nodeconnected[node] = false;
	nodesocket[node] = -1;
	senderrorreported[node] = false;
	std::memset(SOCK_bannednode[node], 0xFF, sizeof SOCK_bannednode[node]);
}

// Clearing nodesocket matters as much as closing: the system may give the same descriptor number
// to something else, and a node must not send on it. Node addresses and connected flags stay as
// they were.
void CloseSockets()
{
	for (int32_t i = 0; i < mysocketses; i++)
		if (mysockets[i] >= 0)
			close(mysockets[i]);
	std::fill(std::begin(mysockets), std::end(mysockets), -1);
	std::fill(std::begin(myfamily), std::end(myfamily), 0);
	std::fill(std::begin(nodesocket), std::end(nodesocket), -1);
	mysocketses = 0;
}

// The first open socket of the family, −1 when none.
int FirstSocketOf(int family)
{
	for (int32_t i = 0; i < mysocketses; i++)
		if (myfamily[i] == family)
			return mysockets[i];
	return -1;
}

// Errors that SendOn ignores without a word. A refused connection is among them, so a peer with a
// closed port does not end the game.
bool IsWouldBlock(int error)
{
	return error == EAGAIN || error == EWOULDBLOCK || error == ECONNREFUSED || error == EINTR;
}

// Errors a datagram meets on its way that say nothing about the socket.
bool IsDatagramLoss(int error)
{
	switch (error)
	{
	case ENETUNREACH:
	case EHOSTUNREACH:
	case ENETDOWN:
	case EHOSTDOWN:
	case EACCES:
	case EPERM:
	case EMSGSIZE:
	case ENOBUFS:
	case EADDRNOTAVAIL:
	case EAFNOSUPPORT:
	case EINVAL: return true;
	default: return false;
	}
}

// Needs the node's address only for the message; for node −1 there is none and "?" is printed. The
// sockets are closed before the hook runs, so the hook finds none of the old ones open.
void ReportBrokenSocket(int32_t node, int error)
{
	CONS_Alert(ALERT_ERROR, "SOCK_Send, error sending to node %d (%s) #%u: %s\n", node,
		SOCK_GetNodeAddress(node) ? SOCK_GetNodeAddress(node) : "?", static_cast<unsigned>(error),
		std::strerror(error));
	CONS_Alert(ALERT_ERROR, "The network socket broke: the network game ends.\n");
	CloseSockets();
	if (nettransporthooks.connection_lost)
		nettransporthooks.connection_lost();
}

// One sendto; a send error is loss, told once per node, or a broken socket.
void SendOn(int socket, int32_t node, const mysockaddr_t &to, const void *data, std::size_t length)
{
	if (sendto(socket, data, length, 0, &to.any, AddressLength(to)) >= 0)
		return;
	const int error = errno;
	if (IsWouldBlock(error))
		return;
	// An error in neither list, EBADF for instance, is taken as a broken socket and closes all of
	// them, not just this one.
	if (!IsDatagramLoss(error))
	{
		ReportBrokenSocket(node, error);
		return;
	}
	if (node >= 0 && node <= MAXNETNODES && !senderrorreported[node])
	{
		senderrorreported[node] = true;
		CONS_Alert(ALERT_WARNING, "Cannot send to node %d (%s): %s\n", node, SOCK_AddrToStr(&to), std::strerror(error));
	}
	DEBFILE("send to node %d lost: %s\n", node, std::strerror(error));
}

// Connected but idle in every way that counts: not in the game, not waiting for authentication and
// not receiving a file. Dropping one of these tests would cut off a node in the middle of joining.
bool IsStale(int32_t node)
{
	return nodeconnected[node] && !nodeingame[node] && !SV_NodeAwaitingAuth(node) && !SF_SendingTo(node);
}

// During a game, nodes that never joined it give their entries back.
void ReleaseStaleNodes()
{
	if (!Playing())
		return;
	// The transport forgets them too: the source that takes the number next
	// must not inherit the old one's acknowledgement state.
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if (IsStale(node))
		{
			Net_CloseConnection(node | FORCECLOSE);
			SOCK_FreeNodenum(node);
		}
}

// Node 0 is this machine and entry MAXNETNODES is left out, so neither is handed to a remote peer.
int32_t LowestFreeNode()
{
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if (!nodeconnected[node])
			return node;
	return -1;
}

// A punch request is obeyed only from the rendezvous server this machine resolved.
void AnswerPunchRequest(const mysockaddr_t &from, const sockaddr_in &peer)
{
	if (!rendezvous.valid || !SOCK_cmpaddr(&from, &rendezvous.address, 0))
	{
		CONS_Debug(DBG_NETPLAY, "hole punching request from %s ignored: not the rendezvous server\n",
			SOCK_AddrToStr(&from));
		return;
	}
	mysockaddr_t to{};
	to.ip4 = peer;
	const int socket = FirstSocketOf(AF_INET);
	// The empty datagram is the punch itself: sending it makes a NAT on this side expect traffic
	// from the peer. The request carries an IPv4 address, hence the IPv4 socket.
	if (socket >= 0)
		SendOn(socket, -1, to, "", 0);
	CONS_Debug(DBG_NETPLAY, "hole punching request from %s\n", SOCK_AddrToStr(&to));
}

// What became of one received datagram: the node to deliver it to, or −1 when
// it was consumed or dropped.
int32_t Classify(int socket, std::size_t length, const mysockaddr_t &from)
{
	const auto *bytes = reinterpret_cast<const uint8_t *>(&doomcom->data);
	if (STUN_got_response(bytes, length))
		return -1;
	sockaddr_in peer{};
	if (SOCK_ParsePunchRequest(bytes, length, &peer))
	{
		AnswerPunchRequest(from, peer);
		return -1;
	}
	if (const int32_t node = SOCK_FindNode(&from); node >= 0)
	{
		// Later packets to this node leave by the socket it last reached, which matters when
		// several addresses are bound.
		nodesocket[node] = socket;
		return node;
	}
	// Stale nodes are released only when a new source needs a number, here or in
	// SOCK_NetMakeNodewPort; nothing frees them on a timer.
	ReleaseStaleNodes();
	const int32_t node = LowestFreeNode();
	if (node < 0)
	{
		DEBFILE("New node detected: No more free slots\n");
		return -1;
	}
	clientaddress[node] = from;
	nodeconnected[node] = true;
	nodesocket[node] = socket;
	DEBFILE("New node detected: node:%d address:%s\n", node, SOCK_AddrToStr(&from));
	return node;
}

// On success the caller must release results with freeaddrinfo; on failure there is nothing to
// free. AI_NUMERICSERV makes a service name such as "http" fail, so port must be digits.
bool Resolve(const char *host, const char *port, int family, addrinfo **results)
{
	addrinfo hints{};
	hints.ai_family = family;
	hints.ai_socktype = SOCK_DGRAM;
	hints.ai_protocol = IPPROTO_UDP;
	hints.ai_flags = AI_NUMERICSERV;
	return getaddrinfo(host, port, &hints, results) == 0;
}

// Leaves a buffer of 64 KiB or more alone. Otherwise it asks for 65536 bytes and reads the size
// back, because the system may grant less without an error. A small buffer only earns a warning;
// the socket is still used.
void SetReceiveBuffer(int socket)
{
	int size = 0;
	socklen_t length = sizeof size;
	if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length) != 0)
		return;
	I_OutputMsg("Network system buffer: %dKb\n", size >> 10);
	if (size > 65535)
		return;
	size = RECEIVEBUFFER;
	setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
	length = sizeof size;
	if (getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &size, &length) == 0 && size >= RECEIVEBUFFER)
		I_OutputMsg("Network system buffer set to: %dKb\n", size >> 10);
	else
		CONS_Alert(ALERT_WARNING, "Can't set buffer length to 64k, file transfer will be bad\n");
}

bool IsUnspecified(const mysockaddr_t &address)
{
	if (address.any.sa_family == AF_INET6)
		return IN6_IS_ADDR_UNSPECIFIED(&address.ip6.sin6_addr);
	return address.ip4.sin_addr.s_addr == htonl(INADDR_ANY);
}

// One bound, non-blocking UDP socket for the address, −1 on failure.
int UDP_Bind(int family, const sockaddr *address, socklen_t length)
{
	const int socket = ::socket(family, SOCK_DGRAM, IPPROTO_UDP);
	if (socket < 0)
		return -1;
	mysockaddr_t bound{};
	std::memcpy(&bound, address, std::min<std::size_t>(length, sizeof bound));
	I_OutputMsg("Binding to %s\n", SOCK_AddrToStr(&bound));
	const int on = 1;
	if (IsUnspecified(bound))
		setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
	// IPv4 has its own socket, so the IPv6 one must not take IPv4 traffic on the same port as
	// well.
	if (family == AF_INET6 && setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0)
		CONS_Alert(ALERT_WARNING, "Could not limit IPv6 bind\n");
	if (family == AF_INET && setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
		CONS_Alert(ALERT_WARNING, "Could not get broadcast rights\n");
	if (bind(socket, address, length) != 0)
	{
		close(socket);
		CONS_Alert(ALERT_WARNING, "Binding failed\n");
		return -1;
	}
	// SOCK_Get reads until recvfrom fails, so a blocking socket would stall the game as soon as
	// its queue ran empty.
	const int flags = fcntl(socket, F_GETFL, 0);
	if (flags < 0 || fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0)
	{
		close(socket);
		CONS_Alert(ALERT_WARNING, "Seting FIOBIO on failed\n");
		return -1;
	}
	SetReceiveBuffer(socket);
	// Asks the system for the port because a bind to port 0 gets one of the system's choice.
	mysockaddr_t got{};
	socklen_t gotlength = sizeof got;
	if (getsockname(socket, &got.any, &gotlength) == 0)
		current_port = PortOf(got);
	else
		CONS_Alert(ALERT_WARNING, "Failed to get port number\n");
	return socket;
}

// Does not check for room: BindHost calls it only while mysocketses is below MAXSOCKETS.
void AddSocket(int socket, int family)
{
	mysockets[mysocketses] = socket;
	myfamily[mysocketses] = family;
	mysocketses++;
}

// Binds every address the resolver gives for the host.
void BindHost(const char *host, int family, const char *service)
{
	addrinfo hints{};
	hints.ai_family = family;
	hints.ai_socktype = SOCK_DGRAM;
	hints.ai_protocol = IPPROTO_UDP;
	// AI_NUMERICHOST refuses host names, so binding never waits for a name lookup. A null service
	// becomes port "0", the system's choice.
	hints.ai_flags = AI_NUMERICHOST | AI_PASSIVE | (service ? AI_NUMERICSERV : 0);
	addrinfo *results = nullptr;
	if (getaddrinfo(host, service ? service : "0", &hints, &results) != 0)
	{
		CONS_Alert(ALERT_WARNING, "Cannot bind to %s\n", host);
		return;
	}
	for (const addrinfo *r = results; r && mysocketses < MAXSOCKETS; r = r->ai_next)
	{
		const int socket = UDP_Bind(r->ai_family, r->ai_addr, r->ai_addrlen);
		if (socket >= 0)
			AddSocket(socket, r->ai_family);
	}
	freeaddrinfo(results);
}

// Binds the addresses following the option, or the fallback without it.
void BindFamily(int family, const char *option, const char *fallback, const char *service)
{
	if (M_CheckParm(option) && M_IsNextParm())
	{
		while (M_IsNextParm())
			BindHost(M_GetNextParm(), family, service);
		return;
	}
	BindHost(fallback, family, service);
}

mysockaddr_t Ip4(const char *text, uint16_t port)
{
	mysockaddr_t address{};
	address.ip4.sin_family = AF_INET;
	address.ip4.sin_port = htons(port);
	inet_pton(AF_INET, text, &address.ip4.sin_addr);
	return address;
}

mysockaddr_t Ip6(const char *text, uint16_t port)
{
	mysockaddr_t address{};
	address.ip6.sin6_family = AF_INET6;
	address.ip6.sin6_port = htons(port);
	inet_pton(AF_INET6, text, &address.ip6.sin6_addr);
	return address;
}

void InstallSocketHooks()
{
	I_NetSend = SOCK_Send;
	I_NetGet = SOCK_Get;
	I_NetCloseSocket = SOCK_CloseSocket;
	I_NetFreeNodenum = SOCK_FreeNodenum;
	I_NetMakeNodewPort = SOCK_NetMakeNodewPort;
	I_NetCanSend = SOCK_CanSend;
	I_NetCanGet = SOCK_CanGet;
	I_NetRequestHolePunch = SOCK_RequestHolePunch;
	I_NetRegisterHolePunch = SOCK_RegisterHolePunch;
}

// The zero timeout makes this a test, not a wait. One ready socket is enough for true, and with no
// sockets open the answer is false.
bool Poll(short events)
{
	pollfd fds[MAXSOCKETS];
	for (int32_t i = 0; i < mysocketses; i++)
		fds[i] = {mysockets[i], events, 0};
	return mysocketses && poll(fds, static_cast<nfds_t>(mysocketses), 0) > 0;
}

// The rendezvous server's address, resolved at most once per tic; false when
// there is none or it cannot be resolved.
bool RendezvousAddress()
{
	const char *text = cv_rendezvousserver.string ? cv_rendezvousserver.string : "";
	if (!*text)
		return false;
	const uint32_t now = I_GetTime();
	// A failure is remembered too, so its alert is not repeated within the tic. A changed setting
	// is resolved at once, even in the same tic.
	if (rendezvous.tried && rendezvous.tic == now && rendezvous.text == text)
		return rendezvous.valid;
	const hostport_t split = SOCK_SplitHostPort(text);
	// "host" gets the rendezvous port, "host:" with nothing after the colon gets the game port,
	// and "host:7000" gets 7000.
	const char *port = !split.hasport ? DEFAULT_RENDEZVOUS_PORT
		: split.port.empty()          ? DEFAULT_GAME_PORT
									  : split.port.c_str();
	rendezvous.text = text;
	rendezvous.tic = now;
	rendezvous.tried = true;
	// Cleared before the lookup so that, after a failure, AnswerPunchRequest no longer obeys the
	// server resolved earlier.
	rendezvous.valid = false;
	addrinfo *results = nullptr;
	if (!Resolve(split.host.c_str(), port, AF_UNSPEC, &results))
	{
		CONS_Alert(ALERT_ERROR, "Failed to contact rendezvous server (%s).\n", text);
		return false;
	}
	// Takes the resolver's first result only. If no socket of its family is open, SendToRendezvous
	// sends nothing.
	std::memcpy(&rendezvous.address, results->ai_addr,
		std::min<std::size_t>(results->ai_addrlen, sizeof(mysockaddr_t)));
	rendezvous.valid = true;
	freeaddrinfo(results);
	return true;
}

void SendToRendezvous(const uint8_t *message, std::size_t length)
{
	if (!RendezvousAddress())
		return;
	const int socket = FirstSocketOf(rendezvous.address.any.sa_family);
	if (socket >= 0)
		SendOn(socket, -1, rendezvous.address, message, length);
}

// Writes four bytes in network order, the form SOCK_ParsePunchRequest reads back; message must
// have room for them.
void PutMagic(uint8_t *message)
{
	const uint32_t magic = htonl(HOLEPUNCH_MAGIC);
	std::memcpy(message, &magic, 4);
}

// Adds the node to the caller's two totals as well as printing it.
void PrintNode(int32_t node, int32_t &connected, int32_t &ingame)
{
	CONS_Printf("%2d - ", node);
	if (nodetoplayer[0][node] >= 0)
		CONS_Printf("player %.2d", nodetoplayer[0][node]);
	else
		CONS_Printf("         ");
	CONS_Printf(nodeconnected[node] ? " - connected" : " -          ");
	CONS_Printf(nodeingame[node] ? " - ingame" : " -       ");
	const char *address = SOCK_GetNodeAddress(node);
	CONS_Printf(" - %s\n", address ? address : "");
	connected += nodeconnected[node];
	ingame += nodeingame[node];
}
} // namespace

// Start and end ---------------------------------------------------------------

bool I_InitTcpDriver()
{
	if (driverstarted)
		return true;
	driverstarted = true;
	// Challenges and STUN ids need the random source: without it no network game can start.
	uint8_t probe[4];
	if (!csprng(probe, sizeof probe))
		I_Error("The system's random source failed: the network cannot start");
	if (!exitfuncadded)
		I_AddExitFunc(I_ShutdownTcpDriver);
	exitfuncadded = true;
	return true;
}

void I_ShutdownTcpDriver()
{
	if (!driverstarted)
		return;
	I_OutputMsg("I_ShutdownTcpDriver: ");
	CloseSockets();
	I_OutputMsg("shut down\n");
	driverstarted = false;
}

// Goes further than I_ShutdownTcpDriver: ports, nodes, broadcast addresses and the resolved
// rendezvous server return to their starting values, and the exit function is removed so that the
// next start adds it again.
void SOCK_ResetDriver()
{
	CloseSockets();
	for (int32_t node = 0; node <= MAXNETNODES; node++)
		ClearNode(node);
	broadcastaddresses = 0;
	std::fill(std::begin(broadcastaddress), std::end(broadcastaddress), mysockaddr_t{});
	serverport_name = DEFAULT_GAME_PORT;
	clientport_name.clear();
	current_port = 0;
	rendezvous = rendezvous_t{};
	driverstarted = false;
	if (exitfuncadded)
		I_RemoveExitFunc(I_ShutdownTcpDriver);
	exitfuncadded = false;
	STUN_Reset();
}

// True only when this machine starts as a server. A client gets false even with an address to
// join, because the join is queued as a console command that runs later.
bool I_InitTcpNetwork()
{
	I_InitTcpDriver();
	// When both options are given "-port" wins, since the second check is then skipped and the
	// next parameter is the one after "-port".
	if (M_CheckParm("-port") || M_CheckParm("-serverport"))
		if (M_IsNextParm())
			serverport_name = M_GetNextParm();
	if (M_CheckParm("-clientport") && M_IsNextParm())
		clientport_name = M_GetNextParm();
	I_NetOpenSocket = SOCK_OpenSocket;
	I_GetNodeAddress = SOCK_GetNodeAddress;
	I_GetNodeAddressInt = SOCK_GetNodeAddressInt;
	I_IsExternalAddress = SOCK_IsExternalAddress;

	if (M_CheckParm("-server") || dedicated)
	{
		server = true;
		// A dedicated server has no local player and starts with no nodes; otherwise this machine
		// counts as one.
		doomcom->numnodes = dedicated ? 0 : 1;
		servernode = 0;
		net_bandwidth = 16000;
		hardware_MAXPACKETLENGTH = 1024;
		return true;
	}
	std::string address;
	if (const char *url = M_GetUrlProtocolArg())
		address = url;
	else if (M_CheckParm("-connect") && M_IsNextParm())
		address = M_GetNextParm();
	else if (M_CheckParm("-connect"))
	{
		COM_BufAddText("connect any\n");
		net_bandwidth = 800000;
		hardware_MAXPACKETLENGTH = MAXPACKETLENGTH;
		return false;
	}
	else
		return false;
	// A link may end in the slashes a browser adds.
	while (!address.empty() && address.back() == '/')
		address.pop_back();
	// The address goes between quotes into a console command, so a quote or line break in it would
	// end the argument and the rest would be read as console text. An address of nothing but
	// slashes is empty by now and is refused too.
	if (!SOCK_IsPlainAddress(address.c_str()))
	{
		CONS_Alert(ALERT_ERROR,
			"The server address to join is refused: an address holds only letters, digits "
			"and \".:[]-\".\n");
		return false;
	}
	const std::string command = "connect \"" + address + "\"\n";
	COM_BufAddText(command.c_str());
	hardware_MAXPACKETLENGTH = 1024;
	return false;
}

// Also serves to reopen: old sockets are closed and all nodes cleared before anything is bound. It
// fails only when no socket at all could be bound, so a missing IPv6 socket alone is no failure.
bool SOCK_OpenSocket()
{
	InstallSocketHooks();
	CloseSockets();
	for (int32_t node = 0; node <= MAXNETNODES; node++)
		ClearNode(node);
	nodeconnected[0] = nodeconnected[BROADCASTADDR] = true;
	// A server needs a known port so that others can find it; a client without "-clientport"
	// passes null and lets the system choose.
	const char *service = serverrunning ? serverport_name.c_str()
		: clientport_name.empty()       ? nullptr
										: clientport_name.c_str();
	BindFamily(AF_INET, "-bindaddr", "0.0.0.0", service);
	const bool ipv6 = M_CheckParm("-ipv6") != 0;
	if (ipv6)
		BindFamily(AF_INET6, "-bindaddr6", "::", service);
	if (!mysocketses)
		return false;
	packetheaderlength = UDP_HEADER_OVERHEAD;
	clientaddress[0] = Ip4("127.0.0.1", 0);
	// The count restarts at zero so that reopening does not run past MAXBROADCASTS. IPv6 has no
	// broadcast; ff02::1, all nodes on the local link, takes its place.
	broadcastaddresses = 0;
	broadcastaddress[broadcastaddresses++] = Ip4("255.255.255.255", 5029);
	if (ipv6)
		broadcastaddress[broadcastaddresses++] = Ip6("ff02::1", 5029);
	doomcom->extratics = 1;
	return true;
}

void SOCK_CloseSocket()
{
	CloseSockets();
}

// Sending and receiving ----------------------------------------------------------

void SOCK_Send()
{
	const int32_t node = doomcom->remotenode;
	const std::size_t length = static_cast<std::size_t>(std::max<int16_t>(doomcom->datalength, 0));
	if (node < 0 || node > MAXNETNODES)
	{
		DEBFILE("SOCK_Send: no node %d\n", node);
		return;
	}
	if (!nodeconnected[node])
		return;
	const void *data = &doomcom->data;
	if (node == BROADCASTADDR)
	{
		// Each socket sends only to broadcast addresses of its own family. If a send breaks the
		// socket, CloseSockets zeroes the count and the families, so neither loop goes on to use a
		// closed descriptor.
		for (int32_t i = 0; i < mysocketses; i++)
			for (int32_t b = 0; b < broadcastaddresses; b++)
				if (broadcastaddress[b].any.sa_family == myfamily[i])
					SendOn(mysockets[i], node, broadcastaddress[b], data, length);
		return;
	}
	if (nodesocket[node] >= 0)
	{
		SendOn(nodesocket[node], node, clientaddress[node], data, length);
		return;
	}
	for (int32_t i = 0; i < mysocketses; i++)
		if (myfamily[i] == clientaddress[node].any.sa_family)
			SendOn(mysockets[i], node, clientaddress[node], data, length);
}

// Delivers at most one datagram per call, with remotenode −1 when there is none. Each round reads
// every socket once, so with two sockets receiving only dropped datagrams it gives up after 32
// rounds. The data lands in doomcom->data before it is classified, so even a dropped datagram
// overwrites the buffer.
void SOCK_Get()
{
	for (int32_t skipped = 0; skipped < MAXSKIPPEDPERGET;)
	{
		bool received = false;
		for (int32_t i = 0; i < mysocketses && skipped < MAXSKIPPEDPERGET; i++)
		{
			mysockaddr_t from{};
			socklen_t fromlength = sizeof from;
			const ssize_t got = recvfrom(mysockets[i], &doomcom->data, MAXPACKETLENGTH, 0, &from.any, &fromlength);
			// An empty queue and a real receive error look the same here: the socket is passed
			// over for this round. An empty datagram gives 0 and is classified like any other.
			if (got < 0)
				continue;
			received = true;
			const int32_t node = Classify(mysockets[i], static_cast<std::size_t>(got), from);
			if (node >= 0)
			{
				doomcom->remotenode = static_cast<int16_t>(node);
				doomcom->datalength = static_cast<int16_t>(got);
				return;
			}
			skipped++;
		}
		if (!received)
			break;
	}
	doomcom->remotenode = -1;
}

// Tries the resolved addresses in turn and keeps the first that an empty datagram can be sent to.
// That proves a usable socket and route, not that anyone is listening. The node's entry is touched
// only on success, so −1 leaves the table without a half-made node.
int32_t SOCK_NetMakeNodewPort(const char *host, const char *port)
{
	if (!host)
		return -1;
	ReleaseStaleNodes();
	const int32_t node = LowestFreeNode();
	if (node < 0)
		return -1;
	if (!port || !*port)
		port = DEFAULT_GAME_PORT;
	DEBFILE("Creating new node: %s@%s\n", host, port);
	addrinfo *results = nullptr;
	if (!Resolve(host, port, AF_UNSPEC, &results))
		return -1;
	bool made = false;
	for (const addrinfo *r = results; r && !made; r = r->ai_next)
	{
		const int socket = FirstSocketOf(r->ai_family);
		if (socket < 0 || sendto(socket, "", 0, 0, r->ai_addr, r->ai_addrlen) < 0)
			continue;
		ClearNode(node);
		std::memcpy(&clientaddress[node], r->ai_addr, std::min<std::size_t>(r->ai_addrlen, sizeof(mysockaddr_t)));
		nodeconnected[node] = true;
		nodesocket[node] = socket;
		made = true;
	}
	freeaddrinfo(results);
	return made ? node : -1;
}

// Node 0 is refused, so this machine's own entry cannot be freed. The address is logged first
// because ClearNode wipes it.
void SOCK_FreeNodenum(int32_t node)
{
	if (node <= 0 || node > MAXNETNODES)
		return;
	DEBFILE("Free node %d (%s)\n", node, SOCK_GetNodeAddress(node) ? SOCK_GetNodeAddress(node) : "");
	ClearNode(node);
}

bool SOCK_CanSend()
{
	return Poll(POLLOUT);
}

bool SOCK_CanGet()
{
	return Poll(POLLIN);
}

// Addresses -------------------------------------------------------------------

const char *SOCK_AddrToStr(const mysockaddr_t *address)
{
	static char text[64];
	char numeric[INET6_ADDRSTRLEN] = "";
	const int family = address->any.sa_family;
	if (family != AF_INET && family != AF_INET6)
		return std::strcpy(text, "No address");
	const void *bytes = family == AF_INET ? static_cast<const void *>(&address->ip4.sin_addr) : &address->ip6.sin6_addr;
	if (!inet_ntop(family, bytes, numeric, sizeof numeric))
	{
		std::snprintf(text, sizeof text, "Unknown family type, error #%u", static_cast<unsigned>(errno));
		return text;
	}
	const uint16_t port = PortOf(*address);
	if (!port)
		std::snprintf(text, sizeof text, "%s", numeric);
	else if (family == AF_INET6)
		std::snprintf(text, sizeof text, "[%s]:%u", numeric, port);
	else
		std::snprintf(text, sizeof text, "%s:%u", numeric, port);
	return text;
}

// Null means the node has no entry. The text is SOCK_AddrToStr's shared buffer, except for node 0.
const char *SOCK_GetNodeAddress(int32_t node)
{
	if (node == 0)
		return "self";
	if (node < 0 || node > MAXNETNODES || !nodeconnected[node])
		return nullptr;
	return SOCK_AddrToStr(&clientaddress[node]);
}

// Network byte order. An IPv6 node gives 0, just like a node that is not connected.
uint32_t SOCK_GetNodeAddressInt(int32_t node)
{
	if (node < 0 || node > MAXNETNODES || !nodeconnected[node] || clientaddress[node].any.sa_family != AF_INET)
		return 0;
	return clientaddress[node].ip4.sin_addr.s_addr;
}

bool SOCK_IsExternalAddress(const void *address)
{
	uint8_t b[4];
	std::memcpy(b, address, 4);
	if (b[0] == 255 && b[1] == 255 && b[2] == 255 && b[3] == 255)
		return false;
	if (b[0] == 0 || b[0] == 10 || b[0] == 127)
		return false;
	if (b[0] == 192 && b[1] == 168)
		return false;
	return !(b[0] == 172 && b[1] >= 16 && b[1] <= 31);
}

bool SOCK_cmpaddr(const mysockaddr_t *a, const mysockaddr_t *b, uint8_t mask)
{
	const int family = a->any.sa_family;
	if (family != b->any.sa_family)
		return false;
	if (family == AF_INET6)
	{
		if (std::memcmp(&a->ip6.sin6_addr, &b->ip6.sin6_addr, sizeof a->ip6.sin6_addr) != 0)
			return false;
	}
	else if (family == AF_INET)
	{
		const uint32_t bits = mask >= 1 && mask <= 31 ? ~0u << (32 - mask) : ~0u;
		if ((ntohl(a->ip4.sin_addr.s_addr) ^ ntohl(b->ip4.sin_addr.s_addr)) & bits)
			return false;
	}
	else
		return false;
	// Port 0 in b matches every port, but port 0 in a does not, so the order of the arguments
	// matters.
	return PortOf(*b) == 0 || PortOf(*a) == PortOf(*b);
}

// Passes the stored address as b, where a port of 0 would match every port. Entries with a cleared
// address have family 0 and match no IPv4 or IPv6 source.
int32_t SOCK_FindNode(const mysockaddr_t *from)
{
	for (int32_t node = 1; node <= MAXNETNODES; node++)
		if (nodeconnected[node] && SOCK_cmpaddr(from, &clientaddress[node], 0))
			return node;
	return -1;
}

mysockaddr_t SOCK_DirectNodeToAddr(int32_t node)
{
	return node >= 0 && node <= MAXNETNODES ? clientaddress[node] : mysockaddr_t{};
}

const char *SOCK_ServerPortName()
{
	return serverport_name.c_str();
}

uint16_t SOCK_CurrentPort()
{
	return current_port;
}

// For "[::1]:5029" the bracket closes at index 4, giving host "::1" and port "5029". Unbracketed
// text with two or more colons is taken whole as an IPv6 host. "host:" sets hasport with an empty
// port, a difference RendezvousAddress relies on.
hostport_t SOCK_SplitHostPort(const char *text)
{
	hostport_t out;
	const std::string all = text ? text : "";
	if (!all.empty() && all.front() == '[')
	{
		const std::size_t close = all.find(']');
		if (close == std::string::npos)
		{
			out.host = all.substr(1);
			return out;
		}
		out.host = all.substr(1, close - 1);
		if (close + 1 < all.size() && all[close + 1] == ':')
		{
			out.hasport = true;
			out.port = all.substr(close + 2);
		}
		return out;
	}
	const std::size_t colon = all.find(':');
	if (colon == std::string::npos || all.find(':', colon + 1) != std::string::npos)
	{
		out.host = all;
		return out;
	}
	out.host = all.substr(0, colon);
	out.port = all.substr(colon + 1);
	out.hasport = true;
	return out;
}

bool SOCK_IsPlainAddress(const char *text)
{
	if (!text || !*text)
		return false;
	// The cast is needed because isalnum is undefined for negative char values, which bytes above
	// 127 can be.
	for (const char *c = text; *c; c++)
		if (!std::isalnum(static_cast<unsigned char>(*c)) && !std::strchr(".:[]-", *c))
			return false;
	return true;
}

// Hole punching -------------------------------------------------------------

bool SOCK_ParsePunchRequest(const uint8_t *data, std::size_t length, sockaddr_in *peer)
{
	if (length != 10)
		return false;
	uint32_t magic;
	std::memcpy(&magic, data, 4);
	if (ntohl(magic) != HOLEPUNCH_MAGIC)
		return false;
	*peer = sockaddr_in{};
	peer->sin_family = AF_INET;
	std::memcpy(&peer->sin_addr.s_addr, data + 4, 4);
	std::memcpy(&peer->sin_port, data + 8, 2);
	return true;
}

// Sends the node's address and port in the layout SOCK_ParsePunchRequest reads. IPv6 nodes are
// passed over because the message has room for four address bytes only.
void SOCK_RequestHolePunch(int32_t node)
{
	if (node <= 0 || node >= MAXNETNODES || !nodeconnected[node] || clientaddress[node].any.sa_family != AF_INET)
		return;
	uint8_t message[10];
	PutMagic(message);
	std::memcpy(message + 4, &clientaddress[node].ip4.sin_addr.s_addr, 4);
	std::memcpy(message + 8, &clientaddress[node].ip4.sin_port, 2);
	CONS_Debug(DBG_NETPLAY, "requesting hole punch to node %s\n", SOCK_GetNodeAddress(node));
	SendToRendezvous(message, sizeof message);
}

// Sends the magic alone; at four bytes it cannot be taken for a ten-byte punch request.
void SOCK_RegisterHolePunch()
{
	uint8_t message[4];
	PutMagic(message);
	SendToRendezvous(message, sizeof message);
}

// Starts at node 1, so this machine is neither listed nor counted.
void Command_Numnodes()
{
	int32_t connected = 0, ingame = 0;
	for (int32_t node = 1; node < MAXNETNODES; node++)
		if (nodeconnected[node] || nodeingame[node])
			PrintNode(node, connected, ingame);
	CONS_Printf("\nConnected: %d\nIngame:    %d\n", connected, ingame);
}
