// The item roulette: the reel a player spins for an item, and the odds it draws from.
#pragma once

#include <cstdint>

struct itemroulette_t;
struct player_t;
struct ticcmd_t;

// One tic of the player's item roulette.
void K_ZudaItemRoulette(player_t *player, ticcmd_t *cmd);
// Starts the player's roulette (a ring-box roulette when asked).
void K_StartItemRoulette(player_t *player, bool ringbox);
// Stops the player's item roulette.
void K_StopRoulette(player_t *player);
// The distance value the item odds use for the player.
int32_t K_GetItemRouletteDistance(const player_t *player);
// The weight of a roulette result in an odds column; player and roulette may be none.
int32_t K_ZudaGetItemOdds(const player_t *player, const itemroulette_t *roulette, int32_t column, int32_t result);
