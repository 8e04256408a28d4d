// Net commands of the lock-step exchange and the network game state they depend on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <vector>

#include "playsim/d_player.h"

enum netxcmd_t : uint8_t
{
	XD_KICK = 3,
	XD_NETVAR = 4,
	XD_MAP = 6,         // a map change: flags, round queue, gametype, map, seed
	XD_EXITLEVEL = 7,   // no payload: ends the level on every machine
	XD_TEAMCHANGE = 11, // player, team and a forced bit in two bytes
	XD_CHEAT = 30,      // target, kind and the kind's arguments
};

constexpr size_t MAXPLAYERNAME = 21;

extern bool netgame;
extern bool server;
extern bool addedtogame;
extern int32_t consoleplayer;
// The server's own player.
extern int32_t serverplayer;
extern char player_names[MAXPLAYERS][MAXPLAYERNAME + 1];
// The player of each local split-screen view, and the number of views beyond the first.
extern int32_t g_localplayers[4];
extern uint8_t splitscreen;
// A local game served here, with player 0 on this machine and no names, as at start-up.
void D_ResetNetState();

bool IsPlayerAdmin(int32_t playernum);

// Kick reasons.
constexpr uint8_t KICK_MSG_CON_FAIL = 9; // shown as leaving with a synch failure
// The server tells every machine to drop the player, with the reason.
void SendKick(int32_t playernum, uint8_t reason);

// Queues a net command for one local player (0 to 3); it runs in the next tic made.
void SendNetXCmdForPlayer(uint8_t localplayer, netxcmd_t id, const void *payload, size_t length);
// Moves a local player's queued net commands into the tic, as the player's.
void D_PlaceTextcmd(uint32_t tic, uint8_t localplayer, int32_t playernum);
// Runs the tic's net commands, player by player in slot order; true when any ran.
bool D_ExecuteTextcmds(uint32_t tic);
// Forgets the tic's net commands.
void D_FreeTextcmd(uint32_t tic);
// A receiver reads one command's payload from *p, never at or past end, and
// leaves *p after what it read.
using netxcmd_receiver_t = void (*)(const uint8_t **p, const uint8_t *end, int32_t playernum);
void RegisterNetXCmd(netxcmd_t id, netxcmd_receiver_t receiver);
// The receiver registered for each net command id, nullptr where none is.
extern netxcmd_receiver_t netxcmd_receivers[256];

// One queued net command. The last NETXCMD_SENT_KEPT sent are kept, oldest
// first, so that what was sent can be read back; older ones are dropped.
struct sentnetxcmd_t
{
	uint8_t localplayer;
	netxcmd_t id;
	std::vector<uint8_t> payload;
};
constexpr std::size_t NETXCMD_SENT_KEPT = 64;
extern std::deque<sentnetxcmd_t> netxcmd_sent;
