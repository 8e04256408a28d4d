// The server browser's list as servers' answers fill it: a first byte of
// answers still awaited and the query's room, then records of a node byte, a
// length byte n and n bytes of a server's information (cut short at the
// input's end), each taken into the list as an answer of 2n bytes that ends in
// zeros; the list is then sorted in every order. The list never overflows and
// every shown text ends inside its field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/cvar_table.h"
#include "fuzz_support.h"
#include "menus/k_menu_online.h"
#include "net/d_net.h"
#include "net/d_serverlist.h"

namespace
{
void CheckTerminated(const char *field, std::size_t width)
{
	if (!std::memchr(field, '\0', width))
		__builtin_trap();
}

void Answer(int32_t node, const uint8_t *bytes, std::size_t length)
{
	static uint8_t answer[MAXPACKETPAYLOAD];
	std::memset(answer, 0, sizeof answer);
	std::memcpy(answer, bytes, length);
	CL_HandleServerListInfo(node, answer, 2 * length);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	CL_ResetServerList();
	if (!size)
		return 0;
	const msg_server_t none[1] = {};
	CL_QueryServerList(none, data[0] & 0x80 ? SERVERLISTROOM_MODIFIED : SERVERLISTROOM_STANDARD);
	serverlistultimatecount = data[0] & 0x7f;
	for (std::size_t at = 1; at + 2 <= size;)
	{
		const int32_t node = static_cast<int8_t>(data[at]);
		const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
		Answer(node, data + at + 2, length);
		at += 2 + length;
	}
	if (serverlistcount > MAXSERVERLIST)
		__builtin_trap();
	for (int32_t order = -1; order <= 5; order++)
	{
		cv_serversort.value = order; // the sort reads the value alone
		M_SortServerList();
	}
	for (uint32_t i = 0; i < serverlistcount; i++)
	{
		CheckTerminated(serverlist[i].servername, sizeof serverlist[i].servername);
		CheckTerminated(serverlist[i].gametypename, sizeof serverlist[i].gametypename);
		CheckTerminated(serverlist[i].address, sizeof serverlist[i].address);
	}
	return 0;
}
