// Unlock conditions and the challenge grid.
#pragma once

#include <cstdint>

enum unlocktype_t : int32_t
{
	SECRET_HARDSPEED = 8,
	SECRET_MASTERMODE = 9,
	SECRET_ENCORE = 10,
};

// Non-zero when an unlockable of the type is unlocked.
bool M_SecretUnlocked(int32_t type, bool local);

// The saved progress.
struct gamedata_t
{
	// An add-on was loaded at some time.
	bool everloadedaddon = false;
	// The progress file has been read into this record.
	bool loaded = false;
};
// Null until the progress record exists.
extern gamedata_t *gamedata;

// Re-evaluates the condition sets and grants what they unlock.
void M_UpdateUnlockablesAndExtraEmblems(bool loud, bool doall);
// How often M_UpdateUnlockablesAndExtraEmblems ran.
extern int32_t m_updateunlockables_calls;
// Medal rows that definition files defined, the highest medal number seen.
constexpr int32_t MAXEMBLEMS = 4096;
extern int32_t numemblems;

// The challenge a new game starts at, MAXUNLOCKABLES (1024) for none.
extern uint16_t gamestartchallenge;
// Clear the definitions an add-on with its own progress file replaces.
void M_ClearUnlockables();
void M_ClearConditionSets();
void M_ClearEmblems();
// Clear the play statistics and the found secrets of the progress record.
void M_ClearStats();
void M_ClearSecrets();
// How often the three definition clears ran together with the statistics.
extern int32_t m_clearprogress_calls;

// Tells whether the player has gone past the first-run sequence.
bool M_GameTrulyStarted();
// Tells whether unlockable id is unlocked in the net unlock set.
bool M_CheckNetUnlockByID(int32_t id);
