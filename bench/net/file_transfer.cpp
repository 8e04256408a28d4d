// The digest check of a received add-on: checkfilemd5 reading a generated
// 50 MB file from disk against the MD5 of the same bytes already in memory
// (target: within 1.2 times). The add-on sent over 127.0.0.1 through the
// socket driver, this program both its sender and its receiver, one network
// update a tic at "downloadspeed" 32: directly (target: at least half the
// rate "downloadspeed" allows) and through the proxy losing 5 % each way
// (target: a third), beside a plain UDP blast of the same bytes in datagrams
// of a fragment's size. Each reports its share of that rate limit.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_scratch.h"
#include "console/command.h"
#include "console/cvar_table.h"
#include "core/i_time.h"
#include "core/md5.h"
#include "net/d_clisrv.h"
#include "net/d_net.h"
#include "net/d_netfil.h"
#include "net/d_netxcmd.h"
#include "net/d_packet.h"
#include "net/i_tcp.h"
#include "net/loopback_driver.h"
#include "netproxy/netproxy.h"
#include "app/d_startup_settings.h"

namespace
{
constexpr std::size_t kAddonSize = 50u << 20;

std::vector<uint8_t> Addon()
{
	std::vector<uint8_t> bytes(kAddonSize);
	uint32_t x = 0x9E3779B9u;
	for (uint8_t &b : bytes)
	{
		x ^= x << 13;
		x ^= x >> 17;
		x ^= x << 5;
		b = static_cast<uint8_t>(x);
	}
	return bytes;
}

const std::vector<uint8_t> &Bytes()
{
	static const std::vector<uint8_t> bytes = Addon();
	return bytes;
}

// The add-on written once into the scratch folder, removed with it at exit.
const std::string &AddonPath()
{
	static const std::string path = [] {
		const std::string name = (BenchScratch() / "addon.pk3").string();
		std::FILE *file = std::fopen(name.c_str(), "wb");
		const std::vector<uint8_t> &bytes = Bytes();
		if (file)
		{
			std::fwrite(bytes.data(), 1, bytes.size(), file);
			std::fclose(file);
		}
		return name;
	}();
	return path;
}

void BM_DigestReference(benchmark::State &state)
{
	const std::vector<uint8_t> &bytes = Bytes();
	uint8_t digest[MD5_DIGEST_SIZE];
	for (auto _ : state)
	{
		md5_buffer(reinterpret_cast<const char *>(bytes.data()), bytes.size(), digest);
		benchmark::DoNotOptimize(digest);
	}
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DigestReference)->Name("AddonDigest/reference_md5_in_memory")->Unit(benchmark::kMillisecond);

void BM_CheckFileMd5(benchmark::State &state)
{
	uint8_t wanted[MD5_DIGEST_SIZE];
	md5_buffer(reinterpret_cast<const char *>(Bytes().data()), Bytes().size(), wanted);
	const std::string &path = AddonPath();
	for (auto _ : state)
		if (checkfilemd5(path.c_str(), wanted) != FS_FOUND)
			state.SkipWithError("the digest does not match");
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * Bytes().size()));
}
BENCHMARK(BM_CheckFileMd5)->Name("AddonDigest/checkfilemd5")->Unit(benchmark::kMillisecond);

// Transfers ---------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;
constexpr auto kTic = std::chrono::microseconds(1000000 / TICRATE);
constexpr int32_t kDownloadSpeed = 32;
// A transfer that takes longer than this stops as failed.
constexpr auto kGiveUpAfter = std::chrono::minutes(4);

// A host's packets, and the fragments they carry.
constexpr int32_t kHostPacket = 1024;

uint32_t FragmentBytes()
{
	return static_cast<uint32_t>(kHostPacket - PACKETHEADERLENGTH - 12);
}

// The bytes a second "downloadspeed" allows: its fragments each tic.
double RateLimit()
{
	return static_cast<double>(kDownloadSpeed) * FragmentBytes() * TICRATE;
}

void StartOnce()
{
	static const bool started = [] {
		std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
		(void)quiet;
		COM_Init();
		D_RegisterBuiltinSettings();
		D_SetDoomcom();
		return true;
	}();
	(void)started;
}

// The driver bound to 127.0.0.1 in a network game, in a host's packets.
void OpenDriver()
{
	OpenLoopbackDriver();
	netgame = true;
	hardware_MAXPACKETLENGTH = software_MAXPACKETLENGTH = kHostPacket;
	CV_StealthSetValue(&cv_downloadspeed, kDownloadSpeed);
	cl_mode = CL_DOWNLOADFILES;
}

// The client's record of the add-on, to be written in the scratch folder.
void ExpectAddon()
{
	D_ResetNetFiles();
	uint8_t entry[64] = {0x11};
	const uint32_t size = static_cast<uint32_t>(kAddonSize);
	std::memcpy(entry + 1, &size, 4);
	std::memcpy(entry + 5, "sent.pk3", 9);
	md5_buffer(reinterpret_cast<const char *>(Bytes().data()), Bytes().size(), entry + 14);
	D_ParseFileneeded(1, entry, 30, 0);
	const std::string path = (BenchScratch() / "sent.pk3").string();
	std::snprintf(fileneeded[0].filename, sizeof fileneeded[0].filename, "%s", path.c_str());
	fileneeded[0].status = FS_REQUESTED;
}

// The packets that came in, each to its half: fragments to the receiver,
// acknowledgements to the sender (as from sendernode). The node fragments
// come from becomes the receiver's server.
void TakePackets(int32_t sendernode)
{
	while (HGetPacket())
	{
		const std::size_t length = static_cast<std::size_t>(doomcom->datalength - PACKETHEADERLENGTH);
		if (netbuffer->packettype == PT_FILEFRAGMENT)
		{
			servernode = doomcom->remotenode;
			PT_FileFragment(netbuffer->payload, length);
		}
		else if (netbuffer->packettype == PT_FILEACK)
			PT_FileAck(sendernode, netbuffer->payload, length);
		else if (netbuffer->packettype == PT_FILERECEIVED)
			PT_FileReceived(sendernode, netbuffer->payload, length);
	}
}

// One transfer of the add-on to the node, one update a tic; false when it did not arrive whole.
bool Transfer(int32_t node)
{
	ExpectAddon();
	servernode = node;
	AddFileToSendQueue(node, AddonPath().c_str(), 0);
	const auto end = Clock::now() + kGiveUpAfter;
	for (auto tic = Clock::now(); fileneeded[0].status != FS_FOUND && Clock::now() < end; tic += kTic)
	{
		I_UpdateTime();
		FileSendTicker();
		FileReceiveTicker();
		Net_AckTicker();
		do
		{
			TakePackets(node);
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		} while (Clock::now() < tic + kTic);
		if (fileneeded[0].status == FS_MD5SUMBAD)
			return false;
	}
	return fileneeded[0].status == FS_FOUND;
}

void ReportShare(benchmark::State &state)
{
	state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kAddonSize));
	state.counters["share_of_limit"] = benchmark::Counter(
		static_cast<double>(state.iterations() * kAddonSize) / RateLimit(), benchmark::Counter::kIsRate);
}

void BM_TransferReference(benchmark::State &state)
{
	uint16_t port = 0;
	const int receiver = LoopbackSocket(&port), sender = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
	const sockaddr_in address = To(port);
	const std::vector<uint8_t> &bytes = Bytes();
	std::vector<uint8_t> buffer(FragmentBytes() + 64);
	for (auto _ : state)
	{
		std::size_t received = 0;
		for (std::size_t at = 0; at < bytes.size(); at += FragmentBytes())
		{
			const std::size_t n = std::min<std::size_t>(FragmentBytes(), bytes.size() - at);
			sendto(sender, bytes.data() + at, n, 0, reinterpret_cast<const sockaddr *>(&address), sizeof address);
			// Read as it goes, as a receiver keeps up with its sender.
			const ssize_t got = recv(receiver, buffer.data(), buffer.size(), 0);
			received += got > 0 ? static_cast<std::size_t>(got) : 0;
		}
		benchmark::DoNotOptimize(received);
	}
	close(receiver);
	close(sender);
	ReportShare(state);
}
BENCHMARK(BM_TransferReference)
	->Name("AddonTransfer/reference_udp_blast")
	->Unit(benchmark::kMillisecond)
	->Iterations(1)
	->UseRealTime();

void BM_TransferDirect(benchmark::State &state)
{
	StartOnce();
	OpenDriver();
	const std::string port = std::to_string(SOCK_CurrentPort());
	const int32_t self = SOCK_NetMakeNodewPort("127.0.0.1", port.c_str());
	for (auto _ : state)
		if (!Transfer(self))
			state.SkipWithError("the add-on did not arrive whole");
	ReportShare(state);
	D_ResetNetFiles();
	SOCK_ResetDriver();
}
BENCHMARK(BM_TransferDirect)->Name("AddonTransfer/direct")->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TransferThroughLossyProxy(benchmark::State &state)
{
	StartOnce();
	OpenDriver();
	yrvo::netproxy::FaultPlan lossy;
	lossy.loss = 5;
	yrvo::netproxy::UdpProxy proxy(SOCK_CurrentPort(), lossy, lossy);
	const std::string port = std::to_string(proxy.port());
	const int32_t toproxy = SOCK_NetMakeNodewPort("127.0.0.1", port.c_str());
	for (auto _ : state)
		if (!Transfer(toproxy))
			state.SkipWithError("the add-on did not arrive whole");
	ReportShare(state);
	D_ResetNetFiles();
	SOCK_ResetDriver();
}
BENCHMARK(BM_TransferThroughLossyProxy)
	->Name("AddonTransfer/proxy_5_percent_loss")
	->Unit(benchmark::kMillisecond)
	->Iterations(1)
	->UseRealTime();
} // namespace
