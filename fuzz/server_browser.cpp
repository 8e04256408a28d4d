// The server browser's list as the master server's answer fills it: raw
// entries (their fields need not end inside them) taken into the list, then
// sorted in every order; every shown text must end inside its field.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/cvar_table.h"
#include "fuzz_support.h"
#include "menus/k_menu_online.h"
#include "net/d_serverlist.h"

namespace
{
void CheckTerminated(const char *field, std::size_t width)
{
	if (!std::memchr(field, '\0', width))
		__builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
	fuzz_start_console();
	msg_server_t list[MS_MAXSERVERS + 1] = {};
	std::memcpy(list, data, std::min(size, sizeof list - sizeof list[0]));
	list[MS_MAXSERVERS].valid = 0;
	CL_UpdateServerList();
	CL_QueryServerList(list);
	if (serverlistcount > MAXSERVERLIST || serverlistcount > serverlistultimatecount)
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
