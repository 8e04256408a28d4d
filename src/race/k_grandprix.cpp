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

// Stand-in: the real one scores the position for the rank; this one notes the call.
uint32_t K_CalculateGPRankPoints(uint8_t, uint8_t)
{
	CallTrace_Note("K_CalculateGPRankPoints");
	return 0;
}

// Stand-in: the real one recomputes the rank record; this one only notes the call.
void K_UpdateGPRank()
{
	CallTrace_Note("K_UpdateGPRank");
}

// Stand-in: the real one raises the bot's difficulty by its standing; this one only notes the call.
void K_IncreaseBotDifficulty(player_t *)
{
	CallTrace_Note("K_IncreaseBotDifficulty");
}

// Stand-in: the real one makes up the bot's time and position; this one only notes the call.
void K_FakeBotResults(player_t *)
{
	CallTrace_Note("K_FakeBotResults");
}

// Stand-in: the real one takes a life unless the player already lost one; this one only notes the call.
void K_PlayerLoseLife(player_t *)
{
	CallTrace_Note("K_PlayerLoseLife");
}
