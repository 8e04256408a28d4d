// Small rules the zuda model's speed, steering and boost files share.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct player_t;

// A wide value clamped into 32 bits.
fixed16_t K_Saturate(int64_t value);
// units × scale, saturating (add-on scales can be large).
fixed16_t K_ScaledUnits(int32_t units, fixed16_t scale);
// True while the podium ceremony runs.
bool K_InPodium();
// A bot's strength factor: 1.0 + (difficulty - 1) × step / 8.
fixed16_t K_BotStrength(const player_t *player, fixed16_t step);
// A rival bot, or any bot while the level-skull setting is on, pushes harder.
bool K_BotPushesHarder(const player_t *player);
