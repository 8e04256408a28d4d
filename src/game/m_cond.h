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

// Medal rows that definition files defined, the highest medal number seen.
constexpr int32_t MAXEMBLEMS = 4096;
extern int32_t numemblems;
