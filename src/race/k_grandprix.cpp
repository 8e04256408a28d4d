#include "race/k_grandprix.h"

#include "game/g_demo.h"
#include "game/g_game.h"

grandprixinfo_t grandprixinfo;

// Stand-in: the real one also says no while a tutorial challenge runs.
bool K_CanChangeRules(bool allowreplays)
{
	if (grandprixinfo.gp || marathonmode || modeattacking || gametype == GT_TUTORIAL)
		return false;
	return allowreplays || !demo.playback;
}
