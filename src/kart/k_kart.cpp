#include "kart/k_kart.h"

namespace
{
bool ebrakeStandIn = false;
fixed16_t gameSpeedScalarStandIn = FRACUNIT;
} // namespace

// Stand-in: the real test reads the player's brake input, speed and spindash
// state; this one answers a settable value.
bool K_PlayerEBrake(const player_t *)
{
	return ebrakeStandIn;
}

// Stand-in: the real factor depends on the game speed setting; this one
// answers a settable value (1.0 by default).
fixed16_t K_GetZudaGameSpeedScalar(int32_t)
{
	return gameSpeedScalarStandIn;
}

void K_SetPlayerEBrakeStandIn(bool braking)
{
	ebrakeStandIn = braking;
}

void K_SetGameSpeedScalarStandIn(fixed16_t scalar)
{
	gameSpeedScalarStandIn = scalar;
}
