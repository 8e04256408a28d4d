// The zuda model.
#pragma once

#include <cstdint>

#include "playsim/d_player.h"

// Resets the race timer.
void K_TimerReset();
// Starts the race timer.
void K_TimerInit();
// Re-applies the player's shrink cheat.
void K_UpdateShrinkCheat(int32_t playernum);
// Checks every player's spectating status.
void K_CheckSpectateStatus(bool considermapreset);

// The shield an item kind gives: the four shield items give theirs, every
// other kind none.
shieldkind_t K_GetShieldFromItem(int32_t item);
// The item kind a roulette result gives; KITEM_SAD for a result outside 1 to
// 30, with an error message unless it is 0.
itemkind_t K_ItemResultToType(int32_t result);
// How many of its item a roulette result gives.
uint8_t K_ItemResultToAmount(int32_t result);
