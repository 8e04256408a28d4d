// Datagrams the socket driver reads before node matching: STUN answers and
// hole-punch requests. First byte: bit 0 the rest gets the pending request's
// transaction id written over bytes 8-19, so that answers reach the attribute
// walk. Then the datagram.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/command.h"
#include "console/cvar_table.h"
#include "fuzz_support.h"
#include "net/d_net.h"
#include "net/fake_net_driver.h"
#include "net/i_tcp.h"
#include "net/stun.h"

namespace
{
uint32_t heard;
void Heard(uint32_t address)
{
	heard ^= address;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_console();
	if (size < 1)
		return 0;
	CV_StealthSet(&cv_stunserver, "127.0.0.1");
	yrvo::test::FakeNetDriver wire;
	I_NetMakeNodewPort = [](const char *, const char *) { return int32_t{1}; };
	STUN_Reset();
	STUN_bind(Heard);
	std::vector<uint8_t> datagram(data + 1, data + size);
	const std::vector<yrvo::test::datagram_t> sent = wire.TakeSent(1);
	if ((data[0] & 1) && datagram.size() >= 20 && sent.size() == 1 && sent[0].bytes.size() == 20)
		std::memcpy(datagram.data() + 8, sent[0].bytes.data() + 8, 12);
	STUN_got_response(datagram.data(), datagram.size());
	sockaddr_in peer{};
	SOCK_ParsePunchRequest(datagram.data(), datagram.size(), &peer);
	STUN_Reset();
	return 0;
}
