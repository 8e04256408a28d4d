// Join requests as a dedicated server takes them from node 1, after the node
// sent keys: first byte bit 0 the keys are the guest's (zero), else one
// player's made-up key. Then the request's payload.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_support.h"
#include "game/d_main.h"
#include "net/d_clisrv.h"
#include "net/d_clisrv_join.h"
#include "net/d_net.h"
#include "net/d_packet.h"
#include "net/fake_net_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_console();
	if (size < 1)
		return 0;
	yrvo::test::FakeNetDriver wire;
	dedicated = true;
	D_ClientServerInit();
	std::vector<uint8_t> keys(128, 0);
	if (!(data[0] & 1))
		keys[0] = 0x58;
	wire.Deliver(1, PT_CLIENTKEY, 0, 0, keys);
	std::vector<uint8_t> request(data + 1, data + size);
	wire.Deliver(1, PT_CLIENTJOIN, 0, 0, request);
	GetPackets();
	clientjoin_t join;
	const char *refusal;
	DecodeClientJoin(request.data(), request.size(), join, &refusal);
	SV_StopServer();
	SV_ResetServer();
	dedicated = false;
	return 0;
}
