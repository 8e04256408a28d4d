// Node transport: whole packets to numbered nodes over a datagram driver, with
// checksums, acknowledgements and resends, a loop-back path for node 0,
// time-outs and traffic statistics. Main thread only.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/m_misc.h"

// Nodes 0..126 are usable; 0 is this machine. The driver's 127 is broadcast.
constexpr int32_t MAXNETNODES = 127;
constexpr int32_t BROADCASTADDR = 127;
// The largest packet, header included, and the header's size.
constexpr int32_t MAXPACKETLENGTH = 1450;
constexpr int32_t PACKETHEADERLENGTH = 8;
constexpr int32_t MAXPACKETPAYLOAD = MAXPACKETLENGTH - PACKETHEADERLENGTH;
// Packets waiting for an acknowledgement, shared by every node.
constexpr int32_t MAXACKPACKETS = 96;
// Acknowledgement numbers received out of order, per node.
constexpr int32_t MAXACKTOSEND = 96;
// Packets sent to this machine itself, and the size of one.
constexpr int32_t MAXREBOUND = 8;
constexpr int32_t REBOUNDPACKETLENGTH = 1328;
// Tics before an unacknowledged packet goes again; resends after which a
// closing node is given up; tics before pending acknowledgements go alone;
// free slots that packets which may fail must leave to the others.
constexpr uint32_t NETRESENDDELAY = 14;
constexpr int32_t NETMAXRESENDS = 20;
constexpr uint32_t ACKTOSENDTIMEOUT = 3;
constexpr int32_t ACKRESERVEDSLOTS = 10;
// The flag that makes Net_CloseConnection drop the node's unacknowledged packets.
constexpr int32_t FORCECLOSE = 0x8000;
constexpr uint32_t DOOMCOM_ID = 0x12345678;

// One packet as it travels: the header, then the payload its type fixes.
// The checksum is stored little-endian over the bytes after it.
struct netpacket_t
{
	uint8_t checksum[4];
	uint8_t ack;       // this packet's acknowledgement number, 0 unreliable
	uint8_t ackreturn; // the latest in-order number received from the receiver
	uint8_t packettype;
	uint8_t reserved;
	uint8_t payload[MAXPACKETPAYLOAD];
};
static_assert(sizeof(netpacket_t) == MAXPACKETLENGTH);

// The record the transport and the datagram driver exchange packets through.
struct doomcom_t
{
	uint32_t id; // DOOMCOM_ID
	int16_t unused1[2];
	int16_t remotenode; // send: destination; receive: source, -1 when nothing came
	int16_t datalength; // bytes in data, header included
	int16_t numnodes;
	int16_t ticdup;
	int16_t extratics; // tics repeated in every tic packet
	int16_t unused2[3];
	int16_t consoleplayer; // the default number of the debug file
	int16_t numslots;      // player slots carried in tic packets
	netpacket_t data;
};

extern doomcom_t *doomcom;
// The packet being built or just received: doomcom's data.
extern netpacket_t *netbuffer;

// The datagram driver -------------------------------------------------------
//
// A driver (the UDP socket driver, or a test's fake) fills these hooks; the
// internal defaults stand when none is installed. Every hook works on doomcom:
// - I_NetGet: receive one datagram into data, setting remotenode and
//   datalength; remotenode -1 when nothing is waiting.
// - I_NetSend: send datalength bytes of data to remotenode.
// - I_NetCanSend / I_NetCanGet: whether the driver can send / has something
//   to read now (null: always).
// - I_NetCloseSocket: close the driver's sockets.
// - I_NetFreeNodenum: forget the address of a node the transport closed.
// - I_NetMakeNodewPort: a node for host and port (port null: the default).
// - I_NetRequestHolePunch / I_NetRegisterHolePunch: NAT traversal requests.
// - I_NetOpenSocket: open the sockets (when a server starts or a client connects).
// - I_GetNodeAddress / I_GetNodeAddressInt / I_IsExternalAddress: addresses.
// packetheaderlength is the driver's own overhead per datagram (statistics).
extern void (*I_NetGet)();
extern void (*I_NetSend)();
extern bool (*I_NetCanSend)();
extern bool (*I_NetCanGet)();
extern void (*I_NetCloseSocket)();
extern void (*I_NetFreeNodenum)(int32_t node);
extern int32_t (*I_NetMakeNodewPort)(const char *address, const char *port);
extern void (*I_NetRequestHolePunch)(int32_t node);
extern void (*I_NetRegisterHolePunch)();
extern bool (*I_NetOpenSocket)();
extern const char *(*I_GetNodeAddress)(int32_t node);
extern uint32_t (*I_GetNodeAddressInt)(int32_t node);
extern bool (*I_IsExternalAddress)(const void *address);
extern int32_t packetheaderlength;
// Puts the internal driver back: nothing received, sending to another node fatal.
void D_ResetNetDriver();

// The start of a socket driver, and what the layer above does when the
// transport gives a connection up; filled once by the start-up wiring.
struct nettransporthooks_t
{
	// Starts a socket driver at program start: installs its hooks and answers
	// whether this machine hosts. Null while no socket driver is built in.
	bool (*init_tcp_network)();
	// A client out of acknowledgement slots: the connection is lost.
	void (*connection_lost)();
	// A node's entry was reset: file sends to it end.
	void (*node_closed)(int32_t node);
	// Asks the STUN server for this machine's public address; done gets the
	// IPv4 address when the answer comes. Null without a socket driver.
	void (*stun_bind)(void (*done)(uint32_t address));
};
extern nettransporthooks_t nettransporthooks;

// Sizes and rates -------------------------------------------------------------

extern int32_t hardware_MAXPACKETLENGTH;
extern int32_t software_MAXPACKETLENGTH;
extern int32_t net_bandwidth;
// Tics of silence after which a node is timed out, and the join sequence's wait.
extern uint32_t connectiontimeout;
extern uint32_t jointimeout;

// Statistics: bytes include packetheaderlength per packet.
struct netstats_t
{
	uint32_t getbytes, sendbytes;
	uint32_t sendackpacket, retransmit, getackpacket, duppacket;
	uint32_t ticruned, ticmiss;
	// Keep-alive passes while the main loop was held (NetKeepAlive).
	uint32_t keepalives;
	// The rates Net_GetNetStat renews.
	uint32_t sendbps, getbps;
	float lostpercent, duppercent, gamelostpercent;
};
extern netstats_t netstats;

// Per-node key material of the join handshake, scrubbed whenever a node closes.
extern uint8_t lastSentChallenge[MAXNETNODES][64];
extern uint8_t lastReceivedKey[MAXNETNODES][4][32];

// Sending and receiving ---------------------------------------------------------

// Sends netbuffer's type and length payload bytes to node; reliable packets
// are resent until acknowledged. ack is the number an unreliable resend
// carries (0 otherwise). False when the packet could not go.
bool HSendPacket(int32_t node, bool reliable, uint8_t ack, int32_t length);
// Puts the next received packet in netbuffer (remotenode and datalength set);
// false when none is waiting.
bool HGetPacket();
// The checksum of the datalength bytes of a packet.
uint32_t NetbufferChecksum(const netpacket_t *packet, int32_t datalength);
// a − b in the ring of acknowledgement numbers (250 is before 3).
int32_t cmpack(uint8_t a, uint8_t b);

// Resends what is not acknowledged, sends pending acknowledgements and times
// out silent nodes; once per network update.
void Net_AckTicker();
// Sends the node its pending out-of-order acknowledgements.
void Net_SendAcks(int32_t node);
// Reports once, through the loop-back path, that node went silent.
void Net_ConnectionTimeout(int32_t node);
// Closes node (| FORCECLOSE drops its unacknowledged packets).
void Net_CloseConnection(int32_t node);
// Forgets that netbuffer's packet from node arrived, so its resend is taken.
void Net_UnAcknowledgePacket(int32_t node);
// Drops every waiting packet of the type.
void Net_AbortPacketType(uint8_t packettype);
// Free acknowledgement slots; when not urgent only those beyond the reserve.
int32_t Net_GetFreeAcks(bool urgent);
// Waits up to seconds for every packet to be acknowledged.
void Net_WaitAllAckReceived(uint32_t seconds);
// Renews the rates of netstats every 70 tics; true when it did.
bool Net_GetNetStat();
// Whether node has an entry open (something reliable arrived from it).
bool Net_IsNodeOpen(int32_t node);
// Acknowledgement slots waiting on node.
int32_t Net_AckSlotsFor(int32_t node);

// Start and end --------------------------------------------------------------

// Allocates doomcom once and fills its start values.
void D_SetDoomcom();
// Starts the network layer from the command line; true when a network game starts.
bool D_CheckNetGame();
// Leaves the network game: waits briefly for acknowledgements, closes every
// node and puts the internal driver back.
void D_CloseConnection();
// The transport as at program start: no nodes, no slots, no statistics, no debug file.
void D_ResetNet();

// The network debug file ("-debugfile") is debugfile of core/m_misc.h, written through its DEBFILE.
// The debug file's lines for one packet, labelled (SENT, GET, ...).
void DebugPrintpacket(const char *header);
