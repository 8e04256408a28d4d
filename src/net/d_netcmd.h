// Game-flow console commands and network commands.
#pragma once

#include <cstddef>
#include <cstdint>

// Gives the 16 slots their default names "Player A" to "Player P", and registers the commands every machine has;
// then, except on a dedicated server, the player's own console commands; then the player settings.
void D_RegisterClientCommands();

// Hands the player and game-rule settings their change handlers (before they register).
void D_InstallNetCmdCvarHandlers();
// Sends the local player's (0 to 3) driving preferences to the other machines.
void WeaponPref_Send(int32_t player);

// Asks every machine to change to the map (1-based).
void D_MapChange(int32_t map, int32_t newgametype, bool encore, bool resetplayers, int32_t delay, bool skipprecutscene,
	bool forcespecialstage);
// Starts the map vote of the gametype.
void D_SetupVote(int16_t newgametype);
// Applies the settings a gametype change touches.
void D_GameTypeChanged(int16_t lastgametype);
// Leaves the game and returns to the title screen.
void Command_ExitGame_f();
// Advances a running mid-game vote (net/k_zvote.cpp).
void K_TickMidVote();
// Once a second while "livestudioaudience" is on: counts the audience's timer down and cheers when it ran out
// (net/d_netcmd_rules.cpp).
void LiveStudioAudience();

#include "net/d_netxcmd.h"
// The map-change net command's receiver, and the "map" console command.
void Got_Mapcmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Command_Map_f();
// The level-exit net command's receiver: the server (or an admin) ends the
// round on every machine.
void Got_ExitLevelcmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
// Closes the menus when the "map" command starts a session or a join from the
// menus begins; the menus, above this layer, install it.
extern void (*mapcommand_close_menus)();
// The map-change commands: "randommap", "restartlevel", "retry" and "exitlevel".
void Command_RandomMap();
void Command_RestartLevel();
void Command_Retry_f();
void Command_ExitLevel_f();
// Map changes this machine sent that have not run yet.
extern int32_t chmappending;
// A delayed map change waits to be sent.
extern int32_t mapchangepending;
// Sends the map change a delayed D_MapChange kept (the tic runner calls it).
void D_SendPendingMapChange();
// The map changes as at start-up: none pending.
void D_ResetMapChange();

// Who may change the shared game. A typed command: the server, or a machine whose console player is an admin;
// false after telling the others "Only the server or a remote admin can use this.". D_CheckServerOnly: the server
// alone ("Only the server can use this.").
bool D_CheckServerOrAdmin();
bool D_CheckServerOnly();
// A received command: whether its sender is the server's player or an admin.
bool D_SentByServerOrAdmin(int32_t sender);
// An illegal sender: every machine warns with the message (a format naming the sender), the server kicks it.
void D_IllegalSender(int32_t sender, const char *format);

// Registers the server's commands and settings; then D_RegisterClientCommands
// the player's. Settings take their network numbers in this order.
void D_RegisterServerCommands();
// Keeps the digest of the server's administrator password ("-password", "password"); never the text.
void D_SetPassword(const char *password);
// The payload of a login (PT_LOGIN): the password's digest salted with the sender's console player.
inline constexpr std::size_t LOGIN_LENGTH = 16;
void D_EncodeLogin(const char *password, int32_t consoleplayernum, uint8_t payload[LOGIN_LENGTH]);
// Registers "playdemo", "timedemo" and "stopdemo".
void D_RegisterDemoCommands();

// The KICK net command's receiver: player, reason and, for the reasons with one, the reason text.
void Got_KickCmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
// Registers "getplayernum", "kick", "ban" and "nodes".
void D_RegisterKickCommands();
// The administrator password's digest: MD5 of a 256-byte block holding the first length bytes of text (at most 256
// minus the salt's length), then the salt, then zeros.
void D_MD5PasswordPass(const uint8_t *text, std::size_t length, const char *salt, void *digest);

// Teams and spectating (net/d_netcmd_team.cpp). HandleTeamChangeCommand: "changeteam" for local player 0,
// "changeteam2" to "changeteam4" for the others, checked here, then sent as TEAMCHANGE.
void HandleTeamChangeCommand(uint8_t localplayer);
// TEAMCHANGE: a u16 of the player (bits 0-4, server-issued moves only), the team (bits 5-9: 0 spectator, 1 red,
// 2 blue, 3 playing), server-issued (0x400), automatic balance (0x800) and scramble (0x1000).
void Got_Teamchange(const uint8_t **p, const uint8_t *end, int32_t playernum);
// PAUSE: the new state and whether a dedicated server sent it. CLEARSCORES: nothing. RANDOMSEED: a u32 seed.
void Got_Pause(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_Clearscores(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_RandomSeed(const uint8_t **p, const uint8_t *end, int32_t playernum);
// The bookkeeping after a player's play state changed: the replay's note, a new spectator's re-entry delay, its
// forfeit and items, the views and the round's end checks.
void FinalisePlaystateChange(int32_t playernum);
// "pause" (with an argument: 1 pauses, 0 resumes; none toggles), sent as PAUSE.
void Command_Pause();
// Registers TEAMCHANGE with "serverchangeteam" and CLEARSCORES with "clearscores"; then the players' four
// "changeteam".
void D_RegisterTeamCommands();
void D_RegisterChangeteamCommands();

// Remote administrators and the message of the day (net/d_netcmd_admin.cpp). VERIFIED and DEMOTED: the player
// (u8), from the server's player only; SETMOTD: the text (at most 253 characters) and its terminator.
void Got_Verification(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_Removal(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_MotD_f(const uint8_t **p, const uint8_t *end, int32_t playernum);
// The server reads a node's login digest: the right one promotes the node's player; after three wrong ones in a row
// the node's logins are ignored for a minute.
void SV_HandleLogin(int32_t node, const uint8_t *payload, std::size_t length);
// The server's check of a node's chat packet (net/d_netcmd_say.cpp): what passes becomes the SAY net command, a
// node speaking with a private flag it may not use or with bytes from 0x80 up is kicked.
void SV_HandleSay(int32_t node, const uint8_t *payload, std::size_t length);
// Each network update lowers every player's chat spam count; the reset clears them.
void SV_LowerSpamCounts();
void SV_ResetSpamCounts();
// No password and no wrong logins counted.
void D_ResetAdmins();
// Registers "password", "login", then "promote", "demote" and "motd" each with its receiver.
void D_RegisterAdminCommands();

// Runs the scheduled console tasks that are due; once a second in a network game.
void Schedule_Run();
