#include "game/m_cond.h"

#include "core/calltrace.h"

int32_t numemblems = 0;

// Stand-in: the real check reads the game data (or the network game's unlock
// set); nothing is unlocked until the game data exists.
bool M_SecretUnlocked(int32_t, bool)
{
	return false;
}

// Stand-in: the real progress record holds unlocks, records, statistics and
// the challenge grid, and is created when the progress file is read. Only the
// add-on flag exists so far, and nothing creates the record.
gamedata_t *gamedata = nullptr;
int32_t m_updateunlockables_calls = 0;

// Stand-in: the real one re-evaluates the condition sets and grants their
// unlockables and medals. This one counts the calls.
void M_UpdateUnlockablesAndExtraEmblems(bool, bool)
{
	m_updateunlockables_calls++;
}

uint16_t gamestartchallenge = 600;
int32_t m_clearprogress_calls = 0;

// Stand-in: the real one frees each unlockable's texts and zeroes the table.
void M_ClearUnlockables() {}

// Stand-in: the real one empties each of the 1024 condition sets.
void M_ClearConditionSets() {}

// Stand-in: the real one also frees each medal's texts and zeroes the table.
void M_ClearEmblems()
{
	numemblems = 0;
}

// Stand-in: the real one resets the statistics of the progress record. This
// one counts the calls.
void M_ClearStats()
{
	m_clearprogress_calls++;
}

// Stand-in: the real one forgets the secrets found in the progress record.
void M_ClearSecrets() {}

// Stand-in: the real one tells whether the player has gone past the first-run sequence; this one only notes
// the call.
bool M_GameTrulyStarted()
{
	CallTrace_Note("M_GameTrulyStarted");
	return false;
}

// Stand-in: the real one tells whether unlockable id is unlocked in the net unlock set; this one only notes
// the call.
bool M_CheckNetUnlockByID(int32_t)
{
	CallTrace_Note("M_CheckNetUnlockByID");
	return false;
}
