// The zuda model.
#pragma once

#include <cstdint>

// Resets the race timer.
void K_TimerReset();
// Starts the race timer.
void K_TimerInit();
// Re-applies the player's shrink cheat.
void K_UpdateShrinkCheat(int32_t playernum);
// Checks every player's spectating status.
void K_CheckSpectateStatus(bool considermapreset);
