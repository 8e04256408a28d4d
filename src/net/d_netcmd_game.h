// Commands of a running game: the round queue, the map vote, add-ons loaded by every machine, party invitations,
// scheduled and automated host commands, and the "give" cheats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What these commands reach above the network layer: the vote screen and the chat log.
struct gamecmd_hooks_t
{
	// Opens the vote screen on the levels of g_voteLevels.
	void (*start_vote)();
	// Records a ballot (voter 0 to 16, choice 0 to 3; other values: no choice).
	void (*set_players_vote)(int32_t voter, int32_t choice);
	// Whether the voter (0 to 16) may vote in the running vote.
	bool (*player_can_vote)(int32_t voter);
	// Ends the vote on the picked voter's choice (-1: nobody voted).
	void (*setup_vote_finish)(int32_t voter, int32_t choice);
	// A line for the chat log, with the chat sound.
	void (*chat_sound_line)(const char *text);
};
extern gamecmd_hooks_t gamecmd_hooks;

// The gametype named after argument i of the running command, or -1 after saying why (net/d_mapchange.cpp).
int32_t GetGametypeParm(std::size_t i);

// The round queue -------------------------------------------------------------------------------------------------

// The server applies one change (gametype 0xFFFF: clear) and tells every machine; a client asks the server.
void Handle_MapQueueSend(uint16_t map, uint16_t newgametype, bool encore);
void Command_QueueMap_f();
void Got_RequestMapQueuecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_MapQueuecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);

// The map vote ----------------------------------------------------------------------------------------------------

struct votelevel_t
{
	int16_t map; // 0-based
	int16_t encore;
};
constexpr int32_t VOTE_NUM_LEVELS = 4;
constexpr int32_t VOTE_SPECIAL = 16; // the server's extra ballot
constexpr uint8_t VOTE_NOT_PICKED = 255;
extern votelevel_t g_voteLevels[VOTE_NUM_LEVELS];
extern uint8_t g_votes[VOTE_SPECIAL + 1];

void D_ModifyClientVote(uint8_t voter, int8_t choice);
void D_PickVote();
void Got_SetupVotecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_ModifyVotecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_PickVotecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
// No vote offered and no ballots, as at start-up.
void D_ResetVote();

// Add-ons during a game -------------------------------------------------------------------------------------------

void Command_Addfile();
// Adds one file as "addfile" does with it (in a network game through the server), for callers that hold a path
// already, such as the add-ons browser: no console text is built from the name. It is added at the next tic, where
// the command buffer runs (the caller may hold the menus' lock, which a load's screens take).
void D_AddFileLater(const char *path);
// Adds the files kept by D_AddFileLater, in the order asked; the tic runner calls it beside the command buffer.
void D_RunPendingAddfile();
void Command_RunVDL();
void Got_Addfilecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_RequestAddfilecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_RunVDLcmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
// The server adds a file a client asked for by name and digest: the name must be a plain file name and the digest
// that of the server's copy; false after telling why.
bool SV_AddRequestedFile(const char *name, const uint8_t md5[16], std::string &answer);
// Forgets the files this server sent that its own ADDFILE has not loaded yet.
void D_ResetAddfile();

// Scheduled tasks and automation ----------------------------------------------------------------------------------

struct scheduleTask_t
{
	uint16_t basetime; // seconds between runs
	uint16_t timer;    // seconds left
	std::string command;
	bool byadmin; // set by a remote admin: only what a remote admin may run
};
enum automateEvents_t : uint8_t
{
	AEV_ROUNDSTART,
	AEV_INTERMISSIONSTART,
	AEV_VOTESTART,
	AEV_QUEUESTART,
	AEV_QUEUEEND,
	AEV__MAX
};
extern const char *const automate_names[AEV__MAX];

std::size_t Schedule_Count();
const scheduleTask_t *Schedule_Task(std::size_t index);
void Schedule_Insert(const scheduleTask_t &task);
void Schedule_Add(int16_t basetime, int16_t timer, const char *command, bool byadmin = false);
void Schedule_Clear();
void Schedule_OnChange();
void Automate_Set(automateEvents_t event, const char *command, bool byadmin = false);
void Automate_Run(automateEvents_t event);
void Automate_Clear();
// The automation of a round's level start (the queue's first round first) and of the intermission (the queue's last
// round first).
void D_RunRoundStartAutomation();
void D_RunIntermissionAutomation();
// Whether a command text set by a remote admin may run on the server: every command of it one a remote admin may
// type there.
bool D_RemoteAdminMayRun(const char *text);
// Registers "schedule_add", "schedule_clear", "schedule_list" and "automate_set".
void D_RegisterScheduleCommands();
void D_ResetSchedule();
void Got_ScheduleTaskcmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_ScheduleClearcmd(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_Automatecmd(const uint8_t **p, const uint8_t *end, int32_t playernum);

// Party invitations -----------------------------------------------------------------------------------------------

// Whether the player plays on the sender's machine (a bot on the server's).
bool D_SameMachine(int32_t sender, int32_t player);
// For each console player's slot, the console player who invited its machine; -1 none.
extern int32_t splitscreen_invitations[16];
// The player a command argument names: "0..." is 0, a number is limited to 0..15, else the first player in game
// whose name starts with the text; -1 none.
int32_t LookupPlayer(const char *text);
// "NAME" or "NAME and N other(s)", in a 37-byte buffer that the next call reuses; colour switches back after the name.
const char *VaguePartyDescription(int32_t playernum, int32_t partysize, char colour);
void Got_PartyInvite(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_CancelPartyInvite(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_AcceptPartyInvite(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_LeaveParty(const uint8_t **p, const uint8_t *end, int32_t playernum);
void D_ResetPartyInvitations();

// Cheats ----------------------------------------------------------------------------------------------------------

// "give" and "give2" to "give4": an item or power-up by "debugitem" name or number, with an amount or tics.
void Command_ZudaGiveItem_f();

// Registration and reset ------------------------------------------------------------------------------------------

// The players' party commands.
void D_RegisterPartyCommands();
// Tasks, automation, invitations and the vote as at start-up.
void D_ResetGameCommands();
