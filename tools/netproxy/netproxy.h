// Loopback network doubles for tests: a UDP socket on 127.0.0.1 or ::1, a
// proxy between a client and a server port that drops, doubles, swaps and
// delays a scripted or seeded share of datagrams each way and rejects game
// datagrams with a bad checksum, and a recording server that answers as a
// test scripts it (the STUN and rendezvous doubles). Each proxy and server
// runs on a thread of its own; nothing here leaves the loopback interface.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace yrvo::netproxy
{

using Bytes = std::vector<uint8_t>;

struct Datagram
{
	Bytes bytes;
	sockaddr_storage from{};
	uint16_t port = 0; // the source port
};

// A non-blocking UDP socket bound to the loopback address of its family, port 0.
class UdpSocket
{
public:
	explicit UdpSocket(int family = AF_INET);
	~UdpSocket();
	UdpSocket(const UdpSocket &) = delete;
	UdpSocket &operator=(const UdpSocket &) = delete;

	int fd() const { return fd_; }
	int family() const { return family_; }
	uint16_t port() const { return port_; }
	// To the loopback address of the socket's family.
	bool SendTo(uint16_t port, const Bytes &bytes) const;
	bool SendTo(const sockaddr_storage &to, const Bytes &bytes) const;
	// The next datagram, waiting at most wait_ms for one.
	std::optional<Datagram> Receive(int wait_ms = 0) const;

private:
	int fd_ = -1;
	int family_;
	uint16_t port_ = 0;
};

// What the proxy does to one datagram.
enum class Fault : uint8_t
{
	Pass,
	Drop,
	Duplicate,
	Swap, // held back until the next datagram of its direction has gone
	Delay,
};

// The faults of one direction: the script for the first datagrams, then the
// seeded shares (percentages) for the rest.
struct FaultPlan
{
	std::vector<Fault> script;
	uint32_t loss = 0, duplicate = 0, swap = 0, delay = 0;
	uint32_t delay_ms = 20;
	uint32_t seed = 1;
	// Changes a game datagram (its checksum good) before its fault is chosen; true when it did,
	// and the proxy seals the new bytes with their checksum. Tests forge what a client sends.
	std::function<bool(Bytes &)> rewrite = {};
};

struct ProxyCounts
{
	uint32_t received = 0, forwarded = 0, dropped = 0, duplicated = 0, swapped = 0, delayed = 0;
	uint32_t rejected = 0; // game datagrams with a bad checksum, never forwarded
	uint32_t rewritten = 0;
	uint32_t stun = 0, punch = 0;
};

enum class Direction : uint8_t
{
	ToServer,
	ToClient,
};

// Whether the bytes are a STUN message, a hole-punch message or an empty
// opening datagram; the proxy forwards these without a checksum test.
bool IsStunMessage(const Bytes &bytes);
bool IsPunchMessage(const Bytes &bytes);
// Whether a game datagram's stored checksum matches its bytes.
bool HasGoodChecksum(const Bytes &bytes);
// Stores the checksum of a game datagram's bytes in its first four.
void SealChecksum(Bytes &bytes);

// Between one client (the first source that writes to port()) and the server
// port on the loopback address of the family.
class UdpProxy
{
public:
	UdpProxy(uint16_t serverport, FaultPlan toserver, FaultPlan toclient, int family = AF_INET);
	~UdpProxy();
	UdpProxy(const UdpProxy &) = delete;
	UdpProxy &operator=(const UdpProxy &) = delete;

	// The port clients send to.
	uint16_t port() const { return front_.port(); }
	ProxyCounts Counts(Direction direction) const;

private:
	struct Way
	{
		FaultPlan plan;
		std::mt19937 rng;
		std::size_t scripted = 0;
		std::optional<Bytes> held;
		std::chrono::steady_clock::time_point heldsince;
		ProxyCounts counts;
	};
	struct Delayed
	{
		std::chrono::steady_clock::time_point due;
		Direction direction;
		Bytes bytes;
	};

	void Run();
	void Take(Direction direction, Bytes bytes);
	Fault Choose(Way &way);
	void Forward(Direction direction, const Bytes &bytes);
	void Flush(std::chrono::steady_clock::time_point now);
	Way &WayOf(Direction direction) { return direction == Direction::ToServer ? toserver_ : toclient_; }

	UdpSocket front_, back_;
	uint16_t serverport_;
	std::optional<sockaddr_storage> client_;
	Way toserver_, toclient_;
	std::deque<Delayed> delayed_;
	mutable std::mutex mutex_;
	std::atomic<bool> stop_{false};
	std::thread thread_;
};

// A server on the loopback address that records every datagram and answers
// each with what the answer function makes of it (empty: no answer).
class RecordingServer
{
public:
	using Answer = std::function<Bytes(const Datagram &request)>;
	explicit RecordingServer(int family = AF_INET);
	~RecordingServer();
	RecordingServer(const RecordingServer &) = delete;
	RecordingServer &operator=(const RecordingServer &) = delete;

	uint16_t port() const { return socket_.port(); }
	void SetAnswer(Answer answer);
	std::vector<Datagram> Received() const;
	// Waits up to wait_ms until count datagrams have come.
	bool WaitFor(std::size_t count, int wait_ms) const;
	// Sends from the server's own port.
	bool SendTo(uint16_t port, const Bytes &bytes) const { return socket_.SendTo(port, bytes); }

private:
	void Run();

	UdpSocket socket_;
	Answer answer_;
	std::vector<Datagram> received_;
	mutable std::mutex mutex_;
	std::atomic<bool> stop_{false};
	std::thread thread_;
};

// STUN: whether the bytes are a 20-byte Binding Request, and the Binding
// Success answer to one that maps the requester to address and port.
bool IsBindingRequest(const Bytes &bytes);
Bytes StunSuccessAnswer(const Bytes &request, uint32_t address, uint16_t port);

} // namespace yrvo::netproxy
