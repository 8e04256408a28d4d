// The zuda model: speed, steering, drifting and the rules the world asks about.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct player_t;

// True while the player holds the emergency brake.
bool K_PlayerEBrake(const player_t *player);
// The top-speed factor of a game speed (1.0 at normal speed).
fixed16_t K_GetZudaGameSpeedScalar(int32_t speed);

// Stand-in settings of the two answers above, for tests.
void K_SetPlayerEBrakeStandIn(bool braking);
void K_SetGameSpeedScalarStandIn(fixed16_t scalar);
