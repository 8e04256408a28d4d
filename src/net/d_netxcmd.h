// Net commands of the lock-step exchange and the network game state they depend on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "playsim/d_player.h"
#include "state/d_netstate.h"

// Net command ids (1-40); each id's payload is its receiver's.
enum netxcmd_t : uint8_t
{
	XD_NAMEANDCOLOR = 1,
	XD_WEAPONPREF = 2,
	XD_KICK = 3,
	XD_NETVAR = 4,
	XD_SAY = 5,
	XD_MAP = 6,       // a map change: flags, round queue, gametype, map, seed
	XD_EXITLEVEL = 7, // no payload: ends the level on every machine
	XD_ADDFILE = 8,
	XD_PAUSE = 9,
	XD_ADDPLAYER = 10,
	XD_TEAMCHANGE = 11, // player, team and a forced bit in two bytes
	XD_CLEARSCORES = 12,
	XD_VERIFIED = 13,
	XD_RANDOMSEED = 14,
	XD_RUNVDL = 15,
	XD_REQADDFILE = 16,
	XD_SETMOTD = 17,
	XD_DEMOTED = 18,
	XD_LUACMD = 19,
	XD_LUAVAR = 20,
	XD_LUAFILE = 21,
	XD_SETUPVOTE = 22,
	XD_MODIFYVOTE = 23,
	XD_PICKVOTE = 24,
	XD_REMOVEPLAYER = 25,
	XD_PARTYINVITE = 26,
	XD_ACCEPTPARTYINVITE = 27,
	XD_LEAVEPARTY = 28,
	XD_CANCELPARTYINVITE = 29,
	XD_CHEAT = 30, // target, kind and the kind's arguments
	XD_ADDBOT = 31,
	XD_DISCORD = 32,
	XD_PLAYSOUND = 33,
	XD_SCHEDULETASK = 34,
	XD_SCHEDULECLEAR = 35,
	XD_AUTOMATE = 36,
	XD_REQMAPQUEUE = 37,
	XD_MAPQUEUE = 38,
	XD_CALLZVOTE = 39,
	XD_SETZVOTE = 40,
	MAXNETXCMD = XD_SETZVOTE,
};
// Each id's name for debug output, id n at n - 1.
extern const char *const netxcmdnames[MAXNETXCMD];

// Each slot's two power levels (race, battle) as the host's statistics keep them (0: unrated).
extern uint16_t clientpowerlevels[MAXPLAYERS][2];
// A local game served here, with player 0 on this machine and no names, as at start-up (the state of
// state/d_netstate.h with the network layer's own).
void D_ResetNetState();

// The administrators, the same on every machine: 16 player numbers, -1 for an empty entry.
extern int32_t adminplayers[MAXPLAYERS];
bool IsPlayerAdmin(int32_t playernum);
// Makes the player an administrator (into the first empty entry); takes every entry of the player out.
void SetAdminPlayer(int32_t playernum);
void RemoveAdminPlayer(int32_t playernum);
// No administrators.
void D_ClearAdminPlayers();

// What the net commands reach above the network layer; installed at start-up.
struct netxcmdhooks_t
{
	// Queues the chat net command: text, target (0 everyone, player + 1, a
	// negative team), flags (1 centre, 2 shout, 4 private notice), source.
	void (*say_command)(const char *text, int8_t target, uint8_t flags, uint8_t source);
	// Makes the slot a bot of the skin, difficulty (1-13) and style.
	void (*set_bot)(uint8_t slot, uint8_t skin, uint8_t difficulty, uint8_t style);
	// The scripts' PlayerJoin and PlayerQuit hooks (the quit with its KR_* reason).
	void (*player_join)(int32_t slot);
	void (*player_quit)(int32_t slot, int32_t reason);
	// The scripts forget their handles on a player slot that is cleared.
	void (*player_cleared)(int32_t slot);
	// The scripts' GameQuit hook: this machine leaves the game (quitting: the whole program ends).
	void (*game_quit)(bool quitting);
	// A line for the chat log, without the chat sound.
	void (*chat_line)(const char *text);
	// Plays the named sound effect for everyone.
	void (*start_sound)(const char *name);
	// A player leaving a running round: its power level counts the round (as lost when counts is set).
	void (*player_forfeit)(int32_t slot, bool counts);
	// The power-level kind in use (0 race, 1 battle), or -1 when power levels are not in use.
	int32_t (*power_level_kind)();
	// Whether the game's rules may change now (not in a Grand Prix, an attack mode or a tutorial; a replay only
	// when allowed).
	bool (*can_change_rules)(bool allowreplays);
	// The gametype the menus have chosen, for a map change outside a session.
	int16_t (*menu_gametype)();
	// The scripts' TeamSwitch hook: false when a script refuses the move.
	bool (*team_switch)(player_t *player, int32_t team, bool fromspectators, bool autobalance, bool scramble);
	// The game pauses (true) or goes on: the sound pauses or resumes with it.
	void (*pause_audio)(bool paused);
	// The kart's colours and followers as the players' identities need them: whether a player (or a follower) may
	// use the colour, the number of colours, a follower's number by name (-1: none), whether it may be chosen, its
	// name ("None" for none), its default colour; giving a player a follower (-1: none), and applying the shrink
	// preference at once.
	bool (*color_usable)(uint16_t colour, bool follower, bool checkunlock);
	uint16_t (*color_count)();
	int32_t (*follower_available)(const char *name);
	bool (*follower_usable)(int32_t follower);
	const char *(*follower_name)(int32_t follower);
	uint16_t (*follower_default_color)(int32_t follower);
	void (*set_follower)(int32_t playernum, int32_t follower);
	// Removes the player's follower with its bubbles and lets go of it (a slot that is cleared).
	void (*remove_follower)(player_t *player);
	void (*update_shrink_cheat)(int32_t playernum);
};
extern netxcmdhooks_t netxcmdhooks;
// The server tells one player (-1 everyone) a private notice.
void SendServerNotice(int32_t playernum, const char *text);

// The reasons of a KICK, each with its own chat line and box on the kicked machine (net/d_netcmd_kick.cpp).
enum kickreason_e : uint8_t
{
	KICKREASON_QUIT = 0,
	KICKREASON_KICKED = 1,
	KICKREASON_CUSTOMKICK = 2, // with a reason text
	KICKREASON_VOTEKICK = 3,
	KICKREASON_BANNED = 4,
	KICKREASON_CUSTOMBAN = 5, // with a reason text
	KICKREASON_TIMEOUT = 6,
	KICKREASON_PINGLIMIT = 7,
	KICKREASON_GRIEF = 8,
	KICKREASON_SYNCH = 9,
	KICKREASON_SIGFAIL = 10,
	MAXKICKREASON = KICKREASON_SIGFAIL,
};
// The network layer's names for some of them.
constexpr uint8_t KICK_MSG_PLAYER_QUIT = KICKREASON_QUIT;
constexpr uint8_t KICK_MSG_TIMEOUT = KICKREASON_TIMEOUT;
constexpr uint8_t KICK_MSG_PING_HIGH = KICKREASON_PINGLIMIT;
constexpr uint8_t KICK_MSG_CON_FAIL = KICKREASON_SYNCH; // shown as leaving with a synch failure
constexpr uint8_t KICK_MSG_SIGFAIL = KICKREASON_SIGFAIL;
// Queues KICK for the player with the reason (no text): every machine drops the player in the same tic.
void SendKick(int32_t playernum, uint8_t reason);

// The player's preference byte as a replay keeps it (1 kick-start, 2 shrink me, 4 automatic roulette, 8 analogue
// stick, 16 automatic rings), written at the cursor; reading one back applies it as WEAPONPREF does (no byte: none).
void WeaponPref_Save(uint8_t **cursor, int32_t playernum);
bool WeaponPref_Parse(const uint8_t **cursor, const uint8_t *end, int32_t playernum);

// A local player's queue: a used length of two bytes, then the commands.
constexpr size_t MAXTEXTCMDBUFFER = 512;
// Queues a net command for one local player (0 to 3): its id, then its
// payload. The queue goes to the server with the next network update, which
// places it in a tic. A full queue refuses the command with an error.
void SendNetXCmdForPlayer(uint8_t localplayer, netxcmd_t id, const void *payload, size_t length);
inline void SendNetXCmd(netxcmd_t id, const void *payload, size_t length)
{
	SendNetXCmdForPlayer(0, id, payload, length);
}
// Payload bytes one more command of the local player could still carry (0-255).
uint8_t GetFreeXCmdSize(uint8_t localplayer);
// The local player's queued bytes (length in *length), and emptying them.
const uint8_t *D_LocalTextcmd(uint8_t localplayer, uint16_t *length);
void D_ClearLocalTextcmd(uint8_t localplayer);
// Moves a local player's queued net commands into the tic, as the player's
// (a machine serving itself with no network update between).
void D_PlaceTextcmd(uint32_t tic, uint8_t localplayer, int32_t playernum);
// Appends bytes to the player's block of the tic; false when the block would
// pass its 512 bytes. D_SetTextcmd replaces the block.
bool D_AppendTextcmd(uint32_t tic, int32_t playernum, const uint8_t *bytes, size_t length);
bool D_SetTextcmd(uint32_t tic, int32_t playernum, const uint8_t *bytes, size_t length);
// The player's block of the tic (empty: length 0).
const uint8_t *D_TextcmdBlock(uint32_t tic, int32_t playernum, uint16_t *length);
// Runs the tic's net commands, player by player in slot order (slot 0 always,
// the others while in the game); true when any ran. An unknown id skips the
// rest of that player's block, and the server kicks its sender.
bool D_ExecuteTextcmds(uint32_t tic);
// Forgets the tic's net commands.
void D_FreeTextcmd(uint32_t tic);
// A receiver reads one command's payload from *p, never at or past end, and
// leaves *p after what it read.
using netxcmd_receiver_t = void (*)(const uint8_t **p, const uint8_t *end, int32_t playernum);
void RegisterNetXCmd(netxcmd_t id, netxcmd_receiver_t receiver);
// The receiver registered for each net command id, nullptr where none is.
extern netxcmd_receiver_t netxcmd_receivers[256];
