#include "race/k_pwrlv.h"

#include "core/calltrace.h"
#include "playsim/d_player.h"

// Stand-in (battle): does nothing; the real one books the power-level loss of a departure more than 700 tics into a
// race or battle of a network game.
void K_PlayerForfeit(int, bool) {}

// Stand-in (battle): notes the player and the lap; the real one moves power levels by the positions at this lap.
void K_UpdatePowerLevels(player_t *player, uint8_t lap, bool)
{
	CallTrace_Note("K_UpdatePowerLevels", "player %d lap %u", static_cast<int>(player - players), lap);
}

// Stand-in (battle): notes the call; the real one settles the power levels of the last round.
void K_CashInPowerLevels()
{
	CallTrace_Note("K_CashInPowerLevels");
}

// Stand-in (battle): notes the call; the real one asks the gametype and the game's setting.
bool K_UsingPowerLevels()
{
	CallTrace_Note("K_UsingPowerLevels");
	return false;
}

// Stand-in (battle): notes the call; the real one draws the scrambles.
void K_SetPowerLevelScrambles(bool)
{
	CallTrace_Note("K_SetPowerLevelScrambles");
}
