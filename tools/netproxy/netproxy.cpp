/*
 * Relays datagrams between a client and a server port on the loopback address, and injects faults
 * on the way. One thread runs the proxy: Run drains both sockets into Take, which classifies a
 * datagram, asks Choose for its fault and then forwards, holds, delays or drops it; Flush later
 * releases what was kept back. Each direction has its own plan, generator, counts and held
 * datagram, and the mutex guards them against Counts. RecordingServer is a separate peer with its
 * own thread that stores what it receives and can answer it, and the last functions recognise and
 * build STUN messages.
 */
#include "netproxy/netproxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "net/d_net.h"
#include "net/i_tcp.h"
#include "net/stun.h"

namespace yrvo::netproxy
{

namespace
{
using Clock = std::chrono::steady_clock;
// A swapped datagram waits at most this long for a datagram to let past.
constexpr auto kHoldLimit = std::chrono::milliseconds(50);

// Any family but AF_INET6 is treated as IPv4. Port 0 leaves the choice to the system when the
// address is bound.
sockaddr_storage Loopback(int family, uint16_t port)
{
	sockaddr_storage address{};
	if (family == AF_INET6)
	{
		auto &a = reinterpret_cast<sockaddr_in6 &>(address);
		a.sin6_family = AF_INET6;
		a.sin6_addr = in6addr_loopback;
		a.sin6_port = htons(port);
	}
	else
	{
		auto &a = reinterpret_cast<sockaddr_in &>(address);
		a.sin_family = AF_INET;
		a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		a.sin_port = htons(port);
	}
	return address;
}

socklen_t LengthOf(const sockaddr_storage &address)
{
	return address.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
}

uint16_t PortOf(const sockaddr_storage &address)
{
	return ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6 &>(address).sin6_port
											   : reinterpret_cast<const sockaddr_in &>(address).sin_port);
}

// A share of 30 hits on remainders 0 to 29, and 100 or more hits every time. A share of 0 takes no
// number from the generator, so a fault that is switched off does not shift the later draws.
bool Draw(std::mt19937 &rng, uint32_t percent)
{
	return percent && rng() % 100 < percent;
}
} // namespace

UdpSocket::UdpSocket(int family) : family_(family)
{
	fd_ = socket(family, SOCK_DGRAM, IPPROTO_UDP);
	if (fd_ < 0)
		return;
	const sockaddr_storage address = Loopback(family, 0);
	sockaddr_storage bound{};
	socklen_t length = sizeof bound;
	// Binding to port 0 lets the system pick a free port, which only getsockname can tell.
	if (bind(fd_, reinterpret_cast<const sockaddr *>(&address), LengthOf(address)) != 0 ||
		getsockname(fd_, reinterpret_cast<sockaddr *>(&bound), &length) != 0)
	{
		close(fd_);
		fd_ = -1;
		return;
	}
	// Receiving must not block even if poll reported data that is gone by the time it is read; the
	// proxy reads while holding its mutex.
	fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
	port_ = PortOf(bound);
}

UdpSocket::~UdpSocket()
{
	if (fd_ >= 0)
		close(fd_);
}

bool UdpSocket::SendTo(uint16_t port, const Bytes &bytes) const
{
	return SendTo(Loopback(family_, port), bytes);
}

bool UdpSocket::SendTo(const sockaddr_storage &to, const Bytes &bytes) const
{
	return sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr *>(&to), LengthOf(to)) >= 0;
}

// Returns nothing on timeout or error. An empty datagram is still a result, with no bytes, and
// IsPunchMessage counts it.
std::optional<Datagram> UdpSocket::Receive(int wait_ms) const
{
	pollfd fd{fd_, POLLIN, 0};
	if (poll(&fd, 1, wait_ms) <= 0)
		return std::nullopt;
	Datagram d;
	// Larger than any UDP payload, so nothing is cut off; the size shrinks to what arrived.
	d.bytes.resize(65536);
	socklen_t length = sizeof d.from;
	const ssize_t got = recvfrom(fd_, d.bytes.data(), d.bytes.size(), 0, reinterpret_cast<sockaddr *>(&d.from),
		&length);
	if (got < 0)
		return std::nullopt;
	d.bytes.resize(static_cast<std::size_t>(got));
	d.port = PortOf(d.from);
	return d;
}

bool IsStunMessage(const Bytes &bytes)
{
	// The cookie sits at offset 4 of the 20-byte STUN header, in network order.
	uint32_t cookie;
	if (bytes.size() < 20)
		return false;
	std::memcpy(&cookie, bytes.data() + 4, 4);
	return ntohl(cookie) == STUN_MAGIC_COOKIE;
}

bool IsPunchMessage(const Bytes &bytes)
{
	if (bytes.empty())
		return true;
	uint32_t magic;
	if (bytes.size() != 4 && bytes.size() != 10)
		return false;
	std::memcpy(&magic, bytes.data(), 4);
	return ntohl(magic) == HOLEPUNCH_MAGIC;
}

bool HasGoodChecksum(const Bytes &bytes)
{
	if (bytes.size() < PACKETHEADERLENGTH || bytes.size() > MAXPACKETLENGTH)
		return false;
	netpacket_t packet;
	std::memcpy(&packet, bytes.data(), bytes.size());
	// The checksum is stored low byte first: 78 56 34 12 reads as 0x12345678. SealChecksum writes
	// the same order.
	const uint32_t stored = static_cast<uint32_t>(bytes[0]) | bytes[1] << 8 | bytes[2] << 16 |
		static_cast<uint32_t>(bytes[3]) << 24;
	return stored == NetbufferChecksum(&packet, static_cast<int32_t>(bytes.size()));
}

void SealChecksum(Bytes &bytes)
{
	if (bytes.size() < PACKETHEADERLENGTH || bytes.size() > MAXPACKETLENGTH)
		return;
	netpacket_t packet;
	std::memcpy(&packet, bytes.data(), bytes.size());
	const uint32_t sum = NetbufferChecksum(&packet, static_cast<int32_t>(bytes.size()));
	for (int i = 0; i < 4; i++)
		bytes[static_cast<std::size_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
}

UdpProxy::UdpProxy(uint16_t serverport, FaultPlan toserver, FaultPlan toclient, int family)
	: front_(family), back_(family), serverport_(serverport)
{
	toserver_.rng.seed(toserver.seed);
	toserver_.plan = std::move(toserver);
	toclient_.rng.seed(toclient.seed);
	toclient_.plan = std::move(toclient);
	// Started last, because Run uses the plans and generators set up above.
	thread_ = std::thread([this] { Run(); });
}

// The thread notices the flag after its current pass, whose poll waits at most 5 ms. Datagrams
// still held or delayed are discarded.
UdpProxy::~UdpProxy()
{
	stop_ = true;
	thread_.join();
}

ProxyCounts UdpProxy::Counts(Direction direction) const
{
	std::lock_guard<std::mutex> lock(mutex_);
	return direction == Direction::ToServer ? toserver_.counts : toclient_.counts;
}

void UdpProxy::Run()
{
	while (!stop_)
	{
		pollfd fds[2] = {{front_.fd(), POLLIN, 0}, {back_.fd(), POLLIN, 0}};
		// The short timeout also bounds how late Flush runs when no traffic arrives. The lock is
		// taken after the wait, so Counts is not blocked by an idle proxy.
		poll(fds, 2, 5);
		std::lock_guard<std::mutex> lock(mutex_);
		while (std::optional<Datagram> d = front_.Receive())
		{
			// Updated for each datagram, so answers go to whoever wrote last.
			client_ = d->from;
			Take(Direction::ToServer, std::move(d->bytes));
		}
		while (std::optional<Datagram> d = back_.Receive())
			if (d->port == serverport_)
				Take(Direction::ToClient, std::move(d->bytes));
		Flush(Clock::now());
	}
}

// The script is used up first, one entry per datagram. After that the draws run in a fixed order
// and the first hit wins, so later shares apply to what is left: with loss 10 and duplicate 10,
// about 9 percent of all are duplicated.
Fault UdpProxy::Choose(Way &way)
{
	if (way.scripted < way.plan.script.size())
		return way.plan.script[way.scripted++];
	if (Draw(way.rng, way.plan.loss))
		return Fault::Drop;
	if (Draw(way.rng, way.plan.duplicate))
		return Fault::Duplicate;
	if (Draw(way.rng, way.plan.swap))
		return Fault::Swap;
	if (Draw(way.rng, way.plan.delay))
		return Fault::Delay;
	return Fault::Pass;
}

void UdpProxy::Take(Direction direction, Bytes bytes)
{
	Way &way = WayOf(direction);
	way.counts.received++;
	if (IsStunMessage(bytes))
		way.counts.stun++;
	else if (IsPunchMessage(bytes))
		way.counts.punch++;
	else if (!HasGoodChecksum(bytes))
	{
		// Returns before Choose, so a rejected datagram uses up neither a script entry nor a draw.
		way.counts.rejected++;
		return;
	}
	else if (way.plan.rewrite && way.plan.rewrite(bytes))
	{
		way.counts.rewritten++;
		SealChecksum(bytes);
	}
	switch (Choose(way))
	{
	case Fault::Drop: way.counts.dropped++; return;
	case Fault::Duplicate:
		way.counts.duplicated++;
		// This is the extra copy; the normal one follows after the switch, so forwarded rises by
		// two.
		Forward(direction, bytes);
		break;
	case Fault::Swap:
		if (way.held)
			break; // one is held already: this one passes and lets it follow
		way.counts.swapped++;
		// Kept until another datagram of this direction gets through: 1 held, then 2 arriving,
		// leaves as 2, 1. If 2 is dropped or delayed, 1 goes on waiting.
		way.held = std::move(bytes);
		way.heldsince = Clock::now();
		return;
	case Fault::Delay:
		way.counts.delayed++;
		delayed_.push_back({Clock::now() + std::chrono::milliseconds(way.plan.delay_ms), direction, std::move(bytes)});
		return;
	case Fault::Pass: break;
	}
	Forward(direction, bytes);
	if (way.held)
	{
		Forward(direction, *way.held);
		way.held.reset();
	}
}

void UdpProxy::Forward(Direction direction, const Bytes &bytes)
{
	WayOf(direction).counts.forwarded++;
	// Sent from back_, so the server sees that socket as its client and its replies arrive there.
	if (direction == Direction::ToServer)
		back_.SendTo(serverport_, bytes);
	else if (client_)
		front_.SendTo(*client_, bytes);
}

void UdpProxy::Flush(Clock::time_point now)
{
	for (Direction direction : {Direction::ToServer, Direction::ToClient})
	{
		Way &way = WayOf(direction);
		// Without this limit, the last datagram of a burst would stay held until more traffic
		// came.
		if (way.held && now - way.heldsince > kHoldLimit)
		{
			Forward(direction, *way.held);
			way.held.reset();
		}
	}
	// Entries leave in the order they were queued; the front one's due time gates those behind it.
	while (!delayed_.empty() && delayed_.front().due <= now)
	{
		Forward(delayed_.front().direction, delayed_.front().bytes);
		delayed_.pop_front();
	}
}

RecordingServer::RecordingServer(int family) : socket_(family)
{
	thread_ = std::thread([this] { Run(); });
}

RecordingServer::~RecordingServer()
{
	stop_ = true;
	thread_.join();
}

void RecordingServer::SetAnswer(Answer answer)
{
	std::lock_guard<std::mutex> lock(mutex_);
	answer_ = std::move(answer);
}

std::vector<Datagram> RecordingServer::Received() const
{
	std::lock_guard<std::mutex> lock(mutex_);
	return received_;
}

// Counts everything received since the start, not just new arrivals. The lock is released between
// looks so that Run can store datagrams, and the final look covers a wait of zero.
bool RecordingServer::WaitFor(std::size_t count, int wait_ms) const
{
	const auto until = Clock::now() + std::chrono::milliseconds(wait_ms);
	while (Clock::now() < until)
	{
		{
			std::lock_guard<std::mutex> lock(mutex_);
			if (received_.size() >= count)
				return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	std::lock_guard<std::mutex> lock(mutex_);
	return received_.size() >= count;
}

void RecordingServer::Run()
{
	while (!stop_)
	{
		std::optional<Datagram> d = socket_.Receive(5);
		if (!d)
			continue;
		std::lock_guard<std::mutex> lock(mutex_);
		// Stored before the answer is sent, so a peer that has its answer will find its request in
		// Received. The answer function runs under the mutex and must not call this object's
		// locking methods.
		received_.push_back(*d);
		if (answer_)
			if (const Bytes answer = answer_(*d); !answer.empty())
				socket_.SendTo(d->from, answer);
	}
}

// Accepts a bare header only: its length field must be zero, so a request with attributes does not
// match.
bool IsBindingRequest(const Bytes &bytes)
{
	return bytes.size() == 20 && bytes[0] == 0 && bytes[1] == STUN_BINDING_REQUEST && bytes[2] == 0 && bytes[3] == 0 &&
		IsStunMessage(bytes);
}

// Builds a 20-byte header and one 12-byte attribute holding the IPv4 address and port. The address
// is expected in network order, the port in host order.
Bytes StunSuccessAnswer(const Bytes &request, uint32_t address, uint16_t port)
{
	Bytes answer(32, 0);
	// Bytes 4 to 19, the cookie and transaction id, are echoed so the asker can match the answer
	// to its request.
	std::memcpy(answer.data() + 4, request.data() + 4, std::min<std::size_t>(request.size(), 20) - 4);
	answer[0] = STUN_BINDING_SUCCESS >> 8;
	answer[1] = STUN_BINDING_SUCCESS & 0xFF;
	answer[3] = 12;
	const uint32_t xaddress = ntohl(address) ^ STUN_MAGIC_COOKIE;
	// The port is masked with the cookie's upper half, 0x2112: port 5000 (0x1388) becomes 0x329A.
	const uint16_t xport = static_cast<uint16_t>(port ^ (STUN_MAGIC_COOKIE >> 16));
	const uint8_t attribute[12] = {0, STUN_XOR_MAPPED_ADDRESS, 0, 8, 0, 0x01, static_cast<uint8_t>(xport >> 8),
		static_cast<uint8_t>(xport), static_cast<uint8_t>(xaddress >> 24), static_cast<uint8_t>(xaddress >> 16),
		static_cast<uint8_t>(xaddress >> 8), static_cast<uint8_t>(xaddress)};
	std::memcpy(answer.data() + 20, attribute, sizeof attribute);
	return answer;
}

} // namespace yrvo::netproxy
