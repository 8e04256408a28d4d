// Split-screen parties (the players one screen shows side by side) and the
// views: whom each of the up to four views follows.
#pragma once

#include <cstdint>

struct Party
{
	uint8_t members[4];
	uint8_t count;

	bool contains(int32_t player) const;
	int32_t position(int32_t player) const; // count when absent
	void add(int32_t player);
	void remove(int32_t player);
	// Shows this party on this machine's screen when the console player is a member.
	void rebuild_displayplayers() const;
};

// The local split-screen party of each console, and the party each console's screen shows.
extern Party local_party[16];
extern Party final_party[16];

struct FinalPartyManager
{
	// The console's screen drops its old party (whose other consoles forget
	// this console's players) and shows a copy of party.
	static void reset(int32_t console, const Party &party);
};

void G_ObliterateParties();
// Empties the local party of console `player` and the final party of the player's console.
void G_DestroyParty(int32_t player);
// Adds the player to its console's local party, which the console's screen then shows.
void G_BuildLocalSplitscreenParty(int32_t player);
// The joiner's console merges into the host's party; nothing when it is already
// there or the merged party would pass four players.
void G_JoinParty(int32_t host, int32_t joiner);
// The player's console goes back to its own local party.
void G_LeaveParty(int32_t player);
// A player who leaves the game leaves its console's split-screen party too.
void G_RemoveFromLocalParty(int32_t player);
uint8_t G_PartySize(int32_t player);
uint8_t G_LocalSplitscreenPartySize(int32_t player);
// The member at index, or 255 out of range.
uint8_t G_PartyMember(int32_t player, int32_t index);
uint8_t G_LocalSplitscreenPartyMember(int32_t player, int32_t index);
const uint8_t *G_PartyArray(int32_t player);
// The player's index in its console's party, or the party's count when absent.
uint8_t G_PartyPosition(int32_t player);
uint8_t G_LocalSplitscreenPartyPosition(int32_t player);
// While this machine plays or watches a replay: the console player shares the player's party.
bool G_IsPartyLocal(int32_t player);
// Rebuilds the replay viewer's party from the views, with views + 1 of them.
void G_SyncDemoParty(int32_t player, int32_t views);
// Empty parties and no player owned by any console, as at start-up.
void G_ResetParties();

// Views are numbered 1 to 4.
bool G_CouldView(int32_t player);
bool G_CanView(int32_t player, uint8_t view, bool onlyactive);
// The first slot from start on (downward with reverse), wrapping, that the view can show; -1 when none.
int32_t G_FindView(int32_t start, uint8_t view, bool onlyactive, bool reverse);
int32_t G_CountPlayersPotentiallyViewable(bool active);
void G_ResetView(uint8_t view, int32_t player, bool onlyactive);
void G_AdjustView(uint8_t view, int32_t offset, bool onlyactive);
void G_ResetViews();
void G_FixCamera(uint8_t view);
