// The file transfers' packets from outside: fragments as a client takes them
// from its server (the game state into the scratch home's "$$$.sav", or the
// add-ons of a needed-file list into its "downloads"), and fragment
// acknowledgements as a server takes them from node 2 while it sends a block.
// First byte: bit 0 chooses the side, bit 1 a needed-file list (its entry
// count, a length byte and the list come next); the rest is one packet's
// payload after another, each after a length byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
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
	std::size_t at = 1;
	if (client && data[0] & 2 && size >= 3)
	{
		const std::size_t length = std::min<std::size_t>(data[2], size - 3);
		cl_mode = CL_DOWNLOADFILES;
		if (D_ParseFileneeded(data[1], data + 3, length, 0))
		{
			for (int32_t i = 0; i < fileneedednum; i++)
				fileneeded[i].status = FS_NOTFOUND;
			CL_SendFileRequest();
		}
		at = 3 + length;
	}
	else if (client)
		CL_PrepareDownloadSaveGame((fuzz_home() + "/$$$.sav").c_str());
	else
	{
		AddRamToSendQueue(2, std::vector<uint8_t>(5000, 0x5A), 0);
		FileSendTicker();
	}
	while (at < size)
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
	CL_AbortDownloadResume();
	std::error_code ignored;
	std::filesystem::remove_all(fuzz_home() + "/addons/downloads", ignored);
	return 0;
}
