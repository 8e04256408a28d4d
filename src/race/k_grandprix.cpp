#include "race/k_grandprix.h"
#include "core/calltrace.h"
#include "game/g_demo.h"
#include "game/g_game.h"

grandprixinfo_t grandprixinfo;

void K_ResetGrandPrix()
{
	grandprixinfo = grandprixinfo_t{};
}

// Stand-in: the real one also says no while a tutorial challenge runs.
bool K_CanChangeRules(bool allowreplays)
{
	if (grandprixinfo.gp || marathonmode || modeattacking || gametype == GT_TUTORIAL)
		return false;
	return allowreplays || !demo.playback;
}

// Stand-in: the real one updates the bots of a match race; this one only notes the call.
void K_UpdateMatchRaceBots()
{
	CallTrace_Note("K_UpdateMatchRaceBots");
}
