#include "game/m_cond.h"

int32_t numemblems = 0;

// Stand-in: the real check reads the game data (or the network game's unlock
// set); nothing is unlocked until the game data exists.
bool M_SecretUnlocked(int32_t, bool)
{
	return false;
}
