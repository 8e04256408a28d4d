// Chat-service presence.
#pragma once

#include <cstdint>

// Hands the presence settings their change handler (before they register).
void DRPC_InstallCvarHandlers();

// Refreshes what the chat service shows of the game.
void DRPC_UpdatePresence();

// Runs the chat service's pending callbacks.
void Discord_RunCallbacks();

// Starts the chat-service presence.
void DRPC_Init();

// The server's joining rules as the DISCORD net command last told them.
struct discordinfo_t
{
	uint8_t maxPlayers;
	bool joinsAllowed;
	bool everyoneCanInvite;
};
extern discordinfo_t discordInfo;
// The DISCORD payload the server sends: maximum players, joins allowed, everyone may invite.
void D_BuildDiscordInfo(uint8_t payload[3]);
// The DISCORD receiver: only the server's player may send it.
void Got_DiscordInfo(const uint8_t **p, const uint8_t *end, int32_t playernum);
