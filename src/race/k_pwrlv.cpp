#include "race/k_pwrlv.h"

#include "core/calltrace.h"

// Stand-in: the real one books the power-level loss of a departure more than
// 700 tics into a race or battle of a network game.
void K_PlayerForfeit(int, bool) {}

std::vector<std::pair<player_t *, uint8_t>> k_updatepowerlevels_calls;

// Stand-in: the real one moves power levels by the positions at this lap.
void K_UpdatePowerLevels(player_t *player, uint8_t lap, bool)
{
	k_updatepowerlevels_calls.emplace_back(player, lap);
}

// Stand-in: the real one settles the power levels of the last round; this one only notes the call.
void K_CashInPowerLevels()
{
	CallTrace_Note("K_CashInPowerLevels");
}
