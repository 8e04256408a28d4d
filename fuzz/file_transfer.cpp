// The game-state transfer's packets from outside: fragments as a client takes
// them from its server (into the scratch home's "$$$.sav"), and fragment
// acknowledgements as a server takes them from node 2 while it sends a block.
// First byte: bit 0 chooses the side; the rest is one packet's payload after
// another, each after a length byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "net/d_clisrv.h"
#include "net/d_netfil.h"
#include "net/fake_net_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_console();
	if (size < 1)
		return 0;
	yrvo::test::FakeNetDriver wire;
	servernode = 1;
	const bool client = data[0] & 1;
	if (client)
		CL_PrepareDownloadSaveGame((fuzz_home() + "/$$$.sav").c_str());
	else
	{
		AddRamToSendQueue(2, std::vector<uint8_t>(5000, 0x5A), 0);
		FileSendTicker();
	}
	for (std::size_t at = 1; at < size;)
	{
		const std::size_t wanted = data[at++];
		const std::size_t length = std::min(wanted, size - at);
		if (client)
			PT_FileFragment(data + at, length);
		else
			PT_FileAck(2, data + at, length);
		at += length;
		FileReceiveTicker();
		FileSendTicker();
	}
	CloseNetFile();
	return 0;
}
