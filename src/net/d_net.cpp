/*
 * Moves packets between this machine and its nodes, adding numbering, acknowledgement and
 * resending to a driver reached through function pointers. HSendPacket completes the header of the
 * packet in the shared netbuffer, keeps a copy of a reliable one in an ackpak slot and hands it to
 * the driver; packets to node 0 go through a loop-back ring instead. HGetPacket empties that ring
 * first, then checks what the driver fetched and returns only packets the game should see.
 * Net_AckTicker must run regularly: it resends, acknowledges and reports time-outs. D_SetDoomcom
 * must run before all of it.
 */
#include "net/d_net.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "console/console.h"
#include "console/cvar_table.h"
#include "console/m_argv.h"
#include "core/i_time.h"
#include "game/d_main.h"
#include "net/d_packet.h"
#include "state/g_state.h"
#include "net/d_clisrv.h"
#include "net/d_netxcmd.h"
#include "net/stun.h"
#include "sdl/i_system.h"

doomcom_t *doomcom = nullptr;
// Points into doomcom, and the same buffer serves sending and receiving: building a packet
// overwrites the one just read.
netpacket_t *netbuffer = nullptr;

int32_t hardware_MAXPACKETLENGTH = MAXPACKETLENGTH;
int32_t software_MAXPACKETLENGTH = MAXPACKETLENGTH;
int32_t net_bandwidth = 30000;
uint32_t connectiontimeout = 10 * TICRATE;
uint32_t jointimeout = 3 * TICRATE;
netstats_t netstats;
uint8_t lastSentChallenge[MAXNETNODES][64];
uint8_t lastReceivedKey[MAXNETNODES][4][32];
nettransporthooks_t nettransporthooks;

namespace
{
void Internal_Get()
{
	doomcom->remotenode = -1;
}

[[noreturn]] void Internal_Send()
{
	I_Error("Send without netgame\n");
}

void Internal_FreeNodenum(int32_t) {}
} // namespace

// Without a driver, fetching reports no packet, freeing a node does nothing and sending is fatal.
// These three can be called unchecked; of the null ones, I_NetCanSend and I_NetCloseSocket are
// tested before use here.
void (*I_NetGet)() = Internal_Get;
void (*I_NetSend)() = Internal_Send;
bool (*I_NetCanSend)() = nullptr;
bool (*I_NetCanGet)() = nullptr;
void (*I_NetCloseSocket)() = nullptr;
void (*I_NetFreeNodenum)(int32_t node) = Internal_FreeNodenum;
int32_t (*I_NetMakeNodewPort)(const char *address, const char *port) = nullptr;
void (*I_NetRequestHolePunch)(int32_t node) = nullptr;
void (*I_NetRegisterHolePunch)() = nullptr;
bool (*I_NetOpenSocket)() = nullptr;
const char *(*I_GetNodeAddress)(int32_t node) = nullptr;
uint32_t (*I_GetNodeAddressInt)(int32_t node) = nullptr;
bool (*I_IsExternalAddress)(const void *address) = nullptr;
int32_t packetheaderlength = 0;

void D_ResetNetDriver()
{
	I_NetGet = Internal_Get;
	I_NetSend = Internal_Send;
	I_NetCanSend = nullptr;
	I_NetCanGet = nullptr;
	I_NetCloseSocket = nullptr;
	I_NetFreeNodenum = Internal_FreeNodenum;
	I_NetMakeNodewPort = nullptr;
	I_NetRequestHolePunch = nullptr;
	I_NetRegisterHolePunch = nullptr;
	I_NetOpenSocket = nullptr;
	I_GetNodeAddress = nullptr;
	I_GetNodeAddressInt = nullptr;
	I_IsExternalAddress = nullptr;
	packetheaderlength = 0;
}

namespace
{
// Set while a connection waits for its last reliable packets; freeing a slot of such a node tries
// the close again.
constexpr uint8_t NF_CLOSE = 1;
constexpr uint8_t NF_TIMEOUT = 2;

struct ackpak_t
{
	uint8_t acknum; // 0: free
	// The number the node would have used next when this packet was last sent, so an acknowledged
	// number from here on went out after it. ApplyAckList reads that as a sign that the packet was
	// overtaken.
	uint8_t nextacknum;
	uint8_t destinationnode;
	uint32_t senttime; // 0: goes at the next resend pass
	uint16_t length;
	uint16_t resentnum;
	uint8_t pak[MAXPACKETLENGTH];
};

struct node_t
{
	uint8_t firstacktosend; // 0: nothing received in order yet
	// Ring of numbers that arrived ahead of a gap, from tail up to head; equal ends mean empty, so
	// it holds one fewer than its size. Entries outside that span, or already used up within it,
	// are 0: Net_SendAcks sends the whole array and the other side skips zeros.
	uint8_t acktosend_head, acktosend_tail;
	uint8_t acktosend[MAXACKTOSEND];
	uint32_t lasttimeacktosend_sent;
	uint32_t lasttimepacketreceived;
	uint8_t remotefirstack;
	uint8_t nextacknum;
	uint8_t flags;
	bool heard; // a packet of this connection was taken
};

ackpak_t ackpak[MAXACKPACKETS];
node_t nodes[MAXNETNODES];
uint8_t reboundstore[MAXREBOUND][REBOUNDPACKETLENGTH];
int16_t reboundsize[MAXREBOUND];
int32_t rebound_head, rebound_tail;
// The statistics' last renewal and the bytes sent then.
uint32_t statstarttic;
uint32_t statsendbytes;

uint32_t Now()
{
	return I_GetTime();
}

// 0 means no number, so counting skips it: 254, 255, 1. PreviousAck mirrors this.
uint8_t NextAck(uint8_t a)
{
	return a == 255 ? 1 : static_cast<uint8_t>(a + 1);
}

uint8_t PreviousAck(uint8_t a)
{
	return a == 1 ? 255 : static_cast<uint8_t>(a - 1);
}

void ClearNode(int32_t node)
{
	nodes[node] = node_t{};
	nodes[node].nextacknum = 1;
}

// Fresh random bytes; a failed draw is told, as the old bytes stay.
void DrawSecret(void *secret, std::size_t length)
{
	if (!csprng(secret, length))
		CONS_Alert(ALERT_ERROR, "No random bytes for the connection challenges\n");
}

void ResetNode(int32_t node)
{
	ClearNode(node);
	DrawSecret(lastSentChallenge[node], sizeof lastSentChallenge[node]);
	DrawSecret(lastReceivedKey[node], sizeof lastReceivedKey[node]);
}

// Every node at once: the random challenges and keys in one draw each, not
// two system calls a node.
void ResetAllNodes()
{
	for (int32_t node = 0; node < MAXNETNODES; node++)
		ClearNode(node);
	DrawSecret(lastSentChallenge, sizeof lastSentChallenge);
	DrawSecret(lastReceivedKey, sizeof lastReceivedKey);
}

void FreeSlot(ackpak_t &slot)
{
	slot.acknum = 0;
}

bool IsLowPriority(const uint8_t *packet)
{
	return reinterpret_cast<const netpacket_t *>(packet)->packettype >= PT_CANFAIL;
}

int32_t DoomcomNode()
{
	return doomcom->remotenode;
}

// The node holding the most acknowledgement slots, -1 for none.
int32_t GreediestNode()
{
	int32_t held[MAXNETNODES] = {};
	for (const ackpak_t &slot : ackpak)
		if (slot.acknum && slot.destinationnode < MAXNETNODES)
			held[slot.destinationnode]++;
	const int32_t *most = std::max_element(std::begin(held), std::end(held));
	return *most ? static_cast<int32_t>(most - held) : -1;
}

// The first free slot; packets that may fail leave the first reserved free ones.
ackpak_t *FindFreeSlot(bool lowpriority)
{
	int32_t skip = lowpriority ? ACKRESERVEDSLOTS : 0;
	for (ackpak_t &slot : ackpak)
	{
		if (slot.acknum)
			continue;
		// Only free slots count toward the reserve: with a reserve of 2, a low-priority packet
		// passes over the first two free slots and takes the third, or fails when there is none.
		if (skip-- > 0)
			continue;
		return &slot;
	}
	return nullptr;
}

// Out of slots for a packet that must go: a server gives up the node that
// holds the most, a client its connection.
ackpak_t *RecoverSlot(int32_t sendingto)
{
	if (!server)
	{
		CONS_Alert(ALERT_ERROR, "Connection lost\n");
		if (nettransporthooks.connection_lost)
			nettransporthooks.connection_lost();
		return nullptr;
	}
	const int32_t greedy = GreediestNode();
	// Node 0 is this machine, and -1 means no slot is held. The node being sent to is spared,
	// because closing it would reset the numbering GetFreeAcknum is about to use.
	if (greedy <= 0 || greedy == sendingto)
		return nullptr;
	DEBFILE("out of ack slots: closing node %d\n", greedy);
	Net_CloseConnection(greedy | FORCECLOSE);
	return FindFreeSlot(false);
}

bool GetFreeAcknum(uint8_t *ack, bool lowtimer)
{
	const int32_t node = DoomcomNode();
	node_t &n = nodes[node];
	// Limits how far numbers run ahead of the last confirmed one. After 10 is confirmed, 11 up to
	// 10 + MAXACKTOSEND may go out: if 11 is lost, the rest are just as many as the receiver's
	// ring can hold.
	if (cmpack(static_cast<uint8_t>((n.remotefirstack + MAXACKTOSEND) % 256), n.nextacknum) < 0)
	{
		DEBFILE("too fast %d %d\n", n.remotefirstack, n.nextacknum);
		return false;
	}
	const bool lowpriority = IsLowPriority(reinterpret_cast<const uint8_t *>(netbuffer));
	ackpak_t *slot = FindFreeSlot(lowpriority);
	if (!slot && !lowpriority)
		slot = RecoverSlot(node);
	if (!slot)
		return false;
	slot->acknum = n.nextacknum;
	slot->nextacknum = n.nextacknum;
	n.nextacknum = NextAck(n.nextacknum);
	slot->destinationnode = static_cast<uint8_t>(node);
	slot->length = static_cast<uint16_t>(doomcom->datalength);
	slot->senttime = lowtimer ? 0 : Now();
	slot->resentnum = lowtimer ? 1 : 0;
	std::memcpy(slot->pak, netbuffer, static_cast<std::size_t>(doomcom->datalength));
	*ack = slot->acknum;
	netstats.sendackpacket++;
	return true;
}

void RemoveAck(ackpak_t &slot, int32_t node)
{
	DEBFILE("Remove ack %d\n", slot.acknum);
	// The slot is freed before the close is tried, as an unforced Net_CloseConnection finishes
	// only when the node holds none.
	FreeSlot(slot);
	if (nodes[node].flags & NF_CLOSE)
		Net_CloseConnection(node);
}

// The returned in-order number frees every slot it covers.
void ApplyAckReturn(int32_t node, uint8_t ackreturn)
{
	// A return of 7 says everything up to 7 has arrived, so slots 5, 6 and 7 are freed together. A
	// return no newer than the last one is ignored, which covers packets that arrive late or out
	// of order.
	node_t &n = nodes[node];
	if (!ackreturn || cmpack(n.remotefirstack, ackreturn) >= 0)
		return;
	n.remotefirstack = ackreturn;
	for (ackpak_t &slot : ackpak)
		if (slot.acknum && slot.destinationnode == node && cmpack(slot.acknum, ackreturn) <= 0)
			RemoveAck(slot, node);
}

bool InPendingRing(const node_t &n, uint8_t ack)
{
	for (int32_t i = n.acktosend_tail; i != n.acktosend_head; i = (i + 1) % MAXACKTOSEND)
		if (n.acktosend[i] == ack)
			return true;
	return false;
}

// Pending numbers that now follow in order are taken out of the ring.
void ConsumePendingRing(node_t &n)
{
	// One pass may not be enough, since the ring is in order of arrival. With 5 just received and
	// 7, 6 in the ring, the first pass skips 7 and uses 6, and the second uses 7; the mark ends at
	// 7.
	for (bool changed = true; changed;)
	{
		changed = false;
		uint8_t next = NextAck(n.firstacktosend);
		for (int32_t i = n.acktosend_tail; i != n.acktosend_head; i = (i + 1) % MAXACKTOSEND)
		{
			const uint8_t e = n.acktosend[i];
			if (!e || cmpack(e, next) > 0)
				continue;
			if (e == next)
			{
				n.firstacktosend = next;
				next = NextAck(next);
			}
			n.acktosend[i] = 0;
			changed = true;
		}
		while (n.acktosend_tail != n.acktosend_head && !n.acktosend[n.acktosend_tail])
			n.acktosend_tail = static_cast<uint8_t>((n.acktosend_tail + 1) % MAXACKTOSEND);
		while (
			n.acktosend_tail != n.acktosend_head && !n.acktosend[(n.acktosend_head + MAXACKTOSEND - 1) % MAXACKTOSEND])
			n.acktosend_head = static_cast<uint8_t>((n.acktosend_head + MAXACKTOSEND - 1) % MAXACKTOSEND);
	}
}

// The reliable number of a received packet; false when it is a duplicate or
// cannot be held yet (the sender resends it).
bool ProcessAck(int32_t node, uint8_t ack)
{
	node_t &n = nodes[node];
	netstats.getackpacket++;
	if (cmpack(ack, n.firstacktosend) <= 0)
	{
		DEBFILE("Discard(1) ack %d (duplicated)\n", ack);
		netstats.duppacket++;
		return false;
	}
	if (InPendingRing(n, ack))
	{
		DEBFILE("Discard(2) ack %d (duplicated)\n", ack);
		netstats.duppacket++;
		return false;
	}
	if (ack != NextAck(n.firstacktosend))
	{
		DEBFILE("out of order packet (%d expected)\n", NextAck(n.firstacktosend));
		const int32_t newhead = (n.acktosend_head + 1) % MAXACKTOSEND;
		if (newhead == n.acktosend_tail)
		{
			DEBFILE("no more freeackret\n");
			return false;
		}
		n.acktosend[n.acktosend_head] = ack;
		n.acktosend_head = static_cast<uint8_t>(newhead);
		return true;
	}
	n.firstacktosend = ack;
	ConsumePendingRing(n);
	return true;
}

bool ProcessPacketAcks(int32_t node)
{
	const uint8_t ack = netbuffer->ack;
	// The returned number is used even if the packet turns out to be a duplicate, so the slots it
	// covers are freed. An ack of 0 marks an unreliable packet, which is accepted without a check
	// for duplicates.
	ApplyAckReturn(node, netbuffer->ackreturn);
	return !ack || ProcessAck(node, ack);
}

// An ack-only packet: listed numbers free their slots; earlier packets that
// a later one overtook go again one tic sooner.
void ApplyAckList(int32_t node)
{
	for (int32_t i = 0; i < MAXACKTOSEND; i++)
	{
		const uint8_t b = netbuffer->payload[i];
		if (!b)
			continue;
		for (ackpak_t &slot : ackpak)
		{
			if (!slot.acknum || slot.destinationnode != node)
				continue;
			// A packet sent before number b and still unconfirmed may be lost; taking one tic off
			// its send time brings its resend nearer. Time 0 is left alone, as the unsigned value
			// would wrap round to a far future.
			if (slot.acknum == b)
				RemoveAck(slot, node);
			else if (cmpack(slot.nextacknum, b) <= 0 && slot.senttime > 0)
				slot.senttime--;
		}
	}
}

void SendRaw(int32_t node)
{
	// Computed last, because it covers the other header fields as well as the payload; a later
	// change to any of them would make the receiver drop the packet.
	const uint32_t sum = NetbufferChecksum(netbuffer, doomcom->datalength);
	for (int32_t i = 0; i < 4; i++)
		netbuffer->checksum[i] = static_cast<uint8_t>(sum >> (8 * i));
	netstats.sendbytes += static_cast<uint32_t>(doomcom->datalength + packetheaderlength);
	DebugPrintpacket("SENT");
	doomcom->remotenode = static_cast<int16_t>(node);
	I_NetSend();
}

bool SendLocal()
{
	if ((rebound_head + 1) % MAXREBOUND == rebound_tail)
		return false;
	const int32_t length = std::min<int32_t>(doomcom->datalength, REBOUNDPACKETLENGTH);
	netbuffer->ack = netbuffer->ackreturn = 0;
	std::memcpy(reboundstore[rebound_head], netbuffer, static_cast<std::size_t>(length));
	reboundsize[rebound_head] = static_cast<int16_t>(length);
	rebound_head = (rebound_head + 1) % MAXREBOUND;
	doomcom->remotenode = 0;
	DebugPrintpacket("SENDLOCAL");
	return true;
}

bool GetLocal()
{
	if (rebound_head == rebound_tail)
		return false;
	std::memcpy(netbuffer, reboundstore[rebound_tail], static_cast<std::size_t>(reboundsize[rebound_tail]));
	doomcom->datalength = reboundsize[rebound_tail];
	// A time-out report is queued on this machine but must look as if it came from the node that
	// fell silent, whose number is its first payload byte.
	doomcom->remotenode = netbuffer->packettype == PT_NODETIMEOUT ? netbuffer->payload[0] : 0;
	rebound_tail = (rebound_tail + 1) % MAXREBOUND;
	DebugPrintpacket("GETLOCAL");
	return true;
}
} // namespace

// Skips the four checksum bytes and weights each following byte by its position, so swapped bytes
// change the sum: 2, 3 add 1*2 + 2*3 = 8, while 3, 2 add 7.
uint32_t NetbufferChecksum(const netpacket_t *packet, int32_t datalength)
{
	uint32_t c = 0x1234567;
	const uint8_t *bytes = reinterpret_cast<const uint8_t *>(packet) + 4;
	for (int32_t i = 0; i < datalength - 4; i++)
		c += static_cast<uint32_t>(i + 1) * bytes[i];
	return c;
}

// Compares numbers that wrap round after 255; only the sign counts. For 3 against 250 the
// difference is -247, beyond half the range, so it is turned to 247 and 3 counts as the later.
int32_t cmpack(uint8_t a, uint8_t b)
{
	const int32_t d = a - b;
	return d >= 127 || d < -128 ? -d : d;
}

// The caller has put type and payload into netbuffer; length counts the payload alone. ack is used
// only by unreliable sends, where a resend passes the number its slot already holds.
bool HSendPacket(int32_t node, bool reliable, uint8_t ack, int32_t length)
{
	doomcom->datalength = static_cast<int16_t>(length + PACKETHEADERLENGTH);
	if (node == 0)
		return SendLocal();
	if (!netgame)
		I_Error("Tried to transmit to another node");
	doomcom->remotenode = static_cast<int16_t>(node);
	if (length < 0 || doomcom->datalength > MAXPACKETLENGTH || node < 0)
	{
		DEBFILE("HSendPacket: nothing to send\n");
		DebugPrintpacket("TRISEND");
		return false;
	}
	if (node < MAXNETNODES)
	{
		nodes[node].lasttimeacktosend_sent = Now();
		netbuffer->ackreturn = nodes[node].firstacktosend;
	}
	else
		netbuffer->ackreturn = 0;
	if (reliable)
	{
		if (node >= MAXNETNODES)
			return false;
		// When the driver cannot take more, a packet that must arrive is still stored for the next
		// resend pass, if a slot can be had. So false does not always mean that the packet is
		// lost, and a caller that repeats it may deliver it twice.
		if (I_NetCanSend && !I_NetCanSend())
		{
			if (netbuffer->packettype < PT_CANFAIL)
				GetFreeAcknum(&netbuffer->ack, true);
			DEBFILE("HSendPacket: Out of bandwidth\n");
			return false;
		}
		if (!GetFreeAcknum(&netbuffer->ack, false))
			return false;
	}
	else
		netbuffer->ack = ack;
	SendRaw(node);
	return true;
}

bool HGetPacket()
{
	if (GetLocal())
		return true;
	if (!netgame)
		return false;
	for (;;)
	{
		I_NetGet();
		const int32_t node = doomcom->remotenode;
		if (node == -1)
			return false;
		netstats.getbytes += static_cast<uint32_t>(doomcom->datalength + packetheaderlength);
		if (node < 0 || node >= MAXNETNODES)
		{
			DEBFILE("Received packet from node %d!\n", node);
			continue;
		}
		nodes[node].lasttimepacketreceived = Now();
		const int32_t length = doomcom->datalength;
		if (length < PACKETHEADERLENGTH || length > MAXPACKETLENGTH)
		{
			DEBFILE("Bad packet length %d\n", length);
			continue;
		}
		const uint32_t sum = static_cast<uint32_t>(netbuffer->checksum[0]) | netbuffer->checksum[1] << 8 |
			netbuffer->checksum[2] << 16 | static_cast<uint32_t>(netbuffer->checksum[3]) << 24;
		if (sum != NetbufferChecksum(netbuffer, length))
		{
			DEBFILE("Bad packet checksum\n");
			continue;
		}
		DebugPrintpacket("GET");
		// A packet shorter than its type's fixed part is dropped whole.
		if (static_cast<std::size_t>(length - PACKETHEADERLENGTH) < PacketMinimumLength(netbuffer->packettype))
		{
			DEBFILE("Short packet of type %d dropped\n", netbuffer->packettype);
			continue;
		}
		// Acknowledgements alone open no connection: on a server, from a node it
		// neither heard nor sent to, they are the last packets of a client it
		// closed (a kicked one's), which would hold a node nobody plays on.
		if (server && node != 0 && !nodes[node].heard && netbuffer->packettype == PT_NOTHING &&
			Net_AckSlotsFor(node) == 0)
		{
			DEBFILE("Acknowledgements from a closed connection: node %d forgotten\n", node);
			Net_CloseConnection(node | FORCECLOSE);
			continue;
		}
		if (!ProcessPacketAcks(node))
			continue;
		// A player's tics from a node not in the game are a closed client's last ones, sent before it heard why:
		// they reach the game, which drops them, but leave the connection to be forgotten once they stop.
		if (!server || nodeingame[node] || !IsClientCmdType(netbuffer->packettype))
			nodes[node].heard = true;
		if (netbuffer->packettype == PT_NOTHING)
		{
			ApplyAckList(node);
			continue;
		}
		return true;
	}
}

// The packet being read stays as it was: acknowledgements may go out while it is processed.
void Net_SendAcks(int32_t node)
{
	// netbuffer points into *doomcom, so copying the structure keeps the packet as well as its
	// length and node.
	const doomcom_t kept = *doomcom;
	netbuffer->packettype = PT_NOTHING;
	std::memcpy(netbuffer->payload, nodes[node].acktosend, MAXACKTOSEND);
	HSendPacket(node, false, 0, MAXACKTOSEND);
	*doomcom = kept;
}

void Net_AckTicker()
{
	const uint32_t now = Now();
	for (ackpak_t &slot : ackpak)
	{
		// With a delay of 10 tics, a packet sent at tic 100 is sent again at tic 111, or sooner if
		// ApplyAckList has moved its time back.
		if (!slot.acknum || slot.senttime + NETRESENDDELAY >= now)
			continue;
		const int32_t node = slot.destinationnode;
		// Only a closing node is given up after too many resends; an open one goes on being resent
		// to, and the time-out below reports its silence.
		if (slot.resentnum > NETMAXRESENDS && (nodes[node].flags & NF_CLOSE))
		{
			DEBFILE("ack %d sent 20 times so connection is supposed lost: node %d\n", slot.acknum, node);
			FreeSlot(slot);
			Net_CloseConnection(node | FORCECLOSE);
			continue;
		}
		DEBFILE("Resend ack %d, %u<%d at %u\n", slot.acknum, slot.senttime, NETRESENDDELAY, now);
		std::memcpy(netbuffer, slot.pak, slot.length);
		slot.senttime = now;
		slot.resentnum++;
		// Renewed at each resend, so only numbers handed out from now on can show that this copy
		// was overtaken too.
		slot.nextacknum = nodes[node].nextacknum;
		netstats.retransmit++;
		HSendPacket(node, false, slot.acknum, slot.length - PACKETHEADERLENGTH);
	}
	// Outside a network game no node but this machine's is ever open.
	for (int32_t node = 1; netgame && node < MAXNETNODES; node++)
	{
		node_t &n = nodes[node];
		// A server's node whose packets were all refused (the resends of a client
		// it closed) is forgotten once they stop.
		if (server && !n.heard && n.lasttimepacketreceived && n.lasttimepacketreceived + connectiontimeout < now &&
			Net_AckSlotsFor(node) == 0)
		{
			Net_CloseConnection(node | FORCECLOSE);
			continue;
		}
		if (!n.firstacktosend)
			continue;
		if (n.lasttimeacktosend_sent + ACKTOSENDTIMEOUT < now)
			Net_SendAcks(node);
		if (!(n.flags & NF_CLOSE) && n.lasttimepacketreceived + connectiontimeout < now)
			Net_ConnectionTimeout(node);
	}
}

// Closes nothing itself: it queues a report that HGetPacket later returns like any packet, and
// leaves the close to whoever reads it. NF_TIMEOUT keeps a second report from following until the
// node is reset.
void Net_ConnectionTimeout(int32_t node)
{
	if (node <= 0 || node >= MAXNETNODES || (nodes[node].flags & NF_TIMEOUT))
		return;
	nodes[node].flags |= NF_TIMEOUT;
	nodes[node].lasttimepacketreceived = Now();
	// The report meets a full loop-back ring: it is dropped, and the node is
	// reported again after another full time-out.
	if ((rebound_head + 1) % MAXREBOUND == rebound_tail)
	{
		DEBFILE("time-out report of node %d dropped: loop-back full\n", node);
		nodes[node].flags &= static_cast<uint8_t>(~NF_TIMEOUT);
		return;
	}
	netpacket_t report{};
	report.packettype = PT_NODETIMEOUT;
	report.payload[0] = static_cast<uint8_t>(node);
	std::memcpy(reboundstore[rebound_head], &report, PACKETHEADERLENGTH + 1);
	reboundsize[rebound_head] = PACKETHEADERLENGTH + 1;
	rebound_head = (rebound_head + 1) % MAXREBOUND;
}

void Net_CloseConnection(int32_t node)
{
	const bool forced = (node & FORCECLOSE) != 0;
	// FORCECLOSE is a bit added to the node number. -1 has every bit set, so it is kept from the
	// masking, which would turn it into another number and hide it from the test below.
	if (node != -1)
		node &= ~FORCECLOSE;
	if (node == -1)
	{
		DEBFILE("Net_CloseConnection: node -1 detected!\n");
		return;
	}
	if (node == 0)
		return;
	if (node < 0 || node >= MAXNETNODES)
	{
		DEBFILE("Net_CloseConnection: invalid node %d detected!\n", node);
		return;
	}
	nodes[node].flags |= NF_CLOSE;
	nodes[node].lasttimeacktosend_sent = Now();
	if (nodes[node].firstacktosend)
	{
		// Sent twice because nothing resends these packets, and one of the two may get lost.
		Net_SendAcks(node);
		Net_SendAcks(node);
	}
	for (ackpak_t &slot : ackpak)
	{
		if (!slot.acknum || slot.destinationnode != node)
			continue;
		// While a slot is still held, an unforced close stops here; RemoveAck calls again as each
		// slot is freed, and the call that finds none finishes the work.
		if (!forced)
			return;
		FreeSlot(slot);
	}
	ResetNode(node);
	if (nettransporthooks.node_closed)
		nettransporthooks.node_closed(node);
	I_NetFreeNodenum(node);
}

// Takes back the number of the packet still in netbuffer, so that the other side sends it again.
// It must run before another packet is read or an acknowledgement goes out.
void Net_UnAcknowledgePacket(int32_t node)
{
	if (node <= 0 || node >= MAXNETNODES)
		return;
	node_t &n = nodes[node];
	const uint8_t a = netbuffer->ack;
	if (!a)
		return;
	const int32_t last = (n.acktosend_head + MAXACKTOSEND - 1) % MAXACKTOSEND;
	if (n.acktosend_head != n.acktosend_tail && n.acktosend[last] == a)
	{
		n.acktosend[last] = 0;
		n.acktosend_head = static_cast<uint8_t>(last);
		return;
	}
	if (n.firstacktosend == a)
	{
		n.firstacktosend = PreviousAck(a);
		return;
	}
	// Numbers between a and the in-order mark go back into the ring, so that
	// only a itself counts as missing.
	for (int32_t guard = 0; n.firstacktosend != a && n.firstacktosend && guard < 255; guard++)
	{
		// With the mark at 7 and a at 5, 7 and then 6 go in front of the tail, the loop stops at 5
		// and the last step sets the mark to 4. A full ring ends the loop early.
		const int32_t tail = (n.acktosend_tail + MAXACKTOSEND - 1) % MAXACKTOSEND;
		if (tail == n.acktosend_head)
			break;
		n.acktosend_tail = static_cast<uint8_t>(tail);
		n.acktosend[tail] = n.firstacktosend;
		n.firstacktosend = PreviousAck(n.firstacktosend);
	}
	if (n.firstacktosend == a)
		n.firstacktosend = PreviousAck(a);
}

void Net_AbortPacketType(uint8_t packettype)
{
	for (ackpak_t &slot : ackpak)
		if (slot.acknum && reinterpret_cast<const netpacket_t *>(slot.pak)->packettype == packettype)
			FreeSlot(slot);
}

int32_t Net_GetFreeAcks(bool urgent)
{
	int32_t free = 0;
	for (const ackpak_t &slot : ackpak)
		if (!slot.acknum)
			free++;
	// Leaves out the reserve FindFreeSlot keeps back, so the count matches what a packet that may
	// fail can get: with 3 free and a reserve of 5, none.
	return urgent ? free : std::max(free - ACKRESERVEDSLOTS, 0);
}

int32_t Net_AckSlotsFor(int32_t node)
{
	int32_t held = 0;
	for (const ackpak_t &slot : ackpak)
		if (slot.acknum && slot.destinationnode == node)
			held++;
	return held;
}

bool Net_IsNodeOpen(int32_t node)
{
	return node >= 0 && node < MAXNETNODES && nodes[node].firstacktosend != 0;
}

// Packets arriving meanwhile are read and thrown away, so this suits only a session that is
// ending. It returns early once every slot is free.
void Net_WaitAllAckReceived(uint32_t seconds)
{
	const uint32_t until = Now() + seconds * TICRATE;
	while (HGetPacket())
		;
	while (Now() < until)
	{
		if (Net_GetFreeAcks(true) == MAXACKPACKETS)
			return;
		const uint32_t tic = Now();
		while (Now() == tic)
		{
			I_Sleep(1);
			I_UpdateTime();
		}
		while (HGetPacket())
			;
		Net_AckTicker();
	}
}

bool Net_GetNetStat()
{
	const uint32_t now = Now();
	if (now < statstarttic + 2 * TICRATE)
		return false;
	const uint32_t t = now - statstarttic;
	netstats_t &s = netstats;
	// sendbytes is a running total, hence the difference, while getbytes starts from 0 each
	// period. 7000 bytes in 70 tics at 35 tics a second give 3500. The product is taken in 64 bits
	// so that it cannot overflow.
	s.sendbps = static_cast<uint32_t>(static_cast<uint64_t>(s.sendbytes - statsendbytes) * TICRATE / t);
	s.getbps = static_cast<uint32_t>(static_cast<uint64_t>(s.getbytes) * TICRATE / t);
	auto percent = [](uint32_t part, uint32_t whole) { return whole ? 100.0f * part / whole : 0.0f; };
	s.lostpercent = percent(s.retransmit, s.sendackpacket);
	s.duppercent = percent(s.duppacket, s.getackpacket);
	s.gamelostpercent = percent(s.ticmiss, s.ticruned);
	s.getbytes = s.retransmit = s.duppacket = s.getackpacket = s.sendackpacket = s.ticruned = s.ticmiss = 0;
	statsendbytes = s.sendbytes;
	statstarttic = now;
	return true;
}

void D_SetDoomcom()
{
	if (doomcom)
		return;
	doomcom = static_cast<doomcom_t *>(std::calloc(1, sizeof(doomcom_t)));
	if (!doomcom)
		I_Error("Out of memory!\n");
	doomcom->id = DOOMCOM_ID;
	doomcom->numnodes = 1;
	doomcom->numslots = 1;
	doomcom->ticdup = 1;
	netbuffer = &doomcom->data;
}

namespace
{
void ResetTransportState()
{
	for (ackpak_t &slot : ackpak)
		FreeSlot(slot);
	ResetAllNodes();
	rebound_head = rebound_tail = 0;
	netstats = netstats_t{};
	statsendbytes = 0;
	statstarttic = Now();
}

// The value after a command-line option, or null.
const char *OptionValue(const char *option)
{
	const int32_t at = M_CheckParm(option);
	return at && M_IsNextParm() ? M_GetNextParm() : nullptr;
}

void OpenDebugFile()
{
	const int32_t at = M_CheckParm("-debugfile");
	if (!at)
		return;
	int32_t number = doomcom->consoleplayer;
	if (M_IsNextParm())
		number = std::atoi(M_GetNextParm());
	char filename[sizeof yrvohome + 32] = "";
	// A file that cannot be opened leads to the next number, up to 16: starting at 14,
	// debug14.txt, debug15.txt and debug16.txt are tried.
	while (!debugfile && number <= 16)
	{
		std::snprintf(filename, sizeof filename, "%s/debug%d.txt", yrvohome, number);
		debugfile = std::fopen(filename, "w");
		number++;
	}
	if (debugfile)
		CONS_Printf("debug output to: %s\n", filename);
	else
		CONS_Alert(ALERT_WARNING, "cannot debug output to file %s!\n", filename);
}

void ReadSizeOptions()
{
	if (M_CheckParm("-extratic"))
	{
		doomcom->extratics = static_cast<int16_t>(M_IsNextParm() ? std::atoi(M_GetNextParm()) : 1);
		CONS_Printf("Set extratics to %d\n", doomcom->extratics);
	}
	if (M_CheckParm("-bandwidth"))
	{
		const char *value = OptionValue("-bandwidth");
		if (!value)
			I_Error("usage: -bandwidth <byte_per_sec>");
		net_bandwidth = std::max(std::atoi(value), 1000);
		if (net_bandwidth > 100000)
			hardware_MAXPACKETLENGTH = MAXPACKETLENGTH;
		CONS_Printf("Network bandwidth set to %d\n", net_bandwidth);
	}
	// Copied after -bandwidth, which may have raised the hardware limit, and before -packetsize,
	// which can only lower it: a value is held between 75 and that limit, so 50 becomes 75.
	software_MAXPACKETLENGTH = hardware_MAXPACKETLENGTH;
	if (M_CheckParm("-packetsize"))
	{
		const char *value = OptionValue("-packetsize");
		if (!value)
			I_Error("usage: -packetsize <bytes_per_packet>");
		software_MAXPACKETLENGTH = std::clamp(std::atoi(value), 75, hardware_MAXPACKETLENGTH);
	}
}
} // namespace

void D_ResetNet()
{
	D_SetDoomcom();
	ResetTransportState();
	D_ResetNetDriver();
	*doomcom = doomcom_t{};
	// The wipe above also cleared the fields D_SetDoomcom fills in, and that function leaves an
	// existing doomcom alone, so they are set again here; without the id D_CheckNetGame would stop
	// with an error.
	doomcom->id = DOOMCOM_ID;
	doomcom->numnodes = 1;
	doomcom->numslots = 1;
	doomcom->ticdup = 1;
	hardware_MAXPACKETLENGTH = software_MAXPACKETLENGTH = MAXPACKETLENGTH;
	net_bandwidth = 30000;
	connectiontimeout = 10 * TICRATE;
	// The join time-out follows its setting once the settings are there.
	jointimeout = cv_jointimeout.value > 0 ? static_cast<uint32_t>(cv_jointimeout.value) : 3 * TICRATE;
	netbuffer = &doomcom->data;
	M_ResetDebugFile();
}

bool D_CheckNetGame()
{
	D_SetDoomcom();
	ResetTransportState();
	D_ResetNetDriver();
	hardware_MAXPACKETLENGTH = MAXPACKETLENGTH;
	net_bandwidth = 30000;
	multiplayer = false;

	// Programs built without the socket driver (tools) play alone.
	netgame = nettransporthooks.init_tcp_network && nettransporthooks.init_tcp_network();
	server = true;
	doomcom->ticdup = 1;
	ReadSizeOptions();
	if (netgame)
		multiplayer = true;
	if (doomcom->id != DOOMCOM_ID)
		I_Error("Doomcom buffer invalid!");
	if (doomcom->numnodes >= MAXNETNODES + 1)
		I_Error("Too many nodes (%d), max:%d", doomcom->numnodes, MAXNETNODES);
	netbuffer = &doomcom->data;
	OpenDebugFile();
	D_ClientServerInit();
	return false;
}

void D_CloseConnection()
{
	if (netgame)
	{
		// The forced closes below throw away unconfirmed packets, so they first get up to five
		// seconds to be acknowledged.
		Net_WaitAllAckReceived(5);
		for (int32_t node = 0; node < MAXNETNODES; node++)
			Net_CloseConnection(node | FORCECLOSE);
		for (ackpak_t &slot : ackpak)
			FreeSlot(slot);
		ResetAllNodes();
		if (I_NetCloseSocket)
			I_NetCloseSocket();
		// The socket driver stays installed, only its sockets close: a later
		// "connect" opens them again.
		const auto open = I_NetOpenSocket;
		const auto address = I_GetNodeAddress;
		const auto addressint = I_GetNodeAddressInt;
		const auto external = I_IsExternalAddress;
		D_ResetNetDriver();
		I_NetOpenSocket = open;
		I_GetNodeAddress = address;
		I_GetNodeAddressInt = addressint;
		I_IsExternalAddress = external;
		netgame = false;
		addedtogame = false;
	}
	D_ResetTiccmds();
}

// Debug file ------------------------------------------------------------------

namespace
{
// 16 bytes a line: offset, hex bytes (an extra blank after every fourth), then the printable characters.
void DumpBytes(const uint8_t *bytes, std::size_t length)
{
	for (std::size_t line = 0; line < length; line += 16)
	{
		std::fprintf(debugfile, "%10zu:  ", line);
		for (std::size_t i = line; i < line + 16; i++)
		{
			if (i < length)
				std::fprintf(debugfile, "%02x ", bytes[i]);
			else
				std::fputs("   ", debugfile);
			if ((i - line) % 4 == 3)
				std::fputc(' ', debugfile);
		}
		for (std::size_t i = line; i < line + 16 && i < length; i++)
			std::fputc(bytes[i] >= 32 && bytes[i] < 127 ? bytes[i] : '.', debugfile);
		std::fputc('\n', debugfile);
	}
}

void PrintPayload(uint8_t type, const uint8_t *payload, std::size_t length)
{
	ByteReader in(payload, length);
	if (IsClientCmdType(type))
	{
		// Read in a statement of its own, because C++ does not fix the order in which function
		// arguments are evaluated, and tic has to come first.
		const uint8_t tic = in.u8();
		std::fprintf(debugfile, "    tic %4u resendfrom %u\n", tic, in.u8());
		return;
	}
	switch (type)
	{
	case PT_SERVERTICS:
	{
		// What follows the 3 header bytes and the tics is counted as text commands; the min keeps
		// a short packet from wrapping the unsigned difference, giving 0 instead.
		const ServerTicsReader tics(payload, length);
		const servertics_header_t &h = tics.header();
		std::fprintf(debugfile, "    firsttic %u ply %d tics %d ntxtcmd %zu\n", h.firsttic, h.numslots, h.numtics,
			length - std::min<std::size_t>(length, 3 + std::size_t{h.numtics} * h.numslots * TICCMD_WIRE_SIZE));
		return;
	}
	case PT_BASICKEEPALIVE: std::fputs("    keep alive\n", debugfile); return;
	case PT_TEXTCMD:
	case PT_TEXTCMD2:
	case PT_TEXTCMD3:
	case PT_TEXTCMD4: std::fprintf(debugfile, "    length %u, actual length %zu\n", in.u16(), length); return;
	// Secrets and signatures are not written out: their length alone.
	case PT_LOGIN:
	case PT_CLIENTJOIN:
	case PT_RESPONSEALL:
	case PT_RESULTSALL: std::fprintf(debugfile, "    length %zu\n", length); return;
	case PT_NOTHING: return;
	default: DumpBytes(payload, length);
	}
}
} // namespace

void DebugPrintpacket(const char *header)
{
	if (!debugfile || !doomcom)
		return;
	const uint8_t type = netbuffer->packettype;
	// The clamp keeps the payload length from going negative and the dump inside the buffer, as
	// this also runs for packets whose length was refused.
	const int32_t length = std::clamp<int32_t>(doomcom->datalength, PACKETHEADERLENGTH, MAXPACKETLENGTH);
	std::fprintf(debugfile, "%-12s (node %d,ack %d,ackret %d,size %d) type(%d) : %s\n", header, doomcom->remotenode,
		netbuffer->ack, netbuffer->ackreturn, doomcom->datalength, type, packettypename(type));
	PrintPayload(type, netbuffer->payload, static_cast<std::size_t>(length - PACKETHEADERLENGTH));
	// Written out at once, so that the last packet is in the file if the program stops abruptly.
	std::fflush(debugfile);
}
