// Power levels: each player's race and battle ratings (1 to 9999), moved after every lap by how the players
// placed against each other, cashed in at the round's end; and the next round's speed and encore drawn from them.
#pragma once

#include <cstdint>

struct player_t;

// The power-level kinds: races and battles.
constexpr int32_t PWRLV_RACE = 0, PWRLV_BATTLE = 1;
// The highest rating.
constexpr int32_t PWRLVMAX = 9999;

// The kind in use, or -1: off with "usepwrlv" off, outside network games (and their replays), during a round queue
// and in the other gametypes.
int32_t K_UsingPowerLevels();
// Every rating and pending change to zero.
void K_ClearClientPowerLevels();
// The gain of beating a player rated diff above (a smooth curve from 0 to 112).
int16_t K_CalculatePowerLevelInc(int16_t diff);
// How well the player placed: 16 - position in circuits, else the round score; 0 out of the contest.
uint32_t K_PowerLevelPlacementScore(const player_t *player);
// The average rating of the rated players of the round's kind; 0 when there is none.
uint16_t K_CalculatePowerLevelAvg();
// Books the player's comparison with every other rated player at a lap (zero-sum).
void K_UpdatePowerLevels(player_t *player, uint8_t lap, bool forfeit);
// Books every lap not booked yet, the last one final.
void K_UpdatePowerLevelsFinalize(player_t *player, bool forfeit);
// The change to apply at cash-in: a leader never loses, and the rating stays within 1 to 9999.
int16_t K_FinalPowerIncrement(const player_t *player, int16_t level, int16_t pending);
// Applies every pending change at the round's end.
void K_CashInPowerLevels();
// Draws the next round's speed and encore from the ratings (nothing when skip is set).
void K_SetPowerLevelScrambles(int32_t skip);
// A player leaving a running network round: counts it late and books its forfeit (applied when apply is set).
void K_PlayerForfeit(int32_t playernum, bool apply);
