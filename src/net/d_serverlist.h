// The server browser's list: the servers the master server named, as the
// browser shows and joins them. Every text field is cut to its width and
// terminated, whatever the master server sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/http_mserv.h"

struct serverlistentry_t
{
	char address[26];      // "ip:port", the join target
	char servername[32];   // terminated
	char gametypename[24]; // terminated
	uint8_t numberofplayer;
	uint8_t maxplayer;
	uint32_t time;     // ping in milliseconds
	int16_t avgpwrlv;  // -1: unknown
	uint8_t kartspeed; // 3: not shown
	uint8_t typeclass; // 0 race, 1 battle, 2 another gametype
};

inline constexpr std::size_t MAXSERVERLIST = MS_MAXSERVERS;
extern serverlistentry_t serverlist[MAXSERVERLIST];
extern uint32_t serverlistcount;         // entries filled
extern uint32_t serverlistultimatecount; // servers the master server announced

// Empties the list.
void CL_UpdateServerList();
// Takes a fetched master-server list (ended by an entry whose valid is 0).
void CL_QueryServerList(const msg_server_t *list);
// Drops servers that never answered.
void CL_TimeoutServerList();
// The list empty, as at program start.
void CL_ResetServerList();
