// The file transfers' packets from outside: fragments as a client takes them
// from its server (the game state into the scratch home's "$$$.sav", or the
// add-ons of a needed-file list into its "downloads"), and fragment
// acknowledgements as a server takes them from node 2 while it sends a block.
// First byte: bit 0 chooses the side, bit 1 a needed-file list (its entry
// count, a length byte and the list come next), or else bit 2 a list as a
// joining client takes it: a server's information and a file-list answer,
// each after a 16-bit length (the information made this game's); the rest is
// one packet's payload after another, each after a length byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/version.h"
#include "fuzz_support.h"
#include "net/d_clisrv_join.h"
#include "net/d_clisrv.h"
#include "net/d_netfil.h"
#include "net/fake_net_driver.h"

namespace
{
// The next bytes after their 16-bit length, as many as there are.
std::vector<uint8_t> Chunk(const uint8_t *data, std::size_t size, std::size_t &at)
{
	if (size - at < 2)
	{
		at = size;
		return {};
	}
	const std::size_t wanted = data[at] | data[at + 1] << 8;
	at += 2;
	const std::size_t length = std::min(wanted, size - at);
	std::vector<uint8_t> chunk(data + at, data + at + length);
	at += length;
	return chunk;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	fuzz_start_console();
	if (size < 1)
		return 0;
	yrvo::test::FakeNetDriver wire;
	servernode = 1;
	const bool client = data[0] & 1;
	std::size_t at = 1;
	const auto request = [] {
		cl_mode = CL_DOWNLOADFILES;
		for (int32_t i = 0; i < fileneedednum; i++)
			fileneeded[i].status = FS_NOTFOUND;
		CL_SendFileRequest();
	};
	const bool wasserver = server;
	if (client && data[0] & 2 && size >= 3)
	{
		const std::size_t length = std::min<std::size_t>(data[2], size - 3);
		cl_mode = CL_DOWNLOADFILES;
		if (D_ParseFileneeded(data[1], data + 3, length, 0))
			request();
		at = 3 + length;
	}
	else if (client && data[0] & 4)
	{
		server = false;
		cl_mode = CL_SEARCHING;
		std::vector<uint8_t> info = Chunk(data, size, at);
		if (info.size() >= 18)
		{
			info[0] = 255;
			std::memset(info.data() + 2, 0, 16);
			std::memcpy(info.data() + 2, APPLICATION, std::strlen(APPLICATION));
		}
		CL_HandleServerInfo(1, info.data(), info.size());
		const std::vector<uint8_t> list = Chunk(data, size, at);
		CL_HandleFileList(1, list.data(), list.size());
		if (cl_mode == CL_CHECKFILES || cl_mode == CL_ASKFULLFILELIST)
			request();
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
	server = wasserver;
	http_source[0] = 0;
	std::error_code ignored;
	std::filesystem::remove_all(fuzz_home() + "/addons/downloads", ignored);
	return 0;
}
