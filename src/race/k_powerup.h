// Battle power-ups: the timed boons a player collects in battle.
#pragma once

#include <cstdint>

struct player_t;

// The tics left of a battle power-up of the player.
int32_t K_PowerUpRemaining(const player_t *player, int32_t kind);
// Gives a battle power-up for tics.
void K_GivePowerUp(player_t *player, int32_t kind, int32_t time);
