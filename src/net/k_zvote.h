// Mid-game votes: a player calls a vote to kick a player, skip the level or redo it, and the others answer by holding
// their vote button. The call and each yes travel as net commands, so every machine counts the same votes.
#pragma once

#include <cstdint>

struct consvar_t;

enum zvotekind_e : int32_t
{
	MVT_KICK = 0,
	MVT_RTV = 1,
	MVT_RUNITBACK = 2,
	MVT__MAX = 3,
};

struct midVoteTypeDef_t
{
	const char *name;
	const char *label;
	consvar_t *allowed;
	void (*action)();
};
extern const midVoteTypeDef_t g_midVoteTypeDefs[MVT__MAX];

// One local view's answer: how far its box has slid in (0: not opened; 17: open), how long its button has been held
// (35: voted), and whether the button was down before (a vote needs a fresh press).
struct midVoteInput_t
{
	int32_t slide;
	int32_t hold;
	bool wasHeld;
};

constexpr int32_t kNoVotePlayer = -1;

// The running vote; every field but delay is zero (players none) while no vote runs.
struct midVote_t
{
	bool active;
	int32_t caller; // slot, kNoVotePlayer for none
	int32_t victim; // slot of a kick vote's target, kNoVotePlayer for none
	bool votes[16];
	int32_t type;
	int32_t variable;
	uint32_t time;
	uint32_t delay;
	uint32_t end;
	uint8_t endVotes, endRequired;
	midVoteInput_t localInput[4];
};
extern midVote_t g_midVote;

// Tics the button is held to vote, and tics from the result to the vote's action.
constexpr int32_t kMidVoteHoldTics = 35;
constexpr uint32_t kMidVoteEndTics = 106;

// Registers the command "zvote_call" (the settings register with the server's) and the receivers of CALLZVOTE and
// SETZVOTE.
void K_RegisterMidVoteCVars();

// Whether the caller may call the vote now; a refusal is told on the caller's own machine only.
bool K_AllowNewMidVote(int32_t caller, int32_t type, int32_t reserved, int32_t victim);
// The menus' check for this machine's first player.
bool K_MinimalCheckNewMidVote(int32_t type);
// Checks and sends a call of this machine's first player (the variable is a kick's target slot).
void K_SendCallMidVote(int32_t type, int32_t variable);
// Starts the vote on this machine.
void K_InitNewMidVote(int32_t caller, int32_t type, int32_t variable, int32_t victim);

// CALLZVOTE: u8 kind, i32 variable (little-endian). SETZVOTE: no payload; its sender votes yes.
void Got_CallZVote(const uint8_t **p, const uint8_t *end, int32_t playernum);
void Got_SetZVote(const uint8_t **p, const uint8_t *end, int32_t playernum);

void K_MidVoteSuccess();
void K_MidVoteFailure();
// Ends the vote with a cooldown of "zvote_delay" seconds times the 16.16 multiplier.
void K_MidVoteFinalize(int32_t multiplier);
// No vote and no cooldown.
void K_ResetMidVote();

bool K_MidVoteTypeUsesVictim(int32_t type);
bool K_AnyMidVotesAllowed();
// From type (3 or more: 0) the next allowed kind forwards or backwards, type itself last; 3 when none is.
int32_t K_GetNextAllowedMidVote(int32_t type, bool backwards);
bool K_PlayerIDAllowedInMidVote(int32_t slot);
bool K_PlayerIDMidVoted(int32_t slot);
int32_t K_CountMidVotes();
int32_t K_RequiredMidVotes();
const char *K_GetMidVoteLabel(int32_t type);
