// The grand prix: a cup's rounds played in a row, and the rule settings it locks.
#pragma once

#include <cstdint>

#include "game/g_grandprix.h"

struct player_t;

// Whether the rule settings may change the round now: never in a grand prix,
// a marathon, an attack mode or the tutorial gametype; otherwise always with
// allowreplays, else only while no replay plays back.
bool K_CanChangeRules(bool allowreplays);

// Updates the bots of a match race.
void K_UpdateMatchRaceBots();

// Rank points for a finishing position among that many players.
uint32_t K_CalculateGPRankPoints(uint8_t position, uint8_t numplayers);
// Updates the Grand Prix rank at a round's end.
void K_UpdateGPRank();
// A player pays a life (a retry, a lost round).
void K_PlayerLoseLife(player_t *player);
// Hands the game flow the podium's, the power levels' and the rank's answers.
void K_InstallGameFlowHooks();
