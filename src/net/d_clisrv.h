// Client/server game state, its connections and the tic runner.
#pragma once

#include <cstdint>

#include "playsim/d_player.h"
#include "playsim/d_ticcmd.h"

// Leaves a network game when one is running.
void D_QuitNetGame();
// Forgets a paused file download.
void CL_AbortDownloadResume();
// True while a game is being played.
bool Playing();
// True while this machine's server runs a game: from the server's start until
// the game is left or the server stops.
extern bool serverrunning;
// Starts a server of this machine alone in the gametype; Playing answers true
// from then until the game is left.
void SV_StartSinglePlayerServer(int32_t newgametype, bool netgame);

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
	void (*menu_ticker)(); // takes the menu lock itself
	void (*update_view_interpolation)();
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
// Whether this client is connected to a server.
bool cl_mode_connected();
// A client's server went away: it leaves the game with the reason.
void CL_ServerDisconnected(const char *reason);
// Loads a game state received from the server, when one is complete.
void CL_LoadReceivedSavegame(bool reloading);

// Runs the due tics: the command buffer, one network update, then each tic
// whose commands are complete (its net commands, then the game tic). False
// when it had to wait for tics.
bool TryRunTics(int32_t realtics);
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

// Stops the server of this machine.
void SV_StopServer();
// Puts the server's nodes and counters back.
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
// The kick net command's receiver: player and reason.
void Got_KickCmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
// Stand-ins (netplay): a local server takes the new player at once, and a leaving one is only noted; the real ones join
// and drop a local split-screen player through the server.
void CL_AddSplitscreenPlayer();
void CL_RemoveSplitscreenPlayer(uint8_t playernum);

// The server's player statistics and ban list files: read at start-up, written back after it.
void SV_LoadStats();
void SV_SaveStats();
void SV_LoadBans();
void SV_SaveBans();
// Whether the node has joined and not yet answered its authentication challenge.
bool SV_NodeAwaitingAuth(int32_t node);
