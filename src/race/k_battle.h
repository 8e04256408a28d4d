// Battle rules.
#pragma once

#include <cstdint>

struct player_t;

// The battle is a prison break: the map's prison targets are in play.
extern bool battleprisons;

// The emeralds the player holds.
int32_t K_NumEmeralds(const player_t *player);
// The player's bumpers.
int32_t K_Bumpers(const player_t *player);
