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
