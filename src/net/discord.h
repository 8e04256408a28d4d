// Chat-service presence: what the player does, shown to friends, who may ask to join.
#pragma once

#include <cstdint>
#include <string>

// Hands the presence settings their change handler (before they register).
void DRPC_InstallCvarHandlers();

// Refreshes what the chat service shows of the game.
void DRPC_UpdatePresence();

// Runs the chat service's pending callbacks (the main loop, once a pass).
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

// The chat service's records and the library's interface. The library is not
// part of this system: the shipped backend says once that it is not available.
struct DiscordUser
{
	std::string userId;
	std::string username;
};
struct DiscordRichPresence
{
	std::string state, details;
	int64_t startTimestamp = 0, endTimestamp = 0;
	std::string largeImageKey, largeImageText, smallImageKey, smallImageText;
	std::string partyId;
	int32_t partySize = 0, partyMax = 0;
	std::string joinSecret;
};
enum discordreply_e : int32_t
{
	DISCORD_REPLY_NO = 0,
	DISCORD_REPLY_YES = 1,
	DISCORD_REPLY_IGNORE = 2,
};
struct DiscordEventHandlers
{
	void (*ready)(const DiscordUser *user);
	void (*disconnected)(int32_t code, const char *message);
	void (*errored)(int32_t code, const char *message);
	void (*joinGame)(const char *secret);
	void (*spectateGame)(const char *secret);
	void (*joinRequest)(const DiscordUser *user);
};
struct drpc_backend_t
{
	void (*initialize)(const char *applicationid, const DiscordEventHandlers *handlers, bool autoregister);
	void (*shutdown)();
	// A null record clears the presence.
	void (*update_presence)(const DiscordRichPresence *presence);
	void (*respond)(const char *userid, int32_t reply);
	void (*run_callbacks)();
};
// The backend in use; the shipped one unless a test installs its own.
extern const drpc_backend_t *drpc_backend;
const drpc_backend_t *DRPC_UnavailableBackend();

// A pending join request, oldest first in discordRequestList.
struct drpcjoinrequest_t
{
	std::string username; // at most 343 characters
	std::string userId;   // at most 31 characters
	drpcjoinrequest_t *next;
	drpcjoinrequest_t *prev;
};
extern drpcjoinrequest_t *discordRequestList;
// Unlinks the request and frees it (the join-request menu, once answered).
void DRPC_RemoveRequest(drpcjoinrequest_t *request);

void DRPC_HandleReady(const DiscordUser *user);
void DRPC_HandleDisconnect(int32_t code, const char *message);
void DRPC_HandleError(int32_t code, const char *message);
void DRPC_HandleJoin(const char *secret);
void DRPC_HandleJoinRequest(const DiscordUser *user);
// The name's first character and "..." (a static buffer).
const char *DRPC_HideUsername(const char *name);
// The public address STUN found (network order) with the game port, then the presence again.
void DRPC_GotServerIP(uint32_t address);
// The join secret of an address text and back again: the same routine both
// ways, at most 21 characters kept.
std::string DRPC_XORIPString(const char *text);
// This machine's public address, "a.b.c.d:port", or empty.
extern char self_ip[22];
// Forgets the requests, the public address and the joining rules, and puts the shipped backend back.
void DRPC_Reset();

// What presence asks of the menus; installed first thing (D_InstallHooks in app/).
struct drpchooks_t
{
	void (*clear_menus)();         // closes every menu
	bool (*replay_browser_open)(); // the open menu is the replay browser
};
extern drpchooks_t drpchooks;
