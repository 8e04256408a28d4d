// What a bot does with its item, its rings and its roulette: each tic's
// decision writes only the command (the use button, the throw direction, the
// look-back and drift buttons and the item step), and the counters move inside
// the tic from that step.
#pragma once

#include <cstdint>

#include "math/m_fixed.h"

struct player_t;
struct ticcmd_t;

// The item part of the bot's command for this tic; turn is the bot's steering.
void K_BotItemUsage(const player_t *player, ticcmd_t *cmd, int16_t turn);
// The item counters stepped inside the tic from the player's command.
void K_UpdateBotGameplayVarsItemUsage(player_t *player);
// The delay and the priority a bot waits for when its roulette starts.
void K_BotPickItemPriority(player_t *player);
// Holds the bot's wanting counter at count (the item was just used or given).
void K_SetBotItemConfirm(player_t *player, int32_t count);

// The first other racer in sight within range, less than 16 degrees off the
// bot's facing (or, behind, more than 164 degrees); none (null).
const player_t *K_PlayerInCone(const player_t *player, fixed16_t range, bool behind);
// The first other racer within two kart radii of where an item thrown forward
// now (lobbed high when high) lands; none (null).
const player_t *K_PlayerPredictThrow(const player_t *player, bool high);
