/*
 * Builds a STUN request in the shared doomcom packet, sends it to the configured server and
 * recognises the answer among incoming datagrams. STUN_bind queues a callback and records the
 * request's random id; STUN_got_response compares a datagram with that id, extracts the address
 * and empties the queue. One id serves the whole queue, so a newer request replaces the older one,
 * and its answer settles all waiting callbacks.
 */
#include "net/stun.h"

#include <arpa/inet.h>
#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/cvar_table.h"
#include "net/d_net.h"
#include "net/i_tcp.h"

namespace
{
constexpr std::size_t STUN_HEADER = 20;
constexpr std::size_t STUN_IDLENGTH = 12;

std::vector<stun_callback_t> pending;
uint8_t transaction[STUN_IDLENGTH];

// Joins the bytes high first, whatever the host's byte order: 0x01, 0x20 gives 0x0120.
uint16_t Read16(const uint8_t *bytes)
{
	return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

void Write16(uint8_t *bytes, uint16_t value)
{
	bytes[0] = static_cast<uint8_t>(value >> 8);
	bytes[1] = static_cast<uint8_t>(value);
}

// The node of the STUN server, −1 when the setting is empty or it cannot be made.
int32_t StunNode()
{
	const char *text = cv_stunserver.string ? cv_stunserver.string : "";
	if (!*text || !I_NetMakeNodewPort)
		return -1;
	const hostport_t split = SOCK_SplitHostPort(text);
	const char *port = split.port.empty() ? DEFAULT_STUN_PORT : split.port.c_str();
	return I_NetMakeNodewPort(split.host.c_str(), port);
}

// The first IPv4 XOR-MAPPED-ADDRESS among the attributes; each attribute's
// length is checked against the end before its value is read.
bool FindMappedAddress(const uint8_t *at, const uint8_t *end, uint32_t *address)
{
	while (end - at >= 4)
	{
		const uint16_t type = Read16(at);
		const std::size_t length = Read16(at + 2);
		// Values are padded to four bytes, though the length field leaves the padding out: 5
		// advances by 8.
		const std::size_t padded = (length + 3) & ~std::size_t{3};
		if (static_cast<std::size_t>(end - at - 4) < length)
			return false;
		if (type == STUN_XOR_MAPPED_ADDRESS && length == 8 && at[5] == 0x01)
		{
			uint32_t xored;
			std::memcpy(&xored, at + 8, 4);
			*address = xored ^ htonl(STUN_MAGIC_COOKIE);
			return true;
		}
		// Tested after the match, so a final attribute without its padding can still be used.
		if (static_cast<std::size_t>(end - at - 4) < padded)
			return false;
		at += 4 + padded;
	}
	return false;
}
} // namespace

bool csprng(void *buffer, std::size_t length)
{
	auto *bytes = static_cast<uint8_t *>(buffer);
	std::size_t left = length;
	while (left)
	{
		// getrandom may return fewer bytes than asked or be interrupted by a signal, hence the
		// loop.
		const ssize_t got = getrandom(bytes, left, 0);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
		{
			CONS_Alert(ALERT_ERROR, "The system's random source failed: %s\n", std::strerror(errno));
			std::memset(buffer, 0, length);
			return false;
		}
		bytes += got;
		left -= static_cast<std::size_t>(got);
	}
	return true;
}

void STUN_bind(stun_callback_t callback)
{
	if (!callback || pending.size() >= STUN_MAXPENDING || !doomcom)
		return;
	uint8_t id[STUN_IDLENGTH];
	if (!csprng(id, sizeof id))
		return;
	const int32_t node = StunNode();
	if (node < 0)
	{
		CONS_Debug(DBG_NETPLAY, "STUN server %s cannot be reached\n", cv_stunserver.string);
		return;
	}
	// The request is written over whatever packet doomcom holds, so the whole structure is saved
	// here and put back after sending.
	const doomcom_t kept = *doomcom;
	auto *request = reinterpret_cast<uint8_t *>(&doomcom->data);
	Write16(request, STUN_BINDING_REQUEST);
	Write16(request + 2, 0);
	const uint32_t cookie = htonl(STUN_MAGIC_COOKIE);
	std::memcpy(request + 4, &cookie, 4);
	std::memcpy(request + 8, id, sizeof id);
	std::memcpy(transaction, id, sizeof id);
	pending.push_back(callback);
	doomcom->remotenode = static_cast<int16_t>(node);
	doomcom->datalength = STUN_HEADER;
	I_NetSend();
	*doomcom = kept;
	// The node is needed only for sending; the answer is recognised by cookie and id.
	I_NetFreeNodenum(node);
}

bool STUN_got_response(const uint8_t *data, std::size_t length)
{
	if (length < 30 || pending.empty())
		return false;
	uint32_t cookie;
	std::memcpy(&cookie, data + 4, 4);
	if (ntohl(cookie) != STUN_MAGIC_COOKIE || std::memcmp(data + 8, transaction, STUN_IDLENGTH) != 0)
		return false;
	const uint16_t type = Read16(data);
	// This length excludes the header: 12 needs a datagram of at least 32 bytes.
	const uint16_t messagelength = Read16(data + 2);
	if ((type & 0xC000) || (messagelength & 0x02) || length < messagelength + STUN_HEADER)
		return false;
	uint32_t address = 0;
	const bool found = type == STUN_BINDING_SUCCESS &&
		FindMappedAddress(data + STUN_HEADER, data + STUN_HEADER + messagelength, &address);
	std::vector<stun_callback_t> callbacks;
	// Emptying the list before the calls lets a callback run STUN_bind without disturbing the
	// loop. Without a mapped address the callbacks are dropped uncalled.
	callbacks.swap(pending);
	if (found)
		for (stun_callback_t callback : callbacks)
			callback(address);
	return true;
}

void STUN_Reset()
{
	// With nothing pending, a late answer is refused before its id is compared.
	pending.clear();
	std::memset(transaction, 0, sizeof transaction);
}
