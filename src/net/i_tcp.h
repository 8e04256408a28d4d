// The UDP socket driver: the transport's nodes as UDP addresses on IPv4 and
// IPv6 sockets, broadcast, NAT hole punching through a rendezvous server.
// Fills the transport's driver hooks (net/d_net.h). Main thread only.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/d_net.h"

// One socket address of either family.
union mysockaddr_t
{
	sockaddr any;
	sockaddr_in ip4;
	sockaddr_in6 ip6;
};

// The default game port, and those of the rendezvous and STUN servers.
inline constexpr const char *DEFAULT_GAME_PORT = "5029";
inline constexpr const char *DEFAULT_RENDEZVOUS_PORT = "7777";
inline constexpr const char *DEFAULT_STUN_PORT = "3478";
// The first four bytes of every hole-punch message, in network byte order.
inline constexpr uint32_t HOLEPUNCH_MAGIC = 0x11EB5200;
// The driver's overhead per datagram: the IPv4 and UDP headers.
inline constexpr int32_t UDP_HEADER_OVERHEAD = 28;

// Once: registers the shutdown as an exit function. True.
bool I_InitTcpDriver();
// Closes every socket and says so; the driver may start again afterwards.
void I_ShutdownTcpDriver();
// The driver as at program start, silently: sockets closed, nodes and ports forgotten.
void SOCK_ResetDriver();
// Starts the driver from the command line: hosting ("-server", a dedicated
// server) or the start-up address to join. Installs the socket-opening and
// address hooks; true when this machine hosts.
bool I_InitTcpNetwork();
// Opens the sockets ("-bindaddr", "-bindaddr6", "-ipv6") and installs the
// sending and receiving hooks; false when no socket could be bound.
bool SOCK_OpenSocket();
// Closes every socket.
void SOCK_CloseSocket();

// Sends doomcom's datalength bytes to doomcom's remote node.
void SOCK_Send();
// Receives one datagram for a node into doomcom (remotenode −1: nothing).
void SOCK_Get();
// A node for host and port (null or empty: the game port); −1 when none is
// free or the host cannot be reached.
int32_t SOCK_NetMakeNodewPort(const char *host, const char *port);
// Forgets the address of node 1..127.
void SOCK_FreeNodenum(int32_t node);
// Whether some open socket can be written / has a datagram now.
bool SOCK_CanSend();
bool SOCK_CanGet();

// "self" for node 0, null for a node without an address, else its address text.
const char *SOCK_GetNodeAddress(int32_t node);
// The numeric address with ":port" when the port is not 0 (a static buffer).
const char *SOCK_AddrToStr(const mysockaddr_t *address);
// The node's IPv4 address in network order; 0 for a node without one.
uint32_t SOCK_GetNodeAddressInt(int32_t node);
// Whether an IPv4 address (4 bytes, network order) is public: not broadcast,
// 0.x, 10.x, 127.x, 192.168.x or 172.16-31.x.
bool SOCK_IsExternalAddress(const void *address);
// Whether a matches b: the same family and address (IPv4: the leading mask
// bits, 1-31, any other mask all 32), and the same port unless b's is 0.
bool SOCK_cmpaddr(const mysockaddr_t *a, const mysockaddr_t *b, uint8_t mask);
// The connected node 1..127 whose address the source matches, −1 for none.
int32_t SOCK_FindNode(const mysockaddr_t *from);
// A copy of the node's address.
mysockaddr_t SOCK_DirectNodeToAddr(int32_t node);
// The port the last bound socket got.
uint16_t SOCK_CurrentPort();
// The port a server binds ("-port", "-serverport", else the default), as given.
const char *SOCK_ServerPortName();

// Each node's ban slot for the ban list: 16 address bytes of either family,
// all ones when the node matched no ban.
extern uint8_t SOCK_bannednode[MAXNETNODES + 1][16];

// Asks the rendezvous server to have node open its NAT toward this machine.
void SOCK_RequestHolePunch(int32_t node);
// Tells the rendezvous server this machine's public address.
void SOCK_RegisterHolePunch();
// A punch request: the 10-byte message with the magic, an IPv4 address and a
// port in network order. False for any other datagram.
bool SOCK_ParsePunchRequest(const uint8_t *data, std::size_t length, sockaddr_in *peer);

// A "host:port" text split: "[v6]:port" brackets an IPv6 literal, a bare IPv6
// literal is all host. hasport: a colon followed the host (port may be empty).
struct hostport_t
{
	std::string host;
	std::string port;
	bool hasport = false;
};
hostport_t SOCK_SplitHostPort(const char *text);
// Whether a start-up address holds only letters, digits and ".:[]-".
bool SOCK_IsPlainAddress(const char *text);

// The "numnodes" console command: the connected nodes and those in the game.
void Command_Numnodes();
