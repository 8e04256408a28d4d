// Net commands of the lock-step exchange and the network game state they depend on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

enum netxcmd_t : uint8_t
{
	XD_NETVAR = 4,
};

constexpr int32_t MAXPLAYERS = 16;
constexpr size_t MAXPLAYERNAME = 21;

extern bool netgame;
extern bool server;
extern bool addedtogame;
extern int32_t consoleplayer;
extern char player_names[MAXPLAYERS][MAXPLAYERNAME + 1];
// Network debug log; nullptr unless one is open.
extern FILE *debugfile;

bool IsPlayerAdmin(int32_t playernum);

// Queues a net command for one local player.
void SendNetXCmdForPlayer(uint8_t localplayer, netxcmd_t id, const void *payload, size_t length);
void RegisterNetXCmd(netxcmd_t id, void (*receiver)(const uint8_t **p, int32_t playernum));

// One queued net command, kept so that tests can read what was sent.
struct sentnetxcmd_t
{
	uint8_t localplayer;
	netxcmd_t id;
	std::vector<uint8_t> payload;
};
extern std::vector<sentnetxcmd_t> netxcmd_sent;

// Looks for a file in the home, data and current folders; 2 when found (with
// completepath the name is replaced by the full path), else 0 or 1.
int32_t findfile(char *filename, const uint8_t *wantedmd5, bool completepath);
