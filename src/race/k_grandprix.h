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

// What the Grand Prix asks of the modules above it; installed first thing (D_InstallHooks in app/).
struct grandprixhooks_t
{
	int32_t (*tally_grade)(const player_t *player); // the grade of the player's end-of-round tally, 0 (E) to 5 (S)
};
extern grandprixhooks_t grandprixhooks;

// The difficulty the cup's bots start from at a game speed: 3, 6 and 9 for
// easy, normal and hard.
uint8_t K_BotStartingDifficulty(uint8_t gamespeed);
// The places of a cup's grid for that many humans: 8, 8, 12 and 16 for one to four.
uint8_t K_GetGPPlayerCount(uint8_t humans);
// Finishing points for a position among that many places: 0 for position 0
// and the last place.
uint32_t K_CalculateGPRankPoints(uint8_t position, uint8_t numplayers);

// The field of a new cup: the humans (at most four compete), bots in the free
// places with the humans' rivals first and a difficulty ladder.
void K_InitGrandPrixBots();
// Before a later round: the bots' spectating, their earned rises after a won
// round and the rival mark.
void K_UpdateGrandPrixBots();
// Restores the pending save's console player and bots. A save that names a
// skin that is not loaded or a difficulty outside 1-13 is refused whole (false).
bool K_LoadGrandPrixSaveGame();
// The level start's bots: a pending save, a new cup's field or the next
// round's, outside a Grand Prix the match race's.
void K_LevelStartBots();

// Computes the rise a bot earned by its finish (applied before the next round).
void K_IncreaseBotDifficulty(player_t *bot);
// Makes up the finish of a bot that had not finished when the round ended;
// the bot furthest from the finish gets no contest instead.
void K_FakeBotResults(player_t *bot);
// Replaces every bot with no contest by a new bot of another skin.
void K_RetireBots();
// A human pays a life (a retry, a lost round), once a round.
void K_PlayerLoseLife(player_t *player);
// Whether the cup's grade so far earns the rank-gated rounds.
bool K_GPGoodRank();

// Hands the game flow the podium's, the power levels' and the rank's answers.
void K_InstallGameFlowHooks();
