// Client/server game state, its connections and the tic runner.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"

// Leaves a network game politely: the server tells every node it shuts down,
// a client tells its server it quits; the connection closes.
void D_QuitNetGame();
// Forgets a paused file download.
void CL_AbortDownloadResume();
// True while a game is being played: a server that runs one, or a client
// fully joined to its server.
bool Playing();
// True while this machine's server runs a game: from the spawn until the stop
// sequence.
extern bool serverrunning;
// Makes this machine the server of a local game in the gametype, with its
// players joined through node 0; Playing answers true from then until the
// game is left.
void SV_StartSinglePlayerServer(int32_t newgametype, bool netgame);

// The protocol's version and subversion, as the packets carry them.
// Subversion 4: the network save carries each player's last tic command.
inline constexpr uint8_t NETVERSION = 2, NETSUBVERSION = 4;

// The client's connection state; the idle state is CL_ABORTED.
enum cl_mode_t : uint8_t
{
	CL_SEARCHING,
	CL_CHECKFILES,
	CL_DOWNLOADFILES,
	CL_DOWNLOADHTTPFILES,
	CL_ASKJOIN,
	CL_LOADFILES,
	CL_SETUPFILES,
	CL_WAITJOINRESPONSE,
	CL_DOWNLOADSAVEGAME,
	CL_CONNECTED,
	CL_ABORTED,
	CL_ASKFULLFILELIST,
	CL_CONFIRMCONNECT,
	CL_PREPAREHTTPFILES,
	CL_SENDKEY,
	CL_WAITCHALLENGE,
};
extern cl_mode_t cl_mode;

// Per node: players accepted but not yet added, players added so far (0-4),
// and whether the node owes its join signatures.
extern uint8_t nodewaiting[128];
extern uint8_t playerpernode[128];
extern bool nodeneedsauth[128];
// The node number the server gave this machine (0 until accepted).
extern uint8_t mynode;
// Eight letters naming one run of a server ("--------" after a reset).
extern char server_context[8];
// The server's display name and contact text, colour codes kept.
extern char connectedservername[32];
extern char connectedservercontact[1024];
// This machine's public IPv4 address as STUN reported it; 0 while unknown.
extern uint32_t ourIP;
// The tics of joins lately accepted, that hold further joins back.
extern uint32_t joindelay;
// The message of the day a newcomer is told privately; empty for none.
extern char motd[256];

// The connection state as at program start (before D_ClientServerInit).
void D_ResetClientServer();
// The start-up of the client/server layer: the debug banner, the net-command
// receivers, the idle state; a dedicated server starts hosting.
void D_ClientServerInit();
// Starts hosting when no server runs (a new context, the socket and the
// address discovery in a network game) and adds every waiting player.
void SV_SpawnServer();
// The host's name and contact settings become the ones it tells askers and joiners (at spawn, and when the
// host changes them while hosting).
void SV_TakeServerIdentity();
// The STUN reply: this machine's public address.
void GotOurIP(uint32_t address);
// Sends the STUN request a spawned server of a network game still owes.
void SV_AskPublicAddress();
// A game that could not host says so in a box once its level or title shows (at
// start-up no box can show yet).
void SV_ShowHostingFailure();
// A node's connection entries as when nothing of it is known.
void D_FreeNode(int32_t node);
// Full client reset: the connection closed, back to the idle server state.
void CL_Reset();

// One joining player: the name (up to 21 characters), the public key and the
// two power levels the host's statistics keep for that key.
struct joiningplayer_t
{
	const char *name;
	const uint8_t *key; // 32 bytes, or null for zeros
	uint16_t powerlevels[2];
};
// The slots a joining player could take: free ones and those of bots, which give way.
int32_t SV_PlacesForJoin();
// Adds every player waiting for the node, one ADDPLAYER each (players[0..3]
// by the node's local order); false when none waited. A player takes a free
// slot, else a bot's (the bot leaves in the same tic); with neither left the
// rest are not added and the node is refused.
bool SV_AddWaitingPlayers(int32_t node, const uint8_t *availabilities, const joiningplayer_t players[4]);
// The net-command receivers of this layer.
void Got_AddPlayer(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_RemovePlayer(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_AddBot(const uint8_t **p, const uint8_t *end, int32_t playernum);
// The server queues a bot in the first free slot at or after *slot: true with
// *slot one past it, or false with *slot 16.
bool K_AddBotFromServer(uint8_t skin, uint8_t difficulty, uint8_t style, uint8_t *slot);
// A player named by a console argument: a slot number or a name; -1 when none.
int8_t nametonum(const char *text);
// The players a server takes: the lesser of "maxconnections" and 16 (15 on a
// dedicated server, whose slot 0 is its own).
uint8_t D_MaxPlayers();
// The same as every machine of the game knows it: on a client, the count its
// server's configuration gave when it joined (0 before that: D_MaxPlayers).
uint8_t D_ServerMaxPlayers();
// Whether the game's server is dedicated, keeping player slot 0 as its own: on
// a client of a network game, the server's own slot is then not in the game.
bool D_ServerIsDedicated();
// Keeps the player count of the server configuration a client joined with.
void D_SetServerMaxPlayers(uint8_t count);
// The highest player slot in use, plus one (at least 1).
int16_t D_NumSlotsInUse();
// A client asks its server again to join, with its local player count.
void CL_SendJoin();
// The server sends a node that joined (or asked again) the game state; false,
// sending nothing, when the game does not fit the save.
bool SV_SendSaveGame(int32_t node, bool resending);

#include <vector>
struct cupheader_t;
// The game save of a Grand Prix backup: appended to out; read back from a body.
void P_SaveGame(std::vector<uint8_t> &out);
bool P_LoadGame(const uint8_t *body, std::size_t length);
// The cup and difficulty a backup body holds; false when it cannot be read.
bool P_GetBackupCupData(const uint8_t *body, std::size_t length, cupheader_t **cup, uint8_t *difficulty);

// Connection figures per player slot: the ping (the average delay in tics),
// the packet loss and the input delay in tics.
extern uint32_t playerpingtable[MAXPLAYERS];
extern uint32_t playerpacketlosstable[MAXPLAYERS];
extern uint32_t playerdelaytable[MAXPLAYERS];
// The server's maximum ping in tics (0: none) and its lagless setting.
extern uint32_t servermaxping;
extern bool server_lagless;
// Whether slot i plays as a human: in the game, neither a bot nor a spectator.
bool D_IsPlayerHumanAndGaming(int32_t i);

// Keeps the network connection alive during a long wait: answers, resends
// and keep-alives, without moving the update clock.
void NetKeepAlive();
// The server's ping table once every 8 clock tics, and the input delay.
void UpdatePingTable();
// The server kicks a player whose command for the tic being made is out of range.
bool CheckForSpeedHacks(int32_t player);
// With "fuzz" on, a received command is replaced by random values (a test aid).
void FuzzTiccmd(ticcmd_t *cmd);
// Tics a node's commands lag behind; players in the game that are not bots.
uint32_t GetLag(int32_t node);
int32_t D_NumPlayers();
// This machine's input delay in tics.
extern uint32_t lowest_lag;

// Hands the connection settings their change handlers (before they register).
void CL_InstallCvarHandlers();

// The tic runner ---------------------------------------------------------------

// What the tic runner asks of the modules above it (the bot driver, the
// menus, the view interpolation); installed first thing (D_InstallHooks in app/).
struct ticrunnerhooks_t
{
	bool (*uses_bot_movement)(const player_t *player);
	void (*build_bot_ticcmd)(player_t *player, ticcmd_t *cmd);
	void (*menu_ticker)();       // takes the menu lock itself
	void (*screenshot_ticker)(); // the recording buttons, once a tic
	void (*update_view_interpolation)();
	// A box with one button over the menus: the end of a join or of a game
	// (the header a text that lives as long as the program).
	void (*message_box)(const char *header, const char *text, const char *button);
	// A box with "Continue" and "Back to Menu" over the connection screen; false where no player could answer it
	// (the join then goes on as if Continue was chosen). The answer (1: Continue) reaches answer.
	bool (*confirm_box)(const char *header, const char *text, void (*answer)(int32_t choice));
	// One frame of the connection loop where a window shows it: the platform's events, the box's input (while
	// confirming) or the menu's Back, then the connection screen drawn and presented. True when Back was pressed.
	bool (*connection_frame)(bool confirming);
};
extern ticrunnerhooks_t ticrunnerhooks;

// Slots of the tic ring.
constexpr int32_t BACKUPTICS = 512;
constexpr int32_t MAXSPLITSCREEN = 4;
// Tics run; the next tic made; the first tic whose commands are missing.
extern uint32_t gametic, maketic, neededtic;
// The commands of every player for each tic, by tic mod BACKUPTICS.
extern ticcmd_t netcmds[BACKUPTICS][MAXPLAYERS];
// Each local player's commands, newest first (entry k is k updates old).
extern ticcmd_t localcmds[MAXSPLITSCREEN][35];
// Run one tic per pass whatever the clock says (1), and tics left to run without drawing.
extern int32_t g_singletics;
extern uint32_t g_fast_forward;
// The HUD shows that the game waits for tics.
extern bool hu_stopped;
// Passes the loading screen still holds.
extern int32_t debugload;

// The first tic some node may still need; each tic's consistency value.
extern uint32_t firstticstosend;
extern int16_t consistancy[BACKUPTICS];
// A join is under way (no tic runs); a client saw a gap in the server's tics.
extern bool player_joining;
extern bool cl_packetmissed;
// The connection tables, by node (0 this machine): in the game, the local
// players 1-4 of the node (-1 none), the first tic the node lacks, how far
// the server assumes it has sent it, and when a silent node is timed out.
// playernode is each player's node (255 none); servernode the server's.
extern bool nodeingame[128];
extern int8_t nodetoplayer[MAXSPLITSCREEN][128];
extern uint8_t playernode[MAXPLAYERS];
extern uint32_t nettics[128];
extern uint32_t supposedtics[128];
extern uint32_t freezetimeout[128];
extern int32_t servernode;
// The full tic nearest reference whose low byte is low (within 64 tics).
uint32_t ExpandTics(int32_t low, uint32_t reference);
// A 16-bit digest of the game state after a tic: players' places and held
// items, and the random streams.
int16_t Consistancy();
// Sends this machine's commands and queued net commands to the server (on the
// server, to itself through node 0).
void CL_SendClientCmd();
// Handles every packet the transport holds.
void GetPackets();
// A client's server went away: the GameQuit hook runs, the game ends back at
// the title, and a "Server Disconnected" box gives the reason.
void CL_ServerDisconnected(const char *reason);
// A joining client gives up on its server: the reason printed, the GameQuit
// hook run and the connection closed (the join's own box follows).
void CL_LeaveServer(const char *reason);
// Loads a game state received from the server, when one is complete.
void CL_LoadReceivedSavegame(bool reloading);

// Runs the due tics: the command buffer, one network update, then each tic
// whose commands are complete (its net commands, then the game tic). False
// when it had to wait for tics.
bool TryRunTics(int32_t realtics);
// How long the last game tic took to run, in precise-timer counts.
extern uint64_t ps_prevtictime;
// A dedicated server with nobody connected keeps making tics (a tool that
// races bots headless) until the tic runner is reset.
void SV_StayAwakeWithoutNodes();
// One network update: input, the local players' commands, making tics.
void NetUpdate();
// No commands anywhere: the local rings zeroed and every tic's net commands freed.
void D_ResetTiccmds();
// Frees the tic's net commands and clears the flags of its 16 commands.
void D_Clearticcmd(uint32_t tic);
// Points the local player's buffered commands at the angle (its upper half).
void D_ResetTiccmdAngle(uint8_t player, uint32_t angle);
// The local player's newest command.
const ticcmd_t *D_LocalTiccmd(uint8_t player);
// The tic counters and the command rings as at start-up.
void D_ResetTicRunner();
// The tics made, needed and cleared all start again at tic.
void D_RestartTics(uint32_t tic);
// Every slot's ping, packet loss and delay forgotten; the measure starts again.
void D_ResetPingTables();

// The stop sequence: out of intermission and the vote, no game state, the
// buffered commands dropped, the server no longer running.
void SV_StopServer();
// Puts the server side back to the idle single-machine state: every node
// free, every slot empty and named "Player A".."Player P".
void SV_ResetServer();
// Frees and clears a player slot.
void CL_ClearPlayer(int32_t playernum);
// The reasons a player leaves that the scripts' quit hook is told.
inline constexpr int32_t KR_KICK = 1, KR_PINGLIMIT = 2, KR_SYNCH = 3, KR_TIMEOUT = 4, KR_BAN = 5, KR_LEAVE = 6;
// Takes a player out of the game for a reason (KR_*).
void CL_RemovePlayer(int32_t playernum, int32_t reason);
// The "ping" console command.
void Command_Ping_f();
// Sends a chat line to the server (at most 222 characters); false when it could not go.
bool DoSayPacket(int8_t target, uint8_t flags, uint8_t source, const char *text);
// A local split-screen player joins or leaves a running game: on this
// machine's own server at once, a client through its server.
void CL_AddSplitscreenPlayer();
void CL_RemoveSplitscreenPlayer(uint8_t playernum);

// The server's player statistics and ban list files: read at start-up, written back after it.
void SV_LoadStats();
void SV_SaveStats();
// Refreshes the records of the players in a network game (making those of players with a key) and saves: after
// each level load and power-level change. SV_BumpMatchStats counts a played round for every player who took part.
void SV_UpdateStats();
void SV_BumpMatchStats();
void SV_LoadBans();
void SV_SaveBans();
// Whether the node has joined and not yet answered its authentication challenge.
bool SV_NodeAwaitingAuth(int32_t node);

// Rewind points of a playing replay: a whole network save with the level time
// it was taken at, the replay's read position and what the replay reader
// carries from tic to tic (its own bytes); newest first, at least 156 tics
// apart, thinned past 256.
struct rewindpoint_t
{
	uint8_t savebuffer[786432]; // NETSAVEGAMESIZE
	uint32_t leveltime;
	std::size_t demopos;
	std::vector<uint8_t> replaystate;
	rewindpoint_t *next;
};
inline constexpr uint32_t REWIND_SPACING = 156;
inline constexpr std::size_t MAXREWINDPOINTS = 256;
// A new point at the current level time, for the caller to fill its replay
// state in; none while the newest is too recent, or when the save did not fit
// (the newest stays).
rewindpoint_t *CL_SaveRewindPoint(std::size_t demopos);
// Restores the newest point not later than time (newer ones are freed); none
// when there is none or it would not load.
rewindpoint_t *CL_RewindToTime(uint32_t time);
// Frees every point.
void CL_ClearRewinds();
// How many points are kept.
std::size_t CL_RewindPointCount();
