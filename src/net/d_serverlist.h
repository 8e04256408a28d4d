// The server browser's list: the servers that answered the browser's
// information request (those the master server named, and those of the local
// network), as the browser shows and joins them. Every text field is cut to
// its width and terminated, whatever the master server or a server sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/http_mserv.h"

struct serverlistentry_t
{
	int32_t node;          // the answering node
	char address[26];      // "ip:port", the join target
	char servername[32];   // terminated
	char gametypename[24]; // terminated
	uint8_t numberofplayer;
	uint8_t maxplayer;
	uint8_t refusal;   // 0: takes newcomers; 1: joins closed; 2: full
	bool modified;     // the server runs add-ons
	uint32_t time;     // ping in milliseconds
	int16_t avgpwrlv;  // -1: unknown
	uint8_t kartspeed; // 3: not shown
	uint8_t typeclass; // 0 race, 1 battle, 2 another gametype
};

inline constexpr std::size_t MAXSERVERLIST = MS_MAXSERVERS;
extern serverlistentry_t serverlist[MAXSERVERLIST];
extern uint32_t serverlistcount;         // entries filled
extern uint32_t serverlistultimatecount; // answers the current query still expects
extern uint32_t serverlistrevision;      // counts the entries added or replaced, for the browser's sorting

// The browser's rooms: unmodified servers of the first two game types, and the others.
enum : uint8_t
{
	SERVERLISTROOM_STANDARD,
	SERVERLISTROOM_MODIFIED
};

// Empties the list (closing its servers' nodes), opens the network when no
// network game runs, and asks the local network's servers for their information.
void CL_UpdateServerList();
// Takes a fetched master-server list (ended by an entry whose valid is 0): a
// node for each server, asked for its information. While answers are awaited,
// only the servers of the room are listed.
void CL_QueryServerList(const msg_server_t *list, uint8_t room = SERVERLISTROOM_STANDARD);
// A server's information (PT_SERVERINFO payload) from node: its entry, new or
// replaced. An answer of another game or version, or one past a full list, is dropped.
void CL_HandleServerListInfo(int32_t node, const uint8_t *payload, std::size_t length);
// Each frame the browser waits: asks the silent servers again every second;
// past the connection time-out, gives them up.
void CL_TimeoutServerList();
// When the player joins from the browser or leaves it: the list empties, and
// the network game the browser opened, with the list's nodes, closes (a join
// opens its own).
void CL_EndServerQuery();
// The list empty, as at program start.
void CL_ResetServerList();
