// The server browser's list.
#include "net/d_serverlist.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

serverlistentry_t serverlist[MAXSERVERLIST];
uint32_t serverlistcount = 0;
uint32_t serverlistultimatecount = 0;

namespace
{
// Copies a text of at most size - 1 bytes from a field that may lack its terminator.
template <std::size_t N, std::size_t M>
void CopyField(char (&to)[N], const char (&from)[M])
{
	const std::size_t length = strnlen(from, std::min(N - 1, M));
	std::memcpy(to, from, length);
	to[length] = '\0';
}
} // namespace

void CL_UpdateServerList()
{
	CL_ResetServerList();
}

// Stand-in (netplay): lists each server as the master server named it, its
// players, ping and power unknown; the real one asks every server for its
// information and lists it once it answers.
void CL_QueryServerList(const msg_server_t *list)
{
	if (!list)
		return;
	for (std::size_t i = 0; i < MAXSERVERLIST + 1 && list[i].valid; i++)
	{
		serverlistultimatecount++;
		if (serverlistcount >= MAXSERVERLIST)
			continue;
		serverlistentry_t &entry = serverlist[serverlistcount++];
		entry = {};
		char ip[sizeof list[i].ip], port[sizeof list[i].port];
		CopyField(ip, list[i].ip);
		CopyField(port, list[i].port);
		std::snprintf(entry.address, sizeof entry.address, "%s:%s", ip, port);
		CopyField(entry.servername, list[i].name);
		std::snprintf(entry.gametypename, sizeof entry.gametypename, "%s", "Race");
		entry.avgpwrlv = -1;
		entry.kartspeed = 3;
	}
}

void CL_ResetServerList()
{
	std::memset(serverlist, 0, sizeof serverlist);
	serverlistcount = 0;
	serverlistultimatecount = 0;
}

// Stand-in (netplay): nothing waits for an answer, so nothing times out.
void CL_TimeoutServerList() {}
